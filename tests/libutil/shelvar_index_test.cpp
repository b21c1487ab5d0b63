// shelvar run as a user runs it, on object files made by velmor: the index
// bytes, the output and the exit code of each update, and an index that is
// left exactly as it was after any error.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

const std::string banner = "VHDL library utility v1.1\n";

const std::string cpu_source =
    "entity cpu is\n"
    "  port (a : in bit; b : out bit);\n"
    "end cpu;\n"
    "architecture rtl of cpu is\n"
    "begin\n"
    "  b <= a;\n"
    "end rtl;\n";

std::string count_bytes(int32_t n) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = (char)((uint32_t)n >> (8 * i));
    return s;
}

std::string le(int32_t n) { return count_bytes(n); }

std::string line(const std::string& path, const std::string& unit, char kind, const char* secondary = nullptr) {
    std::string s = path + "\xA8" + unit + "\xA9" + std::string(1, kind);
    if (secondary) s += std::string(" ") + secondary;
    return s + "\r\n";
}

// The directory as the programs see it from inside (symbolic links resolved).
std::string real_path(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

class Shelvar : public testing::Test {
protected:
    ScratchDir dir;
    std::string cpu_an, other_an;
    // An index holding the units of another object file.
    std::string others;

    void SetUp() override {
        dir.write("cpu.vhd", cpu_source);
        dir.write("empty.vhd", "-- no design units\n");
        for (const char* source : {"cpu.vhd", "empty.vhd"}) {
            RunResult r = run_tool(tool_path("velmor"), {source}, dir.path(),
                                   {{"OXBURY_REGISTRY", dir.at("no-registry.ini")}});
            ASSERT_EQ(r.exit_code, 0) << r.out;
        }
        const std::string root = real_path(dir.path());
        cpu_an = root + "/cpu.an";
        other_an = root + "/lib/other.an";
        others = count_bytes(2) + line(other_an, "pkg", 'P', "") + line(other_an, "top", 'E', "");
    }

    // Runs shelvar without VHDLPATH and with a registry that names no folders.
    RunResult shelvar(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
        std::map<std::string, std::string> e = env;
        if (!e.count("VHDLPATH")) e["VHDLPATH"] = "";
        if (!e.count("OXBURY_REGISTRY")) e["OXBURY_REGISTRY"] = dir.at("no-registry.ini");
        return run_tool(tool_path("shelvar"), args, dir.path(), e);
    }

    // cpu's entries as an update writes them: the units in the order the
    // object reader lists them, each put at the head of the index.
    std::string cpu_lines() const { return line(cpu_an, "rtl", 'A', "cpu") + line(cpu_an, "cpu", 'E'); }
};

TEST_F(Shelvar, AddsTheUnitsToANewIndex) {
    RunResult r = shelvar({"work", "cpu"});
    EXPECT_EQ(r.out, banner + "Creating work.lib...\n  reading cpu.an\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.read("work.lib"), count_bytes(2) + cpu_lines());
}

TEST_F(Shelvar, AddingAgainReplacesTheObjectsEntries) {
    ASSERT_EQ(shelvar({"work.lib", "cpu.an"}).exit_code, 0);
    RunResult r = shelvar({"work.lib", "cpu.an"});
    EXPECT_EQ(r.out, banner + "Updating work.lib...\n  reading cpu.an\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.read("work.lib"), count_bytes(2) + cpu_lines());
}

// A package body analysed from a file of its own declares no unit: it is
// listed with the letter B under its package's name, as velmor -O lists it.
TEST_F(Shelvar, ListsAPackageBodyOfItsOwnFile) {
    dir.write("p.vhd", "package p is\n  function f return integer;\nend;\n");
    dir.write("pb.vhd", "package body p is\n  function f return integer is begin return 1; end;\nend;\n");
    for (const char* source : {"p.vhd", "pb.vhd"}) {
        RunResult r = run_tool(tool_path("velmor"), {"-Ow.lib", source}, dir.path(),
                               {{"OXBURY_REGISTRY", dir.at("no-registry.ini")}});
        ASSERT_EQ(r.exit_code, 0) << r.out;
    }
    RunResult r = shelvar({"work.lib", "pb.an"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(dir.read("work.lib"), count_bytes(1) + line(real_path(dir.path()) + "/pb.an", "p", 'B'));
}

// The entries read back come out in the reverse of their file order, and an
// entity read from a file keeps its (empty) secondary name.
TEST_F(Shelvar, KeepsTheEntriesOfOtherObjectFiles) {
    dir.write("work.lib", others);
    RunResult r = shelvar({"work", "cpu"});
    EXPECT_EQ(r.out, banner + "Updating work.lib...\n  reading cpu.an\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.read("work.lib"),
              count_bytes(4) + cpu_lines() + line(other_an, "top", 'E', "") + line(other_an, "pkg", 'P', ""));
}

TEST_F(Shelvar, RemovesTheObjectsEntries) {
    dir.write("work.lib", count_bytes(3) + line(cpu_an, "cpu", 'E', "") + line(other_an, "top", 'E', "") +
                              line(cpu_an, "rtl", 'A', "cpu"));
    RunResult r = shelvar({"-d", "work", "cpu.an"});
    EXPECT_EQ(r.out, banner + "Updating work.lib...\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.read("work.lib"), count_bytes(1) + line(other_an, "top", 'E', ""));
}

TEST_F(Shelvar, RemovingAnObjectThatIsNotThereKeepsEveryEntry) {
    dir.write("work.lib", others);
    RunResult r = shelvar({"-d", "work", "cpu"});
    EXPECT_EQ(r.out, banner + "Updating work.lib...\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.read("work.lib"), count_bytes(2) + line(other_an, "top", 'E', "") + line(other_an, "pkg", 'P', ""));
}

TEST_F(Shelvar, AMissingIndexIsCreated) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string index;
    };
    const Case cases[] = {
        // A design file without units gives an object file without units.
        {{"work", "empty"}, banner + "Creating work.lib...\n  reading empty.an\n", count_bytes(0)},
        {{"work", "cpu"}, banner + "Creating work.lib...\n  reading cpu.an\n", count_bytes(2) + cpu_lines()},
    };
    for (const Case& c : cases) {
        std::remove(dir.at("work.lib").c_str());
        RunResult r = shelvar(c.args);
        EXPECT_EQ(r.out, c.out) << c.args[1];
        EXPECT_EQ(r.exit_code, 0) << c.args[1];
        EXPECT_EQ(dir.read("work.lib"), c.index) << c.args[1];
    }
}

// A damaged object file is an error: the read stops, the index stays as it
// was (or is not created) and the exit code is 1.
TEST_F(Shelvar, ACorruptObjectFileLeavesTheIndexUntouched) {
    const std::string object = dir.read("cpu.an");
    // The records end with the int 60; only the code stream follows.
    const size_t end_record = object.rfind(le(60));
    ASSERT_NE(end_record, std::string::npos);
    ASSERT_GT(end_record, 200u);
    ASSERT_EQ(object.substr(object.size() - 4), le(29)) << "the code stream's end";
    std::string old_version = object;
    old_version[5] = 8;
    // Records put in front of the end record: one of a code that no object
    // file holds, and one that defines object number 2 again (the writer
    // numbers the predefined references from 2 up).
    std::string unknown_record = object, number_twice = object;
    unknown_record.insert(end_record, le(14) + le(999999));
    number_twice.insert(end_record, le(12) + le(2));
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> args;
        std::string messages;
    };
    const Case cases[] = {
        {"truncated in the records", object.substr(0, 200), {"work", "bad"},
         "Updating work.lib...\n  reading bad.an\nError C0179 : Invalid object file.\n  bad.an: damaged or written by another version\n"},
        {"cut before the end record", object.substr(0, end_record), {"work", "bad"},
         "Updating work.lib...\n  reading bad.an\nError C0179 : Invalid object file.\n  bad.an: damaged or written by another version\n"},
        {"cut inside the last record", object.substr(0, end_record - 2), {"work", "bad"},
         "Updating work.lib...\n  reading bad.an\nError C0179 : Invalid object file.\n  bad.an: damaged or written by another version\n"},
        {"an unknown record code", unknown_record, {"work", "bad"},
         "Updating work.lib...\n  reading bad.an\nError C0179 : Invalid object file.\n  bad.an: damaged or written by another version\n"},
        {"an object number defined twice", number_twice, {"work", "bad"},
         "Updating work.lib...\n  reading bad.an\nError C0179 : Invalid object file.\n  bad.an: damaged or written by another version\n"},
        {"not an object file", "garbage", {"work", "bad"},
         "Error C0179 : Invalid object file.\n  bad.an: not an object file\nCould not open object file bad.\n"},
        // With the extension given, both attempts open the same file.
        {"not an object file, named in full", "garbage", {"work", "bad.an"},
         "Error C0179 : Invalid object file.\n  bad.an: not an object file\n"
         "Error C0179 : Invalid object file.\n  bad.an: not an object file\n"
         "Could not open object file bad.an.\n"},
        {"another format version", old_version, {"-d", "work", "bad"},
         "Error C0180 : Incompatible object file bad.an (recompile with new version).\n"
         "Could not open object file bad.\n"},
    };
    for (const Case& c : cases) {
        for (bool index_exists : {true, false}) {
            std::remove(dir.at("work.lib").c_str());
            if (index_exists) dir.write("work.lib", others);
            dir.write("bad.an", c.bytes);
            RunResult r = shelvar(c.args);
            std::string expected = banner + c.messages;
            if (!index_exists) {
                size_t at = expected.find("Updating");
                if (at != std::string::npos) expected.replace(at, 8, "Creating");
            }
            EXPECT_EQ(r.out, expected) << c.what;
            EXPECT_EQ(r.exit_code, 1) << c.what;
            EXPECT_EQ(dir.exists("work.lib"), index_exists) << c.what;
            if (index_exists) {
                EXPECT_EQ(dir.read("work.lib"), others) << c.what;
            }
        }
    }
}

// An index that cannot be read, or written, is an error; nothing is replaced.
TEST_F(Shelvar, AnIndexThatCannotBeReadOrWrittenIsAnError) {
    const std::string text = "not an index\n";
    dir.write("notes.lib", text);
    RunResult r = shelvar({"notes", "cpu"});
    EXPECT_EQ(r.out, banner + "Updating notes.lib...\nnotes.lib: not a library index file\nError reading library file.\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(dir.read("notes.lib"), text);

    // An index read with fewer lines than its count announces.
    const std::string short_index = count_bytes(3) + line(other_an, "top", 'E', "");
    dir.write("short.lib", short_index);
    r = shelvar({"-d", "short", "cpu"});
    EXPECT_EQ(r.out, banner + "Updating short.lib...\nshort.lib: not a library index file\nError reading library file.\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(dir.read("short.lib"), short_index);

    // An index whose entries could not be written back (a NUL in a name):
    // damaged, so it could not be read.
    const std::string damaged = count_bytes(1) + line(other_an, std::string("to\0p", 4), 'E', "");
    dir.write("damaged.lib", damaged);
    r = shelvar({"damaged", "cpu"});
    EXPECT_EQ(r.out, banner + "Updating damaged.lib...\ndamaged.lib: not a library index file\nError reading library file.\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(dir.read("damaged.lib"), damaged);

    r = shelvar({"nodir/work", "cpu"});
    EXPECT_EQ(r.out, banner + "Creating nodir/work.lib...\nnodir/work.lib: No such file or directory\n"
                              "Error writing library file.\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(dir.exists("nodir"));
}

TEST_F(Shelvar, CommandLine) {
    const std::string usage = "usage: shelvar [-d] <library file> <object file>\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{}, usage},
        {{"work"}, usage},
        {{"-d", "work", "cpu", "more"}, usage},
        {{"-d", "work"}, banner + usage},
        {{"work", "cpu", "more"}, banner + usage},
        {{"-x", "work", "cpu"}, banner + "Invalid option\n"},
        {{"-dd", "work", "cpu"}, banner + "Invalid option\n"},
        {{"-", "work"}, banner + "Invalid option\n"},
        {{"work", "nothere"}, banner + "Could not open object file nothere.\n"},
        {{"-d", "work", "nothere.an"}, banner + "Could not open object file nothere.an.\n"},
        // Removing from an index that does not exist creates none.
        {{"-d", "work", "cpu"}, banner + "Could not open library file work.lib.\n"},
    };
    for (const Case& c : cases) {
        RunResult r = shelvar(c.args);
        std::string args;
        for (const std::string& a : c.args) args += a + " ";
        EXPECT_EQ(r.out, c.out) << args;
        EXPECT_EQ(r.exit_code, 1) << args;
        EXPECT_FALSE(dir.exists("work.lib")) << args;
    }
}

// The object file: the name with ".o", then with ".an"; as named, then in
// each VHDLPATH folder. Registry values play no part.
TEST_F(Shelvar, FindsTheObjectFile) {
    const std::string object = dir.read("cpu.an");
    const std::string root = real_path(dir.path());
    dir.write("sub/unit.an", object);
    dir.write("registry.ini", "[Software\\Oxbury\\Korvane-QRX]\nInstallPath=" + root +
                                  "/inst\nLibraryPath=" + root + "/sub\n");
    dir.write("inst/lib/unit.an", object);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string out;
        std::string object_path;  // empty when the run fails
    };
    const std::string sub_unit = root + "/sub/unit.an";
    const Case cases[] = {
        {"a .o file first", {"work", "first"}, {}, "Creating work.lib...\n  reading first.o\n", root + "/first.o"},
        {"a .o file that is no object file", {"work", "second"}, {},
         "Error C0179 : Invalid object file.\n  second.o: not an object file\nCreating work.lib...\n  reading second.an\n",
         root + "/second.an"},
        {"along VHDLPATH", {"work", "unit"}, {{"VHDLPATH", "/nowhere;sub"}},
         "Creating work.lib...\n  reading unit.an\n", sub_unit},
        {"along VHDLPATH with ':'", {"work", "unit"}, {{"VHDLPATH", "/nowhere:" + root + "/sub/"}},
         "Creating work.lib...\n  reading unit.an\n", sub_unit},
        {"not along the registry's paths", {"work", "unit"}, {{"OXBURY_REGISTRY", dir.at("registry.ini")}},
         "Could not open object file unit.\n", ""},
    };
    dir.write("first.o", object);
    dir.write("first.an", "garbage");
    dir.write("second.o", "\x7f" "ELF");
    dir.write("second.an", object);
    for (const Case& c : cases) {
        std::remove(dir.at("work.lib").c_str());
        RunResult r = shelvar(c.args, c.env);
        EXPECT_EQ(r.out, banner + c.out) << c.what;
        if (c.object_path.empty()) {
            EXPECT_EQ(r.exit_code, 1) << c.what;
            EXPECT_FALSE(dir.exists("work.lib")) << c.what;
            continue;
        }
        EXPECT_EQ(r.exit_code, 0) << c.what;
        EXPECT_EQ(dir.read("work.lib"),
                  count_bytes(2) + line(c.object_path, "rtl", 'A', "cpu") + line(c.object_path, "cpu", 'E'))
            << c.what;
    }
}

}  // namespace
