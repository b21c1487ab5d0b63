// The analyzer's -O step: the index is read and rewritten under the name the
// user gave, keeps the entries of other object files, and is never touched
// by a run that fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ident_table.h"
#include "library_update.h"
#include "records.h"
#include "scopes.h"
#include "messages.h"
#include "output_file.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

std::string count_bytes(int32_t n) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = (char)((uint32_t)n >> (8 * i));
    return s;
}

std::string line(const std::string& path, const std::string& unit, char kind, const char* secondary = nullptr) {
    std::string s = path + "\xA8" + unit + "\xA9" + std::string(1, kind);
    if (secondary) s += std::string(" ") + secondary;
    return s + "\r\n";
}

// The -O step as the analyzer runs it: an object file ready under a
// temporary name (holding `bytes`), then the object and the index together.
void commit_object(const std::string& index, const std::string& object, const std::vector<lib_unit_t>& units,
                   const std::string& bytes = "object") {
    output_file_t out;
    ASSERT_TRUE(open_output_file(&out, object.c_str()));
    fputs(bytes.c_str(), out.stream);
    commit_with_library_index(index, &out, units);
}

std::string fatal_output(const std::function<void()>& action) {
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

TEST(LibraryUpdate, ReplacesTheObjectsEntriesUnderTheGivenName) {
    ScratchDir dir;
    const std::string x = dir.at("x.an"), y = dir.at("sub/x.an");
    dir.write("WorkLib.lib", count_bytes(3) + line(x, "gone", 'E', "") + line(y, "other", 'P', "") +
                                 line(x, "rtl", 'A', "top"));
    commit_object(dir.at("WorkLib.lib"), x, {{27, 501, "e", ""}, {26, 502, "rtl", "e"}, {31, 289, "standard", ""}});
    EXPECT_EQ(dir.read("WorkLib.lib"),
              count_bytes(3) + line(x, "rtl", 'A', "e") + line(x, "e", 'E') + line(y, "other", 'P', ""));
    EXPECT_FALSE(dir.exists("worklib.lib"));
    EXPECT_TRUE(lib_entries.empty()) << "the list is not kept after the update";
}

// The units of the library-level scope, newest declaration first, with the
// entity of each architecture; the index keeps only design units.
TEST(LibraryUpdate, UnitsOfTheLibraryLevelScope) {
    init_memory();
    init_predefined_names();
    symbol_t* entity = new_symbol(SK_ENTITY);
    entity->name = intern_name_id("Top");
    symbol_t* arch = new_symbol(SK_ARCHITECTURE);
    arch->name = intern_name_id("rtl");
    arch->payload[1] = reinterpret_cast<word_t>(entity);
    symbol_t* standard = new_symbol(SK_PACKAGE);
    standard->name = ID_STANDARD;
    symbol_t* anonymous = new_symbol(SK_ENTITY);
    symbol_t* constant = new_symbol(SK_CONSTANT);
    constant->name = intern_name_id("k");
    scope_t* scope = new_scope();
    for (symbol_t* sym : {constant, anonymous, standard, entity, arch}) {
        decl_link_t* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
        link->symbol = sym;
        link->next = scope->first;
        scope->first = link;
    }
    std::vector<lib_unit_t> units = library_units(scope);
    ASSERT_EQ(units.size(), 5u);
    EXPECT_EQ(units[0].name, "rtl");
    EXPECT_EQ(units[0].entity_name, "Top");
    EXPECT_EQ(units[1].name, "Top");
    EXPECT_EQ(units[2].name_id, ID_STANDARD);

    ScratchDir dir;
    const std::string top = dir.at("top.an");
    commit_object(dir.at("w.lib"), top, units);
    EXPECT_EQ(dir.read("w.lib"), count_bytes(2) + line(top, "Top", 'E') + line(top, "rtl", 'A', "Top"));
    EXPECT_TRUE(library_units(nullptr).empty());
}

TEST(LibraryUpdate, AnIndexThatCannotBeReadIsNotReplaced) {
    ScratchDir dir;
    const std::string source = "library ieee;\n";
    dir.write("a.vhd", source);
    error_count = 0;
    current_source_name = nullptr;
    dir.write("x.an", "earlier object");
    std::string out = fatal_output([&] { commit_object(dir.at("a.vhd"), dir.at("x.an"), {{27, 501, "e", ""}}); });
    const std::string expected = dir.at("a.vhd") + ": not a library index file\nError reading library file\n";
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    EXPECT_EQ(dir.read("a.vhd"), source);
    // The new object file is not put in place either; the analyzer's
    // clean-up removes it.
    EXPECT_EQ(dir.read("x.an"), "earlier object");
    remove_tracked_files();
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"a.vhd", "x.an"}));
}

TEST(LibraryUpdate, ARunWithErrorsLeavesTheIndexUntouched) {
    ScratchDir dir;
    const std::string index = count_bytes(1) + line("/w/old.an", "e", 'E', "");
    dir.write("w.lib", index);
    dir.write("unit.vhd", "entity e is\n  port (p : in nosuch);\nend;\n");
    RunResult r = run_tool(tool_path("velmor"), {"-Ow.lib", "unit.vhd"}, dir.path(),
                           {{"OXBURY_REGISTRY", dir.at("none.ini")}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(dir.read("w.lib"), index);
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"unit.vhd", "w.lib"}));
}

// A package body analysed from a file of its own is listed under its
// package's name with the letter B, beside the package's entry; a body
// analysed with its package adds no such entry.
TEST(LibraryUpdate, APackageBodyOfItsOwnFileIsListed) {
    ScratchDir dir;
    dir.write("p.vhd", "package p is\n  function f return integer;\nend;\n");
    dir.write("pb.vhd", "package body p is\n  function f return integer is begin return 1; end;\nend;\n");
    dir.write("q.vhd", "package q is\n  function g return integer;\nend;\n"
                       "package body q is\n  function g return integer is begin return 2; end;\nend;\n");
    for (const char* file : {"p.vhd", "pb.vhd", "q.vhd"}) {
        RunResult r = run_tool(tool_path("velmor"), {"-Ow.lib", file}, dir.path(), {{"OXBURY_REGISTRY", dir.at("none.ini")}});
        ASSERT_EQ(r.exit_code, 0) << r.out;
    }
    const std::string index = dir.read("w.lib");
    auto entry = [&](const std::string& object, const std::string& unit, char kind) {
        return dir.at(object) + "\xA8" + unit + "\xA9" + std::string(1, kind);
    };
    EXPECT_NE(index.find(entry("pb.an", "p", 'B')), std::string::npos) << index;
    EXPECT_NE(index.find(entry("p.an", "p", 'P')), std::string::npos) << index;
    EXPECT_NE(index.find(entry("q.an", "q", 'P')), std::string::npos) << index;
    EXPECT_EQ(index.find(entry("q.an", "q", 'B')), std::string::npos) << index;
}

}  // namespace
