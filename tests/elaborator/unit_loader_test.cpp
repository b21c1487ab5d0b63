// The unit loader: object files made by the analyzer loaded on demand,
// once each, with the time-stamp check between a file and the files it
// refers to; the pending queue; damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "binary_records.h"
#include "elab_ident_table.h"
#include "elaborator.h"
#include "ident_table.h"
#include "lib_search.h"
#include "messages.h"
#include "object_writer.h"
#include "operand_encoding.h"
#include "packages.h"
#include "elab_scopes.h"
#include "predefined.h"
#include "elab_session.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "statement_io.h"
#include "unit_loader.h"

namespace {

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/" + name);
}

class UnitLoader : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string search_path;

    void SetUp() override {
        start_elaborator_session();
        search_path = dir.path();
        search_path_option = search_path.c_str();
    }
    void TearDown() override { search_path_option = nullptr; }

    void analyse(const std::string& name) {
        dir.write(name, fixture(name));
        RunResult r = run_tool(tool_path("velmor"), {"-Owork.lib", name, name.substr(0, name.find('.')) + ".an"},
                               dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.out;
    }

    static Outcome run(const std::function<void()>& step) { return run_capturing(step); }

    // What the elaboration does for its top file: it becomes the current
    // file and refers to itself.
    static int32_t load_top(const std::string& name) {
        int32_t id = intern_name_id(name.c_str());
        current_file_name = name;
        get_file_time(&current_file_time, (name + ".an").c_str());
        note_file_ref(id);
        load_unit(id);
        return id;
    }

    // The file id of the package a loaded entity uses.
    static int32_t used_package_file(const std::string& entity) {
        for (unit_node* n = unit_list; n; n = n->next) {
            if (n->symbol->kind != SK_ENTITY || n->symbol->name != get_name_id(entity.c_str())) continue;
            for (auto* item = reinterpret_cast<word_t*>(n->symbol->payload[2]); item;
                 item = reinterpret_cast<word_t*>(item[CONTEXT_NEXT])) {
                auto* used = reinterpret_cast<symbol_t*>(item[CONTEXT_UNIT]);
                if (used && used->kind == SK_PACKAGE && used->library != n->symbol->library) return used->library;
            }
        }
        return 0;
    }

    // The user refers to its package, which is then loaded.
    static void load_package_of(const std::string& user) {
        int32_t package_file = used_package_file(user);
        ASSERT_NE(package_file, 0);
        current_file_name = user;
        get_file_time(&current_file_time, (user + ".an").c_str());
        note_file_ref(package_file);
        load_unit(package_file);
    }

    void make_newer(const std::string& name, const std::string& than) {
        struct stat st;
        ASSERT_EQ(stat(dir.at(than).c_str(), &st), 0);
        struct timespec times[2] = {st.st_mtim, st.st_mtim};
        times[0].tv_sec += 5;
        times[1].tv_sec += 5;
        ASSERT_EQ(utimensat(AT_FDCWD, dir.at(name).c_str(), times, 0), 0);
    }
};

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(UnitLoader, ConsistentFilesLoadOnDemand) {
    analyse("kinds_pkg.vhd");
    analyse("pkg_user.vhd");
    Outcome o = run([] {
        load_top("pkg_user");
        load_package_of("pkg_user");
    });
    ASSERT_FALSE(o.fatal) << o.out;
    EXPECT_EQ(o.out, "loading pkg_user\nloading " + dir.at("kinds_pkg") + "\n");
    EXPECT_EQ(error_count, 0);
}

TEST_F(UnitLoader, PackageReanalysedAfterItsUserGivesC0186) {
    analyse("kinds_pkg.vhd");
    analyse("pkg_user.vhd");
    analyse("kinds_pkg.vhd");
    make_newer("kinds_pkg.an", "pkg_user.an");
    Outcome o = run([] {
        load_top("pkg_user");
        load_package_of("pkg_user");
    });
    EXPECT_TRUE(o.fatal);
    EXPECT_EQ(o.out, "loading pkg_user\nError C0186 : pkg_user must be remade to be consistent with " +
                         dir.at("kinds_pkg.an") + ".\nError Aborting compile.\n");
}

