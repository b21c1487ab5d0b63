// Library index files: the bytes, the in-memory operations, the atomic
// rewrite and a reader that survives any input.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "lib_index.h"
#include "messages.h"
#include "scratch_dir.h"

namespace {

// The count at the head of an index, low byte first: 2 becomes 02 00 00 00. The cast to unsigned
// keeps the shift well defined for negative counts, so -1 gives four FF bytes.
std::string count_bytes(int32_t n) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = (char)((uint32_t)n >> (8 * i));
    return s;
}

// One index line: path, A8, unit name, A9, kind letter, then CR LF. A null secondary leaves out
// the blank after the letter, while an empty one writes the blank with nothing behind it. The
// tests need both forms, since entries that were read from a file are written back with that
// blank.
std::string line(const std::string& path, const std::string& unit, char kind, const char* secondary = nullptr) {
    std::string s = path + "\xA8" + unit + "\xA9" + std::string(1, kind);
    if (secondary) s += std::string(" ") + secondary;
    return s + "\r\n";
}

// The caller closes the stream, which also deletes the file. Without the rewind a reader would
// start at the end and see nothing.
FILE* stream_of(const std::string& bytes) {
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}

std::string written_index() {
    FILE* f = tmpfile();
    EXPECT_TRUE(write_lib_index(f));
    fflush(f);
    // The writer leaves the position behind its last byte, so ftell gives the length of the index.
    // It has to be asked before the rewind.
    std::string s((size_t)ftell(f), '\0');
    rewind(f);
    if (!s.empty()) {
        EXPECT_EQ(fread(&s[0], 1, s.size(), f), s.size());
    }
    fclose(f);
    return s;
}

// Returns the reader's verdict on the bytes. Entries read before a fault was met stay in
// lib_entries even when the result is false, and some tests count them.
bool read_index(const std::string& bytes) {
    lib_clear();
    FILE* f = stream_of(bytes);
    bool ok = read_lib_index(f);
    fclose(f);
    return ok;
}

// The kind numbers used in these tests and their letters in the index: 26 is an architecture (A),
// 27 an entity (E), 28 a configuration (C) and 31 a package (P). Only an architecture needs the
// entity argument.
lib_unit_t unit(int32_t kind, int32_t id, const std::string& name, const std::string& entity = "") {
    return lib_unit_t{kind, id, name, entity};
}

// The body of package `name` analysed from its own file.
lib_unit_t package_body(int32_t id, const std::string& name) {
    lib_unit_t u{31, id, name, ""};
    // The body has the same kind number as its package; this flag alone makes it a B entry instead
    // of a P entry.
    u.package_body = true;
    return u;
}

// Kind letter and unit name of each entry, head first, as "E:e A:a(e)".
std::string summary() {
    std::string s;
    for (const lib_entry_t& e : lib_entries) {
        if (!s.empty()) s += ' ';
        // A kind of zero is shown as the digit 0, since a NUL byte in the text would be invisible
        // in a failure message. The object path follows each name after an "@".
        s += e.kind ? std::string(1, e.kind) : std::string("0");
        s += ':' + e.unit_name;
        if (e.kind == 'A') s += '(' + e.secondary + ')';
        s += '@' + e.object_path;
    }
    return s;
}

class LibIndex : public ::testing::Test {
protected:
    // The entry list and the two message variables are global, so they are reset here; otherwise
    // entries of one test would show up in the next.
    void SetUp() override {
        lib_clear();
        error_count = 0;
        current_source_name = nullptr;
    }
    void TearDown() override { lib_clear(); }
    // The second line printed by the last fatal_message: the fatal error,
    // after the line that names the index and the cause.
    static inline std::string last_fatal_error;

