// The settings file's text: what is read from a sound one, what makes one
// damaged (and then nothing of it is used), and what is written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_file.h"

namespace {

// Parsing takes the whole text and a section name and gives either that section's values, each
// with its line, or a damage text with its line and no values. Names are matched without regard to
// case. Writing goes through the same text form, so the tests feed its result back into the
// parser. Line numbers count from 1, and 0 stands for damage to the file as a whole.
TEST(SettingsFile, ASoundFileGivesTheKeysOfItsSectionWithTheirLines) {
    const parsed_settings p = parse_settings(
        "; kept by the simulator\n\n[other]\ngeometry=1x1+0+0\n[SKVR]\n  Geometry = 800x600+10+10 \r\nMDIMode=tile\n",
        "skvr");
    EXPECT_EQ(p.damage, "");
    // The geometry under [other] is not counted, and the value below is the one from [SKVR].
    ASSERT_EQ(p.values.size(), 2u);
    // Keys are stored in lower case; the blanks around key and value and the carriage return are
    // gone.
    EXPECT_EQ(p.values.at("geometry").value, "800x600+10+10");
    EXPECT_EQ(p.values.at("geometry").line, 6);
    EXPECT_EQ(p.values.at("mdimode").value, "tile");
    // An empty text is sound, not damaged.
    EXPECT_EQ(parse_settings("", "skvr").damage, "");
}

TEST(SettingsFile, ADamagedFileIsNamedAtItsLineAndNothingOfItIsUsed) {
    struct row {
        std::string text;
        std::string damage;
        int line;
    };
    for (const row& r : std::vector<row>{
             {"[skvr]\ngeometry=800x600+10+10\n[skvr]\nMDIMode=tile\n", "section [skvr] given a second time", 3},
             {"[skvr]\ngeometry=1x1+0+0\n[Other]\n[other]\n", "section [other] given a second time", 4},
             {"[skvr]\ngeometry=800x600+10+10\nGEOMETRY=1x1+0+0\n", "key GEOMETRY given a second time in its section", 3},
             {"geometry=800x600+10+10\n[skvr]\n", "key geometry outside a section", 1},
             {"[skvr]\njust words\n", "neither a [section] header nor a key=value line", 2},
             {"[skvr]\n=value\n", "neither a [section] header nor a key=value line", 2},
             {"[skvr\ngeometry=1x1+0+0\n", "a section header that is not of the form [name]", 1},
             {"[]\n", "a section header that is not of the form [name]", 1},
             {"[skvr] x\n", "a section header that is not of the form [name]", 1},
             {"[skvr]\ngeometry=8\x01" "00x600\n", "a control character (the file is not text)", 2},
             {std::string("[skvr]\ngeometry=800x600+1+1\n\0\0\0", 30), "a control character (the file is not text)", 3},
             {std::string(kSettingsFileLimit + 1, ';'), "larger than 65536 bytes", 0},
         }) {
        // Cut to 60 characters so that the oversized row does not flood the report.
        SCOPED_TRACE(r.text.substr(0, 60));
        const parsed_settings p = parse_settings(r.text, "skvr");
        EXPECT_EQ(p.damage, r.damage);
        EXPECT_EQ(p.damage_line, r.line);
        // Holds even where a good geometry line came before the damage.
        EXPECT_TRUE(p.values.empty());
    }
}

TEST(SettingsFile, WritingKeepsOtherSectionsAndReplacesItsOwn) {
    const std::vector<std::pair<std::string, std::string>> values = {{"geometry", "600x450+10+10"},
                                                                     {"MDIMode", "tile"}};
    EXPECT_EQ(settings_text_with("", "skvr", values), "[skvr]\ngeometry=600x450+10+10\nMDIMode=tile\n");
    // The old section is dropped whole and the new one goes to the end, after [b]. traceLayout is
    // not among the new values, so it is lost: a caller must pass every key it wants kept.
    EXPECT_EQ(settings_text_with("[a]\nx=1\n[skvr]\ngeometry=1x1+0+0\ntraceLayout=9\n[b]\ny=2\n", "skvr", values),
              "[a]\nx=1\n[b]\ny=2\n[skvr]\ngeometry=600x450+10+10\nMDIMode=tile\n");
    // A damaged file is written over whole: nothing of it is kept.
    EXPECT_EQ(settings_text_with("[skvr]\ngeometry=1x1+0+0\n[skvr]\n", "skvr", values),
              "[skvr]\ngeometry=600x450+10+10\nMDIMode=tile\n");
    // What is written reads back.
    const parsed_settings back = parse_settings(settings_text_with("[a]\nx=1\n", "skvr", values), "skvr");
    EXPECT_EQ(back.damage, "");
    // Written as MDIMode, found as mdimode.
    EXPECT_EQ(back.values.at("mdimode").value, "tile");
}

TEST(SettingsFile, TheDamageLineNamesFileAndLine) {
    EXPECT_EQ(settings_damage_line("/home/u/.wxkvr", 3, "section [skvr] given a second time", "the default layout is used"),
              "/home/u/.wxkvr:3: section [skvr] given a second time; the default layout is used");
    EXPECT_EQ(settings_damage_line("/home/u/.wxkvr", 0, "larger than 65536 bytes", "the default layout is used"),
              "/home/u/.wxkvr: larger than 65536 bytes; the default layout is used");
}

}  // namespace
