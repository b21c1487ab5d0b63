// Ordering the packages a design uses and collecting their objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "elab_scopes.h"
#include "elaborator.h"
#include "ident_table.h"
#include "object_writer.h"
#include "packages.h"
#include "records.h"

namespace {

// Each test builds its packages by hand and passes them to record_package_objects one by one
// before a single call of collect_package_objects. The package order is then read back from
// package_list, and the collected objects from the scope of global_unit.
class Packages : public ::testing::Test {
protected:
    // Besides the run before each test, UsersComeBeforeWhatTheyUse calls this again for each
    // processing order. The package list and global_unit must therefore both start afresh, or
    // objects collected earlier would show up in global_names.
    void SetUp() override {
        install_elab_variant();
        init_memory();
        init_predefined_names();
        init_scopes();
        clear_package_list();
        global_unit = new_symbol(SK_ENTITY);
        global_unit->payload[1] = reinterpret_cast<word_t>(new_scope());
    }
    // A package whose declarations are the given objects (in list order).
    symbol_t* package(const std::string& name, std::vector<std::pair<std::string, int32_t>> decls = {}) {
        symbol_t* p = new_symbol(SK_PACKAGE);
        p->name = get_name_id(name.c_str());
        scope_t* scope = new_scope();
        p->payload[1] = reinterpret_cast<word_t>(scope);
        // The declarations are added from last to first so that the scope lists them in the order
        // given.
        for (auto it = decls.rbegin(); it != decls.rend(); ++it) {
            symbol_t* s = new_symbol(it->second);
            s->name = get_name_id(it->first.c_str());
            add_to_scope(scope, s);
        }
        return p;
    }
    // The new context item goes to the head of the user's chain, so the use added last is met
    // first: uses(a, c) followed by uses(a, b) gives the chain b, c.
    static void uses(symbol_t* user, symbol_t* used) {
        auto* item = static_cast<word_t*>(alloc_node(CONTEXT_ITEM_WORDS * sizeof(word_t)));
        item[CONTEXT_UNIT] = reinterpret_cast<word_t>(used);
        item[CONTEXT_NEXT] = user->payload[2];
        user->payload[2] = reinterpret_cast<word_t>(item);
    }
    static std::vector<std::string> global_names() {
        std::vector<std::string> names;
        for (decl_link_t* l = ident_scope(global_unit)->first; l; l = l->next) names.push_back(ident_name(l->symbol->name));
        return names;
    }
    static std::vector<std::string> list_names() {
        std::vector<std::string> names;
        for (package_record_t* r = package_list; r; r = r->next) names.push_back(ident_name(r->package->name));
        return names;
    }
};

// The type t and the subprogram f are declarations but not objects, so they drop out, while the
// constant, signal, variable and file keep their declaration order.
TEST_F(Packages, ObjectsInListOrder) {
    symbol_t* p = package("p", {{"c1", SK_CONSTANT}, {"t", SK_ENUM_TYPE}, {"s", SK_SIGNAL},
                                {"f", SK_SUBPROGRAM}, {"v", SK_VARIABLE}, {"fl", SK_FILE_OBJECT}});
    record_package_objects(p);
    collect_package_objects();
    EXPECT_EQ(global_names(), (std::vector<std::string>{"c1", "s", "v", "fl"}));
    // With a single package recorded, its record is also the head of the list.
    EXPECT_EQ(p->package, package_list);
}

// Whatever order the packages were processed in, a user stands before the
// packages it uses, and the objects follow the order of the packages.
TEST_F(Packages, UsersComeBeforeWhatTheyUse) {
    // Some orders process only part of the packages. The longer ones mix the separate chains p-q
    // and a-b-c, whose order relative to each other is left open.
    const std::vector<std::vector<std::string>> processing_orders = {
        {"q", "p"}, {"p", "q"}, {"a", "b", "c"}, {"c", "b", "a"}, {"b", "a", "c"},
        {"b", "a", "c", "p", "q"}, {"c", "q", "a", "p", "b"}, {"q", "c", "b", "p", "a"},
    };
    // p uses q and STANDARD; a uses b and c, b uses c; q uses an unprocessed
    // package r.
    const std::vector<std::pair<std::string, std::string>> use = {{"p", "q"}, {"a", "c"}, {"a", "b"}, {"b", "c"}};
    for (const std::vector<std::string>& recorded : processing_orders) {
        SetUp();
        std::map<std::string, symbol_t*> pk;
        for (const char* n : {"p", "q", "a", "b", "c"}) pk[n] = package(n, {{std::string(n) + "_obj", SK_CONSTANT}});
        symbol_t* standard = new_symbol(SK_PACKAGE);
        standard->name = ID_STANDARD;
        uses(pk["p"], standard);
        // r is used but never recorded, so neither r nor r_obj may appear; the size check below
        // would catch an extra package.
        uses(pk["q"], package("r", {{"r_obj", SK_CONSTANT}}));
        for (auto& u : use) uses(pk[u.first], pk[u.second]);
        for (const std::string& n : recorded) record_package_objects(pk[n]);
        collect_package_objects();

        std::string label;
        for (auto& n : recorded) label += n;
        std::vector<std::string> order = list_names();
        ASSERT_EQ(order.size(), recorded.size()) << label;
        // Gives the position in the list, or order.size() for a package that is not there, which
        // is the value of absent.
        auto at = [&](const std::string& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
        const long absent = (long)order.size();
        for (auto& u : use) {
            // A pair counts only if both packages were processed; for the order q, p that leaves
            // just p before q.
            if (at(u.first) < absent && at(u.second) < absent) {
                EXPECT_LT(at(u.first), at(u.second)) << label << ": " << u.first << " uses " << u.second;
            }
        }
        std::vector<std::string> objects;
        // The expected objects follow the order actually found, so any valid package order passes.
        for (const std::string& n : order) objects.push_back(n + "_obj");
        EXPECT_EQ(global_names(), objects) << label;
    }
}

TEST_F(Packages, UnprocessedCopyIsPointedAtTheLoadedPackage) {
    symbol_t* p = package("p", {{"p_obj", SK_CONSTANT}});
    symbol_t* q = package("q", {{"q_obj", SK_CONSTANT}});
    symbol_t* q_copy = package("q");
    uses(p, q_copy);
    // Static, so that the lambda below can use it without a capture; a lambda with captures does
    // not convert to a plain function pointer.
    static symbol_t* loaded;
    loaded = q;
    // Looks units up by name, so q_copy resolves to q, while p gets null.
    loaded_package_of = [](symbol_t* unit) { return unit->name == loaded->name ? loaded : nullptr; };
    record_package_objects(p);
    record_package_objects(q);
    collect_package_objects();
    // The hook is global and would otherwise keep pointing at this test's lambda.
    loaded_package_of = loaded_package;
    // The context item of p now names q itself in place of q_copy, which also lets p be ordered
    // before q.
    EXPECT_EQ(reinterpret_cast<symbol_t*>(reinterpret_cast<word_t*>(p->payload[2])[CONTEXT_UNIT]), q);
    EXPECT_EQ(global_names(), (std::vector<std::string>{"p_obj", "q_obj"}));
}

// Packages never use each other in a circle; a damaged design that does
// still ends.
TEST_F(Packages, CircularUseEnds) {
    symbol_t* p = package("p", {{"p_obj", SK_CONSTANT}});
    symbol_t* q = package("q", {{"q_obj", SK_CONSTANT}});
    uses(p, q);
    uses(q, p);
    record_package_objects(p);
    record_package_objects(q);
    collect_package_objects();
    // No order can satisfy both uses, so only the number of objects is checked.
    EXPECT_EQ(global_names().size(), 2u);
}

}  // namespace
