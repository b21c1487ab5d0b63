#include "design_reader.h"

#include "binary_records.h"
#include "driver.h"
#include "messages.h"
#include "object_reader.h"
#include "scopes.h"
#include "statement_io.h"
#include "unit_loader.h"
#include "usage_flags.h"

namespace {

// The unit nodes of the code stream become the code-unit list, keeping
// their order (newest first).
code_unit_t* code_units_of(unit_node* first) {
    code_unit_t* head = nullptr;
    code_unit_t** tail = &head;
    for (unit_node* n = first; n; n = n->next) {
        auto* u = static_cast<code_unit_t*>(alloc_mem(sizeof(code_unit_t)));
        u->unit = n->symbol;
        u->statements = n->statements;
        *tail = u;
        tail = &u->next;
    }
    return head;
}

}  // namespace

design_roots_t read_design(FILE* file, const char* name) {
    design_roots_t roots;
    object_stream = file;
    object_file_being_read = name;
    scope_t* units = nullptr;
    design_file_being_read = name;
    try {
        units = load_object_file();
        cg.code_units = code_units_of(read_design_units());
        if (fgetc(file) != EOF) invalid_object_file();
    } catch (const fatal_exit&) {
        design_file_being_read.clear();
        object_stream = nullptr;
        cg.code_units = nullptr;
        return roots;  // the reader has reported and counted the error
    }
    design_file_being_read.clear();
    object_stream = nullptr;
    roots.read = true;

    note_design_usage(cg.code_units);

    // The unit list holds the file's units newest first: the package that
    // gathers the design's other symbols, the top entity, the top
    // architecture.
    decl_link_t* l = units ? units->first : nullptr;
    symbol_t* found[3] = {};
    for (int i = 0; i < 3 && l; ++i, l = l->next) found[i] = l->symbol;
    if (found[0] && found[0]->kind == SK_PACKAGE && found[1] && found[1]->kind == SK_ENTITY && found[2] &&
        found[2]->kind == SK_ARCHITECTURE) {
        roots.valid = true;
        roots.package = found[0];
        roots.entity = found[1];
        roots.architecture = found[2];
    }
    return roots;
}
