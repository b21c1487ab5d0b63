#pragma once
// Path and instance names: the hierarchical names that assertion and
// report messages carry and that the attributes PATH_NAME and
// INSTANCE_NAME yield, built at compile time from the path stack.
//
// Instance-name form: ":top(rtl):u1@e(a):s" (a component instance shows the
// entity and architecture it is bound to); path-name form: ":top:u1:s".
// Both are lower case. Inside a shared body the string is relative: it
// starts without ":" and without the top unit, and the instance's context
// record holds the part in front of it.
#include <string>
#include <vector>

#include "ir_nodes.h"
#include "records.h"

class LowerContext;

enum PathForm { kPathNameForm = 0, kInstanceNameForm = 1 };

// The name of a path from its outermost entry up to (not including) the
// entry at `stop` (the path's size for none), then the final symbol's name
// when it names an object.
std::string build_path(const std::vector<symbol_t*>& path, size_t stop, symbol_t* final_symbol, PathForm form,
                       bool in_shared_body);
// The name of the current place for assertion and report messages
// (instance-name form); inside a subprogram ":unit:subprogram:".
std::string message_instance_name(const LowerContext& cx);
// The text of 'PATH_NAME (form 0) or 'INSTANCE_NAME (form 1) of the prefix
// (none: the current place). Notes that a path attribute was used.
std::string path_attribute_text(LowerContext& cx, symbol_t* prefix, PathForm form);
// The same as the address of a constant STRING value.
Expression* path_attribute(LowerContext& cx, symbol_t* prefix, PathForm form);
// A name of the form built here as the address of a STRING value: a
// constant, or inside a shared body the instance's own text.
Expression* name_literal(LowerContext& cx, const std::string& text, PathForm form);
// The place text of assertion, report and run-time check messages, which
// the kernel follows with the line: "FILE:" of the statement being lowered,
// with the instance path and a blank in front in code that runs for a
// component instance ("PATH FILE:"); the instance path alone when no file
// is known. As the address of a STRING value.
Expression* message_instance_name_literal(LowerContext& cx);
// A string literal node: an anonymous STRING constant holding a copy of
// the text.
symbol_t* string_literal_node(const std::string& text);
// An attribute-name node of 'PATH_NAME or 'INSTANCE_NAME reduced to the
// string literal node of its name (inside a shared body, an object holding
// the instance's text); null for any other attribute.
symbol_t* reduce_name_attribute(LowerContext& cx, symbol_t* attribute_node);
// The unit an instance's block is bound to: the architecture (the entity's
// default when the binding names none), or null.
symbol_t* bound_architecture(symbol_t* instance);
symbol_t* bound_entity(symbol_t* instance);
