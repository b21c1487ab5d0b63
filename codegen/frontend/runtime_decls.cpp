/*
 * Sets up the IR environment that generated code is lowered into and fills the shared handle block
 * rt with what it makes. declare_runtime drives the work in a fixed order: the environment and its
 * type builder, the file set and its internal file block, base types, records, kernel entries, and
 * last the globals with their tables. The small helpers take their environment and types from rt,
 * so each stage relies on the handles stored by the one before. Type, record and entry symbols go
 * to the external symbol table, while the globals are defined in the internal file block. The
 * std_logic names are entered separately, into the identifier table.
 */
#include "runtime_decls.h"

#include <cstring>
#include <list>
#include <string>

#include "asmsuif_386/asm_state.h"
#include "constant_folding.h"
#include "do_lower.h"
#include "factory.h"
#include "ident_table.h"
#include "ir_builder.h"
#include "ir_fatal.h"
#include "kernel_abi.h"
#include "machine/note.h"
#include "messages.h"
#include "suif_asmutl/asm_pass.h"
#include "type_builder.h"

runtime_t rt;
// Stays 0 until add_std_logic_names has run.
int32_t std_logic_name_base = 0;


namespace {

using namespace kernel_abi;


// Positions of the nine std_ulogic values U X 0 1 Z W L H -.
enum : uint8_t { U = 0, X = 1, F = 2, T = 3, Z = 4, W = 5, L = 6, H = 7, D = 8 };

// Nine rows of nine: the entry for operands a and b is at 9*a + b. For 0 and U that is 9*2 + 0 =
// 18, which holds F, since a 0 decides the result even against U. The table is symmetric, so
// either operand may pick the row.
const uint8_t and_table[81] = {
    U, U, F, U, U, U, F, U, U,  U, X, F, X, X, X, F, X, X,  F, F, F, F, F, F, F, F, F,
    U, X, F, T, X, X, F, T, X,  U, X, F, X, X, X, F, X, X,  U, X, F, X, X, X, F, X, X,
    F, F, F, F, F, F, F, F, F,  U, X, F, T, X, X, F, T, X,  U, X, F, X, X, X, F, X, X,
};
const uint8_t or_table[81] = {
    U, U, U, T, U, U, U, T, U,  U, X, X, T, X, X, X, T, X,  U, X, F, T, X, X, F, T, X,
    T, T, T, T, T, T, T, T, T,  U, X, X, T, X, X, X, T, X,  U, X, X, T, X, X, X, T, X,
    U, X, F, T, X, X, F, T, X,  T, T, T, T, T, T, T, T, T,  U, X, X, T, X, X, X, T, X,
};
// No operand value decides an exclusive or alone, so U spreads over its whole row and column, and
// X, Z, W and - give X against anything but U.
const uint8_t xor_table[81] = {
    U, U, U, U, U, U, U, U, U,  U, X, X, X, X, X, X, X, X,  U, X, F, T, X, X, F, T, X,
    U, X, T, F, X, X, T, F, X,  U, X, X, X, X, X, X, X, X,  U, X, X, X, X, X, X, X, X,
    U, X, F, T, X, X, F, T, X,  U, X, T, F, X, X, T, F, X,  U, X, X, X, X, X, X, X, X,
};
const uint8_t not_table[9] = {U, X, T, F, X, X, T, F, X};
// 1 marks the five values that are neither a 0 nor a 1 of either strength: U, X, Z, W and -.
const uint8_t is_x_table[9] = {1, 1, 0, 0, 1, 1, 0, 0, 1};
const uint8_t to_x01_table[9] = {X, X, F, T, X, X, F, T, X};
const uint8_t to_x01z_table[9] = {X, X, F, T, Z, X, F, T, X};
const uint8_t to_ux01_table[9] = {U, X, F, T, X, X, F, T, X};
// A bit has no unknown, so everything except 1 and H becomes 0, including U and X.
const uint8_t to_bit_table[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
// Indexed by a bit, not by a std_ulogic position: 0 gives position 2 and 1 gives position 3.
const uint8_t to_stdulogic_table[2] = {F, T};

// Looks the builder up through rt.env on each call, so rt.env must be set and init_typebuilder
// must have run.
TypeBuilder* type_builder() { return get_type_builder(rt.env); }

QualifiedType* q(Type* t) { return get_qualified_type_of(t); }
PointerType* ptr_to(Type* t) { return get_pointer_type_to(q(t)); }

void make_base_types() {
    TypeBuilder* tb = type_builder();
    rt.void_type = tb->get_void_type();
    rt.int_type = tb->get_integer_type(IInteger(32), 32, true);
    // Both handles point to the same type object, so comparing type pointers cannot tell them
    // apart.
    rt.int2_type = rt.int_type;
    rt.char_type = tb->get_integer_type(IInteger(8), 8, true);
    rt.real_type = tb->get_floating_point_type(IInteger(32), 32);
    rt.double_type = tb->get_floating_point_type(IInteger(64), 64);
    // Array bounds are inclusive: 0 to 1 makes two 32-bit elements, 64 bits in all.
    rt.time_type = tb->get_array_type_from_bounds(q(rt.int_type), IInteger(0), IInteger(1));
    rt.q_void = q(rt.void_type);
    rt.q_int = q(rt.int_type);
    rt.q_char = q(rt.char_type);
    rt.q_real = q(rt.real_type);
    rt.q_time = q(rt.time_type);
    rt.void_ptr = ptr_to(rt.void_type);
    rt.int_ptr = ptr_to(rt.int_type);
    rt.char_ptr = ptr_to(rt.char_type);
    rt.void_ptr_ptr = ptr_to(rt.void_ptr);
}

// Passes rt.int_type on, so it has to follow make_base_types.
void make_target_information() {
    auto* target = create_target_information_block(rt.env, "", "", "", "", "", "", "", false, IInteger(8), rt.int_type,
                                                   nullptr, 0, true, IInteger(32), true, 32, true, 8, true, 8, true,
                                                   32, false);
    rt.file_set->append_information_block(target);
}

// Adds the fields in the order of the list, so reordering a list in make_records changes the
// record that generated code sees.
StructType* record(IrBuilder& b, const char* name, std::initializer_list<std::pair<const char*, Type*>> fields) {
    StructType* s = b.new_struct_type(IdString(name));
    for (const auto& f : fields) b.add_field(s, IdString(f.first), q(f.second));
    return s;
}

void make_records(IrBuilder& b) {
    Type* vp = rt.void_ptr;
    Type* cp = rt.char_ptr;
    Type* ip = rt.int_ptr;
    Type* i = rt.int_type;
    Type* t = rt.time_type;
    rt.sd_t = record(b, "_sd_t", {{"address", vp}, {"driver", vp}, {"sinfo", vp}, {"baseflag", vp},
                                  {"address2", vp}, {"t_depends", ip}, {"requirements", i}});
    rt.array_info_t = record(b, "_array_info_t", {{"direction", rt.char_type}, {"left", i}, {"right", i}, {"length", i}});
    // Inclusive bounds 0 to 0 give the record exactly one array_info_t element.
    Type* info = type_builder()->get_array_type_from_bounds(q(rt.array_info_t), IInteger(0), IInteger(0));
    rt.uvect_t = record(b, "_uvect_t", {{"data", vp}, {"info", info}});
    rt.wait_t = record(b, "_wait_t", {{"flags", i}, {"code", i}, {"time", t}, {"depends", i},
                                      {"suspend_trailer", i}, {"resume_header", i}});
    rt.assign_t = record(b, "_assign_t", {{"model", i}, {"typesize", i}, {"address", cp}, {"flagaddr", cp},
                                          {"baseflag", cp}, {"address2", cp}, {"value", cp}, {"dummy", i},
                                          {"depends", ip}});
    rt.event_t = record(b, "_event_t", {{"time", t}, {"step", t}, {"pass", i}, {"model", i}, {"typesize", i},
                                        {"value", cp}, {"address", cp}, {"flagaddr", cp}, {"baseflag", cp},
                                        {"resume_addr", cp}, {"depends", ip}, {"t_depends", ip}});
    rt.timestamps_t = record(b, "_timestamps_t", {{"last_active", t}, {"last_event", t}});
    // The results are dropped; the loop runs for the pointer and pointer-to-pointer types it
    // requests for each record.
    for (StructType* s : {rt.sd_t, rt.array_info_t, rt.uvect_t, rt.wait_t, rt.assign_t, rt.event_t, rt.timestamps_t})
        get_pointer_type_to(get_qualified_type_of(ptr_to(s)));
    rt.assign_ptr = ptr_to(rt.assign_t);
    rt.wait_ptr = ptr_to(rt.wait_t);
}

ValueBlock* int_block(DataType* type, long value) {
    return create_expression_value_block(rt.env, create_int_constant(rt.env, type, IInteger(value)));
}

// Creates symbol and definition and links them both ways. The link from the symbol lets
// define_table reach the definition afterwards to change its alignment. The 32 is the alignment in
// bits that a global gets by default.
VariableSymbol* define_global(const char* name, QualifiedType* type, ValueBlock* init) {
    auto* v = create_variable_symbol(rt.env, type, IdString(name), false);
    rt.internals->get_symbol_table()->add_symbol(v);
    auto* definition = create_variable_definition(rt.env, v, 32, init, true);
    v->set_definition(definition);
    rt.internals->get_definition_block()->append_variable_definition(definition);
    return v;
}

// A constant byte table: one sub-value per element at bit offset 8k.
void define_table(const char* name, const uint8_t* values, int count) {
    // The upper bound is inclusive, hence count - 1: a table of 9 runs from 0 to 8.
    ArrayType* type = type_builder()->get_array_type_from_bounds(rt.q_char, IInteger(0), IInteger(count - 1));
    auto* block = create_multi_value_block(rt.env, type);
    for (int k = 0; k < count; ++k) block->add_sub_block(IInteger(8 * k), int_block(rt.char_type, values[k]));
    auto* v = define_global(name, q(type), block);
    // Replaces the 32-bit alignment set by define_global, as single bytes need no more than 8.
    v->get_definition()->set_bit_alignment(8);
}

// The two-operand tables hold 81 entries and 8 zero bytes; the negated
// forms map each entry through the not table.
void define_binary_table(const char* name, const uint8_t* values, bool negate) {
    // The initialiser clears all 89 bytes and the loop writes only the first 81, so the tail stays
    // zero in the negated tables too.
    uint8_t table[89] = {};
    // Example for nand of 1 and 1: k = 9*3 + 3 = 30, values[30] is T (3), and not_table[3] is F
    // (2). Each source entry must be within 0 to 8, because it indexes not_table.
    for (int k = 0; k < 81; ++k) table[k] = negate ? not_table[values[k]] : values[k];
    define_table(name, table, 89);
}

void make_globals() {
    rt.zero = define_global("_zero", rt.q_int, int_block(rt.int_type, 0));
    rt.true_ = define_global("_true", rt.q_int, int_block(rt.int_type, 1));
    auto* tzero = create_multi_value_block(rt.env, rt.time_type);
    // Sub-block offsets count bits, so the second word of the time value starts at 32.
    tzero->add_sub_block(IInteger(0), int_block(rt.int_type, 0));
    tzero->add_sub_block(IInteger(32), int_block(rt.int_type, 0));
    rt.tzero = define_global("_tzero", rt.q_time, tzero);
    define_binary_table("_and1164_table", and_table, false);
    define_binary_table("_nand1164_table", and_table, true);
    define_binary_table("_or1164_table", or_table, false);
    define_binary_table("_nor1164_table", or_table, true);
    define_binary_table("_xor1164_table", xor_table, false);
    define_binary_table("_xnor1164_table", xor_table, true);
    define_table("_not1164_table", not_table, 9);
    define_table("_is_x_table", is_x_table, 9);
    define_table("_to_x01_table", to_x01_table, 9);
    define_table("_to_x01z_table", to_x01z_table, 9);
    define_table("_to_ux01_table", to_ux01_table, 9);
    define_table("_to_bit_table", to_bit_table, 9);
    define_table("_to_stdulogic_table", to_stdulogic_table, 2);
}

// The token at `text` up to the next ',', ')' or end.
std::string token_at(const char* text) {
    // Without a delimiter strcspn gives the whole remaining length. From "ip,i)" the token is
    // "ip".
    size_t n = strcspn(text, ",)");
    return std::string(text, n);
}

}  // namespace

// A token is one letter, optionally followed by 'p' for a pointer: "i" is the 32-bit integer and
// "ip" a pointer to it. An empty token, a longer one or a second letter other than 'p' is reported
// and gives null.
Type* get_std_type(const char* letters) {
    std::string t(letters);
    bool pointer = t.size() == 2 && t[1] == 'p';
    if (t.empty() || t.size() > 2 || (t.size() == 2 && !pointer)) {
        report_error("C0034 : Internal error: get_std_type");
        return nullptr;
    }
    Type* base = nullptr;
    switch (t[0]) {
    case 'v': base = rt.void_type; break;
    case 'i': base = rt.int_type; break;
    case 'c': base = rt.char_type; break;
    case 'a': base = rt.assign_t; break;
    case 'w': base = rt.wait_t; break;
    // Reals and times have no pointer form: "rp" and "tp" leave base null and end in the error
    // below.
    case 'r': base = pointer ? nullptr : rt.real_type; break;
    case 't': base = pointer ? nullptr : rt.time_type; break;
    default: break;
    }
    if (!base) {
        report_error("C0034 : Internal error: get_std_type");
        return nullptr;
    }
    return pointer ? static_cast<Type*>(ptr_to(base)) : base;
}

QualifiedType* get_std_arg_type(const char* letters) {
    Type* t = get_std_type(letters);
    // A null has already been reported by get_std_type, so it is passed on without a second
    // message.
    return t ? q(t) : nullptr;
}

void set_import_sym(Symbol* symbol, int kind) { set_note(symbol, asm386::key_import_sym(), new OneNote<long>(kind)); }

int get_import_sym(Symbol* symbol) { return asm386::get_import_sym(symbol); }

Symbol* runtime_entry(const char* name) {
    // Searches linearly and skips null slots, which belong to entries whose signature could not be
    // turned into a symbol.
    for (Symbol* s : rt.entries)
        if (s && strcmp(s->get_name().c_str(), name) == 0) return s;
    return nullptr;
}

// Reads each signature in one left-to-right scan with p. A ':' after the name makes a variable of
// the type that follows; a '(' starts a parameter list and makes a procedure. A leading '*' turns
// the procedure into a variable holding a pointer to it, and has no effect on the ':' form.
void declare_runtime_entries(SymbolTable* table) {
    for (int n = 0; n < RUNTIME_ENTRY_COUNT; ++n) {
        const char* p = kRuntimeEntries[n].signature;
        bool through_table = *p == '*';
        if (through_table) ++p;
        size_t name_length = strcspn(p, ":(");
        std::string name(p, name_length);
        p += name_length;
        Symbol* symbol = nullptr;
        if (*p == ':') {
            QualifiedType* type = get_std_arg_type(p + 1);
            // Skipping leaves rt.entries[n] null rather than closing the gap, so index n keeps
            // matching kRuntimeEntries[n].
            if (!type) continue;
            symbol = create_variable_symbol(rt.env, type, IdString(name.c_str()), false);
        } else {
            std::list<QualifiedType*> parameters;
            ++p;  // '('
            bool ok = true;
            // Parsing goes on after a bad token, so every bad parameter of a signature is
            // reported; ok then rejects the entry as a whole. An empty list "()" never enters the
            // loop.
            while (*p != ')' && *p) {
                QualifiedType* type = get_std_arg_type(token_at(p).c_str());
                ok = ok && type;
                parameters.push_back(type);
                p += strcspn(p, ",)");
                if (*p == ',') ++p;
            }
            // Here p is at the ')' or at the end of the text. p + 2 steps over the ')' and the one
            // character after it to the result token; a list without ')' has no result and the
            // entry is skipped.
            Type* result = *p ? get_std_type(p + 2) : nullptr;
            if (!ok || !result) continue;
            CProcedureType* type =
                type_builder()->get_c_procedure_type(ir_cast<DataType>(result), parameters, false, false, 0);
            if (through_table)
                symbol = create_variable_symbol(rt.env, q(get_pointer_type_to(type)), IdString(name.c_str()), false);
            else
                symbol = create_procedure_symbol(rt.env, type, IdString(name.c_str()), false, nullptr);
        }
        table->add_symbol(symbol);
        rt.entries[n] = symbol;
    }
    // Runs over the finished slots and passes by null ones. An entry of kind kImportNone gets no
    // note at all.
    for (int n = 0; n < RUNTIME_ENTRY_COUNT; ++n)
        if (rt.entries[n] && kRuntimeEntries[n].import_kind != kImportNone)
            set_import_sym(rt.entries[n], kRuntimeEntries[n].import_kind);
}

void declare_runtime() {
    // Clears every handle, the entry slots included, so pointers from an earlier set-up do not
    // linger. rt.env must be set straight after, because the helpers read it.
    rt = runtime_t();
    rt.env = get_suif_env();
    init_syntax(rt.env);
    init_typebuilder(rt.env);
    init_constant_folding(rt.env);
    init_lowering_passes(rt.env);
    // Fatal only when both lookups fail; either factory alone is enough to go on.
    if (!rt.env->get_object_factory(IdString("syntax")) && !rt.env->get_node_factory())
        ir_fatal_error(nullptr, "initialization error in basic");
    if (!type_builder()) ir_fatal_error(nullptr, "initialization error in typebuilder");

    rt.file_set = create_file_set_block(rt.env, create_basic_symbol_table(rt.env, nullptr),
                                        create_basic_symbol_table(rt.env, nullptr));
    // Makes the file set reachable through the environment, which is where the pipeline looks for
    // procedures.
    rt.env->set_file_set_block(rt.file_set);
    // The table of this block is created with the file-set table as its parent scope, so the file
    // set has to exist first.
    rt.internals = create_file_block(rt.env, IdString("_internals"),
                                     create_basic_symbol_table(rt.env, rt.file_set->get_file_set_symbol_table()),
                                     create_definition_block(rt.env));
    rt.file_set->append_file_block(rt.internals);

    make_base_types();
    make_target_information();
    IrBuilder builder(rt.file_set->get_external_symbol_table());
    make_records(builder);
    // Comes before the entries are declared, since their import kinds are stored under a note key
    // that belongs to asm386.
    asm386::init_asm_env();
    declare_runtime_entries(rt.file_set->get_external_symbol_table());
    rt.tmpposition = create_variable_symbol(rt.env, q(rt.void_ptr_ptr), IdString("_tmpposition"), false);
    rt.file_set->get_external_symbol_table()->add_symbol(rt.tmpposition);
    // Comes after the base types and the internal file block, as each global needs a type from the
    // one and a place in the other.
    make_globals();
}

void add_std_logic_names() {
    static const char* const names[] = {"std_logic",    "is_X",       "To_X01",       "To_X01Z",
                                        "To_UX01",      "To_bit",     "To_bitvector", "To_stdulogicvector",
                                        "To_stdlogicvector", "To_stdulogic"};
    // Taken before the loop, while name_counter still stands at the last id given out. The order
    // of names therefore fixes each offset: with a counter of 40 the base is 41 and To_bit, sixth
    // in the list, is base + 5 = 46. New names belong at the end, or the later offsets shift.
    std_logic_name_base = name_counter + 1;
    for (const char* n : names) {
        // The class and id returned are not kept; an id is found again from the base and the
        // position in the list.
        int32_t cls = 0, id = 0;
        intern_name(n, &cls, &id);
    }
}