    // Runs an action that must end in fatal_exit and returns the first line it printed, without
    // the line end. The exception is caught here so that the capture of stdout is ended on either
    // path; left open, it would swallow later output and break the next capture.
    static std::string fatal_message(const std::function<void()>& action) {
        testing::internal::CaptureStdout();
        bool thrown = false;
        try {
            action();
        } catch (const fatal_exit&) {
            thrown = true;
        }
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(thrown) << printed;
        size_t first_end = printed.find('\n');
        // With no line end in the output there is no second line: the rest is empty, and the whole
        // output is returned as the first line.
        std::string rest = first_end == std::string::npos ? "" : printed.substr(first_end + 1);
        last_fatal_error = rest.substr(0, rest.find('\n'));
        return printed.substr(0, first_end);
    }
};

TEST_F(LibIndex, EmptyIndexIsFourZeroBytes) {
    EXPECT_TRUE(read_index(count_bytes(0)));
    EXPECT_TRUE(lib_entries.empty());
    // An empty index is still written with its count, although the reader also accepts a file of
    // no bytes at all.
    EXPECT_EQ(written_index(), count_bytes(0));
    EXPECT_TRUE(read_index(""));  // a new, empty file
    EXPECT_TRUE(lib_entries.empty());
}

TEST_F(LibIndex, UnitsOfACompiledFile) {
    lib_add_units("/w/x.an", {unit(27, 501, "e"), unit(26, 502, "a", "e")});
    // Each unit is put at the head of the list, so the architecture, added last, comes first in
    // the file. Its entity name follows the kind letter.
    EXPECT_EQ(written_index(), count_bytes(2) + line("/w/x.an", "a", 'A', "e") + line("/w/x.an", "e", 'E'));
}

TEST_F(LibIndex, AddUnitsKindsAndSkippedNames) {
    // Five of the seven units must leave no entry: the packages standard and textio, the entity
    // with id 126, and kinds 25 and 16, which have no letter in the index. The entity has an
    // ordinary name and an indexed kind, so it is its id that keeps it out.
    lib_add_units("/w/p.an", {unit(31, 501, "p"), unit(28, 502, "cfg"), unit(31, 289, "standard"),
                              unit(31, 318, "textio"), unit(27, 126, "anon"), unit(25, 503, "f"),
                              unit(16, 504, "k")});
    EXPECT_EQ(summary(), "C:cfg@/w/p.an P:p@/w/p.an");
}

TEST_F(LibIndex, ReadingLines) {
    struct Case {
        const char* name;
        std::string line;
        char kind;
        std::string path, unit, secondary;
    };
    // Splitting at the first A8 or A9 would cut this path in the middle of a letter; the
    // separators have to be told apart from the same bytes inside the path.
    const std::string utf8_path = "/home/ren\xC3\xA9/caf\xC3\xA8/x.an";  // é and è hold A9 and A8
    // 3006 bytes, which must come back whole and not cut to some buffer length.
    const std::string long_path = "/" + std::string(3000, 'd') + "/x.an";
    // In the old form the path and the unit name are separated by blanks or tabs, anything after
    // the name is ignored, and the kind stays 0. A path with blanks is possible only in the form
    // with separator bytes.
    const Case cases[] = {
        {"entity", line("/w/x.an", "e", 'E'), 'E', "/w/x.an", "e", ""},
        {"entity with blank", line("/w/x.an", "e", 'E', ""), 'E', "/w/x.an", "e", ""},
        {"architecture", line("/w/x.an", "a", 'A', "e"), 'A', "/w/x.an", "a", "e"},
        {"old form", "/w/x.an p\r\n", 0, "/w/x.an", "p", ""},
        {"old form, tabs", "\t/w/x.an\t\tp  extra\r\n", 0, "/w/x.an", "p", ""},
        {"no kind letter", "/w/x.an\xA8q", 0, "/w/x.an", "q", ""},
        {"path with blanks", line("/my dir/x.an", "e", 'E'), 'E', "/my dir/x.an", "e", ""},
        {"UTF-8 path", line(utf8_path, "e", 'A', "top"), 'A', utf8_path, "e", "top"},
        {"long path", line(long_path, "e", 'P'), 'P', long_path, "e", ""},
    };
    for (const Case& c : cases) {
        // The verdict is not looked at, because one of the lines has no line end; only the entry
        // made from the line counts here.
        read_index(count_bytes(1) + c.line);
        ASSERT_EQ(lib_entries.size(), 1u) << c.name;
        const lib_entry_t& e = lib_entries[0];
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.object_path, c.path) << c.name;
        EXPECT_EQ(e.unit_name, c.unit) << c.name;
        // Holds for every line read, also for those without a secondary name. This mark is what
        // makes the writer add the trailing blank.
        EXPECT_TRUE(e.has_secondary) << c.name;
        EXPECT_EQ(e.secondary, c.secondary) << c.name;
    }
}

