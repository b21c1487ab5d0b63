// Every writable static object of the analyzer library is on an allow-list
// with the reason it is there: a new namespace-scope or function-local
// static variable, or a function pointer set at start-up, fails here until
// it is listed with its reason.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "static_objects.h"

namespace {

TEST(AnalyzerStaticData, EveryWritableStaticObjectIsAllowed) {
    const std::set<std::string> names = writable_static_objects(ANALYZER_LIBRARY);
    // The library always holds the parser: an empty list means nm failed.
    ASSERT_TRUE(names.count("(anonymous namespace)::design_file_parser")) << "nm listed nothing for " << ANALYZER_LIBRARY;
    const std::vector<std::string> patterns =
        allowed_patterns(TESTS_SOURCE_DIR "/analyzer/analyzer_static_data_allowed.txt");
    ASSERT_FALSE(patterns.empty());
    const std::string outside = names_not_allowed(names, patterns);
    EXPECT_EQ(outside, "") << "static objects not on the allow-list:\n" << outside;
}

TEST(AnalyzerStaticData, NoHookIsLeft) {
    // The parse routines call each other directly and core asks the
    // analyzer through one interface: no function pointer is left to set.
    std::string hooks;
    for (const std::string& name : writable_static_objects(ANALYZER_LIBRARY))
        if (name.find("_hook") != std::string::npos) hooks += "  " + name + "\n";
    EXPECT_EQ(hooks, "");
}

}  // namespace
