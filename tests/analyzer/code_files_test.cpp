// The analyzer's code files: nested bodies appended to the main code stream,
// the stream copied into the object file, and scratch files that never
// outlive the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "binary_records.h"
#include "code_files.h"
#include "exit_cleanup.h"
#include "messages.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

// The stream position is taken as the length, so the stream must stand at its end, as it does
// after a copy. An empty stream gives "" without a read. The rewind is also what lets a stream
// just written be read.
std::string bytes_of(FILE* f) {
    fflush(f);
    long end = ftell(f);
    std::string s((size_t)end, '\0');
    rewind(f);
    if (end > 0) {
        EXPECT_EQ(fread(&s[0], 1, (size_t)end, f), (size_t)end);
    }
    return s;
}

// Lowest byte first, whatever the host's byte order: 26 gives 1A 00 00 00 and -1 gives four FF
// bytes. The shift works on the unsigned value, so the sign plays no part.
std::string int_bytes(int32_t n) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = (char)((uint32_t)n >> (8 * i));
    return s;
}

// Values run 3, 10, 17 and so on modulo 256. As 7 is odd, they repeat only after 256 bytes, so a
// byte lost or doubled in the middle shifts all that follow and shows up in the comparison.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = (char)(i * 7 + 3);
    return s;
}

// Writes to whichever stream is current at the time. The helper returns void because ASSERT_EQ
// needs that; a failed assertion ends only this helper, not the test that called it.
void put(const std::string& bytes) {
    if (!bytes.empty()) {
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), code_file), bytes.size());
    }
}

std::vector<scope_t*> checked_scopes;
bool check_saw_main_stream = false;

// The end-of-unit check of these tests: records the scope and whether the
// main code file was current.
void record_check(scope_t* scope) {
    checked_scopes.push_back(scope);
    check_saw_main_stream = code_file == main_code_file();
}

class CodeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = getenv("TMPDIR");
        had_tmpdir = old != nullptr;
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (old) old_tmpdir = old;
        setenv("TMPDIR", tmp.path().c_str(), 1);
        error_count = 0;
        current_source_name = nullptr;
        checked_scopes.clear();
    }
    void TearDown() override {
        // Runs while the scratch directory still exists, since tmp is destroyed only after
        // TearDown.
        discard_code_files();
        if (object_stream) fclose(object_stream);
        object_stream = nullptr;
        if (had_tmpdir)
            setenv("TMPDIR", old_tmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Runs an action that must end in fatal_exit and returns what it printed. The capture is ended
    // after the catch, so it is closed whether or not the action throws that exception.
    static std::string fatal_output(const std::function<void()>& action) {
        testing::internal::CaptureStdout();
        bool thrown = false;
        try {
            action();
        } catch (const fatal_exit&) {
            thrown = true;
        }
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(thrown) << printed;
        return printed;
    }
    ScratchDir tmp;
    // Tells an unset TMPDIR from one set to the empty string, so that TearDown restores the right
    // one.
    bool had_tmpdir = false;
    std::string old_tmpdir;
};

TEST_F(CodeFiles, NestedBodiesOfEverySizeAreCopiedWhole) {
    // Empty, a single byte, and lengths at and next to multiples of 1024, where a copy made in
    // blocks could drop or repeat the tail. Size 1025 gives 4 + 1025 + 4 + 4 = 1037 bytes in the
    // object.
    for (size_t size : {0, 1, 1023, 1024, 1025, 2048, 2049}) {
        open_code_file();
        put(int_bytes(26));
        open_nested_code_file();
        EXPECT_EQ(nest_level(), 1);
        EXPECT_NE(code_file, main_code_file());
        EXPECT_EQ(tmp.files().size(), 2u);
        put(pattern(size));
        close_nested_code_file(nullptr, record_check);
        EXPECT_EQ(nest_level(), 0);
        EXPECT_EQ(code_file, main_code_file());
        EXPECT_EQ(tmp.files().size(), 1u) << "the nested file is deleted";
        put(int_bytes(-1));

        object_stream = tmpfile();
        copy_code_into_object();
        EXPECT_EQ(bytes_of(object_stream), int_bytes(26) + pattern(size) + int_bytes(-1) + int_bytes(29)) << size;
        EXPECT_TRUE(tmp.files().empty());
        EXPECT_EQ(code_file, nullptr);
        fclose(object_stream);
        // Cleared so that TearDown does not close the stream a second time.
        object_stream = nullptr;
    }
}

TEST_F(CodeFiles, CodeStreamOfAFileWithoutUnitsIsTheEndTag) {
    open_code_file();
    object_stream = tmpfile();
    copy_code_into_object();
    EXPECT_EQ(bytes_of(object_stream), int_bytes(29));
}

TEST_F(CodeFiles, EndOfUnitCheckRunsOnTheScopeWithTheMainStreamCurrent) {
    // Only the address matters: record_check stores the pointer and never reads through it.
    int fake_scope = 0;
    scope_t* scope = reinterpret_cast<scope_t*>(&fake_scope);
    open_code_file();
    open_nested_code_file();
    // A null scope means no check is run, so the list stays empty until the second close.
    close_nested_code_file(nullptr, record_check);
    EXPECT_TRUE(checked_scopes.empty());
    open_nested_code_file();
    close_nested_code_file(scope, record_check);
    ASSERT_EQ(checked_scopes.size(), 1u);
    EXPECT_EQ(checked_scopes[0], scope);
    EXPECT_TRUE(check_saw_main_stream);
}

// Closing the inner file makes the main stream current, not the outer file. "main-" therefore
// lands right after "inner-", and "outer-" is appended only by the second close.
TEST_F(CodeFiles, ClosingAnInnerFileReturnsToTheMainStream) {
    open_code_file();
    open_nested_code_file();
    put("outer-");
    open_nested_code_file();
    EXPECT_EQ(nest_level(), 2);
    std::vector<std::string> names = tmp.files();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].rfind("$$code$$.an", 0), 0u);
    EXPECT_EQ(names[1].rfind("$$temp0.an", 0), 0u);
    EXPECT_EQ(names[2].rfind("$$temp1.an", 0), 0u);
    put("inner-");
    close_nested_code_file(nullptr, record_check);
    EXPECT_EQ(code_file, main_code_file());
    put("main-");
    close_nested_code_file(nullptr, record_check);
    object_stream = tmpfile();
    copy_code_into_object();
    EXPECT_EQ(bytes_of(object_stream), "inner-main-outer-" + int_bytes(29));
}

