// Names that reach a message from a damaged file, and inputs that are no
// files at all, as a user's mistakes or a damaged disk give them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

// A name with control bytes (an escape sequence of the terminal among
// them), as a damaged library index hands it on: the message names the file
// with those bytes shown as \xNN, never as they are.
TEST(DamagedNames, ControlBytesOfAFileNameAreShownEscaped) {
    ScratchDir dir;
    const std::string name = "bad\x01\x1b[31m\x7f.an";
    dir.write(name, "entity e is end;\n");
    RunResult r = run_tool(tool_path("brisken"), {"out.zq", name, "top"}, dir.path(),
                           {{"OXBURY_REGISTRY", dir.at("no-registry.ini")}});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find("Error C0179 : Invalid object file.\n  bad\\x01\\x1B[31m\\x7F.an: not an object file\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x01'), std::string::npos) << r.out;
}

// What is not a file (an endless device, a folder) is refused at once by
// the dump tool of design images, which reads its input whole.
TEST(DamagedNames, ImageDumpRefusesWhatIsNoFile) {
    ScratchDir dir;
    dir.mkdir("folder");
    for (const char* input : {"/dev/zero", "folder"}) {
        RunResult r = run_tool(tool_path("vxdump"), {input}, dir.path(), {}, "", 60);
        EXPECT_FALSE(r.timed_out) << input;
        EXPECT_EQ(r.exit_code, 1) << input;
        EXPECT_EQ(r.err, std::string("vxdump: ") + input + " is not a file\n") << input;
    }
}

}  // namespace
