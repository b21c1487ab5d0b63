// What the VITAL level-1 rewrite builds its statements from: the VITAL
// names it recognises, its fixed leaves (TRUE, FALSE, TIME 0 and the
// std_ulogic literals), and small constructors of expressions, names,
// associations, variables and statements.
#pragma once
#include <cstdint>

#include "records.h"
#include "reductions.h"  // static_bounds, operation
#include "scopes.h"
#include "statement_records.h"

struct vital_names_t {
    // Subprograms and types of the VITAL packages.
    int32_t path_delay01, path_delay01z, extend_to_fill_delay, recovery_removal_check, setup_hold_check,
        period_pulse_check, truth_table, state_table, wire_delay, delay_type, delay_type01, delay_type01z,
        calc_delay, to_x01, glitch;
    // The label of a cell's behaviour process.
    int32_t behavior;
    // Elements of VitalGlitchDataType.
    int32_t sched_time, sched_value, last_value;
    // The formal that tells the state-table overloads on variables.
    int32_t previous_data_in;
    // Names of the variables the rewrite declares.
    int32_t prop_delay, temp_delay, default_delay, delay_const, data_x01;
};
extern vital_names_t vital_names;

// Fresh leaves of the fixed constants.
expr_t* true_leaf();
expr_t* false_leaf();
expr_t* zero_time_leaf();

// Finds std_ulogic among the design's types (once); false when the design
// has none, and then no table is rewritten.
bool ulogic_ready();
// A fresh leaf of the std_ulogic literal '0', '1' or 'X'.
expr_t* ulogic_leaf(char c);

// `a and b`, `a or b`; a null operand is no test and gives the other.
expr_t* and_expr(expr_t* a, expr_t* b);
expr_t* or_expr(expr_t* a, expr_t* b);
// A new node holding the same leaf.
expr_t* copy_leaf(const expr_t* e);
// The statically known value of a BOOLEAN leaf: 1 true, 0 false, -1 not known.
int static_truth(const expr_t* e);

// The object a leaf or an association names, or null.
symbol_t* named_object_of(const expr_t* e);
symbol_t* actual_name(symbol_t* association);
// The expression of an association (a leaf of its name for a name).
expr_t* actual_expr(symbol_t* association);
// The aggregate an association gives as an expression, or null.
symbol_t* actual_aggregate(symbol_t* association);

// Names built on a prefix: the record element `prefix.element`, the array
// element `prefix(index)`, the attribute `prefix'attribute`.
symbol_t* selected_name(symbol_t* prefix, int32_t element);
symbol_t* indexed_name(symbol_t* prefix, int32_t index, symbol_t* index_type);
symbol_t* attribute_name(symbol_t* prefix, int32_t attribute);
// A symbol of STANDARD (or else visible) of the name and kind, or null.
symbol_t* predefined_symbol(int32_t name, int32_t kind);
// A call of the function with positional actuals.
symbol_t* call_of(symbol_t* function, list_cell_t* actuals);
// An `open` association of the formal.
symbol_t* open_association(symbol_t* formal);
// A copy of an association that is positional (its formal part dropped).
symbol_t* positional_copy(symbol_t* association);

// A variable (kind 13) with its type and initial value; not yet declared.
symbol_t* new_variable(int32_t name, symbol_t* type, expr_t* initial);

stmt_t* variable_assign(symbol_t* target, expr_t* value, const stmt_t* at);
// `if condition then <list> end if`; arms are added with add_arm.
stmt_t* if_statement(expr_t* condition, stmt_t* list, const stmt_t* at);
// Adds an arm at the end of the if's arms; a null condition is the else arm.
void add_arm(stmt_t* if_stmt, expr_t* condition, stmt_t* list);
// Appends the statement at the end of the list (a head node); returns it.
stmt_t* append_stmt(stmt_t* list, stmt_t* s);

// The static bounds of the first index of an array type, and the index's
// type. False when they are not static.
bool static_first_index(symbol_t* array_type, static_bounds* bounds, symbol_t** index_type);

// The first loaded subprogram of the name whose parameter at `position`
// has a type of the given name, or null.
symbol_t* subprogram_by_parameter_type(int32_t name, int position, int32_t type_name);

// The formal at `position` of the subprogram, or null.
symbol_t* formal_at(symbol_t* subprogram, int position);
// The actual of that formal: named, else positional; null when none.
symbol_t* actual_at(symbol_t* subprogram, list_cell_t* actuals, int position);

// Interns the names of the timing checks (start-up of a run).
void init_vital_build();
// Interns the other names and makes the fixed leaves, once a VITAL cell is
// met: designs without one keep the identifier table they had.
void prepare_vital_rewrite();
