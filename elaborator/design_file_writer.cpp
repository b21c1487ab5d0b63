#include "design_file_writer.h"

#include <string>
#include <vector>

#include "binary_records.h"
#include "design_file_check.h"
#include "elab_scopes.h"
#include "elaborator.h"
#include "messages.h"
#include "ident_table.h"
#include "lib_search.h"
#include "object_format.h"
#include "object_writer.h"
#include "operand_encoding.h"
#include "packages.h"
#include "payload_access.h"
#include "statement_io.h"
#include "walk.h"

unit_node* top_entity_node = nullptr;
unit_node* top_architecture_node = nullptr;
unit_node* body_list_a = nullptr;
unit_node* body_list_b = nullptr;
int32_t elab_phase = 0;

namespace {

// Package "global": the global unit's declarations, with every subprogram
// body of the design and every architecture other than the top one added
// at the head.
symbol_t* make_global_package() {
    symbol_t* global = define_symbol_nocheck(get_name_id("global"), SK_PACKAGE);
    scope_t* decls = ident_scope(global_unit);
    if (!decls) {
        decls = new_scope();
        set_word(global_unit->payload, 1, decls);
    }
    set_word(global->payload, 1, decls);
    for (unit_node* list : {body_list_a, body_list_b})
        for (unit_node* n = list; n; n = n->next)
            if (n->symbol) add_to_scope(decls, n->symbol);
    for (unit_node* n = unit_list; n; n = n->next)
        if (n->symbol && n->symbol->kind == SK_ARCHITECTURE && n != top_architecture_node &&
            n->symbol != top_architecture_node->symbol)
            add_to_scope(decls, n->symbol);
    return global;
}

// The top entity's context chain becomes one item naming "global".
void use_only_global(symbol_t* entity, symbol_t* global) {
    auto* item = static_cast<word_t*>(alloc_node(CONTEXT_ITEM_WORDS * (int32_t)sizeof(word_t)));
    set_word(item, CONTEXT_UNIT, global);
    set_word(entity, payload_word::entity_context, item);
}

void put(int32_t v) { write_int(code_file, v); }

void write_code_stream(symbol_t* global) {
    put(UNIT_PACKAGE);
    dump_expr(global);
    for (unit_node* list : {body_list_a, body_list_b}) {
        for (unit_node* n = list; n; n = n->next) {
            put(UNIT_SUBPROGRAM_BODY);
            put(0);
            dump_expr(n->symbol);
            dump_stmt(n->statements);
        }
    }
    put(UNIT_PACKAGE_END);
    put(UNIT_ENTITY);
    dump_expr(top_entity_node->symbol);
    dump_stmt(top_entity_node->statements);
    put(UNIT_ARCHITECTURE);
    dump_expr(top_architecture_node->symbol);
    dump_stmt(top_architecture_node->statements);
    put(UNIT_END_OF_STREAM);
}

}  // namespace

void write_design() {
    if (!top_entity_node || !top_architecture_node || !global_unit)
        fatal_error("C0034 : Internal error: write_design");
    // The design's own symbols belong to the top's object file (not to the
    // file loaded last, a package of another library).
    std::string base = object_file_name.empty() ? current_file_name : object_file_name;
    std::vector<char> cut(base.begin(), base.end());
    cut.push_back('\0');
    strip_ext(cut.data());
    library_override = get_name_id(cut.data());
    // The symbols made here belong to no loaded file.
    current_library = 0;

    object_stream = design_output.stream;
    code_file = design_output.stream;
    scope_t* scope = new_scope();
    push_scope(scope, nullptr);
    symbol_t* global = make_global_package();
    declare_symbol(top_entity_node->symbol);
    use_only_global(top_entity_node->symbol, global);
    declare_symbol(top_architecture_node->symbol);
    pop_scope();

    renumber = 1;
    force_local = 1;
    dump_ident_table();
    write_scope(scope, 0);

    elab_phase = 8;
    mark_stmt_refs(top_entity_node->statements);
    mark_stmt_refs(top_architecture_node->statements);
    for (unit_node* list : {body_list_a, body_list_b})
        for (unit_node* n = list; n; n = n->next) mark_stmt_refs(n->statements);
    write_int(object_stream, OBJECT_END_OF_RECORDS);
    renumber = 0;

    write_code_stream(global);
    code_file = nullptr;
    object_stream = nullptr;
}

void write_output() {
    write_design();
    // The check covers every byte written above; without it no reader takes
    // the file.
    if (!append_design_check(design_output.stream, design_output.temp_path))
        object_write_failed();
}