TEST_F(LibIndex, RewriteListsNewUnitsFirstAndOlderEntriesReversed) {
    const std::string file = count_bytes(2) + line("/w/x.an", "e", 'E') + line("/w/y.an", "p", 'P');
    EXPECT_TRUE(read_index(file));
    // Reading also inserts at the head, so the last line of the file becomes the first entry. Each
    // load followed by a save therefore turns the order of the older entries round.
    EXPECT_EQ(summary(), "P:p@/w/y.an E:e@/w/x.an");
    lib_add_units("/w/z.an", {unit(27, 501, "f")});
    // Entries read back keep their (empty) secondary name: a trailing blank.
    EXPECT_EQ(written_index(), count_bytes(3) + line("/w/z.an", "f", 'E') + line("/w/y.an", "p", 'P', "") +
                                   line("/w/x.an", "e", 'E', ""));
}

TEST_F(LibIndex, OldFormEntryIsWrittenWithAZeroLetter) {
    read_index(count_bytes(1) + "/w/x.an p\r\n");
    // The kind letter is written as a NUL byte. The string is put together from parts because a
    // literal would end at that byte.
    const std::string expected = count_bytes(1) + "/w/x.an\xA8p\xA9" + std::string(1, '\0') + " \r\n";
    EXPECT_EQ(written_index(), expected);
    // The zero letter is accepted on reading and gives kind 0 again, so an old entry survives
    // repeated rewriting.
    EXPECT_TRUE(read_index(expected));
    EXPECT_EQ(summary(), "0:p@/w/x.an");
}

TEST_F(LibIndex, ReanalysisReplacesTheEntriesOfTheSameObjectOnly) {
    read_index(count_bytes(4) + line("/w/x.an", "old", 'E', "") + line("/w/x.an", "e", 'E', "") +
               line("/other/x.an", "kept", 'P', "") + line("/w/y.an", "q", 'P', ""));
    // The removal must come before the new units are added. Adding replaces only entries of the
    // same name, so "old", which the file no longer contains, would otherwise stay in the index.
    lib_remove_object("/w/x.an");
    lib_add_units("/w/x.an", {unit(27, 501, "e"), unit(26, 502, "a", "e")});
    // The entries of /other/x.an have the same base name but are another file.
    EXPECT_EQ(summary(), "A:a(e)@/w/x.an E:e@/w/x.an P:q@/w/y.an P:kept@/other/x.an");
}

TEST_F(LibIndex, RemoveObjectMatchesTheSameFileUnderAnotherSpelling) {
    ScratchDir dir;
    // Only x.an exists on disk, reached through "lib" and through the link. y.an is never created,
    // so the comparison also has to cope with an entry whose object file is absent, and must keep
    // it.
    dir.write("lib/x.an", "object");
    ASSERT_EQ(symlink(dir.at("lib").c_str(), dir.at("link").c_str()), 0);
    lib_add_units(dir.at("link/x.an").c_str(), {unit(27, 501, "e")});
    lib_add_units(dir.at("lib/y.an").c_str(), {unit(27, 502, "f")});
    lib_remove_object(dir.at("lib/x.an").c_str());
    ASSERT_EQ(lib_entries.size(), 1u);
    EXPECT_EQ(lib_entries[0].unit_name, "f");
}