TEST_F(UnitLoader, FileReferredToTwiceIsLoadedOnce) {
    analyse("kinds_pkg.vhd");
    analyse("pkg_user.vhd");
    scope_t* first = nullptr;
    scope_t* second = nullptr;
    int units_after_first = 0, units_after_second = 0;
    auto count_units = [] {
        int n = 0;
        for (unit_node* u = unit_list; u; u = u->next) ++n;
        return n;
    };
    Outcome o = run([&] {
        load_top("pkg_user");
        int32_t package_file = used_package_file("pkg_user");
        note_file_ref(package_file);
        first = load_unit(package_file);
        units_after_first = count_units();
        note_file_ref(package_file);
        second = load_unit(package_file);
        units_after_second = count_units();
    });
    ASSERT_FALSE(o.fatal) << o.out;
    EXPECT_EQ(first, second);
    EXPECT_EQ(units_after_first, units_after_second);
    EXPECT_EQ(count_of(o.out, "loading "), 2) << o.out;
}

// The second reference runs the time-stamp check again: a file found in the
// cache is still checked against a referrer older than it.
TEST_F(UnitLoader, CachedFileIsCheckedAgain) {
    analyse("kinds_pkg.vhd");
    analyse("pkg_user.vhd");
    Outcome o = run([&] {
        load_top("pkg_user");
        load_package_of("pkg_user");
        // A referrer that claims to be older than the package.
        current_file_name = "older_user";
        current_file_time = 1;
        int32_t package_file = used_package_file("pkg_user");
        note_file_ref(package_file);
        load_unit(package_file);
    });
    EXPECT_TRUE(o.fatal);
    EXPECT_NE(o.out.find("Error C0186 : older_user must be remade to be consistent with " + dir.at("kinds_pkg.an") +
                         "."),
              std::string::npos)
        << o.out;
    EXPECT_EQ(count_of(o.out, "loading "), 2) << o.out;
}

TEST_F(UnitLoader, UnitSectionsBecomeNodesNewestFirst) {
    analyse("kinds_pkg.vhd");
    Outcome o = run([] { load_top("kinds_pkg"); });
    ASSERT_FALSE(o.fatal) << o.out;
    std::vector<std::string> units;
    for (unit_node* n = unit_list; n; n = n->next)
        units.push_back(std::to_string(n->symbol->kind) + " " + ident_name(n->symbol->name));
    // Package, package body, then the two bodies of the code stream, newest
    // first.
    EXPECT_EQ(units, (std::vector<std::string>{"25 bump", "25 next_state", "31 kinds_pkg", "31 kinds_pkg"}));
    int32_t file = get_name_id("kinds_pkg");
    for (unit_node* n = unit_list; n; n = n->next) EXPECT_EQ(n->file_tag, file);
    unit_node* bump = find_unit(SK_SUBPROGRAM, get_name_id("bump"), file);
    ASSERT_NE(bump, nullptr);
    EXPECT_TRUE(bump->symbol->flags & SF_BODY_READ);
    EXPECT_EQ(find_body(get_name_id("bump"), file, bump->symbol->unit, (int32_t)bump->symbol->payload[5]), bump);
    EXPECT_EQ(find_unit_node(bump->symbol), bump);
    EXPECT_EQ(find_subprogram_unit(get_name_id("next_state")), unit_list->next->symbol);
    // The package body and the package share kind and name: the search
    // goes on along the list from one to the other.
    unit_node* body = unit_list->next->next;
    EXPECT_EQ(find_next_unit(body, SK_PACKAGE, get_name_id("kinds_pkg"), file), body->next);
    EXPECT_EQ(find_next_unit(body->next, SK_PACKAGE, get_name_id("kinds_pkg"), file), nullptr);
    EXPECT_NE(find_unit(SK_PACKAGE, get_name_id("kinds_pkg"), file), nullptr);
    // A symbol of another file stands for the loaded unit of the same kind,
    // name and library; an unknown one for itself.
    symbol_t* other = new_symbol(SK_SUBPROGRAM);
    other->name = bump->symbol->name;
    other->library = file;
    EXPECT_EQ(find_unit_symbol(other), unit_list->symbol);
    other->library = file + 1;
    EXPECT_EQ(find_unit_symbol(other), other);
    // By parameter types: bump takes one integer variable.
    auto* params = reinterpret_cast<list_cell_t*>(bump->symbol->payload[3]);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(find_subprogram_by_types(get_name_id("bump"), params), bump->symbol);
    EXPECT_EQ(find_subprogram_by_types(get_name_id("bump"), nullptr), nullptr);
    EXPECT_EQ(find_subprogram_by_types(get_name_id("next_state"), params), nullptr);
    // The body's statement list, in source order.
    stmt_t* first = bump->statements->next;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, STMT_VARIABLE_ASSIGN);
    EXPECT_EQ(first->line, 19);
    EXPECT_EQ(std::string(ident_name(first->file)), dir.at("kinds_pkg.vhd"));
}

