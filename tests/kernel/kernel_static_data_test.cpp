// Every writable static object of the kernel library is either part of the
// simulation state, which starts over as a whole when a design goes, or on
// a short allow-list with the reason it outlives a design. A new
// namespace-scope or function-local static variable fails here until it is
// moved into the state or listed with its reason.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Demangled names of the library's defined objects in .bss and .data,
// without the compiler's and the standard library's own.
std::set<std::string> writable_static_objects(const std::string& library) {
    std::set<std::string> names;
    const std::string command = "nm -C --defined-only '" + library + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // "<address> <kind> <name>"; object file headers and undefined
        // symbols have another shape.
        const size_t first = text.find(' ');
        if (first == std::string::npos || first + 2 >= text.size() || text[first + 2] != ' ') continue;
        const char kind = text[first + 1];
        if (kind != 'b' && kind != 'B' && kind != 'd' && kind != 'D') continue;
        const std::string name = text.substr(first + 3);
        if (name.rfind("guard variable for ", 0) == 0 || name.rfind("vtable for ", 0) == 0 ||
            name.rfind("typeinfo", 0) == 0 || name.rfind("std::", 0) == 0 || name.rfind("__gnu", 0) == 0 ||
            name == "__tls_guard")
            continue;
        names.insert(name);
    }
    pclose(pipe);
    return names;
}

std::vector<std::string> allowed_patterns(const std::string& file) {
    std::vector<std::string> patterns;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (!line.empty()) patterns.push_back(line);
    }
    return patterns;
}

bool allowed(const std::string& name, const std::vector<std::string>& patterns) {
    for (const std::string& p : patterns)
        if (fnmatch(p.c_str(), name.c_str(), 0) == 0) return true;
    return false;
}

TEST(KernelStaticData, EveryWritableStaticObjectIsInTheStateOrAllowed) {
    const std::set<std::string> names = writable_static_objects(KERNEL_LIBRARY);
    // The library always holds the state itself: an empty list means nm failed.
    ASSERT_TRUE(names.count("the_simulation")) << "nm listed nothing for " << KERNEL_LIBRARY;
    const std::vector<std::string> patterns =
        allowed_patterns(TESTS_SOURCE_DIR "/kernel/kernel_static_data_allowed.txt");
    ASSERT_FALSE(patterns.empty());
    std::string outside;
    for (const std::string& name : names)
        if (!allowed(name, patterns)) outside += "  " + name + "\n";
    EXPECT_EQ(outside, "") << "static objects outside the simulation state:\n" << outside;
}

TEST(KernelStaticData, TheListerSeesAVariableOutsideTheState) {
    // This test program's own objects stand for a library that has one.
    char program[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
    const std::set<std::string> names = writable_static_objects(program);
    const std::vector<std::string> patterns =
        allowed_patterns(TESTS_SOURCE_DIR "/kernel/kernel_static_data_allowed.txt");
    EXPECT_TRUE(names.count("stray_counter"));
    EXPECT_FALSE(allowed("stray_counter", patterns));
}

}  // namespace

// A namespace-scope variable such as the check above must catch.
int stray_counter = 1;
