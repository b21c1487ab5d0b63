// SDF back-annotation on statement lists built by hand: instances found by
// path and by the CELLTYPE wildcard (on one level only), references to
// shared instance bodies, whose generics are their component's, and the
// generic names of the timing checks and of DEVICE.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "call_resolution.h"
#include "ident_table.h"
#include "elab_session.h"
#include "payload_access.h"
#include "predefined.h"
#include "scratch_dir.h"
#include "sdf_annotate.h"
#include "statement_records.h"
#include "static_values.h"

namespace {

class SdfInstances : public ::testing::Test {
protected:
    ScratchDir dir;
    symbol_t* delay_type = nullptr;

    void SetUp() override {
        start_elaborator_session();
        delay_type = new_symbol(SK_SUBTYPE);
        delay_type->name = intern_name_id("VitalDelayType");
        set_subtype_base(delay_type, time_type);
    }

    // Generics of VitalDelayType without default, and a map leaving each open.
    list_cell_t* generics(const std::vector<std::string>& names) {
        list_cell_t* first = nullptr;
        for (auto n = names.rbegin(); n != names.rend(); ++n) {
            symbol_t* g = new_symbol(SK_GENERIC);
            g->name = intern_name_id(n->c_str());
            reinterpret_cast<value_t*>(g->payload)->type = delay_type;
            first = new_list_cell(g, first);
        }
        return first;
    }
    list_cell_t* open_map(size_t count) {
        list_cell_t* first = nullptr;
        for (size_t i = 0; i < count; ++i) {
            symbol_t* a = new_symbol(SK_ASSOCIATION);
            a->payload[ASSOC_FORM] = FORM_OPEN;
            first = new_list_cell(a, first);
        }
        return first;
    }
    symbol_t* component(const char* name, const std::vector<std::string>& generic_names) {
        auto it = components.find(name);
        if (it != components.end()) return it->second;
        symbol_t* c = new_symbol(SK_COMPONENT);
        c->name = intern_name_id(name);
        set_component_generics(c, generics(generic_names));
        return components[name] = c;
    }
    symbol_t* instance(const char* label, symbol_t* unit) {
        symbol_t* i = new_symbol(SK_INSTANCE);
        i->name = intern_name_id(label);
        set_instance_unit(i, unit);
        size_t count = 0;
        for (list_cell_t* c = component_generics(unit); c; c = c->next) ++count;
        set_instance_generic_map(i, open_map(count));
        return i;
    }
    // Appends a block statement of an instance of the unit (or of no
    // instance), whose block declares the generics.
    stmt_t* add_block(stmt_t* list, const char* label, const std::vector<std::string>& generic_names,
                      symbol_t* unit = nullptr) {
        stmt_t* s = new_stmt(STMT_BLOCK, 0, 1);
        symbol_t* block = new_symbol(SK_BLOCK);
        block->name = intern_name_id(label);
        set_block_generics(block, generics(generic_names));
        set_block_generic_map(block, open_map(generic_names.size()));
        s->payload[0] = reinterpret_cast<word_t>(block);
        s->payload[1] = reinterpret_cast<word_t>(unit ? instance(label, unit) : nullptr);
        s->payload[2] = reinterpret_cast<word_t>(new_stmt_list());
        append(list, s);
        return s;
    }
    // Appends a reference to a shared body, instance of the unit.
    stmt_t* add_reference(stmt_t* list, const char* label, symbol_t* unit) {
        stmt_t* s = new_stmt(STMT_INSTANCE_REF, 0, 1);
        s->payload[1] = reinterpret_cast<word_t>(instance(label, unit));
        append(list, s);
        return s;
    }
    static void append(stmt_t* list, stmt_t* s) {
        while (list->next) list = list->next;
        list->next = s;
    }

    // Runs the annotation of the SDF text; the output is returned.
    std::string annotate(stmt_t* list, const std::string& sdf, int* result = nullptr) {
        dir.write("t.sdf", sdf);
        int r = 0;
        Outcome o = run_capturing([&] { r = annotate_sdf(list, dir.at("t.sdf").c_str(), 2); });
        EXPECT_FALSE(o.fatal) << o.out;
        if (result) *result = r;
        return o.out;
    }

