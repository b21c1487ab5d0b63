// The elaborated design file ends in a check: a tag and the CRC-32 of every
// byte before it. The elaborator writes it; the code generator compares it
// before it reads a record, and refuses a file whose bytes changed, that
// was cut short or grew, or that has no check, as a damaged design file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design_file_bytes.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

// The design file of the fixture as the elaborator writes it.
std::string elaborated_design() {
    static const std::string file = [] {
        ScratchDir dir;
        dir.write("many_units.vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/tools/fixtures/many_units.vhd"));
        run_tool(tool_path("velmor"), {"many_units.vhd"}, dir.path());
        run_tool(tool_path("brisken"), {"design.zq", "many_units.an", "many_units"}, dir.path());
        return dir.exists("design.zq") ? dir.read("design.zq") : std::string();
    }();
    return file;
}

TEST(DesignFileCheck, TheElaboratorEndsTheFileWithItsCheck) {
    const std::string file = elaborated_design();
    ASSERT_GT(file.size(), 1000u);
    EXPECT_EQ(with_design_check(design_records(file)), file);
}

TEST(DesignFileCheck, ChangedCutOrUncheckedFilesAreRefused) {
    const std::string file = elaborated_design();
    ASSERT_GT(file.size(), 1000u);
    const std::string records = design_records(file);
    auto changed = [&](size_t at, char value) {
        std::string bytes = file;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"without a check", records},
        {"first byte changed", changed(0, file[0] ^ 0x01)},
        {"a byte in the middle changed", changed(file.size() / 2, file[file.size() / 2] ^ 0x40)},
        {"last byte of the records changed", changed(records.size() - 1, file[records.size() - 1] ^ 0x10)},
        {"tag changed", changed(records.size(), file[records.size()] ^ 0x01)},
        {"sum changed", changed(file.size() - 1, file[file.size() - 1] ^ 0x80)},
        {"cut by one byte", file.substr(0, file.size() - 1)},
        {"cut in half", file.substr(0, file.size() / 2)},
        {"one byte more", file + "x"},
        {"two checks", file + file.substr(records.size())},
        {"empty", ""},
        {"a check alone", with_design_check("")},
    };
    const std::string invalid =
        "design.zq : Error C0179 : Invalid object file\n  design.zq: damaged or written by another version\n";
    const std::string earlier("\x8a\x4b\x31\x1a\xeb\x05 image of an earlier run", 29);
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("design.zq", c.bytes);
        dir.write("out.vx", earlier);
        RunResult r = run_tool(tool_path("tavex"), {"design.zq", "out.vx"}, dir.path(), {{"VHDLPATH", ""}});
        EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find(invalid), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find("1 error(s)"), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_EQ(dir.read("out.vx"), earlier) << c.what;
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"design.zq", "out.vx"})) << c.what;
    }
    // The file as written is taken.
    ScratchDir dir;
    dir.write("design.zq", file);
    RunResult r = run_tool(tool_path("tavex"), {"design.zq", "out.vx"}, dir.path(), {{"VHDLPATH", ""}});
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

}  // namespace
