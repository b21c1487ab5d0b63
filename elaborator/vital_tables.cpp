// A VitalStateTable call or a VitalTruthTable assignment becomes an `if`
// with one arm per table row: the arm's condition tests each input column
// against the X01 copy of the input (and, for edges, the previous input),
// each state column against the present state, and the arm assigns the
// row's outputs. A row without tests ends the chain as its else arm; when
// every row tests something, a final else arm assigns 'X' to every output.
#include "vital_tables.h"

#include <string>

#include "call_resolution.h"
#include "elab_messages.h"
#include "folding.h"
#include "ident_table.h"
#include "messages.h"
#include "payload_access.h"
#include "static_values.h"
#include "types.h"
#include "unit_loader.h"
#include "vital_build.h"

namespace {

// Positions of the table symbols in VitalTableSymbolType.
enum table_symbol {
    SYM_X = 16, SYM_0 = 17, SYM_1 = 18, SYM_DASH = 19, SYM_B = 20, SYM_Z = 21, SYM_S = 22, SYMBOL_COUNT = 23
};

// One comparison pair of a column test: the previous value against p_value
// and the present value against c_value ('=' or '!' for /=, 0 for none;
// a c_value 'p' is the previous value itself).
struct column_compare {
    char p_op, p_value, c_op, c_value;
};
// A column test is one pair, or two pairs or-ed.
struct column_rule {
    column_compare first, second;
};

const column_rule column_rules[SYMBOL_COUNT] = {
    {{'=', '0', '=', '1'}, {}},                    // '/'
    {{'=', '1', '=', '0'}, {}},                    // '\'
    {{'!', '1', '=', '1'}, {}},                    // 'P'
    {{'!', '0', '=', '0'}, {}},                    // 'N'
    {{'=', '0', '=', 'X'}, {}},                    // 'r'
    {{'=', '1', '=', 'X'}, {}},                    // 'f'
    {{'=', '0', '!', '0'}, {}},                    // 'p'
    {{'=', '1', '!', '1'}, {}},                    // 'n'
    {{'=', '0', '!', '0'}, {'=', 'X', '=', '1'}},  // 'R'
    {{'=', '1', '!', '1'}, {'=', 'X', '=', '0'}},  // 'F'
    {{'=', 'X', '=', '1'}, {}},                    // '^'
    {{'=', 'X', '=', '0'}, {}},                    // 'v'
    {{'=', 'X', '!', 'X'}, {}},                    // 'E'
    {{'=', 'X', '=', '1'}, {'=', '0', '=', 'X'}},  // 'A'
    {{'=', 'X', '=', '0'}, {'=', '1', '=', 'X'}},  // 'D'
    {{0, 0, '!', 'p'}, {}},                        // '*'
    {{0, 0, '=', 'X'}, {}},                        // 'X'
    {{0, 0, '=', '0'}, {}},                        // '0'
    {{0, 0, '=', '1'}, {}},                        // '1'
    {{}, {}},                                      // '-'
    {{0, 0, '!', 'X'}, {}},                        // 'B'
    {{}, {}},                                      // 'Z' (never a test)
    {{'!', 'X', '=', 'p'}, {}},                    // 'S'
};

expr_t* compare(char op, symbol_t* x, char value, symbol_t* previous) {
    expr_t* right = value == 'p' ? leaf_expr(previous) : ulogic_leaf(value);
    return operation(op == '=' ? OP_EQUAL : OP_NOT_EQUAL, leaf_expr(x), right);
}

expr_t* compare_pair(const column_compare& c, symbol_t* previous, symbol_t* present) {
    expr_t* e = nullptr;
    if (c.p_op) e = compare(c.p_op, previous, c.p_value, nullptr);
    if (c.c_op) e = and_expr(e, compare(c.c_op, present, c.c_value, previous));
    return e;
}

// The test of a column holding `symbol`; null for no test.
expr_t* column_test(int32_t symbol, symbol_t* previous, symbol_t* present) {
    const column_rule& r = column_rules[symbol];
    return or_expr(compare_pair(r.first, previous, present), compare_pair(r.second, previous, present));
}

bool level_symbol(int32_t symbol) { return symbol >= SYM_X && symbol <= SYM_B; }

// ---- The elements of table actuals ---------------------------------------------------

// One element of an actual: its name (null for an expression) and value.
struct element_t {
    symbol_t* name;
    expr_t* value;
    symbol_t* type;
};

struct elements_t {
    std::vector<element_t> list;
    symbol_t* array_object = nullptr;   // the actual when it names an array
    std::vector<int32_t> indexes;       // the array's index values, left to right
    symbol_t* index_type = nullptr;
    bool aggregate = false;
};

// Elements of a table are few; a larger array is left to the VITAL call.
const size_t MAX_ELEMENTS = 4096;

bool elements_of_name(symbol_t* name, elements_t* out) {
    symbol_t* type = name ? ident_type(name) : nullptr;
    symbol_t* base = type ? strip_subtypes(type) : nullptr;
    if (!base) return false;
    if (base->kind != SK_CONSTRAINED_ARRAY && base->kind != SK_UNCONSTRAINED_ARRAY) {
        out->list.push_back({name, leaf_expr(name), type});
        return true;
    }
    static_bounds bounds;
    if (!static_first_index(type, &bounds, &out->index_type) || bounds.count() > (int64_t)MAX_ELEMENTS) return false;
    symbol_t* element_type = array_element(base);
    for (int64_t n = 0; n < bounds.count(); ++n) {
        auto index = static_cast<int32_t>(bounds.at(n));
        out->indexes.push_back(index);
        out->list.push_back({indexed_name(name, index, out->index_type), nullptr, element_type});
    }
    out->array_object = name;
    return true;
}

// An aggregate's elements, all positional, or a name's elements.
bool elements_of(symbol_t* association, elements_t* out) {
    symbol_t* aggregate = actual_aggregate(association);
    if (!aggregate) return elements_of_name(actual_name(association), out);
    out->aggregate = true;
    for (aggregate_element_t* e = aggregate_elements(aggregate); e; e = e->next) {
        if (e->choices || !e->expr || out->list.size() >= MAX_ELEMENTS) return false;
        symbol_t* name = named_object_of(e->expr);
        symbol_t* type = name ? ident_type(name) : e->type;
        if (!type) return false;
        out->list.push_back({name, e->expr, type});
    }
    return !out->list.empty();
}

// The X01 copy of a name is named after its object.
int32_t x01_name(symbol_t* name) {
    while (name && (name->kind == SK_SELECTED_NAME || name->kind == SK_INDEXED_NAME || name->kind == SK_SLICE_NAME))
        name = name_prefix(name);
    if (!name || name->name == ID_ANONYMOUS) return vital_names.data_x01;
    return intern_name_id((std::string(ident_name(name->name)) + "_X01").c_str());
}

symbol_t* x01_assignment(symbol_t* variable, symbol_t* name, expr_t* value, stmt_t* statements, const stmt_t* at) {
    symbol_t* to_x01 = find_subprogram_by_types(vital_names.to_x01, new_list_cell(variable, nullptr));
    if (!to_x01) return nullptr;
    symbol_t* type = ident_type(variable);
    symbol_t* actual = name ? name_association(name, type) : expression_association(value, type);
    append_stmt(statements, variable_assign(variable, leaf_expr(call_of(to_x01, new_list_cell(actual, nullptr))), at));
    return variable;
}

// The X01 copies of the elements: variables assigned To_X01 of them by
// statements appended to `statements`. An array object gets one variable
// of its type, whose elements are the copies. False when no To_X01 fits.
bool x01_copies(const elements_t& elements, stmt_t* statements, std::vector<symbol_t*>* declared,
                std::vector<symbol_t*>* copies, const stmt_t* at) {
    if (symbol_t* array = elements.array_object) {
        symbol_t* v = new_variable(x01_name(array), ident_type(array), nullptr);
        if (!x01_assignment(v, array, nullptr, statements, at)) return false;
        declared->push_back(v);
        for (int32_t index : elements.indexes) copies->push_back(indexed_name(v, index, elements.index_type));
        return true;
    }
    for (const element_t& e : elements.list) {
        symbol_t* v = new_variable(x01_name(e.name), e.type, nullptr);
        if (!x01_assignment(v, e.name, e.value, statements, at)) return false;
        declared->push_back(v);
        copies->push_back(v);
    }
    return true;
}

// ---- The table -----------------------------------------------------------------------

// A table constant's symbols row by row, its number of rows and its width.
struct table_t {
    std::vector<int32_t> symbols;
    int32_t rows = 0;
    int32_t width = 0;
};

bool table_of(symbol_t* constant, table_t* table) {
    if (!constant || constant->kind != SK_CONSTANT || !constant->payload) return false;
    const value_t* v = value_payload(constant);
    if (v->kind == VK_DISCRETE_ARRAY && v->numbers) {
        table->symbols.assign(v->numbers, v->numbers + v->number);
    } else if (v->kind == VK_COMPOSITE_ARRAY && v->numbers) {
        for (int32_t i = 0; i < v->number; ++i) {
            auto* row = reinterpret_cast<const value_t*>(v->numbers[i]);
            if (!row || row->kind != VK_DISCRETE_ARRAY || (row->number && !row->numbers)) return false;
            table->symbols.insert(table->symbols.end(), row->numbers, row->numbers + row->number);
        }
    } else {
        return false;
    }
    static_bounds rows;
    symbol_t* index_type = nullptr;
    if (!static_first_index(v->type ? v->type : ident_type(constant), &rows, &index_type) ||
        rows.count() > (int64_t)table->symbols.size())
        return false;
    table->rows = static_cast<int32_t>(rows.count());
    if (table->rows == 0) return table->symbols.empty();
    if (table->symbols.size() % table->rows != 0) return false;
    table->width = static_cast<int32_t>(table->symbols.size() / table->rows);
    return true;
}

// What an output column assigns: '0', '1', the present state for 'S' (when
// there is one), 'X' for 'X', '-' and 'Z'. Any other symbol makes the table
// invalid; it assigns 'X'.
expr_t* output_value(int32_t symbol, symbol_t* state, bool* invalid) {
    switch (symbol) {
    case SYM_0: return ulogic_leaf('0');
    case SYM_1: return ulogic_leaf('1');
    case SYM_X: case SYM_DASH: case SYM_Z: return ulogic_leaf('X');
    case SYM_S:
        if (state) return leaf_expr(state);
        break;
    default:
        break;
    }
    *invalid = true;
    return ulogic_leaf('X');
}

// The parts of one table rewrite: the inputs (X01 copies), the previous
// inputs (state tables), the present states (state tables), the outputs.
struct table_operands {
    std::vector<symbol_t*> inputs, previous, states, outputs;
};

// The `if` over the rows, appended to `statements`. Sets *invalid when a
// symbol is out of place.
void append_row_chain(const table_t& table, const table_operands& t, stmt_t* statements, bool* invalid,
                      const stmt_t* at) {
    const size_t n = t.inputs.size(), m = t.outputs.size();
    const bool state_table = !t.states.empty();
    stmt_t* chain = nullptr;
    for (int32_t row = 0; row < table.rows; ++row) {
        const int32_t* symbols = &table.symbols[static_cast<size_t>(row) * table.width];
        expr_t* condition = nullptr;
        for (size_t j = 0; j < n; ++j) {
            int32_t s = symbols[j];
            bool valid = s >= 0 && s < SYMBOL_COUNT && s != SYM_Z && (state_table || level_symbol(s));
            // A truth table tests levels only; 'Z' is the one symbol it rejects.
            if (!valid) *invalid = *invalid || state_table || s == SYM_Z;
            if (valid) condition = and_expr(condition, column_test(s, state_table ? t.previous[j] : nullptr, t.inputs[j]));
        }
        for (size_t j = 0; state_table && j < m; ++j) {
            int32_t s = symbols[n + j];
            if (!level_symbol(s)) {
                *invalid = true;
                continue;
            }
            condition = and_expr(condition, column_test(s, nullptr, t.states[j]));
        }
        const int32_t* outputs = symbols + n + (state_table ? m : 0);
        stmt_t* assignments = new_stmt_list();
        for (size_t j = 0; j < m; ++j)
            append_stmt(assignments, variable_assign(t.outputs[j],
                                                     output_value(outputs[j], state_table ? t.states[j] : nullptr,
                                                                  invalid),
                                                     at));
        if (!chain && !condition) {
            // The first row tests nothing: its outputs are assigned always.
            append_stmt(statements, assignments->next);
            return;
        }
        if (!chain) {
            chain = append_stmt(statements, if_statement(condition, assignments, at));
            continue;
        }
        add_arm(chain, condition, assignments);
        if (!condition) return;
    }
    stmt_t* unknown = new_stmt_list();
    for (symbol_t* output : t.outputs) append_stmt(unknown, variable_assign(output, ulogic_leaf('X'), at));
    if (chain)
        add_arm(chain, nullptr, unknown);
    else
        append_stmt(statements, unknown->next);
}

int32_t count_formals(symbol_t* subprogram) {
    int32_t n = 0;
    for (list_cell_t* f = subprogram_params(subprogram); f; f = f->next) ++n;
    return n;
}

void report_invalid(const char* message, const stmt_t* at) {
    std::string saved = context_text;
    context_text = format_message("%s(%d)", ident_name(at->file), at->line);
    print_error(message);
    context_text = saved;
}

}  // namespace

