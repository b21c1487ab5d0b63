#include "core_queries.h"

#include "aggregates.h"
#include "binding.h"
#include "blocks_instances.h"
#include "libraries.h"
#include "map_checks.h"
#include "predefined.h"
#include "semantic_checks.h"

void connect_core_queries() {
    has_unconstrained_part_hook = has_unconstrained_part;
    same_array_lengths_hook = same_array_lengths;
    load_work_entity_hook = load_work_entity;
    clear_library_lists = clear_library_lists_now;
}