TEST_F(LibIndex, WhichEntriesReplaceWhich) {
    struct Case {
        const char* name;
        std::vector<lib_unit_t> first, second;
        std::string expected;
    };
    // Entities and packages share one set of names, so a later one replaces an earlier one of
    // either kind. An architecture is matched by its own name together with its entity, and a
    // package body only by another body. Whatever is not replaced stays behind the new entry,
    // which explains the order in the expected texts.
    const Case cases[] = {
        {"same package in two files", {unit(31, 501, "p")}, {unit(31, 501, "p")}, "P:p@/b.an"},
        {"package replaces entity of its name", {unit(27, 501, "p")}, {unit(31, 501, "p")}, "P:p@/b.an"},
        {"rtl of two entities", {unit(26, 501, "rtl", "e1")}, {unit(26, 501, "rtl", "e2")},
         "A:rtl(e2)@/b.an A:rtl(e1)@/a.an"},
        {"rtl of the same entity", {unit(26, 501, "rtl", "e1")}, {unit(26, 501, "rtl", "e1")}, "A:rtl(e1)@/b.an"},
        {"architecture named like an entity", {unit(27, 501, "x")}, {unit(26, 501, "x", "y")},
         "A:x(y)@/b.an E:x@/a.an"},
        {"package body beside its package", {unit(31, 501, "p")}, {package_body(501, "p")}, "B:p@/b.an P:p@/a.an"},
        {"package beside its body", {package_body(501, "p")}, {unit(31, 501, "p")}, "P:p@/b.an B:p@/a.an"},
        {"body of the same package", {package_body(501, "p")}, {package_body(501, "p")}, "B:p@/b.an"},
        {"body and an architecture of its name", {unit(26, 501, "p", "e")}, {package_body(501, "p")},
         "B:p@/b.an A:p(e)@/a.an"},
    };
    for (const Case& c : cases) {
        lib_clear();
        lib_add_units("/a.an", c.first);
        lib_add_units("/b.an", c.second);
        EXPECT_EQ(summary(), c.expected) << c.name;
    }
    // An old-form entry has no kind: any entry of its name replaces it.
    read_index(count_bytes(1) + "/a.an rtl\r\n");
    lib_add_units("/b.an", {unit(26, 501, "rtl", "e")});
    EXPECT_EQ(summary(), "A:rtl(e)@/b.an");
}