    // The annotated values of a generic map, in order; "open" where the
    // actual was never replaced.
    static std::string values(list_cell_t* map) {
        std::string text;
        for (list_cell_t* c = map; c; c = c->next) {
            symbol_t* a = c->elem;
            text += text.empty() ? "" : " ";
            if (a->payload[ASSOC_FORM] == FORM_OPEN) {
                text += "open";
            } else {
                const auto* v = reinterpret_cast<value_t*>(word(a, ASSOC_NAME)->payload);
                bool array = v->kind == VK_PHYSICAL_ARRAY;
                for (int32_t i = 0; i < (array ? v->number : 1); ++i) {
                    char buf[32];
                    snprintf(buf, sizeof buf, "%s%g", i ? "," : "", array ? v->reals[i] : value_as_double(v));
                    text += buf;
                }
            }
        }
        return text;
    }
    // A constrained array type of the base, indexed left to (or downto) right.
    static symbol_t* array_type(symbol_t* base, symbol_t* element, int32_t left, int32_t right) {
        range_t* r = new_range();
        r->kind = RK_INTEGER;
        r->left = left;
        r->right = right;
        r->direction = left <= right ? one_expr : zero_expr;
        r->base = integer_type;
        symbol_t* index = new_symbol(SK_SUBTYPE);
        set_subtype_base(index, integer_type);
        set_subtype_constraint(index, r);
        symbol_t* t = new_symbol(SK_CONSTRAINED_ARRAY);
        set_array_dimensions(t, 1);
        set_array_element(t, element);
        set_array_unconstrained(t, base);
        set_array_indexes(t, new_list_cell(index, nullptr));
        return t;
    }
    static std::string block_values(stmt_t* s) { return values(block_generic_map(word_at(s->payload, 0))); }
    static std::string reference_values(stmt_t* s) { return values(instance_generic_map(word_at(s->payload, 1))); }

private:
    std::map<std::string, symbol_t*> components;
};

std::string sdf_file(const std::string& cells) { return "(DELAYFILE (SDFVERSION \"3.0\")\n" + cells + ")\n"; }

}  // namespace

