// Design files, design units, library and use clauses, entities and
// architectures: the analyzer run on real files in scratch directories.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "analyzer.h"
#include "ident_table.h"
#include "libraries.h"
#include "parser.h"
#include "predefined.h"
#include "records.h"
#include "run_tool.h"
#include "scopes.h"
#include "scratch_dir.h"

namespace {

const std::string banner =
    "Korvane-QRX VHDL Analyzer, version 1.0\n"
    "Copyright (C) Oxbury. All rights reserved.\n";

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/analyzer/fixtures/design_units/" + name);
}

// Copies fixtures into a directory of the scratch area.
void copy_fixtures(const ScratchDir& dir, const std::string& sub, const std::vector<std::string>& names) {
    for (const std::string& n : names) dir.write(sub.empty() ? n : sub + "/" + n, fixture(n));
}

RunResult velmor(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& sub = "") {
    std::map<std::string, std::string> env{{"OXBURY_REGISTRY", dir.at("no-registry.ini")}};
    return run_tool(tool_path("velmor"), args, sub.empty() ? dir.path() : dir.at(sub), env);
}

std::string andump(const std::string& path) {
    RunResult r = run_tool(tool_path("andump"), {path}, "/");
    EXPECT_EQ(r.exit_code, 0) << path << "\n" << r.out;
    return r.out;
}

// The bytes of an index: a count, then one line per entry.
std::string index_bytes(const std::vector<std::string>& lines) {
    std::string bytes(4, '\0');
    bytes[0] = (char)lines.size();
    for (const std::string& l : lines) bytes += l + "\r\n";
    return bytes;
}

// An entry written by this run has no secondary name; one read back from
// the index has an empty one, written as a trailing blank.
std::string entity_line(const std::string& object, const std::string& unit, bool read_back) {
    return object + "\xA8" + unit + "\xA9" + (read_back ? "E " : "E");
}

std::string architecture_line(const std::string& object, const std::string& unit, const std::string& entity) {
    return object + "\xA8" + unit + "\xA9" + "A " + entity;
}

// The line of the code stream, e.g. "code 25 0 510 -1 29".
std::string code_line(const std::string& dump) {
    size_t at = dump.rfind("\ncode ");
    return at == std::string::npos ? "" : dump.substr(at + 1);
}

// A code stream of one unit with an empty statement list: the unit tag, a
// reference to the unit, -1, and the end of the stream.
bool is_single_unit_stream(const std::string& line, int tag) {
    return std::regex_match(line, std::regex("code " + std::to_string(tag) + " 0 [0-9]+ -1 29\n"));
}

TEST(DesignUnits, EntityAndArchitectureInTwoFiles) {
    ScratchDir dir;
    copy_fixtures(dir, "", {"e.vhd", "a.vhd"});

    RunResult r = velmor(dir, {"-Owork.lib", "e.vhd"});
    EXPECT_EQ(r.out, banner + "Compiling entity e\ne.vhd compiled successfully\n");
    EXPECT_EQ(r.exit_code, 0);
    // The entity without a statement part: unit tag 25, the entity, an
    // empty statement list, the end of the stream.
    EXPECT_TRUE(is_single_unit_stream(code_line(andump(dir.at("e.an"))), 25));
    EXPECT_EQ(dir.read("work.lib"), index_bytes({entity_line(dir.at("e.an"), "e", false)}));

    r = velmor(dir, {"-Owork.lib", "a.vhd"});
    EXPECT_EQ(r.out, banner + "Compiling architecture a of entity e\na.vhd compiled successfully\n");
    EXPECT_EQ(r.exit_code, 0);
    std::string dump = andump(dir.at("a.an"));
    EXPECT_TRUE(is_single_unit_stream(code_line(dump), 26)) << code_line(dump);
    // The entity was read from e.an, and its library id names that file,
    // which the elaborator opens for it.
    EXPECT_NE(dump.find("'e' 27 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("'" + dir.at("e.an") + "'\n"), std::string::npos);
    EXPECT_EQ(dir.read("work.lib"), index_bytes({architecture_line(dir.at("a.an"), "a", "e"),
                                                 entity_line(dir.at("e.an"), "e", true)}));
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"a.an", "a.vhd", "e.an", "e.vhd", "work.lib"}));
}