TEST_F(UnitLoader, MissingFileIsFatal) {
    Outcome o = run([] {
        int32_t id = intern_name_id("nowhere");
        current_file_name = "top";
        note_file_ref(id);
        load_unit(id);
    });
    EXPECT_TRUE(o.fatal);
    EXPECT_NE(o.out.find("Error C0142 : Library file nowhere could not be opened."), std::string::npos) << o.out;
}

TEST_F(UnitLoader, FileNoFileRefersToIsAnInternalError) {
    analyse("kinds_pkg.vhd");
    Outcome o = run([] { load_unit(intern_name_id("kinds_pkg")); });
    EXPECT_TRUE(o.fatal);
    EXPECT_NE(o.out.find("Error C0034 : Internal error: check_time."), std::string::npos) << o.out;
}

// A truncated or damaged object file stops the run with a message naming
// the file; it never crashes.
TEST_F(UnitLoader, DamagedFilesAreNamed) {
    analyse("kinds_pkg.vhd");
    const std::string whole = dir.read("kinds_pkg.an");
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::vector<Damage> damages;
    for (size_t cut : {whole.size() - 1, whole.size() - 4, whole.size() - 30, whole.size() * 3 / 4, whole.size() / 2,
                       whole.size() / 4, (size_t)200})
        damages.push_back({"truncated", whole.substr(0, cut)});
    // An unknown unit tag and an unknown statement kind in the code stream.
    std::string bad_tag = whole;
    bad_tag.replace(bad_tag.size() - 4, 4, std::string("\x17\0\0\0", 4));
    damages.push_back({"unit tag 23", bad_tag});
    for (const Damage& d : damages) {
        SetUp();
        dir.write("kinds_pkg.an", d.bytes);
        Outcome o = run([] { load_top("kinds_pkg"); });
        EXPECT_TRUE(o.fatal) << d.what << " " << d.bytes.size();
        EXPECT_NE(o.out.find(dir.at("kinds_pkg.an") + " : Error C0"), std::string::npos)
            << d.what << " " << d.bytes.size() << "\n" << o.out;
    }
    // Bytes flipped anywhere after the header: an error or a load, never a crash.
    for (size_t at = 8; at < whole.size(); at += whole.size() / 37) {
        SetUp();
        std::string bytes = whole;
        bytes[at] = (char)(bytes[at] ^ 0x5A);
        dir.write("kinds_pkg.an", bytes);
        Outcome o = run([] { load_top("kinds_pkg"); });
        if (o.fatal) {
            EXPECT_NE(o.out.find("Error C0"), std::string::npos) << at << "\n" << o.out;
        }
    }
}

// The object number that andump gives a record of the named symbol
// ("record <code> #<number> <id>'<name>' ..."), 0 when there is none.
int32_t number_of(const std::string& dump, const std::string& name) {
    for (const std::string& line : lines_of(dump)) {
        size_t at = line.find("'" + name + "'");
        if (line.compare(0, 7, "record ") != 0 || at == std::string::npos) continue;
        return std::stoi(line.substr(line.find('#') + 1));
    }
    return 0;
}

