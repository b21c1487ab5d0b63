// Every writable static object of the kernel library is either part of the
// simulation state, which starts over as a whole when a design goes, or on
// a short allow-list with the reason it outlives a design. A new
// namespace-scope or function-local static variable fails here until it is
// moved into the state or listed with its reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "static_objects.h"

namespace {

TEST(KernelStaticData, EveryWritableStaticObjectIsInTheStateOrAllowed) {
    const std::set<std::string> names = writable_static_objects(KERNEL_LIBRARY);
    // The library always holds the state itself: an empty list means nm failed.
    ASSERT_TRUE(names.count("the_simulation")) << "nm listed nothing for " << KERNEL_LIBRARY;
    const std::vector<std::string> patterns =
        allowed_patterns(TESTS_SOURCE_DIR "/kernel/kernel_static_data_allowed.txt");
    ASSERT_FALSE(patterns.empty());
    const std::string outside = names_not_allowed(names, patterns);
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
