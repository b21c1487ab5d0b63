// The runtime interface as the code generator declares it in the IR,
// checked against the header it shares with the kernel: the 64 entries
// (name, how each is reached, parameter count, import kind, kernel-table
// word), the record layouts and the std_logic tables.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "asmsuif_386/asm_state.h"
#include "cg_session.h"
#include "ir_utils.h"
#include "kernel_abi.h"
#include "messages.h"
#include "runtime_decls.h"
#include "scratch_dir.h"
#include "suif_asmutl/asm_output.h"

namespace {

using namespace kernel_abi;

// Finds the signature behind an entry. A procedure symbol carries it directly; a variable has it
// only when its type, with qualifiers stripped, points to a procedure type. A plain data variable
// gives null, which the entry test uses to tell data from code.
CProcedureType* procedure_type_of(Symbol* s) {
    if (auto* p = ir_cast<ProcedureSymbol>(s)) return ir_cast<CProcedureType>(p->get_type());
    auto* v = ir_cast<VariableSymbol>(s);
    auto* pointer = v ? ir_cast<PointerType>(unqualified_type(v->get_type())) : nullptr;
    return pointer ? ir_cast<CProcedureType>(unqualified_type(pointer->get_target_type())) : nullptr;
}

TEST(RuntimeInterface, EntriesMatchTheKernelTable) {
    cg_session();
    // The kernel-table words are bound when the assembler starts.
    ScratchDir dir;
    std::string code = asm386::make_scratch_file(dir.path(), "code");
    asm386::asm_begin(code.c_str(), nullptr, rt.file_set);
    asm386::asm_end();
    // The header's table and rt.entries run in parallel, so one index must name the same entry in
    // both. The lookup by name has to return that same symbol.
    for (int n = 0; n < RUNTIME_ENTRY_COUNT; ++n) {
        const RuntimeEntry& e = kRuntimeEntries[n];
        Symbol* s = rt.entries[n];
        ASSERT_NE(s, nullptr) << e.name;
        EXPECT_STREQ(s->get_name().c_str(), e.name);
        EXPECT_EQ(runtime_entry(e.name), s);
        // Variables, procedures, and procedures reached through a word.
        CProcedureType* type = procedure_type_of(s);
        // A negative parameter count marks a data entry, which must be a variable without a
        // procedure type. Zero is a real count, for a procedure that takes no arguments.
        if (e.params < 0) {
            EXPECT_TRUE(ir_cast<VariableSymbol>(s) && !type) << e.name;
        } else {
            ASSERT_NE(type, nullptr) << e.name;
            EXPECT_EQ(type->get_argument_count(), e.params) << e.name;
            // An entry reached through a kernel word is a variable holding a pointer to the
            // procedure; one reached in another way must be a procedure symbol.
            EXPECT_EQ(ir_cast<VariableSymbol>(s) != nullptr, e.reach == EntryReach::kKernelWord) << e.name;
        }
        EXPECT_EQ(get_import_sym(s), e.import_kind) << e.name;
        // Entries without a word in the kernel table hold the marker kNoTableOffset, and their
        // address is not checked. For the others the address must exist before it is read, hence
        // the ASSERT.
        if (e.table_offset != kNoTableOffset) {
            ASSERT_TRUE(asm386::has_asm_addr(s)) << e.name;
            EXPECT_EQ(asm386::get_asm_addr(s), e.table_offset) << e.name;
        }
    }
}

TEST(RuntimeInterface, SignatureTokens) {
    cg_session();
    EXPECT_EQ(get_std_type("r"), rt.real_type);
    EXPECT_EQ(get_std_type("t"), rt.time_type);
    EXPECT_EQ(get_std_type("ip"), rt.int_ptr);
    int32_t errors = error_count;
    // The pointer suffix is accepted in "ip" but not after "r" or "t", nor twice. Each of the five
    // bad tokens, the empty one included, must return null and report exactly one error; the
    // shared counter is then restored.
    for (const char* bad : {"rp", "tp", "x", "ipp", ""}) EXPECT_EQ(get_std_type(bad), nullptr) << bad;
    EXPECT_EQ(error_count, errors + 5);
    error_count = errors;
    // A real argument is a 32-bit float.
    CProcedureType* tmul_r = procedure_type_of(runtime_entry("_tmul_r"));
    ASSERT_NE(tmul_r, nullptr);
    auto* real = ir_cast<FloatingPointType>(unqualified_type(tmul_r->get_argument(2)));
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->get_bit_size().c_int(), 32);
}

// Looks a field up by name in the record's own symbol table and turns its bit offset into bytes,
// so 64 bits gives 8. A missing field gives -1, which no offsetof value equals, so a misspelt or
// dropped field fails the comparison.
int field_byte_offset(StructType* record, const char* name) {
    for (SymbolTableObject* o : record->get_group_symbol_table()->get_symbol_table_object_iterator())
        if (auto* f = ir_cast<FieldSymbol>(o))
            if (f->get_name() == IdString(name)) return (int)ir_cast<IntConstant>(f->get_bit_offset())->get_value().c_int() / 8;
    return -1;
}

