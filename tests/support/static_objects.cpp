/*
 * Lists the writable data symbols nm finds in a library and checks their demangled names against
 * glob patterns from a text file. The names come as a sorted set from writable_static_objects and
 * the patterns from allowed_patterns; names_not_allowed puts each name through allowed and reports
 * the rest in name order.
 */
#include "static_objects.h"

#include <fnmatch.h>

#include <cstdio>
#include <fstream>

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
        // In "00004010 b counter" the first space is at 8, the kind at 9, the second space at 10,
        // and the name runs from 11 to the end, spaces included.
        if (first == std::string::npos || first + 2 >= text.size() || text[first + 2] != ' ') continue;
        const char kind = text[first + 1];
        // nm writes local symbols in lower case and global ones in upper case, so file-static
        // objects count as well.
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
        // Cutting the comment before trimming also removes the blanks in front of '#'.
        if (comment != std::string::npos) line.erase(comment);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (!line.empty()) patterns.push_back(line);
    }
    return patterns;
}

// The pattern must cover the whole name; with flags of 0 '*' matches '/' too. An empty list allows
// nothing.
bool allowed(const std::string& name, const std::vector<std::string>& patterns) {
    for (const std::string& p : patterns)
        if (fnmatch(p.c_str(), name.c_str(), 0) == 0) return true;
    return false;
}

std::string names_not_allowed(const std::set<std::string>& names, const std::vector<std::string>& patterns) {
    std::string outside;
    for (const std::string& name : names)
        if (!allowed(name, patterns)) outside += "  " + name + "\n";
    return outside;
}
