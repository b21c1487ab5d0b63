// Steps of the elaboration that its stages provide through one table:
// binding and placing component instances, configurations as top units,
// SDF back-annotation, process outlining and subprogram flattening. A step
// whose stage is not present reports
// that the design needs it, as a counted error, so the run writes no
// design file; a test may put other steps in the table.
#pragma once
#include <cstdint>

#include "records.h"
#include "scopes.h"
#include "statement_records.h"

struct unit_node;

struct elaboration_stages_t {
    // Binds the component instances of a region and of every block and
    // generate statement nested in its statements.
    void (*add_components)(scope_t* decls, stmt_t* statements);
    // The architecture that a configuration selects, built as a copy; null
    // after a reported failure.
    symbol_t* (*make_extern_block_config)(int32_t configuration_name, word_t block_config);
    // Places a component instance whose architecture has just been loaded;
    // 0 after a failure.
    int (*copy_local_insts)(void* context, symbol_t* architecture, void* instance);
    void (*annotate_sdf)(stmt_t* statements, const char* sdf_file, int32_t delay_select);
    // Outlines the processes of the architectures of one object file.
    void (*outline_architectures)(unit_node* units, int32_t file_id);
    // Gives a subprogram that is not nested in another one the outer
    // objects its nested subprograms use as extra parameters.
    void (*flatten_subprogram)(unit_node* body);
};
extern elaboration_stages_t elaboration_stages;

// Puts every stage back to its default.
void reset_elaboration_stages();