// A statement whose operand names a symbol of another kind than the record
// needs (here the predefined type BIT, whose payload is shorter than an
// instance's or a block's) is a damaged file: refused by name, and the
// other symbol is left as it was.
TEST_F(UnitLoader, OperandsOfAnotherKindAreRefused) {
    analyse("kinds_structure.vhd");
    const std::string whole = dir.read("kinds_structure.an");
    RunResult dump = run_tool(tool_path("andump"), {"kinds_structure.an"}, dir.path());
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    // The code stream is the last line of the dump and the tail of the file.
    std::vector<int32_t> code;
    for (const std::string& line : lines_of(dump.out)) {
        if (line.compare(0, 5, "code ") != 0) continue;
        std::istringstream in(line.substr(5));
        for (int32_t v; in >> v;) code.push_back(v);
    }
    ASSERT_GT(code.size(), 10u);
    const size_t code_at = whole.size() - 4 * code.size();
    const int32_t bit = number_of(dump.out, "bit");
    ASSERT_NE(bit, 0);

    struct Case {
        const char* what;
        std::vector<int32_t> record;  // kind, position, local tag, operand number
    };
    const Case cases[] = {
        {"an instantiation naming a type", {STMT_INSTANTIATION, 0, 0, number_of(dump.out, "u1")}},
        {"a block naming a type", {STMT_BLOCK, 24, 0, number_of(dump.out, "blk")}},
    };
    for (const Case& c : cases) {
        SetUp();
        auto found = std::search(code.begin(), code.end(), c.record.begin(), c.record.end());
        ASSERT_NE(found, code.end()) << c.what;
        std::string bytes = whole;
        uint8_t le[4];
        put_int_le(le, bit);
        bytes.replace(code_at + 4 * (size_t)(found - code.begin() + 3), 4, reinterpret_cast<char*>(le), 4);
        dir.write("kinds_structure.an", bytes);
        symbol_t* bit_type = lookup_symbol(get_name_id("bit"));
        ASSERT_TRUE(bit_type && bit_type->kind == SK_ENUM_TYPE);
        const word_t literals = bit_type->payload[1];
        Outcome o = run([] { load_top("kinds_structure"); });
        EXPECT_TRUE(o.fatal) << c.what;
        EXPECT_NE(o.out.find(dir.at("kinds_structure.an") + " : Error C0179 : Invalid object file"), std::string::npos)
            << c.what << "\n" << o.out;
        EXPECT_EQ(bit_type->payload[1], literals) << c.what;
    }
}

// Through brisken: a truncated object file, the top one or one that a
// package use loads, ends the run with exit code 1 and the message of a
// damaged file naming it, and leaves no output file.
TEST_F(UnitLoader, TruncatedFileThroughBrisken) {
    struct Case {
        const char* what;
        std::string file;  // the file cut
        size_t keep;       // bytes kept; 0: all but the last 4
        std::string named; // how the messages name it
    };
    const Case cases[] = {
        {"top file in its records", "pkg_user.an", 300, "pkg_user.an"},
        {"top file in its code stream", "pkg_user.an", 0, "pkg_user.an"},
        {"package file in its records", "kinds_pkg.an", 300, dir.at("kinds_pkg.an")},
        {"package file in its code stream", "kinds_pkg.an", 0, dir.at("kinds_pkg.an")},
    };
    for (const Case& c : cases) {
        analyse("kinds_pkg.vhd");
        analyse("pkg_user.vhd");
        std::string whole = dir.read(c.file);
        ASSERT_GT(whole.size(), 300u);
        struct stat st;
        ASSERT_EQ(stat(dir.at(c.file).c_str(), &st), 0);
        dir.write(c.file, whole.substr(0, c.keep ? c.keep : whole.size() - 4));
        // Keep the time stamp, so that only the damage is reported.
        struct timespec times[2] = {st.st_mtim, st.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, dir.at(c.file).c_str(), times, 0), 0);

        RunResult r = run_tool(tool_path("brisken"), {"out.zq", "pkg_user", "pkg_user"}, dir.path());
        EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.named + " : Error C0179 : Invalid object file.\n  " + c.named +
                              ": damaged or written by another version\n"),
                  std::string::npos)
            << c.what << "\n" << r.out;
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"kinds_pkg.an", "kinds_pkg.vhd", "pkg_user.an",
                                                         "pkg_user.vhd", "work.lib"}))
            << c.what;
    }
}