// The wildcard annotates the blocks and references of its cell type on the
// given level; a path reaches into blocks and may end on a reference.
TEST_F(SdfInstances, WildcardAndPaths) {
    stmt_t* list = new_stmt_list();
    symbol_t* and2 = component("AND2", {"tpd_A_Y"});
    symbol_t* or2 = component("OR2", {"tpd_A_Y"});
    stmt_t* u1 = add_block(list, "u1", {"tpd_A_Y"}, and2);
    stmt_t* u2 = add_block(list, "u2", {"tpd_A_Y"}, or2);
    stmt_t* u3 = add_reference(list, "u3", and2);
    stmt_t* sub = add_block(list, "sub", {});
    stmt_t* u5 = add_block(word_at<stmt_t>(sub->payload, 2), "u5", {"tpd_A_Y"}, and2);
    stmt_t* u6 = add_reference(word_at<stmt_t>(sub->payload, 2), "u6", or2);

    int result = 0;
    std::string out = annotate(list, sdf_file("(CELL (CELLTYPE \"AND2\") (INSTANCE *) (DELAY (ABSOLUTE (IOPATH A Y (4)))))"),
                               &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "Reading " + dir.at("t.sdf") + "...\n\nSDF design loaded.\n");
    EXPECT_EQ(block_values(u1), "4");
    EXPECT_EQ(block_values(u2), "open");
    EXPECT_EQ(reference_values(u3), "4");
    EXPECT_EQ(block_values(u5), "open");

    annotate(list, sdf_file("(CELL (CELLTYPE \"X\") (INSTANCE sub/u5) (DELAY (ABSOLUTE (IOPATH A Y (5)))))\n"
                            "(CELL (CELLTYPE \"X\") (INSTANCE sub.u6) (DELAY (ABSOLUTE (IOPATH A Y (6)))))\n"
                            "(CELL (CELLTYPE \"X\") (INSTANCE u3.u1) (DELAY (ABSOLUTE (IOPATH A Y (7)))))\n"),
             &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(block_values(u5), "5");
    EXPECT_EQ(reference_values(u6), "6");
    // A reference has no statements to search further.
    EXPECT_EQ(reference_values(u3), "4");
}

// The generic names of the timing checks, of conditional timing-check
// ports and of DEVICE: each generic named below receives its own value.
TEST_F(SdfInstances, TimingCheckAndDeviceNames) {
    const std::vector<std::string> names = {
        "tsetup_D_CLK_noedge_posedge", "thold_D_CLK_noedge_negedge", "trecovery_R_CLK_noedge_posedge",
        "tskew_A_B_posedge_negedge", "tncsetup_D_CLK_noedge_0z", "tnchold_D_CLK_noedge_0z",
        "tsetup_D_CLK_NT_EN_noedge_posedge", "thold_D_CLK_EN_EQ_1_noedge_posedge", "tperiod_CLK_EN_NE3_0_posedge",
        "tpw_CLK_NTB_EN_01", "tdevice_u1_Y", "tpd_A_Y_MI_B_XNB_C_QM_D_CLN_OB_E_CB"};
    stmt_t* list = new_stmt_list();
    stmt_t* u1 = add_block(list, "u1", names);
    // One value for each name, in order; the last condition ends as given.
    auto checks = [](const std::string& condition_end) {
        return sdf_file("(CELL (CELLTYPE \"X\") (INSTANCE u1)\n"
                        " (TIMINGCHECK\n"
                        "  (SETUP D (posedge CLK) (1))\n"
                        "  (HOLD D (negedge CLK) (2))\n"
                        "  (RECOVERY R (posedge CLK) (3))\n"
                        "  (SKEW (posedge A) (negedge B) (4))\n"
                        "  (NOCHANGE D (0z CLK) (5) (6))\n"
                        "  (SETUP D (COND !EN (posedge CLK)) (7))\n"
                        "  (HOLD D (COND EN == 1'b1 (posedge CLK)) (8))\n"
                        "  (PERIOD (COND EN !== 'b0 (posedge CLK)) (9))\n"
                        "  (WIDTH (COND ~EN (01 CLK)) (10)))\n"
                        " (DELAY (ABSOLUTE (DEVICE Y (11)) (COND -B ^~ C ? D : " +
                        condition_end + " (IOPATH A Y (12))))))\n");
    };
    int result = 0;
    // A stray `}` ends the condition: a syntax error, so nothing is
    // annotated at all.
    std::string out = annotate(list, checks("E}"), &result);
    EXPECT_EQ(result, 0);
    EXPECT_NE(out.find("Error SDF syntax error on line 13.\n"), std::string::npos) << out;
    EXPECT_EQ(block_values(u1), "open open open open open open open open open open open open");

    out = annotate(list, checks("{E}"), &result);
    EXPECT_EQ(result, 1) << out;
    EXPECT_EQ(block_values(u1), "1 2 3 4 5 6 7 8 9 10 11 12") << out;
}

// Bus delays go to the elements that the port indexes name, counted from
// the left of the generic; an index outside the port is an error that
// writes nothing, while the other entries are still written.
TEST_F(SdfInstances, BusIndexesChooseElements) {
    symbol_t* delay_array = new_symbol(SK_UNCONSTRAINED_ARRAY);
    delay_array->name = intern_name_id("VitalDelayArrayType");
    symbol_t* port = new_symbol(SK_SIGNAL);
    port->name = intern_name_id("DBUS");
    set_object_type(port, array_type(new_symbol(SK_UNCONSTRAINED_ARRAY), bit_type, 3, 0));

    stmt_t* list = new_stmt_list();
    stmt_t* u1 = add_block(list, "u1", {"tpd_DBUS_Q"});
    symbol_t* block = word_at(u1->payload, 0);
    reinterpret_cast<value_t*>(block_generics(block)->elem->payload)->type = array_type(delay_array, delay_type, 0, 3);
    set_block_ports(block, new_list_cell(port, nullptr));

    int result = 1;
    std::string out = annotate(list, sdf_file("(CELL (CELLTYPE \"X\") (INSTANCE u1) (DELAY (ABSOLUTE\n"
                                              " (IOPATH DBUS[1] Q (5))\n"
                                              " (IOPATH DBUS[4] Q (6))\n"
                                              " (IOPATH DBUS[0:-1] Q (8))\n"
                                              " (IOPATH DBUS[3:2] Q (7)))))\n"),
                               &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "Reading " + dir.at("t.sdf") + "...\n\n"
                   "Error C0191 : tpd_DBUS_Q type does not match SDF file.\n"
                   "Error C0191 : tpd_DBUS_Q type does not match SDF file.\n");
    EXPECT_EQ(block_values(u1), "7,7,5,0");
}