TEST_F(CodeFiles, UseMainCodeFile) {
    open_code_file();
    FILE* main = code_file;
    // Simulates a lost current stream; the call below must bring back the same FILE pointer, not
    // open a new file.
    code_file = nullptr;
    use_main_code_file();
    EXPECT_EQ(code_file, main);
}

TEST_F(CodeFiles, FatalErrorWhileANestedFileIsOpenRemovesEveryFile) {
    open_code_file();
    open_nested_code_file();
    put("body");
    EXPECT_EQ(tmp.files().size(), 2u);
    testing::internal::CaptureStdout();
    // The clean-up function is handed over here, and the fatal exit comes back as the return value
    // 1, so fatal_output, which expects the exception itself, does not fit.
    int code = run_or_clean_up(
        [] {
            fatal_error("C0034 : Internal error: test");
            return 0;
        },
        discard_code_files);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(tmp.files().empty());
    EXPECT_EQ(code_file, nullptr);
    EXPECT_EQ(nest_level(), 0);
}

TEST_F(CodeFiles, FilesThatCannotBeCreated) {
    setenv("TMPDIR", "/nonexistent/dir", 1);
    EXPECT_EQ(fatal_output(open_code_file),
              "Error C0136 : Cannot create temporary file /nonexistent/dir/$$code$$.an\n\n"
              "Error Aborting compile\n");
    // The main file and the first nested one must open normally, so that the next failure happens
    // at level 1 and names $$temp1.
    setenv("TMPDIR", tmp.path().c_str(), 1);
    open_code_file();
    open_nested_code_file();
    setenv("TMPDIR", "/nonexistent/dir", 1);
    EXPECT_EQ(fatal_output(open_nested_code_file),
              "Error C0136 : Could not create temporary file /nonexistent/dir/$$temp1.an\n\n"
              "Error Aborting compile\n");
}

TEST_F(CodeFiles, ShortWriteIntoTheObjectFileIsFatal) {
    open_code_file();
    put(pattern(3000));
    object_stream = fopen("/dev/full", "wb");
    ASSERT_NE(object_stream, nullptr);
    // Opening /dev/full succeeds but writes to it fail for lack of space. Without buffering the
    // failure appears at the write itself; a buffer could hold the 3000 bytes and delay it until a
    // flush or close.
    setvbuf(object_stream, nullptr, _IONBF, 0);
    std::string out = fatal_output(copy_code_into_object);
    EXPECT_EQ(out.substr(0, out.find('\n')), "Error C0144 : Error writing object file");
}

// Runs of the analyzer leave no code file behind, wherever they go, whether
// the run succeeds or fails, and two runs in one directory do not meet.
TEST(CodeFilesOfVelmor, NoScratchFileSurvivesARun) {
    struct Case {
        const char* source;
        bool with_tmpdir;
        int exit_code;
    };
    // Three sources, each with and without a TMPDIR of its own: one with no design unit, one
    // valid, and one whose signal has an undeclared type and so must exit with 1.
    const Case cases[] = {
        {"-- nothing\n", true, 0},
        {"-- nothing\n", false, 0},
        {"entity e is end;\narchitecture a of e is begin end;\n", true, 0},
        {"entity e is end;\narchitecture a of e is begin end;\n", false, 0},
        {"entity e is end;\narchitecture a of e is\n signal s : nosuch;\nbegin end;\n", true, 1},
        {"entity e is end;\narchitecture a of e is\n signal s : nosuch;\nbegin end;\n", false, 1},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("a.vhd", c.source);
        dir.mkdir("tmp");
        std::map<std::string, std::string> env = {{"OXBURY_REGISTRY", dir.at("none.ini")},
                                                  {"TMPDIR", c.with_tmpdir ? dir.at("tmp") : ""}};
        RunResult r = run_tool(tool_path("velmor"), {"a.vhd"}, dir.path(), env);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
        // Scratch names, main and nested alike, contain "$$", so an ordinary object file left by a
        // successful run is not counted.
        for (const std::string& f : dir.files())
            EXPECT_EQ(f.find("$$"), std::string::npos) << f << " left behind";
    }
}

}  // namespace
