/*
 * Tests how a library file name is turned into the path of an existing file, and how path texts
 * are edited. The search tests each run inside a scratch directory of their own, which is the
 * working directory and also holds the registry file that an environment variable points to. The
 * search depends on global settings: the search path option, the install directory, and values
 * read from the registry file. A test sets these up, creates small files in several places and
 * checks which one is found. The file name tests need no such setup; they pass texts through the
 * path functions and compare the results.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "lib_search.h"
#include "registry.h"
#include "scratch_dir.h"

namespace {

// The body brings its own line ends, so a test can use LF or CR LF and put several values into one
// section.
std::string registry_text(const std::string& section, const std::string& body) {
    return "[" + section + "]\n" + body;
}

class LibSearchTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string old_cwd;

    // The working directory is changed because the search tries the bare name first. The registry
    // file need not exist yet; each test writes the contents it needs.
    void SetUp() override {
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        search_path_option = nullptr;
        install_directory = nullptr;
        setenv("OXBURY_REGISTRY", dir.at("registry.ini").c_str(), 1);
    }
    // Members of the fixture are destroyed after TearDown, so the process has left the scratch
    // directory before dir goes. The search path option may still point into a string local to the
    // finished test and must not stay set.
    void TearDown() override {
        search_path_option = nullptr;
        install_directory = nullptr;
        unsetenv("OXBURY_REGISTRY");
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    }
    // The path returned by find_lib_file belongs to the caller, hence the free, which does nothing
    // for a null pointer.
    std::string found(const char* name) {
        char* p = find_lib_file(name);
        std::string r = p ? p : "(none)";
        free(p);
        return r;
    }
};

TEST_F(LibSearchTest, RegistryPrimaryKeyThenFallbackKey) {
    // A value missing under a first key that exists is not looked for under
    // the second key.
    dir.write("registry.ini", registry_text("Software\\Oxbury\\Korvane-QRX", "InstallPath=/opt/kq\n") +
                                  registry_text("Software\\Oxbury\\Quarnel", "LibraryPath=/q\n"));
    ASSERT_NE(read_registry_value("InstallPath"), nullptr);
    EXPECT_STREQ(read_registry_value("InstallPath"), "/opt/kq");
    EXPECT_EQ(read_registry_value("LibraryPath"), nullptr);

    // Now only the second key exists, so it is used. Blanks around "=" and the CR at the line end
    // do not become part of the value. The file is read afresh on each call, so the new contents
    // count at once.
    dir.write("registry.ini", registry_text("Software\\Oxbury\\Quarnel", "InstallPath = /opt/q\r\n"));
    ASSERT_NE(read_registry_value("InstallPath"), nullptr);
    EXPECT_STREQ(read_registry_value("InstallPath"), "/opt/q");

    unlink(dir.at("registry.ini").c_str());
    EXPECT_EQ(read_registry_value("InstallPath"), nullptr);

    // A value that would not fit the value buffer is refused, not cut.
    dir.write("registry.ini", registry_text("Software\\Oxbury\\Korvane-QRX",
                                            "LibraryPath=" + std::string(1024, 'a') + "\n"));
    EXPECT_EQ(read_registry_value("LibraryPath"), nullptr);
}

// c.an exists both under LibraryPath and under the install directory, and a.an in both option
// directories, so the result shows which place is asked first.
TEST_F(LibSearchTest, SearchOrder) {
    dir.write("cwd.an", "");
    dir.write("l1/a.an", "");
    dir.write("l2/a.an", "");
    dir.write("l2/b.an", "");
    dir.write("reg/c.an", "");
    dir.write("inst/lib/d.an", "");
    dir.write("inst/lib/c.an", "");
    dir.write("registry.ini", registry_text("Software\\Oxbury\\Korvane-QRX",
                                            "LibraryPath=" + dir.at("reg") + "\nInstallPath=" + dir.at("inst") + "\n"));
    // Sets install_directory from the InstallPath value, so it must follow the writing of the
    // registry file. The search looks in the "lib" directory below it.
    read_install_path();
    ASSERT_NE(install_directory, nullptr);

    // One directory ends with a slash and the other does not; both must give a path with a single
    // separator.
    std::string l1 = dir.at("l1"), l2 = dir.at("l2") + "/";
    std::string both = l1 + ";" + l2;
    search_path_option = both.c_str();
    EXPECT_EQ(found("cwd.an"), "cwd.an");           // the name itself first
    EXPECT_EQ(found("a.an"), dir.at("l1/a.an"));     // first directory wins
    EXPECT_EQ(found("b.an"), dir.at("l2/b.an"));     // no doubled separator
    EXPECT_EQ(found("c.an"), dir.at("inst/lib/c.an"));  // -L hides LibraryPath
    EXPECT_EQ(found("d.an"), dir.at("inst/lib/d.an"));
    EXPECT_EQ(found("e.an"), "(none)");

    std::string colon = l1 + ":" + l2;  // the Linux separator works too
    search_path_option = colon.c_str();
    EXPECT_EQ(found("b.an"), dir.at("l2/b.an"));

    search_path_option = nullptr;  // now LibraryPath applies
    EXPECT_EQ(found("c.an"), dir.at("reg/c.an"));
    // a.an lies only in the two option directories, which are no longer searched.
    EXPECT_EQ(found("a.an"), "(none)");

    FILE* f = open_lib_file("d.an", "rb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // Without the install directory nothing leads to d.an any more, so opening it gives null.
    install_directory = nullptr;
    EXPECT_EQ(open_lib_file("d.an", "rb"), nullptr);
}

TEST_F(LibSearchTest, BackslashesAreSeparators) {
    dir.write("sub/x.vhd", "");
    EXPECT_EQ(found("sub\\x.vhd"), "sub/x.vhd");
}

TEST(FileNames, ExtensionsAndPaths) {
    struct Case { const char* in; const char* with_ext; const char* stripped; };
    // Only a dot after the last separator starts an extension, and a backslash counts as a
    // separator too. "lib.d/work" therefore gets ".an", while "a.vhd" keeps the extension it has.
    const Case cases[] = {
        {"lib.d/work", "lib.d/work.an", "lib.d/work"},
        {"a.vhd", "a.vhd", "a"},
        {"dir.x\\name", "dir.x\\name.an", "dir.x\\name"},
        {"name.an", "name.an", "name"},
        {"plain", "plain.an", "plain"},
    };
    for (const Case& c : cases) {
        char buf[256];
        strcpy(buf, c.in);
        default_ext(buf, "an");
        EXPECT_STREQ(buf, c.with_ext) << c.in;
        // default_ext changed the buffer in place, so the input is copied in again.
        strcpy(buf, c.in);
        strip_ext(buf);
        EXPECT_STREQ(buf, c.stripped) << c.in;
    }
}

TEST(FileNames, NormalizeAndFullPath) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"/a/./b/../c", "/a/c"},
        {"/../x", "/x"},           // ".." at the root stays at the root
        {"\\src\\.\\a.vhd", "/src/a.vhd"},
        {"/a/b/..", "/a/b/.."},    // a final step is not a directory step
        {"rel/../x", "rel/../x"},  // only absolute paths are normalised
    };
    for (const Case& c : cases) {
        char buf[256];
        strcpy(buf, c.in);
        normalize_path(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    char buf[1024];
    // The directory x need not exist: the step back is worked out on the text after the working
    // directory has been put in front.
    strcpy(buf, "x/../y.an");
    ASSERT_TRUE(full_path(buf, sizeof buf));
    EXPECT_EQ(std::string(buf), std::string(cwd) + "/y.an");
    strcpy(buf, "/abs/./z.an");
    ASSERT_TRUE(full_path(buf, sizeof buf));
    EXPECT_STREQ(buf, "/abs/z.an");

    char small[16];
    // The name alone takes 12 of the 16 bytes. With a slash and a working directory of more than
    // three characters it no longer fits, and the buffer must then be left as it was.
    strcpy(small, "relative.an");
    EXPECT_FALSE(full_path(small, sizeof small));  // would not fit: refused
    EXPECT_STREQ(small, "relative.an");
}

TEST(FileNames, BaseName) {
    struct Case { const char* in; const char* out; };
    // Only the last extension is removed, so "a.b.vhd" gives "a.b", and a dot in a directory name
    // has no effect.
    const Case cases[] = {{"/x/WorkLib.lib", "WorkLib"}, {"a\\b.c\\alu.an", "alu"},
                          {"a.b.vhd", "a.b"}, {"noext", "noext"}, {"dir.d/noext", "noext"}};
    for (const Case& c : cases) {
        char out[64];
        base_name_of(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

}  // namespace
