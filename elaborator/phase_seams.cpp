/*
 * Binds the elaboration's stage table to the functions that do the work, and can restore both the
 * table and the state those stages keep.
 */
#include "phase_seams.h"

#include "configurations.h"
#include "elab_messages.h"
#include "instance_flattening.h"
#include "instances.h"
#include "process_outlining.h"
#include "sdf_annotate.h"
#include "specialization.h"
#include "subprogram_flattening.h"

namespace {

// The table passes untyped pointers, here a pending entry's context and instance, so these must
// really be a scope_t and a stmt_t.
int place_instances(void* decls, symbol_t* architecture, void* insertion) {
    return copy_local_insts(static_cast<scope_t*>(decls), architecture, static_cast<stmt_t*>(insertion));
}

// A failed annotation has counted its errors, which fail the run.
void sdf_back_annotation(stmt_t* statements, const char* sdf_file, int32_t delay_select) {
    annotate_sdf(statements, sdf_file, delay_select);
}

// Initialised by position: keep the member order of elaboration_stages_t.
const elaboration_stages_t defaults = {add_components,      make_extern_block_config, place_instances,
                                       sdf_back_annotation, outline_architectures,    flatten_subprogram};

}  // namespace

// A mutable copy, so replacing a step leaves the defaults intact for a reset.
elaboration_stages_t elaboration_stages = defaults;

void reset_elaboration_stages() {
    elaboration_stages = defaults;
    reset_instances();
    reset_instance_cache();
    reset_specialization();
    reset_subprogram_flattening();
}