TEST_F(LibIndex, NamesThatCannotBeWrittenAreRefused) {
    struct Case {
        const char* name;
        lib_entry_t entry;
    };
    // These bytes have a meaning in a line: written inside a name, they would make the reader
    // split the line in the wrong place or see two lines.
    const Case cases[] = {
        {"blank in unit name", {'E', "/w/x.an", "\\a b\\", false, ""}},
        {"separator in unit name", {'E', "/w/x.an", "a\xA9", false, ""}},
        {"0xA8 in entity name", {'A', "/w/x.an", "a", true, "e\xA8"}},
        {"line end in path", {'E', "/w/x\n.an", "a", false, ""}},
        {"carriage return in path", {'E', "/w/x\r.an", "a", false, ""}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(lib_entry_writable(c.entry)) << c.name;
        lib_clear();
        // Inserting does not check the names, so the writer has to refuse the entry itself, and
        // with it the whole index.
        lib_insert_entry(c.entry);
        FILE* f = tmpfile();
        EXPECT_FALSE(write_lib_index(f)) << c.name;
        fclose(f);
    }
    // Blanks and the byte A8 are allowed in the path; the ban on them covers unit and entity names
    // only. The backslashes of an extended name are allowed too.
    EXPECT_TRUE(lib_entry_writable({'E', "/my d\xC3\xA8r/x.an", "\\ext\\", false, ""}));
}

TEST_F(LibIndex, StructureChecks) {
    struct Case {
        const char* name;
        std::string bytes;
        bool well_formed;
        size_t entries;
    };
    // Some literals are split after \xA8 and \xA9 because a following "e" or "E" would be read as
    // one more hex digit. In the VHDL source the first four bytes, "libr", are taken as the count
    // 1919052140; the remaining "ary ieee;" and the second line then look like two old-form lines,
    // hence two entries and a false verdict.
    const Case cases[] = {
        {"empty file", "", true, 0},
        {"count zero", count_bytes(0), true, 0},
        {"two lines", count_bytes(2) + line("/a", "e", 'E') + line("/a", "f", 'E'), true, 2},
        {"LF only", count_bytes(1) + "/a\xA8" "e\xA9" "E\n", true, 1},
        {"too short for the count", "\1\0", false, 0},
        {"negative count", count_bytes(-1) + line("/a", "e", 'E'), false, 0},
        {"fewer lines than counted", count_bytes(3) + line("/a", "e", 'E'), false, 1},
        {"huge count", count_bytes(0x7FFFFFFF) + line("/a", "e", 'E'), false, 1},
        {"last line cut", count_bytes(1) + "/a\xA8" "e", false, 1},
        {"bytes after the lines", count_bytes(1) + line("/a", "e", 'E') + "x", false, 1},
        {"a VHDL source", "library ieee;\nentity e is end;\n", false, 2},
        // Entries that could not be written back.
        {"NUL in a unit name", count_bytes(1) + line("/a", std::string("e\0f", 3), 'E'), false, 1},
        {"line end for the kind letter", count_bytes(1) + "/a\xA8" "e\xA9\n", false, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_index(c.bytes), c.well_formed) << c.name;
        // The number of entries follows the lines found, not the count: a count of 0x7FFFFFFF with
        // one line still gives one entry.
        EXPECT_EQ(lib_entries.size(), c.entries) << c.name;
    }
}

TEST_F(LibIndex, LoadAndSaveUnderTheGivenName) {
    ScratchDir dir;
    const std::string path = dir.at("WorkLib.lib");
    load_lib_index(path.c_str());  // missing: empty
    EXPECT_TRUE(lib_entries.empty());
    lib_add_units("/w/x.an", {unit(27, 501, "e")});
    save_lib_index(path.c_str());
    // The name keeps its capitals, and no temporary file is left beside it.
    EXPECT_EQ(dir.files(), std::vector<std::string>{"WorkLib.lib"});
    EXPECT_EQ(dir.read("WorkLib.lib"), count_bytes(1) + line("/w/x.an", "e", 'E'));
    load_lib_index(path.c_str());
    // The unit was still in memory when the file was loaded again, yet there is just one entry for
    // it.
    EXPECT_EQ(summary(), "E:e@/w/x.an");
}

TEST_F(LibIndex, FilesThatAreNoIndexAreNeitherReadNorReplaced) {
    ScratchDir dir;
    const std::string source = "entity e is end;\n";
    dir.write("src.vhd", source);
    dir.mkdir("folder.lib");
    // The count promises two lines and the file has one, so the load must stop instead of going on
    // with half an index.
    dir.write("truncated.lib", count_bytes(2) + line("/a", "e", 'E'));
    for (const char* name : {"src.vhd", "folder.lib", "truncated.lib"}) {
        std::string path = dir.at(name);
        const std::string cause = std::string(name) == "folder.lib" ? "not a regular file" : "not a library index file";
        EXPECT_EQ(fatal_message([&] { load_lib_index(path.c_str()); }), path + ": " + cause) << name;
        EXPECT_EQ(last_fatal_error, "Error reading library file") << name;
    }
    EXPECT_EQ(dir.read("src.vhd"), source);
}

TEST_F(LibIndex, SaveRefusesEntriesItCannotWriteAndKeepsTheOldIndex) {
    ScratchDir dir;
    const std::string old = count_bytes(1) + line("/w/x.an", "e", 'E');
    dir.write("w.lib", old);
    // The blank makes this entry unwritable, so saving has to fail before the old file is touched.
    lib_insert_entry({'E', "/w/y.an", "bad name", false, ""});
    EXPECT_EQ(fatal_message([&] { save_lib_index(dir.at("w.lib").c_str()); }),
              dir.at("w.lib") + ": a name cannot be written in an index");
    EXPECT_EQ(last_fatal_error, "Error writing library file");
    EXPECT_EQ(dir.read("w.lib"), old);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"w.lib"});
    // The bad entry is still in the list and the directory is absent as well. The message names
    // the entry, so names are checked before a file is opened.
    EXPECT_EQ(fatal_message([&] { save_lib_index(dir.at("nodir/w.lib").c_str()); }),
              dir.at("nodir/w.lib") + ": a name cannot be written in an index");
    EXPECT_EQ(last_fatal_error, "Error writing library file");
}

