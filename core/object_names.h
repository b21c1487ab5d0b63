// The object a name finally denotes, and the collection of the signals
// that expressions, association lists and sensitivity lists read.
#pragma once
#include "records.h"

// One cell of the index expression list of an indexed name (payload word 1
// of kind 22).
struct index_cell_t {
    expr_t* expr;
    index_cell_t* next;
};

// The signal behind the name: through aliases, selected names, indexed
// names, slices and attribute names. A null name gives the placeholder
// constant, the error object.
symbol_t* object_of_name(symbol_t* name);
// Signal lists are list cells with the signal as element, newest first;
// the collectors add without a duplicate check.
void collect_signals(list_cell_t** list, expr_t* e);
void collect_signals_list(list_cell_t** list, symbol_t* aggregate);
void wait_actual(list_cell_t** list, list_cell_t* associations);
// Whether the part the name denotes is static: every index and slice range
// of it is a static expression (a whole object is).
bool is_static_part(symbol_t* name);
// As collect_signals, but a static name of a part of a signal (an element,
// a slice, a record element) is added itself and not its whole signal: a
// concurrent statement waits on the longest static prefixes it reads.
void collect_static_prefixes(list_cell_t** list, expr_t* e);
// Adds the signal of the name to a sensitivity list unless it is there.
void add_sensitivity(symbol_t* name, list_cell_t** sensitivity);
// 'DELAYED, 'STABLE, 'QUIET and 'TRANSACTION names denote signals of their own.
bool is_implicit_signal_attribute(const symbol_t* s);
// 'EVENT, 'ACTIVE, 'LAST_EVENT, 'LAST_ACTIVE, 'LAST_VALUE, 'DRIVING and
// 'DRIVING_VALUE: the attributes that read the state of a signal.
bool is_signal_attribute_id(int32_t id);
// The implicit signal attribute ('DELAYED, 'STABLE, 'QUIET, 'TRANSACTION) a
// name denotes, through aliases (a port whose actual is one); else null.
symbol_t* implicit_signal_named(symbol_t* s);
// The name an association's actual is: the name of a name association, or
// the leaf of an expression that is one operand; null for anything else.
symbol_t* named_actual(symbol_t* association);
// A port of an instance block associated with a part of a signal: the
// elaborator makes the formal an alias of that part (the block's
// statements name it) and associates the port, kept in the port list, with
// that alias. The alias for the port and its association, or null.
symbol_t* part_port_alias(const symbol_t* port, symbol_t* association);