// More than 100 component instantiations in one file switch unit_detail to
// 1 unless -D was given; 100 do not. Instantiations inside blocks and
// generate statements count too, each one once however often a
// for-generate repeats it.
TEST_F(UnitLoader, ManyInstancesSwitchUnitDetail) {
    struct Case {
        int instances;
        int32_t detail_auto;
        int32_t expected_detail;
    };
    const std::vector<Case> cases = {{100, 1, 2}, {101, 1, 1}, {101, 0, 2}};
    for (const Case& c : cases) {
        SetUp();
        std::string text =
            "entity leaf is port (a : in bit); end entity leaf;\n"
            "architecture rtl of leaf is begin end architecture rtl;\n"
            "entity many is end entity many;\n"
            "architecture rtl of many is\n  signal s : bit;\n"
            "  component leaf port (a : in bit); end component;\nbegin\n"
            "  b : block begin\n    ub : leaf port map (a => s);\n  end block b;\n"
            "  g : for i in 0 to 3 generate\n    ug : leaf port map (a => s);\n  end generate g;\n"
            "  c : if true generate\n    uc : leaf port map (a => s);\n  end generate c;\n";
        for (int i = 3; i < c.instances; ++i) text += "  u" + std::to_string(i) + " : leaf port map (a => s);\n";
        text += "end architecture rtl;\n";
        dir.write("many.vhd", text);
        RunResult r = run_tool(tool_path("velmor"), {"many.vhd", "many.an"}, dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.out;
        unit_detail = 2;
        unit_detail_auto = c.detail_auto;
        Outcome o = run([] { load_top("many"); });
        ASSERT_FALSE(o.fatal) << o.out;
        EXPECT_EQ(instantiation_count, c.instances);
        EXPECT_EQ(unit_detail, c.expected_detail) << c.instances;
    }
}

TEST_F(UnitLoader, PendingQueue) {
    symbol_t* a = new_symbol(SK_SUBPROGRAM);
    symbol_t* b = new_symbol(SK_PACKAGE);
    symbol_t* ref1 = new_symbol(SK_EXTERNAL_REF);
    symbol_t* ref2 = new_symbol(SK_EXTERNAL_REF);
    ref1->name = ref2->name = 600;
    ref1->library = ref2->library = 601;
    ref1->id = ref2->id = 7;

    pending_entry* ea = add_pending(a);
    EXPECT_EQ(pending_head, ea);
    EXPECT_EQ(pending_tail, ea);
    // Removing the only entry leaves an empty queue.
    EXPECT_EQ(remove_pending(nullptr, ea), nullptr);
    EXPECT_EQ(pending_head, nullptr);
    EXPECT_EQ(pending_tail, nullptr);

    ea = add_pending(a);
    pending_entry* eb = add_pending(b);
    pending_entry* er = add_pending(ref1);
    EXPECT_TRUE(is_pending(a));
    EXPECT_TRUE(is_pending(ref2));  // same name, library and key
    ref2->id = 8;
    EXPECT_FALSE(is_pending(ref2));
    EXPECT_TRUE(is_pending_with(b, nullptr, nullptr));
    EXPECT_FALSE(is_pending_with(b, a, nullptr));
    // Removing the tail moves the tail back.
    EXPECT_EQ(remove_pending(eb, er), nullptr);
    EXPECT_EQ(pending_tail, eb);
    EXPECT_EQ(remove_pending(nullptr, ea), eb);
    EXPECT_EQ(pending_head, eb);

    // An entry removed with the wrong predecessor is an internal error.
    pending_entry* ec = add_pending(a);
    Outcome o = run([&] { remove_pending(ec, eb); });
    EXPECT_TRUE(o.fatal);
    EXPECT_NE(o.out.find("C0034 : Internal error: remove_pending"), std::string::npos) << o.out;
    o = run([&] { remove_pending(nullptr, ec); });
    EXPECT_TRUE(o.fatal);
}

TEST_F(UnitLoader, GlobalForeignSubprograms) {
    global_unit = new_symbol(SK_ENTITY);
    global_unit->payload[1] = reinterpret_cast<word_t>(new_scope());
    auto subprogram = [](int32_t name, int32_t key, uint32_t flags) {
        symbol_t* s = new_symbol(SK_SUBPROGRAM);
        s->name = name;
        s->flags = flags;
        s->payload[5] = key;
        add_to_scope(ident_scope(global_unit), s);
        return s;
    };
    symbol_t* plain = subprogram(700, 5, 0);
    symbol_t* foreign = subprogram(700, 5, SF_KEY_IS_NAME);
    subprogram(700, 6, SF_KEY_IS_NAME);
    EXPECT_EQ(find_global_subprogram(700, 5), foreign);
    EXPECT_EQ(find_global_subprogram(700, 7), nullptr);
    EXPECT_EQ(find_global_subprogram(701, 5), nullptr);
    (void)plain;
    global_unit = nullptr;
}

// resolve_pending loads the file of the head entry and runs the handlers
// on it until the queue is empty.
int removed_by_handler = 0;
int remove_entries_of_loaded_file() {
    pending_entry* previous = nullptr;
    for (pending_entry* e = pending_head; e;) {
        if (e->symbol->library == loading_file_id) {
            e = remove_pending(previous, e);
            ++removed_by_handler;
        } else {
            previous = e;
            e = e->next;
        }
    }
    return 1;
}

TEST_F(UnitLoader, ResolvePendingLoadsTheFilesOfQueuedUnits) {
    analyse("kinds_pkg.vhd");
    analyse("pkg_user.vhd");
    Outcome o = run([] { load_top("pkg_user"); });
    ASSERT_FALSE(o.fatal) << o.out;
    int32_t top = get_name_id("pkg_user");
    int32_t package_file = used_package_file("pkg_user");
    note_file_ref(package_file);
    symbol_t* wanted = new_symbol(SK_SUBPROGRAM);
    wanted->library = package_file;
    add_pending(wanted);
    add_pending(wanted);

    // Handlers that handle nothing: the same file would come back for ever.
    pending_handlers = {nullptr, nullptr, nullptr};
    loading_file_id = package_file;
    o = run([&] { resolve_pending(ident_scope(standard_package)); });
    EXPECT_TRUE(o.fatal);
    EXPECT_NE(o.out.find("C0034 : Internal error: resolve_pending"), std::string::npos) << o.out;

    pending_handlers = {remove_entries_of_loaded_file, nullptr, nullptr};
    removed_by_handler = 0;
    error_count = 0;  // resolve_pending fails once any error was counted
    loading_file_id = top;
    int result = 0;
    o = run([&] { result = resolve_pending(ident_scope(standard_package)); });
    pending_handlers = {nullptr, nullptr, nullptr};
    ASSERT_FALSE(o.fatal) << o.out;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(removed_by_handler, 2);
    EXPECT_EQ(pending_head, nullptr);
    EXPECT_EQ(o.out, "loading " + dir.at("kinds_pkg") + "\n");
}

TEST_F(UnitLoader, InsertAfter) {
    stmt_t* list = new_stmt_list();
    stmt_t* s1 = new_stmt(STMT_NULL, 0, 1);
    stmt_t* s2 = new_stmt(STMT_NULL, 0, 2);
    EXPECT_EQ(insert_after(list, s2), s2);
    EXPECT_EQ(insert_after(list, s1), s1);
    EXPECT_EQ(list->next, s1);
    EXPECT_EQ(s1->next, s2);
    EXPECT_EQ(insert_after(nullptr, s1), nullptr);
}

}  // namespace
