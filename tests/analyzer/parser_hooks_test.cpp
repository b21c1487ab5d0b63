// The parser's seams: install_parser_hooks points every one of them at its
// parser. A seam has no parser until then, so one left empty would stop the
// analyzer the first time the construct is met.
#include <gtest/gtest.h>

#include "aggregates.h"
#include "binding.h"
#include "calls.h"
#include "concurrent_statements.h"
#include "expressions.h"
#include "map_checks.h"
#include "names.h"
#include "parser_seams.h"
#include "ranges.h"
#include "subprograms.h"

namespace {

// Calls install_parser_hooks, then records for each listed hook its name and whether it is
// non-null, and finally checks the records in a loop. The installation has to come first, because
// the pointers are read while the table is being built. Only presence is checked, not which parser
// a hook points at.
TEST(ParserHooks, InstallFillsEverySeam) {
    install_parser_hooks();
    struct Seam {
        const char* name;
        bool installed;
    };
// The hook's own spelling becomes the name, so SEAM(check_name_hook) yields the text
// "check_name_hook" and the result of comparing that pointer with null.
#define SEAM(hook) Seam{#hook, hook != nullptr}
    // The list is kept by hand: a hook that is not entered here can stay empty without failing the
    // test.
    const Seam seams[] = {
        SEAM(package_declaration_hook), SEAM(package_body_hook), SEAM(configuration_declaration_hook),
        SEAM(interface_list_hook), SEAM(subprogram_item_hook), SEAM(type_declaration_hook),
        SEAM(subtype_declaration_hook), SEAM(constant_declaration_hook), SEAM(variable_declaration_hook),
        SEAM(signal_declaration_hook), SEAM(file_declaration_hook), SEAM(alias_declaration_hook),
        SEAM(component_declaration_hook), SEAM(attribute_declaration_hook), SEAM(attribute_specification_hook),
        SEAM(configuration_specification_hook), SEAM(disconnection_specification_hook),
        SEAM(concurrent_statement_part_hook), SEAM(process_statement_hook), SEAM(concurrent_assertion_hook),
        SEAM(concurrent_procedure_call_hook), SEAM(unbound_instances_check_hook), SEAM(block_statement_hook),
        SEAM(instance_statement_hook), SEAM(instantiation_hook), SEAM(generate_statement_hook),
        SEAM(parse_aggregate_hook), SEAM(aggregate_after_first_hook), SEAM(parse_allocator_hook),
        SEAM(association_list_hook), SEAM(check_actual_modes_hook), SEAM(use_work_unit_hook), SEAM(load_library_hook),
        SEAM(load_library_unit_hook), SEAM(add_unit_to_context_hook), SEAM(check_name_hook),
        SEAM(check_attribute_hook), SEAM(parse_signature_hook), SEAM(type_mark_name_hook), SEAM(check_type_mark_hook),
        SEAM(constrain_type_mark_hook), SEAM(sequential_statements_hook), SEAM(load_work_entity_hook),
        SEAM(same_array_lengths_hook),
    };
#undef SEAM
    // EXPECT lets the loop go on after a failure, so one run names every empty hook in the table.
    for (const Seam& s : seams) EXPECT_TRUE(s.installed) << s.name;
}

}  // namespace
