// Symbol and expression nodes, list cells and the allocation wrappers through
// which every record of the compiler tools is made.
#pragma once
#include <cstddef>
#include <cstdint>

// One payload word: an integer, a pointer, or half of a double. The suite is
// a 32-bit build, so a word is 32 bits and holds a pointer.
typedef intptr_t word_t;
static_assert(sizeof(word_t) == 4, "the compiler records assume 32-bit words");

struct list_cell_t;
struct package_record_t;

struct symbol_t {
    int32_t id;            // object id, from the object-id counter
    int32_t name;          // identifier id of the name; 126 is anonymous
    int32_t kind;          // symbol kind code (SK_*)
    uint32_t flags;        // SF_* bits; the low byte also holds small per-kind codes
    int32_t library;       // library id: 0 for the working library
    int32_t unit;          // name id of the design unit being analysed at creation
    word_t* payload;       // kind-specific words, null for kinds without payload
    int32_t extra1;
    package_record_t* package;   // elaborator only: the package's record
    int32_t extra2;
    list_cell_t* pending_assoc;  // while a map is rewritten: the association found
    int32_t extra3;
};

// Symbol kind codes; they are stored in object files.
enum symbol_kind {
    SK_UNDEFINED = 0,
    SK_UNIVERSAL_TYPE = 1,
    SK_ENUM_TYPE = 2,
    SK_ENUM_LITERAL = 3,
    SK_SUBTYPE = 4,
    SK_SECONDARY_UNIT = 5,
    SK_PRIMARY_UNIT = 6,
    SK_PHYSICAL_TYPE = 7,
    SK_RECORD_TYPE = 8,
    SK_ACCESS_TYPE = 9,
    SK_FILE_TYPE = 10,
    SK_CONSTRAINED_ARRAY = 11,
    SK_PLAIN_TYPE = 12,
    SK_VARIABLE = 13,
    SK_KIND_14 = 14,
    SK_ATTRIBUTE = 15,
    SK_CONSTANT = 16,
    SK_SIGNAL = 17,
    SK_FILE_OBJECT = 18,
    SK_ALIAS = 19,
    SK_COMPONENT = 20,
    SK_SELECTED_NAME = 21,
    SK_INDEXED_NAME = 22,
    SK_SLICE_NAME = 23,
    SK_ATTRIBUTE_NAME = 24,
    SK_SUBPROGRAM = 25,
    SK_ARCHITECTURE = 26,
    SK_ENTITY = 27,
    SK_CONFIGURATION = 28,
    SK_BLOCK = 29,
    SK_GENERATE_LABEL = 30,
    SK_PACKAGE = 31,
    SK_CONFIG_SPEC = 32,
    SK_KIND_33 = 33,
    SK_ASSOCIATION = 34,
    SK_AGGREGATE = 35,
    SK_CALL = 36,
    SK_ALLOCATOR = 37,
    SK_UNCONSTRAINED_ARRAY = 38,
    SK_GENERIC = 39,
    SK_LOOP_LABEL = 40,
    SK_ASSERTION_LABEL = 41,
    SK_CONCURRENT_LABEL = 42,
    SK_PROCESS = 43,
    SK_INSTANCE = 44,
    SK_REGION = 53,
    SK_LIBRARY = 54,
    SK_RECORD_ELEMENT = 56,
    SK_KIND_COUNT = 64
};

// Flag bits of symbol_t.
enum symbol_flag : uint32_t {
    SF_NAME_SUFFIX = 0x1,        // selected name: suffix is a name, not `all`
    SF_FOR_GENERATE = 0x2,       // generate label: a for-generate
    SF_SPEC_FORM = 0x3,          // configuration specification: 1 others, 2 all
    SF_CALL_PROCESS = 0x4,       // process: made for a concurrent procedure call
    SF_OBJECT_ALIAS = 0x8,       // alias of an object
    SF_MODE = 0xF,               // objects: 1 in, 2 out, 3 inout, 4 buffer, 5 linkage
    SF_LANGUAGE_ATTR = 0x10,     // attribute: language-defined; association: conversion
    SF_READ_ONLY = 0x20,         // variable: read-only (loop parameter)
    SF_SIGNAL_KIND = 0x30,       // signal: 0x10 bus, 0x20 register (a guarded signal)
    SF_HIDDEN = 0x40,            // made while the hidden-declaration mode is on
    SF_BODY_READ = 0x80,         // subprogram: body read back from a file
    SF_FROM_UNCONSTRAINED = 0x100,  // array type made from an unconstrained one; formal
    SF_WRITTEN = 0x200,          // written to the object file
    SF_KEY_IS_NAME = 0x400,      // subprogram: signature key is a name id; process: postponed
    SF_PREDEFINED = 0x800,       // made while the predefined environment is built
    SF_WRITING = 0x1000          // being written to the object file
};

// Expression operator codes are given with static folding; 0 is a leaf.
struct expr_t {
    int32_t work;       // scratch word of the passes that walk expressions
    int32_t op;         // operator code; 0 for a leaf
    int32_t negated;    // 1 when the operand's value is negated
    expr_t* left;
    expr_t* right;
    symbol_t* leaf;
};

// Cell of parameter, interface, association, element and use lists.
struct list_cell_t {
    int32_t number;     // object number in an object file, 0 until numbered
    int32_t small;      // a small integer some lists use
    symbol_t* elem;
    list_cell_t* next;
};

struct int_stack_t {
    int32_t value;
    int_stack_t* next;
};

// Object-id counter; starts at 1.
extern int32_t next_object_id;
// Library id and unit name id copied into every new symbol.
extern int32_t current_library;
extern int32_t current_unit_name;
// Payload size in words of each kind.
extern int32_t payload_words[SK_KIND_COUNT];

void* alloc_mem(int32_t bytes);
void* alloc_node(int32_t bytes);
symbol_t* new_symbol_node();
symbol_t* new_symbol(int32_t kind);
expr_t* new_expr_node();
list_cell_t* new_list_cell(symbol_t* elem, list_cell_t* next);
void alloc_payload(symbol_t* sym);
void copy_payload(symbol_t* sym);
// A new symbol (with an object id of its own) holding the fields of s and
// an own copy of its payload.
symbol_t* clone_symbol(const symbol_t* s);
void free_symbol_list(list_cell_t* first);
void lowercase_copy(char* dest, const char* src);
void push_int(int_stack_t** stack, int32_t value);
int32_t pop_int(int_stack_t** stack);
// Reverses a chain whose link is the fourth word of each element.
void* reverse_chain(void* first);
void init_memory();

// Payload words that hold a double span two words.
double payload_double(const symbol_t* sym, int word);
void set_payload_double(symbol_t* sym, int word, double value);

// Hook run when the heap is exhausted, before the process exits: it removes
// the tool's partial outputs and must not allocate.
extern void (*out_of_memory_cleanup)();
[[noreturn]] void out_of_memory();