// A write that fails half-way (the file size limit stands in for a full
// disk) leaves the old index as it was and no temporary file behind.
TEST_F(LibIndex, FailedWriteLeavesTheOldIndexIntact) {
    ScratchDir dir;
    std::string old = count_bytes(1) + line("/w/" + std::string(200, 'o') + ".an", "e", 'E');
    dir.write("w.lib", old);
    // The size limit holds for a whole process, so the failing save runs in a child and the parent
    // keeps its own limits.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(2);
        // Exceeding the limit would normally kill the process by this signal. When it is ignored,
        // the write returns an error instead, as it does on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        // The new index holds a path of 306 bytes, far beyond 64, so it cannot be completed. The
        // old file is longer than 64 bytes too, but reading it is not limited.
        struct rlimit limit = {64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Exit codes of the child: 0 if the save went through, 2 if stdout could not be
        // redirected, 3 for the expected fatal_exit.
        int code = 0;
        try {
            load_lib_index(dir.at("w.lib").c_str());
            lib_add_units(("/w/" + std::string(300, 'n') + ".an").c_str(), {unit(27, 501, "f")});
            save_lib_index(dir.at("w.lib").c_str());
        } catch (const fatal_exit&) {
            code = 3;
        }
        fflush(stdout);
        // _exit runs no destructors and no exit handlers, so the scratch directory and the rest of
        // the test run are left to the parent. It does not flush streams either, hence the fflush
        // before it.
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal, such as a crash, fails here before its exit code is looked at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(dir.read("w.lib"), old);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"w.lib"});
}

// Random cuts, byte changes and insertions in a valid index: the reader
// never crashes and makes at most one entry per line of the file; writing
// back what it read is safe too.
TEST_F(LibIndex, ReaderSurvivesDamagedFiles) {
    // The valid index holds the letters E, A, P and C and a path with an A9 byte, so the damage
    // can hit each of these forms.
    lib_add_units("/lib/x.an", {unit(27, 501, "e"), unit(26, 502, "rtl", "e"), unit(31, 503, "p")});
    lib_add_units("/lib/caf\xC3\xA9.an", {unit(28, 504, "cfg")});
    const std::string good = written_index();
    // The fixed seed gives the same damaged files in every run, so a failing round can be
    // repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        switch (round % 3) {
        case 0:
            // The new length runs from 0 to the full size, both included, so an empty file and an
            // uncut one can occur as well.
            bytes.resize(rng() % (good.size() + 1));
            break;
        case 1:
            for (int n = 1 + rng() % 4; n > 0; --n) bytes[rng() % bytes.size()] = (char)(rng() % 256);
            break;
        default:
            // Puts in one to eight copies of a single random byte, at the start or between two
            // bytes but not behind the last one.
            bytes.insert(rng() % bytes.size(), std::string(1 + rng() % 8, (char)(rng() % 256)));
            break;
        }
        bool ok = read_index(bytes);
        // The extra one allows for a last line that has no line end.
        size_t lines = std::count(bytes.begin(), bytes.end(), '\n') + 1;
        EXPECT_LE(lib_entries.size(), lines);
        // An index that was read without complaint is also written out. The result is not checked;
        // the point is that the writer gets through.
        if (ok) {
            FILE* f = tmpfile();
            write_lib_index(f);
            fclose(f);
        }
    }
}

}  // namespace
