#include "phase_seams.h"

#include "elab_messages.h"
#include "sdf_annotate.h"

namespace {

bool holds_instances(scope_t* decls) {
    for (decl_link_t* d = decls ? decls->first : nullptr; d; d = d->next)
        if (d->symbol && d->symbol->kind == SK_INSTANCE) return true;
    return false;
}

symbol_t* statement_symbol(stmt_t* s) { return s->payload ? reinterpret_cast<symbol_t*>(s->payload[0]) : nullptr; }

// Instances stand in the declarations of the region, of its blocks and of
// its generate statements.
bool any_instance(scope_t* decls, stmt_t* list) {
    if (holds_instances(decls)) return true;
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        if (s->kind == STMT_BLOCK) {
            symbol_t* block = statement_symbol(s);
            if (any_instance(block ? ident_scope(block) : nullptr, reinterpret_cast<stmt_t*>(s->payload[2])))
                return true;
        } else if (s->kind == STMT_GENERATE) {
            symbol_t* label = statement_symbol(s);
            if (any_instance(label ? ident_scope(label) : nullptr, reinterpret_cast<stmt_t*>(s->payload[5])))
                return true;
        }
    }
    return false;
}

void no_instances_yet(scope_t* decls, stmt_t* statements) {
    if (any_instance(decls, statements)) print_error("component instances cannot be elaborated by this version");
}

symbol_t* no_configurations_yet(int32_t, word_t) {
    print_error("a configuration cannot be elaborated by this version");
    return nullptr;
}

int no_instance_placing_yet(void*, symbol_t*, void*) {
    print_error("component instances cannot be elaborated by this version");
    return 0;
}

// A failed annotation has counted its errors, which fail the run.
void sdf_back_annotation(stmt_t* statements, const char* sdf_file, int32_t delay_select) {
    annotate_sdf(statements, sdf_file, delay_select);
}

// Called for every object file read; one message says it.
bool outlining_reported = false;
void no_outlining_yet(unit_node*, int32_t) {
    if (outlining_reported) return;
    outlining_reported = true;
    print_error("process outlining is not available in this version");
}

void no_flattening_yet(unit_node*) { print_error("subprogram flattening is not available in this version"); }

const elaboration_stages_t defaults = {no_instances_yet,   no_configurations_yet, no_instance_placing_yet,
                                       sdf_back_annotation, no_outlining_yet,      no_flattening_yet};

}  // namespace

elaboration_stages_t elaboration_stages = defaults;

void reset_elaboration_stages() {
    elaboration_stages = defaults;
    outlining_reported = false;
}
