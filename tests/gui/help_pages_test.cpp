// The help pages the build installs: every page, read as the help viewer
// reads it, opens without an error, and every link leads to a page of the
// installed help folder; from the home page every page can be reached.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "help_page.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHelpFolder = fs::path(SUITE_BUILD_DIR) / "help";

// The file a page name opens, as the viewer looks for it, or "" when none.
std::string page_file(const std::string& name) {
    for (const std::string& file : help_file_names(name))
        if (fs::exists(kHelpFolder / file)) return file;
    return "";
}

TEST(InstalledHelp, EveryPageOpensAndEveryLinkLeadsToAPage) {
    ASSERT_TRUE(fs::exists(kHelpFolder / "ball.xpm")) << kHelpFolder;
    std::set<std::string> visited;
    std::vector<std::string> to_visit = {"home"};
    while (!to_visit.empty()) {
        const std::string name = to_visit.back();
        to_visit.pop_back();
        const std::string file = page_file(name);
        ASSERT_NE(file, "") << "no page " << name;
        if (!visited.insert(file).second) continue;
        SCOPED_TRACE(file);
        std::vector<std::string> errors;
        help_reader_services services;
        services.find_image = [](const std::string& image) {
            return fs::exists(kHelpFolder / image) ? (kHelpFolder / image).string() : std::string();
        };
        services.error = [&](const std::string& text) { errors.push_back(text); };
        std::ifstream in(kHelpFolder / file);
        const help_page page = read_help_page(in, services);
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_GT(page.lines.size(), 5u);
        bool links_home = file == "home.htm";
        for (const help_format& f : page.formats) {
            if (f.kind != help_anchor) continue;
            EXPECT_NE(f.end, -1) << "an open link to " << f.text;
            EXPECT_NE(page_file(f.text), "") << "a link to " << f.text;
            links_home |= page_file(f.text) == "home.htm";
            to_visit.push_back(f.text);
        }
        EXPECT_TRUE(links_home) << "no way back to the contents";
    }
    // Every page of the folder is reached from the home page.
    for (auto& entry : fs::directory_iterator(kHelpFolder))
        if (entry.path().extension() == ".htm") EXPECT_TRUE(visited.count(entry.path().filename().string())) << entry.path();
    EXPECT_GE(visited.size(), 6u);
}

}  // namespace
