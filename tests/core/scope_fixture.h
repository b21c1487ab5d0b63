// Shared set-up of the scope, lookup and type tests: a fresh identifier
// table, library-level scope and predefined environment, and small
// builders for the symbols a test declares.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ident_table.h"
#include "messages.h"
#include "object_header.h"
#include "payload_access.h"
#include "predefined.h"
#include "records.h"
#include "scopes.h"
#include "static_values.h"

namespace fixture {

// A fresh compiler state as the analyzer has it before parsing: only the
// library-level frame open, STANDARD not yet visible.
inline void start_environment(int mode = 1) {
    init_memory();
    init_predefined_names();
    current_source_name = nullptr;
    error_count = 0;
    warning_count = 0;
    vhdl93 = mode;
    init_scopes();
    build_standard();
    init_predefined_objects();
}

inline int32_t id(const char* text) { return intern_name_id(text); }

inline scope_t* scope_of(symbol_t* owner) { return ident_scope(owner); }

// A region symbol of the given kind with a new scope, declared in the
// current frame.
inline symbol_t* region(const char* name, int32_t kind) {
    symbol_t* s = define_symbol(id(name), kind);
    scope_t* scope = new_scope();
    int slot = kind == SK_SUBPROGRAM ? 2 : kind == SK_ARCHITECTURE ? 3 : kind == SK_BLOCK ? 5 : 1;
    s->payload[slot] = reinterpret_cast<word_t>(scope);
    return s;
}

inline void open_region(symbol_t* owner) { push_scope(ident_scope(owner), owner); }

inline symbol_t* object(const char* name, int32_t kind, symbol_t* type) {
    symbol_t* s = define_symbol(id(name), kind);
    if (kind == SK_CONSTANT || kind == SK_GENERIC)
        reinterpret_cast<value_t*>(s->payload)->type = type;
    else
        set_word(s, 1, type);
    return s;
}

inline symbol_t* standard(int32_t name) { return find_in_scope(ident_scope(standard_package), name); }

inline expr_t* leaf(symbol_t* s, bool negated = false) {
    expr_t* e = new_expr_node();
    e->leaf = s;
    e->negated = negated;
    return e;
}

inline expr_t* node(int32_t op, expr_t* left, expr_t* right) {
    expr_t* e = new_expr_node();
    e->op = op;
    e->left = left;
    e->right = right;
    return e;
}

// An enumeration type with the given literal ids at positions 0, 1, ...
inline symbol_t* enumeration(const char* name, std::initializer_list<int32_t> literals) {
    symbol_t* t = define_symbol(id(name), SK_ENUM_TYPE);
    list_cell_t** tail = reinterpret_cast<list_cell_t**>(&t->payload[1]);
    int32_t position = 0;
    for (int32_t lit_id : literals) {
        symbol_t* lit = define_symbol_nocheck(lit_id, SK_ENUM_LITERAL);
        auto* v = reinterpret_cast<value_t*>(lit->payload);
        v->number = position++;
        v->type = t;
        *tail = new_list_cell(lit, nullptr);
        tail = &(*tail)->next;
    }
    return t;
}

// Runs f and returns what it printed on standard output.
template <typename F>
inline std::string output_of(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

}  // namespace fixture
