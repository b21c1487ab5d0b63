/*
 * Checks how a bare file name becomes a list of candidate paths and how the first usable one is
 * found and opened. Fixture tests work inside a scratch directory: they write a registry text,
 * have get_install_path load it, then ask for candidates or a found path. The install path and the
 * help folder switch outlive a single call, so the fixture resets both. The PathUtilities tests
 * need none of this, since they edit strings in place.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "file_search.h"
#include "scratch_dir.h"

namespace {

class FileSearch : public testing::Test {
protected:
    ScratchDir dir;
    std::string old_cwd;

    void SetUp() override {
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        setenv("OXBURY_REGISTRY", dir.at("registry.ini").c_str(), 1);
        set_search_help_folder(true);
    }
    void TearDown() override {
        clear_install_path();
        set_search_help_folder(true);
        unsetenv("OXBURY_REGISTRY");
        // The members are destroyed only after TearDown, so the process leaves the scratch
        // directory while dir still exists.
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    }
    void registry(const std::string& body) { dir.write("registry.ini", "[Software\\Oxbury\\Korvane-QRX]\n" + body); }
    std::string found(const char* name) {
        // The caller owns the returned string; a null result means nothing was found, and free
        // accepts null.
        char* p = find_file_path(name);
        std::string r = p ? p : "(none)";
        free(p);
        return r;
    }
};

TEST_F(FileSearch, CandidatesInOrderWithBothListSeparators) {
    registry("InstallPath=/opt/kq\nLibraryPath=/a/;/b:/c\n");
    get_install_path();
    // The list /a/;/b:/c splits at both separators into three folders, and the slash that already
    // ends /a/ is not doubled.
    EXPECT_EQ(search_candidates("x.vx"),
              (std::vector<std::string>{"x.vx", "/a/x.vx", "/b/x.vx", "/c/x.vx", "/opt/kq/x.vx", "/opt/kq/lib/x.vx",
                                        "/opt/kq/help/x.vx"}));
    set_search_help_folder(false);
    EXPECT_EQ(search_candidates("x.vx").back(), "/opt/kq/lib/x.vx");
}

TEST_F(FileSearch, WithoutInstallPathOnlyTheNameAndLibraryPath) {
    registry("LibraryPath=\\d\\b\n");
    get_install_path();
    EXPECT_EQ(install_path(), nullptr);
    EXPECT_EQ(search_candidates("x.vx"), (std::vector<std::string>{"x.vx", "/d/b/x.vx"}));
}

TEST_F(FileSearch, SecondKeyPathIsReadOnlyWhenTheFirstIsMissing) {
    dir.write("registry.ini", "[Software\\Oxbury\\Quarnel]\nInstallPath=/q\n");
    get_install_path();
    ASSERT_NE(install_path(), nullptr);
    EXPECT_STREQ(install_path(), "/q");
    // Now the first section exists but has no InstallPath. The second is still not consulted, and
    // the /q from the earlier load is dropped.
    dir.write("registry.ini",
              "[Software\\Oxbury\\Korvane-QRX]\nLibraryPath=/l\n[Software\\Oxbury\\Quarnel]\nInstallPath=/q\n");
    get_install_path();
    EXPECT_EQ(install_path(), nullptr);
}

TEST_F(FileSearch, FindsTheFirstRegularFileAndSkipsFolders) {
    dir.write("inst/lib/x.vx", "lib");
    dir.write("inst/help/x.vx", "help");
    dir.write("libs/y.env", "y");
    dir.mkdir("inst/z.vx");  // a folder with the name: not a file
    dir.write("inst/lib/z.vx", "z");
    registry("InstallPath=" + dir.at("inst") + "\nLibraryPath=" + dir.at("libs") + "\n");
    get_install_path();
    EXPECT_EQ(found("x.vx"), dir.at("inst") + "/lib/x.vx");
    EXPECT_EQ(found("y.env"), dir.at("libs") + "/y.env");
    EXPECT_EQ(found("z.vx"), dir.at("inst") + "/lib/z.vx");
    EXPECT_EQ(found("missing.vx"), "(none)");
    dir.write("x.vx", "here");
    // The bare name is the first candidate and is relative to the current directory, so this new
    // file wins over inst/lib.
    EXPECT_EQ(found("x.vx"), "x.vx");
    FILE* f = search_fopen("z.vx", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), 'z');
    fclose(f);
    EXPECT_EQ(search_fopen("missing.vx", "rb"), nullptr);
}

struct path_case {
    const char* path;
    const char* result;
    // Expected return value of strip_extension; the set_extension table leaves it 0 and never
    // compares it.
    char found;
};

TEST(PathUtilities, StripExtension) {
    const path_case cases[] = {
        {"design.vx", "design", '.'},   {"dir.d/file", "dir.d/file", '/'}, {"dir.d\\file", "dir.d\\file", '\\'},
        {"file", "file", 0},            {"a/b.c.d", "a/b.c", '.'},
    };
    for (const path_case& c : cases) {
        std::string p = c.path;
        EXPECT_EQ(strip_extension(p), c.found) << c.path;
        EXPECT_EQ(p, c.result) << c.path;
    }
}

TEST(PathUtilities, SetExtensionAndStripDirectory) {
    // A dot in a folder name does not count as an extension, and an existing extension is kept.
    const path_case cases[] = {
        {"dir.d\\file", "dir.d\\file.vx", 0}, {"dir.d/file", "dir.d/file.vx", 0},
        {"file.env", "file.env", 0},          {"file", "file.vx", 0},
    };
    for (const path_case& c : cases) {
        std::string p = c.path;
        set_extension(p, "vx");
        EXPECT_EQ(p, c.result) << c.path;
    }
    std::string long_name(5000, 'n');
    set_extension(long_name, "vx");
    // 5000 characters plus ".vx" make 5003, so long names are not cut.
    EXPECT_EQ(long_name.size(), 5003u);
    std::string p = "a\\b/c.vx";
    strip_directory(p);
    EXPECT_EQ(p, "c.vx");
    p = "plain";
    strip_directory(p);
    EXPECT_EQ(p, "plain");
}

}  // namespace
