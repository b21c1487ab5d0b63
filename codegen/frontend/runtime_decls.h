// The contract between generated code and the simulation kernel, declared
// in the IR before any design is lowered: the base types, the runtime
// record types, the 64 runtime entry points and how each is reached (a
// word of the kernel table, an import fixup or a code template), the
// runtime globals and the std_logic tables.
#pragma once
#include <cstdint>

#include "ir_nodes.h"
#include "kernel_abi.h"
#include "suif_env.h"

// The entries, their signatures and import kinds are those of the table
// the kernel binds (kernel_abi::kRuntimeEntries).
enum { RUNTIME_ENTRY_COUNT = kernel_abi::kRuntimeEntryCount };

// Handles of the declared types, records and symbols, for the lowering.
struct runtime_t {
    SuifEnv* env = nullptr;
    FileSetBlock* file_set = nullptr;
    FileBlock* internals = nullptr;  // the file block the design goes into

    VoidType* void_type = nullptr;
    IntegerType* int_type = nullptr;   // 32-bit signed
    IntegerType* int2_type = nullptr;  // a second, identical one
    IntegerType* char_type = nullptr;  // 8-bit signed
    FloatingPointType* real_type = nullptr;  // 32-bit
    FloatingPointType* double_type = nullptr;  // 64-bit; unused by the entries
    ArrayType* time_type = nullptr;    // two 32-bit words, low word first
    QualifiedType *q_void = nullptr, *q_int = nullptr, *q_char = nullptr, *q_real = nullptr, *q_time = nullptr;
    PointerType *void_ptr = nullptr, *int_ptr = nullptr, *char_ptr = nullptr, *void_ptr_ptr = nullptr;

    StructType *sd_t = nullptr, *array_info_t = nullptr, *uvect_t = nullptr, *wait_t = nullptr,
               *assign_t = nullptr, *event_t = nullptr, *timestamps_t = nullptr;
    PointerType *assign_ptr = nullptr, *wait_ptr = nullptr;

    Symbol* entries[RUNTIME_ENTRY_COUNT] = {};
    VariableSymbol *zero = nullptr, *true_ = nullptr, *tzero = nullptr;
    // The kernel-table word holding the address of the temporary arena's
    // current position (a pointer to a pointer).
    VariableSymbol* tmpposition = nullptr;
};
extern runtime_t rt;

// Makes every declaration above; called once at start-up.
void declare_runtime();
// Parses the 64 signatures into `table`, in table order, and attaches the
// import kinds.
void declare_runtime_entries(SymbolTable* table);
// The type of a signature token as a result and as a parameter; null and
// "C0034 : Internal error: get_std_type" for an unknown token.
Type* get_std_type(const char* letters);
QualifiedType* get_std_arg_type(const char* letters);
// The runtime entry of that name, or null.
Symbol* runtime_entry(const char* name);

// Import kinds on symbols: a reference to a symbol with a kind becomes an
// import fixup of that kind. -1 when the symbol has none.
void set_import_sym(Symbol* symbol, int kind);
int get_import_sym(Symbol* symbol);

// Enters the identifiers of the std_logic functions under consecutive ids
// after the predefined ones; std_logic_name_base is the first.
void add_std_logic_names();
extern int32_t std_logic_name_base;