TEST(DesignUnits, LibraryInAnotherDirectory) {
    ScratchDir dir;
    copy_fixtures(dir, "libdir", {"le.vhd", "le2.vhd"});
    copy_fixtures(dir, "design", {"use_mylib.vhd"});
    for (const char* src : {"le.vhd", "le2.vhd"}) {
        RunResult r = velmor(dir, {"-Omylib.lib", src}, "libdir");
        EXPECT_EQ(r.exit_code, 0) << r.out;
    }

    // Without the search path the library is nowhere: a fatal error.
    RunResult r = velmor(dir, {"use_mylib.vhd"}, "design");
    EXPECT_EQ(r.out, banner +
                         "use_mylib.vhd(3): Error C0142 : Library file mylib could not be opened\n"
                         "use_mylib.vhd(3): Error Aborting compile\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(dir.exists("design/use_mylib.an"));

    // Through -L the index of mylib gives both object files; every unit of
    // the library is visible, also when the clause names it again.
    r = velmor(dir, {"-L../libdir", "use_mylib.vhd"}, "design");
    EXPECT_EQ(r.out, banner +
                         "Compiling architecture a of entity le\n"
                         "Compiling architecture b of entity le2\n"
                         "use_mylib.vhd compiled successfully\n");
    EXPECT_EQ(r.exit_code, 0);
    std::string dump = andump(dir.at("design/use_mylib.an"));
    EXPECT_NE(dump.find("'" + dir.at("libdir/le.an") + "'\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("'" + dir.at("libdir/le2.an") + "'\n"), std::string::npos) << dump;
}

TEST(DesignUnits, PackageOfMylibThroughSearchPath) {
    ScratchDir dir;
    copy_fixtures(dir, "libdir", {"p.vhd"});
    copy_fixtures(dir, "design", {"u.vhd", "ua.vhd", "use_missing_item.vhd"});
    RunResult r = velmor(dir, {"-Omylib.lib", "p.vhd"}, "libdir");
    EXPECT_EQ(r.out, banner + "Compiling package p\np.vhd compiled successfully\n");
    ASSERT_EQ(r.exit_code, 0);

    r = velmor(dir, {"-L../libdir", "-Owork.lib", "u.vhd"}, "design");
    EXPECT_EQ(r.out, banner + "Compiling entity u\nu.vhd compiled successfully\n");
    EXPECT_EQ(r.exit_code, 0);

    // The architecture names no library: the entity's context clause is
    // applied again, and p comes from the object file the entity used.
    r = velmor(dir, {"-Owork.lib", "ua.vhd"}, "design");
    EXPECT_EQ(r.out, banner + "Compiling architecture a of entity u\nua.vhd compiled successfully\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(andump(dir.at("design/ua.an")).find("'" + dir.at("libdir/p.an") + "'\n"), std::string::npos);

    // lib.pkg.item with an item the package lacks stops the run.
    r = velmor(dir, {"-L../libdir", "use_missing_item.vhd"}, "design");
    EXPECT_EQ(r.out, banner +
                         "use_missing_item.vhd(2): Error C0044 : Undefined suffix in selected name: nothing\n"
                         "use_missing_item.vhd(2): Error C0139 : Undefined object in selected scope\n"
                         "use_missing_item.vhd(2): Error Aborting compile\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(dir.exists("design/use_missing_item.an"));
}

// A generic with a static default carries its value; one without a
// default carries the placeholder 1.
TEST(DesignUnits, GenericValues) {
    ScratchDir dir;
    dir.write("src.vhd", "entity gv is\n  generic (a : integer := 8; b : integer);\nend;\n");
    RunResult r = velmor(dir, {"src.vhd"});
    EXPECT_EQ(r.out, banner + "Compiling entity gv\nsrc.vhd compiled successfully\n");
    std::string dump = andump(dir.at("src.an"));
    // record 39: number, value kind 0, default expression, type, number.
    EXPECT_TRUE(std::regex_search(dump, std::regex("record 39 #[0-9]+ value0 #[0-9]+ #[0-9]+ 8\n"))) << dump;
    EXPECT_TRUE(std::regex_search(dump, std::regex("record 39 #[0-9]+ value0 #0 #[0-9]+ 1\n"))) << dump;
}

// The port-map initialisation rule of the two cell models: a warning (and,
// once processes exist, the assignment of the port's default).
TEST(DesignUnits, PortMapInitialisationRule) {
    struct Case {
        std::string entity, architecture;
        std::vector<std::string> options;
        bool warned;
        std::string shown_entity, shown_architecture;  // as the identifier table holds them
    };
    const Case cases[] = {
        {"ROC", "ROC_V", {}, true, "ROC", "ROC_V"},
        {"TOC", "TOC_V", {}, true, "TOC", "TOC_V"},
        // The names are identifiers: any letter case matches.
        {"roc", "roc_v", {}, true, "ROC", "ROC_V"},
        {"ROC", "ROC_V", {"-n"}, false, "ROC", "ROC_V"},
        {"ROC", "ROC_V", {"-nothing"}, false, "ROC", "ROC_V"},
        {"TOC", "ROC_V", {}, false, "TOC", "ROC_V"},
        {"ROC", "TOC_V", {}, false, "ROC", "TOC_V"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("src.vhd", "entity " + c.entity + " is\n  port (o : out bit := '1');\nend;\narchitecture " +
                                 c.architecture + " of " + c.entity + " is\nbegin\nend;\n");
        std::vector<std::string> args = c.options;
        args.push_back("src.vhd");
        RunResult r = velmor(dir, args);
        std::string progress = "Compiling entity " + c.shown_entity + "\nCompiling architecture " +
                               c.shown_architecture + " of entity " + c.shown_entity + "\n";
        std::string tail = c.warned ? "src.vhd(5): Warning C0012 : Non-standard port map initialization detected "
                                      "(use -n to disable)\n 1 warning(s)\n"
                                    : "src.vhd compiled successfully\n";
        EXPECT_EQ(r.out, banner + progress + tail) << c.entity << " " << c.architecture;
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_TRUE(dir.exists("src.an"));
    }
}

// Library ieee is loaded one unit at a time, when a use clause needs it;
// any other library is loaded whole by its library clause. A damaged
// object file of the library shows which files were read.
TEST(DesignUnits, IeeeLoadsUnitsOnDemand) {
    struct Case {
        std::string source;
        std::string out;  // after the banner; DIR is the scratch directory
        int exit_code;
    };
    const Case cases[] = {
        {"library ieee;\nentity w is\nend;\n", "Compiling entity w\nsrc.vhd compiled successfully\n", 0},
        {"library std;\nlibrary ieee;\nentity w is\nend;\n", "Compiling entity w\nsrc.vhd compiled successfully\n",
         0},
        {"library ieee;\nuse ieee.p.all;\nentity w is\nend;\n",
         "src.vhd(2): Error C0179 : Invalid object file\n  DIR/libdir/p.an: not an object file\n"
         "src.vhd(2): Error C0142 : Library file DIR/libdir/p.an could not be opened\n"
         "src.vhd(2): Error Aborting compile\n",
         1},
        {"library mylib;\nentity w is\nend;\n",
         "src.vhd(1): Error C0179 : Invalid object file\n  DIR/libdir/p.an: not an object file\n"
         "src.vhd(1): Error C0142 : Library file DIR/libdir/p.an could not be opened\n"
         "src.vhd(1): Error Aborting compile\n",
         1},
    };
    ScratchDir dir;
    copy_fixtures(dir, "libdir", {"p.vhd"});
    ASSERT_EQ(velmor(dir, {"-Oieee.lib", "p.vhd"}, "libdir").exit_code, 0);
    dir.write("libdir/mylib.lib", dir.read("libdir/ieee.lib"));
    dir.write("libdir/p.an", "damaged");
    for (const Case& c : cases) {
        dir.write("src.vhd", c.source);
        RunResult r = velmor(dir, {"-Llibdir", "src.vhd"});
        std::string expected = c.out;
        for (size_t at; (at = expected.find("DIR")) != std::string::npos;) expected.replace(at, 3, dir.path());
        EXPECT_EQ(r.out, banner + expected) << c.source;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.source;
    }
}

// -O names the working library; work is a second name for it, and the
// library's own name needs no index of that spelling.
TEST(DesignUnits, WorkNamesTheOutputLibrary) {
    ScratchDir dir;
    copy_fixtures(dir, "", {"le.vhd", "le2.vhd"});
    for (const char* src : {"le.vhd", "le2.vhd"}) ASSERT_EQ(velmor(dir, {"-OMyLib.lib", src}).exit_code, 0);
    dir.write("arch.vhd",
              "use work.le;\narchitecture a of le is\nbegin\nend;\n\n"
              "library MyLib;\narchitecture b of mylib.le2 is\nbegin\nend;\n\n"
              "architecture c of le2 is\nbegin\nend;\n");
    RunResult r = velmor(dir, {"-OMyLib.lib", "arch.vhd"});
    EXPECT_EQ(r.out, banner +
                         "Compiling architecture a of entity le\n"
                         "Compiling architecture b of entity le2\n"
                         "Compiling architecture c of entity le2\n"
                         "arch.vhd compiled successfully\n");
    EXPECT_EQ(r.exit_code, 0);
    // The index is read and written under the name the option gives; the
    // new units come first, the older entries in the reverse of their order.
    const std::string arch = dir.at("arch.an");
    EXPECT_EQ(dir.read("MyLib.lib"), index_bytes({architecture_line(arch, "a", "le"),
                                                  architecture_line(arch, "b", "le2"),
                                                  architecture_line(arch, "c", "le2"),
                                                  entity_line(dir.at("le.an"), "le", true),
                                                  entity_line(dir.at("le2.an"), "le2", true)}));
}

// A package read from its object file together with its body shows only
// the declarations of the package declaration, through a use clause and
// through selected names.
TEST(DesignUnits, DeclarationsOfAPackageBodyStayInTheBody) {
    ScratchDir dir;
    copy_fixtures(dir, "", {"body_decls_pkg.vhd", "body_decls_use.vhd", "body_decls_selected.vhd"});
    ASSERT_EQ(velmor(dir, {"-Owork.lib", "body_decls_pkg.vhd"}).exit_code, 0);
    RunResult r = velmor(dir, {"-Owork.lib", "body_decls_use.vhd"});
    EXPECT_EQ(r.out, banner +
                         "Compiling entity body_decls_use\n"
                         "body_decls_use.vhd(4): Error C0044 : helper is an undefined identifier\n"
                         " 1 error(s)\n");
    EXPECT_EQ(r.exit_code, 1);
    r = velmor(dir, {"-Owork.lib", "body_decls_selected.vhd"});
    EXPECT_EQ(r.out, banner +
                         "Compiling entity body_decls_selected\n"
                         "body_decls_selected.vhd(2): Error C0044 : Undefined suffix in selected name: MVL9plus\n"
                         "body_decls_selected.vhd(2): Error C0044 : Undefined suffix in selected name: ERROR\n"
                         " 2 error(s)\n");
    EXPECT_EQ(r.exit_code, 1);
}

TEST(DesignUnits, OneFileLibrary) {
    ScratchDir dir;
    copy_fixtures(dir, "", {"le.vhd", "use_one_file.vhd"});
    // The object file's name is the library's name, in lower case.
    ASSERT_EQ(velmor(dir, {"le.vhd", "onelib.an"}).exit_code, 0);
    RunResult r = velmor(dir, {"use_one_file.vhd"});
    EXPECT_EQ(r.out, banner + "Compiling architecture a of entity le\nuse_one_file.vhd compiled successfully\n");
    EXPECT_EQ(r.exit_code, 0);
}

// Messages of missing libraries and units, and of the entity and
// architecture rules. After an error no object file and no index exist.
TEST(DesignUnits, ErrorsStopTheObjectFile) {
    struct Case {
        std::string source;
        std::vector<std::string> options;
        std::string out;  // after the banner
    };
    const Case cases[] = {
        {"library nolib;\nentity x is end;\n", {},
         "src.vhd(1): Error C0142 : Library file nolib could not be opened\n"
         "src.vhd(1): Error Aborting compile\n"},
        {"architecture a of missing is\nbegin\nend;\n", {"-Owork.lib"},
         "src.vhd(1): Error C0044 : missing is an undefined entity\n"
         "Compiling architecture a of entity unknown\n 1 error(s)\n"},
        {"use work.nothing.all;\nentity y is end;\n", {"-Owork.lib"},
         "src.vhd(1): Error C0044 : Undefined suffix in selected name: nothing\n"
         "Compiling entity y\n 1 error(s)\n"},
        {"use work.e.all;\nentity z is end;\n", {"-Owork.lib"},
         "src.vhd(1): Error C0182 : Entities/architectures may not appear as the prefix of a selected name\n"
         "src.vhd(1): Error Aborting compile\n"},
        {"architecture a of work is\nbegin\nend;\n", {},
         "src.vhd(1): Error C0061 : Expecting an entity name\n"
         "Compiling architecture a of entity unknown\n 1 error(s)\n"},
        {"entity e1 is\nend entity e2;\n", {},
         "Compiling entity e1\nsrc.vhd(2): Error C0056 : Simple name must be the name of the entity\n 1 error(s)\n"},
        {"entity e1 is end;\narchitecture a of e1 is\nbegin\nend b;\n", {},
         "Compiling entity e1\nCompiling architecture a of entity e1\n"
         "src.vhd(4): Error C0056 : Simple name must be the design name\n 1 error(s)\n"},
        {"entity g is\ngroup x : t (a);\nend;\n", {},
         "Compiling entity g\nsrc.vhd(2): Error C0227 : Deprecated feature unsupported : group\n 1 error(s)\n"},
        // `entity` after `end` is VHDL-93.
        {"entity e1 is\nend entity;\n", {"-87"},
         "Compiling entity e1\nsrc.vhd(2): Error C0049 : Syntax error\n"
         "    Expecting [;] skipping input up to [entity].\nCompiling entity unknown\n 1 error(s)\n"},
        {"entity e1 is\n  generic (g : integer := 8; signal s : bit; signal t : bit);\nend;\n", {},
         "Compiling entity e1\nsrc.vhd(3): Error C0057 : A generic interface list may only constant declarations\n"
         " 1 error(s)\n"},
        {"entity e1 is\n  port (signal s : bit; constant c : integer; constant d : integer);\nend;\n", {},
         "Compiling entity e1\nsrc.vhd(3): Error C0058 : A port interface list may contain only signal\n"
         " 1 error(s)\n"},
        {"entity e1 is end;\n\nconfiguration c of e1 is\nfor a\nend for;\nend;\n", {},
         "Compiling entity e1\nCompiling configuration c\n"
         "src.vhd(5): Error C0044 : a is an undefined block\n 1 error(s)\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        copy_fixtures(dir, "", {"e.vhd"});
        ASSERT_EQ(velmor(dir, {"-Owork.lib", "e.vhd"}).exit_code, 0);
        const std::string index = dir.read("work.lib");
        dir.write("src.vhd", c.source);
        std::vector<std::string> args = c.options;
        args.push_back("src.vhd");
        RunResult r = velmor(dir, args);
        EXPECT_EQ(r.out, banner + c.out) << c.source;
        EXPECT_EQ(r.exit_code, 1) << c.source;
        EXPECT_FALSE(dir.exists("src.an")) << c.source;
        EXPECT_EQ(dir.read("work.lib"), index) << c.source;
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"e.an", "e.vhd", "src.vhd", "work.lib"})) << c.source;
    }
}

// An architecture may bear its entity's name, in the entity's file or in a
// file of its own; the index keeps both units, and a later default binding
// and an entity aspect naming both still find the entity.
TEST(DesignUnits, ArchitectureNamedLikeItsEntity) {
    ScratchDir dir;
    copy_fixtures(dir, "", {"e.vhd"});
    ASSERT_EQ(velmor(dir, {"-Owork.lib", "e.vhd"}).exit_code, 0);
    dir.write("src.vhd", "architecture e of e is\nbegin\nend;\n");
    RunResult r = velmor(dir, {"-Owork.lib", "src.vhd"});
    EXPECT_EQ(r.out, banner + "Compiling architecture e of entity e\nsrc.vhd compiled successfully\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.read("work.lib"),
              index_bytes({architecture_line(dir.at("src.an"), "e", "e"), entity_line(dir.at("e.an"), "e", true)}));

    dir.write("same.vhd",
              "entity m is port (x : in bit); end m;\narchitecture m of m is\nbegin\nend m;\n"
              "entity top is end top;\narchitecture top of top is\n"
              "  component m port (x : in bit); end component;\n  signal t : bit;\nbegin\n"
              "  u1 : m port map (t);\n  u2 : entity work.m(m) port map (t);\nend top;\n");
    r = velmor(dir, {"-Owork.lib", "same.vhd"});
    EXPECT_EQ(r.out, banner +
                         "Compiling entity m\nCompiling architecture m of entity m\n"
                         "Compiling entity top\nCompiling architecture top of entity top\n"
                         "same.vhd compiled successfully\n");
    EXPECT_EQ(r.exit_code, 0);
}

// An architecture's declarations clash with its entity's; a subprogram of
// the entity's declarative part is a region of its own whose parameters may
// hide the entity's names.
TEST(DesignUnits, EntityNamesAndNestedRegions) {
    ScratchDir dir;
    dir.write("src.vhd",
              "entity n is\n  port (p : in integer);\n  type a is array (natural range <>) of integer;\n"
              "  function f (a, p : integer := 3) return integer is\n  begin\n    return a + p;\n  end f;\n"
              "end n;\narchitecture r of n is\n  signal a : integer;\nbegin\nend r;\n");
    RunResult r = velmor(dir, {"src.vhd"});
    EXPECT_EQ(r.out, banner +
                         "Compiling entity n\nCompiling architecture r of entity n\n"
                         "src.vhd(10): Error C0039 : Duplicate definition of a.\n 1 error(s)\n");
    EXPECT_EQ(r.exit_code, 1);
}

TEST(DesignUnits, ReanalysisReplacesIndexEntries) {
    ScratchDir dir;
    copy_fixtures(dir, "", {"e.vhd"});
    const std::string y = dir.at("y.an"), e = dir.at("e.an");
    ASSERT_EQ(velmor(dir, {"-Owork.lib", "e.vhd"}).exit_code, 0);
    dir.write("y.vhd", "entity y is end;\n");
    ASSERT_EQ(velmor(dir, {"-Owork.lib", "y.vhd"}).exit_code, 0);
    EXPECT_EQ(dir.read("work.lib"), index_bytes({entity_line(y, "y", false), entity_line(e, "e", true)}));

    // The new units of y.an replace its old ones, each put at the head in
    // the order of the library-level scope (newest first); e.an keeps its
    // entry.
    dir.write("y.vhd", "entity y2 is end;\nentity y3 is end;\n");
    RunResult r = velmor(dir, {"-Owork.lib", "y.vhd"});
    EXPECT_EQ(r.out, banner + "Compiling entity y2\nCompiling entity y3\ny.vhd compiled successfully\n");
    const std::string two_entities =
        index_bytes({entity_line(y, "y2", false), entity_line(y, "y3", false), entity_line(e, "e", true)});
    EXPECT_EQ(dir.read("work.lib"), two_entities);

    // The index lists y2 in y.an, the file being written: it is never read
    // back, so y2 is unknown; the failed run leaves the index alone.
    dir.write("y.vhd", "architecture a of y2 is\nbegin\nend;\n");
    r = velmor(dir, {"-Owork.lib", "y.vhd"});
    EXPECT_EQ(r.out, banner +
                         "y.vhd(1): Error C0044 : y2 is an undefined entity\n"
                         "Compiling architecture a of entity unknown\n 1 error(s)\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(dir.read("work.lib"), two_entities);
}

// The success line, the summary line and the exit code.
TEST(DesignUnits, SummaryLinesAndExitCodes) {
    std::string long_tail;
    for (int i = 0; i < 70000; ++i) long_tail += "--\n";
    struct Case {
        std::string source;
        std::vector<std::string> options;
        std::string out;  // after the banner
        int exit_code;
        bool object_kept;
    };
    const Case cases[] = {
        {"", {}, "src.vhd compiled successfully\n", 0, true},
        {"-- only a comment\n", {}, "src.vhd compiled successfully\n", 0, true},
        {"library std, work;\nuse work.e;\narchitecture q of e is\nbegin\nend;\n", {"-Owork.lib"},
         "Compiling architecture q of entity e\nsrc.vhd compiled successfully\n", 0, true},
        {"entity e1 is\nend entity e1;\narchitecture a of e1 is\nbegin\nend architecture a;\n"
         "architecture b of e1 is\nbegin\nend b;\n",
         {}, "Compiling entity e1\nCompiling architecture a of entity e1\nCompiling architecture b of entity e1\n"
             "src.vhd compiled successfully\n", 0, true},
        {"entity big is end;\n" + long_tail, {},
         "Compiling entity big\nsrc.vhd(70001): Warning C0149 : Source-level debugging limited to files less than "
         "65535 lines\n 1 warning(s)\n", 0, true},
        {"entity big is end big2;\n" + long_tail, {},
         "Compiling entity big\nsrc.vhd(1): Error C0056 : Simple name must be the name of the entity\n"
         "src.vhd(70001): Warning C0149 : Source-level debugging limited to files less than 65535 lines\n"
         " 1 error(s)1 warning(s)\n", 1, false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        copy_fixtures(dir, "", {"e.vhd"});
        ASSERT_EQ(velmor(dir, {"-Owork.lib", "e.vhd"}).exit_code, 0);
        dir.write("src.vhd", c.source);
        std::vector<std::string> args = c.options;
        args.push_back("src.vhd");
        RunResult r = velmor(dir, args);
        const std::string label = c.source.substr(0, 60);
        EXPECT_EQ(r.out, banner + c.out) << label;
        EXPECT_EQ(r.exit_code, c.exit_code) << label;
        EXPECT_EQ(dir.exists("src.an"), c.object_kept) << label;
        if (c.object_kept) {
            EXPECT_EQ(code_line(andump(dir.at("src.an"))).substr(0, 5), "code ") << label;
        }
    }
}

// An entity aspect `entity work.e(a)` needs architecture a of e, which
// another file holds. The index keys architectures by their entity, so two
// architectures named a of different entities are both found, each in its
// own object file.
TEST(DesignUnits, ArchitectureLoadedThroughTheIndex) {
    ScratchDir dir;
    copy_fixtures(dir, "", {"e.vhd", "a.vhd", "f.vhd", "af.vhd"});
    for (const char* src : {"e.vhd", "a.vhd", "f.vhd", "af.vhd"})
        ASSERT_EQ(velmor(dir, {"-Owork.lib", src}).exit_code, 0) << src;

    // The analyzer's state at the start of a design unit of another file.
    init_memory();
    init_predefined_names();
    init_scopes();
    build_standard();
    init_predefined_objects();
    analyzer_run().object_file_name = dir.at("other.an");
    analyzer_run().index_file_name = dir.at("work.lib");
    parser().index_library_id = ID_WORK;
    parser().current_library_id = intern_name_id("other");
    push_use_scope(ident_scope(standard_package), standard_package);
    open_library(ID_WORK);

    const int32_t a = intern_name_id("a");
    for (const char* entity_name : {"e", "f"}) {
        const int32_t name = intern_name_id(entity_name);
        ASSERT_EQ(load_library_unit(ID_WORK, name), ID_WORK) << entity_name;
        symbol_t* entity = find_in_scope(library_scope(ID_WORK), name);
        ASSERT_NE(entity, nullptr) << entity_name;
        symbol_t* arch = library_architecture(ID_WORK, entity, a);
        ASSERT_NE(arch, nullptr) << entity_name;
        EXPECT_EQ(arch->kind, SK_ARCHITECTURE);
        EXPECT_EQ(reinterpret_cast<symbol_t*>(arch->payload[1])->name, name) << entity_name;
        const std::string object = std::string(entity_name) == "e" ? "a.an" : "af.an";
        EXPECT_EQ(std::string(ident_name(arch->library)), dir.at(object)) << entity_name;
    }
    symbol_t* e = find_in_scope(library_scope(ID_WORK), intern_name_id("e"));
    EXPECT_EQ(library_architecture(ID_WORK, e, intern_name_id("nothing")), nullptr);
    EXPECT_EQ(load_library_unit(ID_WORK, intern_name_id("nothing")), 0);
    clear_scopes();
}

}  // namespace