stmt_t* expand_state_table(stmt_t* call, std::vector<symbol_t*>* declared) {
    symbol_t* procedure = procedure_call_subprogram(call);
    list_cell_t* actuals = procedure_call_actuals(call);
    // The overloads on variables: Result, PreviousDataIn, StateTable, DataIn
    // and, for a vector Result, NumStates.
    if (!ulogic_ready() || !procedure || !formal_at(procedure, 1) ||
        formal_at(procedure, 1)->name != vital_names.previous_data_in) return nullptr;
    symbol_t* result = actual_name(actual_at(procedure, actuals, 0));
    symbol_t* previous = actual_name(actual_at(procedure, actuals, 1));
    symbol_t* table_constant = actual_name(actual_at(procedure, actuals, 2));
    symbol_t* data = actual_at(procedure, actuals, 3);
    if (!result || !previous || !table_constant || table_constant->kind != SK_CONSTANT) return nullptr;
    if (!actual_name(data) && !actual_aggregate(data)) return nullptr;

    elements_t outputs, previous_inputs, inputs;
    table_t table;
    if (!elements_of_name(result, &outputs) || !elements_of_name(previous, &previous_inputs) ||
        !elements_of(data, &inputs) || !table_of(table_constant, &table))
        return nullptr;
    const size_t n = inputs.list.size(), m = outputs.list.size();
    if (previous_inputs.list.size() != n || n < m) return nullptr;
    if (count_formals(procedure) > 4) {
        // NumStates other than the number of outputs: a layout the rewrite
        // does not cover.
        expr_t* states = actual_expr(actual_at(procedure, actuals, 4));
        if (!states || !is_static_expr(states) || static_value(states) != (double)m) return nullptr;
    }
    if (table.rows > 0 && static_cast<size_t>(table.width) != n + 2 * m) {
        report_invalid("C0197 : Invalid VITAL State Table", call);
        return nullptr;
    }

    stmt_t* statements = new_stmt_list();
    std::vector<symbol_t*> variables;
    table_operands t;
    if (!x01_copies(outputs, statements, &variables, &t.states, call) ||
        !x01_copies(inputs, statements, &variables, &t.inputs, call))
        return nullptr;
    for (const element_t& e : previous_inputs.list) t.previous.push_back(e.name);
    for (const element_t& e : outputs.list) t.outputs.push_back(e.name);
    bool invalid = false;
    append_row_chain(table, t, statements, &invalid, call);
    if (invalid) report_invalid("C0197 : Invalid VITAL State Table", call);
    // The previous inputs keep the X01 values the next activation compares.
    for (size_t j = 0; j < n; ++j)
        append_stmt(statements, variable_assign(t.previous[j], leaf_expr(t.inputs[j]), call));
    declared->insert(declared->end(), variables.begin(), variables.end());
    return statements;
}

