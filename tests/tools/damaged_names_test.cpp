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

// The name of the entity that a test bench instantiates, damaged in its
// object file's identifier table (its end byte changed, so that the name
// runs on into the next entry): the architecture of that name is found,
// its entity is in no file. That is the message of a damaged reference,
// naming it with its bytes escaped, never an internal error.
TEST(DamagedNames, AnEntityNameThatNoFileHoldsIsAnUnresolvedReference) {
    ScratchDir dir;
    for (const char* name : {"counter_pkg", "counter", "counter_tb"}) {
        dir.write(std::string(name) + ".vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/../examples/" + name + ".vhd"));
        RunResult a = run_tool(tool_path("velmor"), {"-Owork.lib", std::string(name) + ".vhd"}, dir.path());
        ASSERT_EQ(a.exit_code, 0) << a.out;
    }
    std::string object = dir.read("counter_tb.an");
    const size_t at = object.find(std::string("counter\0", 8));
    ASSERT_NE(at, std::string::npos);
    object[at + 7] = '\xD7';
    dir.write("counter_tb.an", object);
    RunResult r = run_tool(tool_path("brisken"), {"out.zq", "counter_tb.an", "counter_tb"}, dir.path());
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find("Error C0179 : Invalid object file.\n  unresolved reference to " + dir.at("counter.an") +
                         ".counter\xD7"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << r.out;
    EXPECT_FALSE(dir.exists("out.zq"));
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
