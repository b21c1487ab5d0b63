// The writer of the elaborated design file: the identifier table, the
// symbol records of the whole elaborated design under a synthetic scope
// {top architecture, top entity, package "global"}, and the code stream of
// the top units and of every subprogram body the design uses.
#pragma once
#include <cstdint>

#include "unit_loader.h"

// What the elaboration hands to the writer: the nodes of the top entity and
// top architecture, and the subprogram bodies the design calls (list A:
// bodies read from unit sections; list B: all others), each list linked
// through next. Set by the elaboration phases.
extern unit_node* top_entity_node;
extern unit_node* top_architecture_node;
extern unit_node* body_list_a;
extern unit_node* body_list_b;
// The phase being run; the writer's own walk is phase 8.
extern int32_t elab_phase;

// Writes the whole elaborated design file to design_output.stream. Every
// reference in it is a local object number: a reference to another file's
// symbol left unresolved is the fatal "C0034 : Internal error: unresolved
// reference to <library>.<name>", and the clean-up removes the output.
void write_design();