// Generated code and the kernel access the same records, so offsets and sizes are compared with
// what the C++ compiler lays out for the shared structs. A field added or moved on one side alone
// shows up here.
TEST(RuntimeInterface, RecordLayoutsAreTheKernels) {
    cg_session();
    struct Case {
        StructType* record;
        const char* field;
        size_t offset;
    };
    const Case cases[] = {
        {rt.sd_t, "address", offsetof(_sd_t, address)},          {rt.sd_t, "t_depends", offsetof(_sd_t, t_depends)},
        {rt.sd_t, "requirements", offsetof(_sd_t, requirements)}, {rt.array_info_t, "left", offsetof(_array_info_t, left)},
        {rt.array_info_t, "length", offsetof(_array_info_t, length)}, {rt.uvect_t, "info", offsetof(_uvect_t, info)},
        {rt.wait_t, "time", offsetof(_wait_t, time)},             {rt.wait_t, "depends", offsetof(_wait_t, depends)},
        {rt.wait_t, "resume_header", offsetof(_wait_t, resume_header)},
        {rt.assign_t, "value", offsetof(_assign_t, value)},       {rt.assign_t, "depends", offsetof(_assign_t, depends)},
        {rt.event_t, "pass", offsetof(_event_t, pass)},           {rt.event_t, "value", offsetof(_event_t, value)},
        {rt.event_t, "t_depends", offsetof(_event_t, t_depends)},
        {rt.timestamps_t, "last_event", offsetof(_timestamps_t, last_event)},
    };
    for (const Case& c : cases) EXPECT_EQ(field_byte_offset(c.record, c.field), (int)c.offset) << c.field;
    struct Size {
        StructType* record;
        size_t bytes;
    };
    const Size sizes[] = {{rt.sd_t, sizeof(_sd_t)},         {rt.array_info_t, sizeof(_array_info_t)},
                          {rt.uvect_t, sizeof(_uvect_t)},   {rt.wait_t, sizeof(_wait_t)},
                          {rt.assign_t, sizeof(_assign_t)}, {rt.event_t, sizeof(_event_t)},
                          {rt.timestamps_t, sizeof(_timestamps_t)}};
    // The IR counts sizes in bits and sizeof in bytes. The total size also catches a change in
    // trailing fields or padding that the listed offsets would miss.
    for (const Size& s : sizes) EXPECT_EQ(s.record->get_bit_size().c_int(), (long)(8 * s.bytes)) << s.record->get_name().c_str();
}

// The value at `index` of a byte table among the runtime globals.
int table_entry(const char* table, int index) {
    // Walks the globals to the named variable, then its initial value, whose sub-blocks are keyed
    // by bit offset. Entry 30 of a byte table therefore has the key 240. The result is -1 when no
    // such table or no such entry exists.
    for (SymbolTableObject* o : rt.internals->get_symbol_table()->get_symbol_table_object_iterator()) {
        auto* v = ir_cast<VariableSymbol>(o);
        if (!v || v->get_name() != IdString(table)) continue;
        auto* block = ir_cast<MultiValueBlock>(v->get_definition()->get_initial_value());
        for (const auto& entry : block->get_sub_block_iterator())
            if (entry.first.c_int() == 8 * index) {
                auto* e = ir_cast<ExpressionValueBlock>(entry.second);
                return (int)ir_cast<IntConstant>(e->get_expression())->get_value().c_int();
            }
    }
    return -1;
}

TEST(RuntimeInterface, StdLogicTables) {
    cg_session();
    // The order fixes the indexes: U is 0, T is 3 and D is 8. A table of two operands is indexed
    // by left * 9 + right, so T with T is 3 * 9 + 3 = 30 and L with X is 6 * 9 + 1 = 55.
    enum { U, X, F, T, Z, W, L, H, D };
    struct Case {
        const char* table;
        int index;
        int value;
    };
    const Case cases[] = {
        {"_and1164_table", T * 9 + T, T},  {"_and1164_table", F * 9 + U, F}, {"_and1164_table", H * 9 + H, T},
        {"_nand1164_table", T * 9 + T, F}, {"_nand1164_table", L * 9 + X, T}, {"_or1164_table", Z * 9 + H, T},
        {"_nor1164_table", F * 9 + F, T},  {"_xor1164_table", T * 9 + H, F}, {"_xnor1164_table", T * 9 + F, F},
        {"_not1164_table", L, T},          {"_is_x_table", D, 1},            {"_is_x_table", H, 0},
        {"_to_x01z_table", Z, Z},          {"_to_ux01_table", U, U},         {"_to_bit_table", H, 1},
        {"_to_stdulogic_table", 0, F},       {"_to_stdulogic_table", 1, T},
    };
    for (const Case& c : cases) EXPECT_EQ(table_entry(c.table, c.index), c.value) << c.table << " " << c.index;
    // The 81 operand pairs fill entries 0 to 80. The entries from 81 to 88 must exist and hold 0,
    // since an absent one would read as -1; entry 89 lies past the end.
    for (const char* table : {"_and1164_table", "_nand1164_table", "_xnor1164_table"})
        for (int k = 81; k <= 88; ++k) EXPECT_EQ(table_entry(table, k), 0) << table << " " << k;
    EXPECT_EQ(table_entry("_nand1164_table", 89), -1);
}

TEST(RuntimeInterface, StdLogicNamesFollowOneAnother) {
    cg_session();
    const char* names[] = {"std_logic", "is_X", "To_X01", "To_X01Z", "To_UX01", "To_bit", "To_bitvector",
                           "To_stdulogicvector", "To_stdlogicvector", "To_stdulogic"};
    // Name ids are compared with the base plus the position in this list, so the names have to be
    // entered in this order with no other name between them.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(get_name_id(names[i]), std_logic_name_base + i) << names[i];
    EXPECT_GT(std_logic_name_base, 500);
}

}  // namespace