stmt_t* expand_truth_table(stmt_t* assignment, std::vector<symbol_t*>* declared) {
    symbol_t* target = variable_assign_target(assignment);
    expr_t* value = variable_assign_value(assignment);
    symbol_t* call = value && value->op == OP_LEAF && !value->negated ? value->leaf : nullptr;
    symbol_t* function = call && call->kind == SK_CALL && call->payload ? call_subprogram(call) : nullptr;
    if (!ulogic_ready() || !target || !function || function->name != vital_names.truth_table) return nullptr;
    list_cell_t* actuals = call_args(call);
    symbol_t* table_constant = actual_name(actual_at(function, actuals, 0));
    symbol_t* data = actual_at(function, actuals, 1);
    if (!table_constant || table_constant->kind != SK_CONSTANT) return nullptr;
    if (!actual_name(data) && !actual_aggregate(data)) return nullptr;

    elements_t outputs, inputs;
    table_t table;
    if (!elements_of_name(target, &outputs) || !elements_of(data, &inputs) || !table_of(table_constant, &table))
        return nullptr;
    const size_t n = inputs.list.size(), m = outputs.list.size();
    if (table.rows > 0 && static_cast<size_t>(table.width) != n + m) {
        report_invalid("C0197 : Invalid VITAL Truth Table", assignment);
        return nullptr;
    }

    stmt_t* statements = new_stmt_list();
    std::vector<symbol_t*> variables;
    table_operands t;
    if (!x01_copies(inputs, statements, &variables, &t.inputs, assignment)) return nullptr;
    for (const element_t& e : outputs.list) t.outputs.push_back(e.name);
    bool invalid = false;
    append_row_chain(table, t, statements, &invalid, assignment);
    if (invalid) report_invalid("C0197 : Invalid VITAL Truth Table", assignment);
    declared->insert(declared->end(), variables.begin(), variables.end());
    return statements;
}
