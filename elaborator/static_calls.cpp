// Static function calls and constant making: interface constants become
// constants once their default expressions can be computed, and calls of
// user functions with static arguments are computed by running the
// function body's statements over call frames of bound values.
//
// Whatever the interpreter cannot run (a procedure call, a signal
// assignment, a body that ends without a return, a loop that does not
// end) abandons the evaluation, so no call ever yields a wrong value.
#include <map>
#include <vector>

#include "elab_evaluation.h"
#include "elab_scopes.h"
#include "folding.h"
#include "predefined.h"
#include "messages.h"
#include "statement_records.h"
#include "payload_access.h"
#include "types.h"
#include "unit_loader.h"
#include "walk.h"

namespace {

// Statements run in one make_constant before it gives up: a function whose
// loop never ends must not hang the elaboration.
const int64_t STEP_BUDGET = 1000000;

// Bindings are matched by name and not by symbol, so different symbols with the same name in one
// frame share a value. The value is held by pointer, so each new value needs a record of its own.
struct binding {
    int32_t name;
    value_t* value;
};

// The state of one make_constant: call frames (the latest binding of a
// name hides earlier ones), loop control and the return value.
struct interpreter_state {
    std::vector<std::vector<binding>> frames;
    // Depth of the innermost running loop of the current call, counted from 1; zero means outside
    // any loop.
    int32_t loop_depth = 0;
    // The depth of the loop that an exit is aimed at, zero for none. While it is set, statements
    // are skipped and inner loops stop until that loop clears it; pending_next works likewise.
    int32_t pending_exit = 0;
    int32_t pending_next = 0;
    std::map<const symbol_t*, int32_t> label_depth;
    value_t* return_value = nullptr;
    bool returned = false;
    // Not reset by eval_call, so the statements of nested calls count against the same budget.
    int64_t steps = 0;
};
// One state serves the whole evaluation. When it is abandoned the exception passes over the
// clean-up in eval_call and run_loop, so the entry points make_constant and try_eval_expr replace
// the state as a whole.
interpreter_state state;

// Also used for assignments, locals and loop parameters. It appends and never overwrites: after x
// := 1 and x := 2 the frame holds both, and find_binding, searching from the end, gives 2.
void bind_formal(symbol_t* target, value_t* value) {
    if (!target || state.frames.empty() || !value) abandon_evaluation();
    state.frames.back().push_back({target->name, value});
}

bool is_true(const value_t* v) { return !v || v->number != 0; }

// Serves any expression whose value is required, not only conditions. A null result becomes an
// abandoned evaluation, so callers need not test for it.
value_t* condition_value(expr_t* e) {
    value_t* v = eval_expr2const(e);
    if (!v) abandon_evaluation();
    return v;
}

bool in_static_range(const value_t* v, range_t* r) {
    r = static_range(r);
    value_t* d = r->direction ? eval_expr2const(r->direction) : nullptr;
    // A range without a direction counts as ascending.
    bool up = !d || d->number != 0;
    if (r->kind == RK_INTEGER) {
        // Bounds are put in order first: 7 downto 0 has left 7 and right 0, giving low 0 and high
        // 7, so 3 is inside. For a null range such as 0 to -1, low exceeds high and no value
        // matches.
        int32_t low = up ? r->left : r->right, high = up ? r->right : r->left;
        return v->number >= low && v->number <= high;
    }
    // Compared as 64-bit integers, because a double cannot hold every such value exactly. Other
    // combinations go through the double comparison below.
    if (r->kind == RK_PHYSICAL && v->kind == VK_PHYSICAL) {
        int64_t low = up ? r->left_physical : r->right_physical, high = up ? r->right_physical : r->left_physical;
        return v->physical >= low && v->physical <= high;
    }
    double low = range_bound_as_double(r, up), high = range_bound_as_double(r, !up);
    return value_as_double(v) >= low && value_as_double(v) <= high;
}

int case_choice_matches(choice_t* choices, const value_t* v) {
    // The choices are tried in order and the first match decides; an empty list matches nothing.
    for (choice_t* c = choices; c; c = c->next) {
        switch (c->kind) {
        case CHOICE_SIMPLE:
            if (const_eq(v, eval_ident(c->symbol))) return 1;
            break;
        case CHOICE_RANGE:
            if (in_static_range(v, c->range)) return 1;
            break;
        case CHOICE_EXPR:
            if (const_eq(v, eval_expr2const(c->expr))) return 1;
            break;
        default:
            return 1;  // others
        }
    }
    return 0;
}

int run_statements(stmt_t* list);

// The target depth of a next or exit: the named loop's, else the innermost.
int32_t loop_target(symbol_t* label) {
    // Outside a loop this gives 0, which run_statement refuses as a target.
    if (!label) return state.loop_depth;
    auto found = state.label_depth.find(label);
    // The label names no loop that is running now.
    if (found == state.label_depth.end()) abandon_evaluation();
    return found->second;
}

bool loop_goes_on(int32_t depth) {
    // A next aimed at an outer loop stops this one, while one aimed at this loop does not. With an
    // inner loop at depth 2 and a next for depth 1, the inner loop ends, the outer pass clears the
    // request and the outer loop goes on.
    return !state.returned && state.pending_exit == 0 && (state.pending_next == 0 || state.pending_next == depth);
}

// A for loop's range: the constraint of the parameter's subtype.
range_t* loop_range(stmt_t* loop) {
    symbol_t* subtype = loop_subtype(loop);
    if (!subtype) subtype = ident_type(loop_parameter(loop));
    while (subtype && subtype->kind == SK_SUBTYPE && !subtype_constraint(subtype)) subtype = subtype_base(subtype);
    // The walk above passes through subtypes that add no constraint, so the nearest constraint is
    // the one that counts.
    if (subtype && subtype->kind == SK_SUBTYPE) return static_range(subtype_constraint(subtype));
    if (!subtype) abandon_evaluation();
    // No subtype on the way had a constraint, so the loop covers the whole type, ascending from
    // its left to its right bound.
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->direction = one_expr;
    r->left = eval_left(subtype)->number;
    r->right = eval_right(subtype)->number;
    r->base = subtype;
    return r;
}

int run_loop(stmt_t* loop) {
    int32_t depth = ++state.loop_depth;
    symbol_t* label = loop_label(loop);
    // Registered only while the loop runs; it is erased below, so a later next or exit cannot aim
    // at a finished loop.
    if (label) state.label_depth[label] = depth;
    auto pass = [&]() {
        run_statements(loop_statements(loop));
        // The rest of the body has been skipped by now, so a next for this loop is fulfilled. One
        // for an outer loop stays pending.
        if (state.pending_next == depth) state.pending_next = 0;
    };
    if (symbol_t* parameter = loop_parameter(loop)) {
        range_t* r = loop_range(loop);
        value_t* d = r->direction ? eval_expr2const(r->direction) : nullptr;
        bool up = !d || d->number != 0;
        // The counter is 64 bits wide so that it can step past the last bound: with a right bound
        // of 2147483647 it reaches 2147483648 and the loop ends, where a 32-bit counter would
        // overflow.
        int64_t step = up ? 1 : -1;
        // The parameter is bound in the frame, so an abandoned evaluation
        // leaves no trace on the symbol.
        for (int64_t i = r->left; up ? i <= r->right : i >= r->right; i += step) {
            if (!loop_goes_on(depth)) break;
            // A new record for each pass, since the frame keeps the pointer and earlier bindings
            // must not change.
            value_t* v = new_value();
            v->kind = VK_DISCRETE;
            v->number = (int32_t)i;
            v->real = (double)i;
            v->type = r->base;
            bind_formal(parameter, v);
            pass();
        }
    } else if (expr_t* condition = loop_condition(loop)) {
        while (loop_goes_on(depth) && is_true(condition_value(condition))) pass();
    } else {
        while (loop_goes_on(depth)) pass();
    }
    // Only an exit aimed at this depth is used up here. One for an outer loop stays set and stops
    // the enclosing loops in turn.
    if (state.pending_exit == depth) state.pending_exit = 0;
    if (label) state.label_depth.erase(label);
    --state.loop_depth;
    return state.returned ? 1 : 0;
}

// Returns 1 only when a return statement has run. A next or exit returns 0 and is noticed through
// the pending fields instead.
int run_statement(stmt_t* s) {
    if (++state.steps > STEP_BUDGET) abandon_evaluation();
    switch (s->kind) {
    case STMT_VARIABLE_ASSIGN: {
        symbol_t* target = variable_assign_target(s);
        if (!target || target->kind != SK_VARIABLE) abandon_evaluation();  // an element or a slice
        bind_formal(target, condition_value(variable_assign_value(s)));
        return 0;
    }
    case STMT_IF: {
        if (is_true(condition_value(if_condition(s)))) return run_statements(if_then(s));
        // An arm without a condition is the else part. The first arm that holds is run, and if
        // none does the statement has no effect.
        for (auto* arm = if_arms(s); arm; arm = arm->next)
            if (!arm->first || is_true(condition_value(static_cast<expr_t*>(arm->first))))
                return run_statements(static_cast<stmt_t*>(arm->second));
        return 0;
    }
    case STMT_CASE: {
        value_t* selector = condition_value(case_selector(s));
        for (auto* alt = case_alternatives(s); alt; alt = alt->next)
            if (case_choice_matches(static_cast<choice_t*>(alt->first), selector))
                return run_statements(static_cast<stmt_t*>(alt->second));
        // No alternative covers the value, so there is nothing to run that would give a correct
        // result.
        abandon_evaluation();
    }
    case STMT_NEXT: case STMT_EXIT: {
        expr_t* condition = loop_exit_condition(s);
        // A false condition makes the statement do nothing, before the label is even looked up.
        if (condition && condition_value(condition)->number == 0) return 0;
        int32_t target = loop_target(loop_exit_label(s));
        if (target <= 0) abandon_evaluation();
        (s->kind == STMT_NEXT ? state.pending_next : state.pending_exit) = target;
        return 0;
    }
    case STMT_RETURN:
        // Evaluated before the flag is set, because the expression may call another function, and
        // eval_call uses the same two fields and clears the flag on its way out.
        state.return_value = condition_value(return_expr(s));
        state.returned = true;
        return 1;
    case STMT_LOOP:
        return run_loop(s);
    // Skipped without evaluating their expressions, as they do not change the function's value.
    case STMT_NULL: case STMT_ASSERT: case STMT_REPORT:
        return 0;
    default:
        abandon_evaluation();  // a procedure call, a signal assignment, a wait
    }
}

int run_statements(stmt_t* list) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        // Tested before each statement, so a next or exit inside a nested if also skips what
        // follows that if in the enclosing lists.
        if (state.returned || state.pending_exit || state.pending_next) break;
        if (run_statement(s)) return 1;
    }
    return state.returned ? 1 : 0;
}

// The value an actual gives its formal.
value_t* actual_value(symbol_t* formal, symbol_t* association) {
    // A formal without an actual takes its default; an actual that is a plain symbol is evaluated
    // directly. If neither an actual nor a default gives a value, the call is abandoned.
    if (!association || association->kind != SK_ASSOCIATION) {
        if (association) return eval_ident(association);
        value_t* v = eval_expr2const(object_default(formal));
        if (!v) abandon_evaluation();
        return v;
    }
    switch (assoc_form(association)) {
    case 0: return eval_ident(assoc_name(association));
    case 2: {
        value_t* v = eval_expr2const(assoc_expr(association));
        if (!v) abandon_evaluation();
        return v;
    }
    case 3: {
        value_t* v = eval_expr2const(object_default(formal));
        if (!v) abandon_evaluation();
        return v;
    }
    default: abandon_evaluation();
    }
}

// The association whose formal part names the formal.
symbol_t* named_association(list_cell_t* actuals, const symbol_t* formal) {
    for (list_cell_t* c = actuals; c; c = c->next) {
        symbol_t* a = c->elem;
        if (!a || a->kind != SK_ASSOCIATION) continue;
        word_t* formal_part = assoc_formal(a);
        // A positional association has no formal part and is passed over here.
        if (formal_part && formal_part[DESIGNATOR_NAME] == formal->name) return a;
    }
    return nullptr;
}

bool is_positional(const symbol_t* a) { return a && (a->kind != SK_ASSOCIATION || !assoc_formal(a)); }

// Evaluates every actual before the frame is opened: the values are those
// of the caller's frame.
std::vector<binding> parameter_values(list_cell_t* formals, list_cell_t* actuals) {
    std::vector<binding> values;
    list_cell_t* at = actuals;
    // at moves in step with the formals, so it stays at the same position even when a formal was
    // found by name.
    for (list_cell_t* f = formals; f; f = f->next, at = at ? at->next : nullptr) {
        symbol_t* formal = f->elem;
        if (!formal) continue;
        symbol_t* association = named_association(actuals, formal);
        // A named association at this place belongs to another formal and must not be taken by
        // position. With formals a, b and the sole actual b => 5, a gets its default and b gets 5.
        if (!association && at && is_positional(at->elem)) association = at->elem;
        values.push_back({formal->name, actual_value(formal, association)});
    }
    return values;
}

bool qualifies(symbol_t* function) {
    // Refuses what the interpreter cannot represent: after this line, subprograms without a
    // result, composite results, and parameters that are not scalar variables of mode 1.
    if (!function || function->kind != SK_SUBPROGRAM || (function->flags & SF_KEY_IS_NAME)) return false;
    if (!subprogram_result(function) || is_composite_type(subprogram_result(function))) return false;
    for (list_cell_t* c = subprogram_params(function); c; c = c->next) {
        symbol_t* p = c->elem;
        if (!p || p->kind != SK_VARIABLE || (p->flags & SF_MODE) != 1 || is_composite_type(ident_type(p)))
            return false;
    }
    return true;
}

// The local variables of a body start with their initial values.
void bind_locals(unit_node* body) {
    for (decl_link_t* l = ident_scope(body->symbol) ? ident_scope(body->symbol)->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        // Symbols with mode bits are the parameters, already bound from the actuals; binding them
        // again would hide those values.
        if (!s || s->kind != SK_VARIABLE || (s->flags & SF_MODE) || !s->payload) continue;
        expr_t* init = object_default(s);
        symbol_t* type = ident_type(s);
        symbol_t* base = strip_subtypes(type);
        if (!init && base && base->kind == SK_UNCONSTRAINED_ARRAY) continue;  // no default value to give
        // Bound one at a time in declaration order, so an initial value can use the locals before
        // it. Without one, a local starts at the leftmost value of its type, as VHDL defines.
        bind_formal(s, init ? condition_value(init) : left_value_const(type));
    }
}

}  // namespace

bool inside_call() { return !state.frames.empty(); }

value_t* find_binding(symbol_t* s) {
    if (state.frames.empty() || !s) return nullptr;
    // Only the innermost frame is searched, so a function does not see its caller's variables.
    // Null means that the name is not bound in this call.
    const std::vector<binding>& frame = state.frames.back();
    for (auto b = frame.rbegin(); b != frame.rend(); ++b)
        if (b->name == s->name) return b->value;
    return nullptr;
}

value_t* eval_call(symbol_t* function, list_cell_t* actuals) {
    if (function && function->kind == SK_EXTERNAL_REF) {
        unit_node* body = find_body(function->name, function->library, function->unit, function->id);
        // A reference whose body is not found becomes null, which qualifies then refuses.
        function = body ? body->symbol : nullptr;
    }
    if (!qualifies(function)) abandon_evaluation();
    unit_node* body = find_body(function->name, function->library, function->unit,
                                subprogram_signature_key(function));
    if (!body || !body->statements) abandon_evaluation();
    // Bounds recursion, which would otherwise use up the native stack, as each call nests several
    // C++ calls.
    if ((int32_t)state.frames.size() >= MAX_CALL_FRAMES) abandon_evaluation();
    std::vector<binding> values = parameter_values(subprogram_params(function), actuals);

    state.frames.emplace_back(std::move(values));
    // Loop depths are counted per call. A function called from a loop at depth 2 numbers its own
    // first loop 1, and a stray exit in it finds depth 0 instead of hitting the caller's loop;
    // afterwards the depth is 2 again.
    int32_t saved_depth = state.loop_depth;
    state.loop_depth = 0;
    state.returned = false;
    state.return_value = nullptr;
    bind_locals(body);
    run_statements(body->statements);
    // A body that ends without a return statement has no value.
    if (!state.returned || !state.return_value) abandon_evaluation();
    value_t* result = state.return_value;
    // Cleared because the caller's run_statements tests the same flag and would otherwise stop as
    // if the caller itself had returned.
    state.returned = false;
    state.pending_exit = state.pending_next = 0;
    state.loop_depth = saved_depth;
    state.frames.pop_back();
    return result;
}

void make_constant_value(symbol_t* s) {
    value_t* v = eval_expr2const(object_default(s));
    // Up to here the symbol has not been touched, so an abandoned evaluation leaves it a variable
    // with its old payload.
    if (!v) abandon_evaluation();
    // A constant's payload is a value record of the constant's payload size.
    auto* value = static_cast<value_t*>(alloc_mem(payload_words[SK_CONSTANT] * (int32_t)sizeof(word_t)));
    *value = *v;
    value->object_number = 0;
    // The type here and the default expression below are read from the old payload, so both must
    // be fetched before the payload is replaced. The declared type wins over that of the computed
    // value.
    symbol_t* declared = object_type(s);
    if (declared) value->type = declared;
    value->default_expr = object_default(s);
    s->payload = reinterpret_cast<word_t*>(value);
    s->kind = SK_CONSTANT;
}

void give_default_bounds(symbol_t* generic) {
    value_t* value = generic->payload ? value_payload(generic) : nullptr;
    symbol_t* declared = value && value->type ? strip_subtypes(value->type) : nullptr;
    if (!declared || declared->kind != SK_UNCONSTRAINED_ARRAY || !value->default_expr ||
        !is_static_expr(value->default_expr))
        return;
    // An unconstrained generic takes the type of its static default when that is a constrained
    // array, and so gets definite bounds: a string generic whose default has three characters
    // takes on that default's type.
    const value_t* held = static_constant(value->default_expr);
    if (held && held->type && held->type->kind == SK_CONSTRAINED_ARRAY) value->type = held->type;
}

void generic_to_constant(symbol_t* generic) {
    auto* value = value_payload(generic);
    expr_t* default_expr = value ? value->default_expr : nullptr;
    generic->flags &= ~SF_MODE;
    // A missing default also ends here: the generic becomes a constant and keeps its payload.
    if (!default_expr || is_static_expr(default_expr)) {
        give_default_bounds(generic);
        generic->kind = SK_CONSTANT;
        return;
    }
    // Fetched from the value payload before that payload is dropped below.
    symbol_t* type = value->type;
    // The default cannot be used as a constant yet, so the generic becomes a read-only variable,
    // the form that make_constant accepts. The kind is set before alloc_payload, which is given
    // only the symbol to go by.
    generic->kind = SK_VARIABLE;
    generic->payload = nullptr;
    alloc_payload(generic);
    set_object_type(generic, type);
    set_object_default(generic, default_expr);
    generic->flags = (generic->flags & ~SF_FROM_UNCONSTRAINED) | SF_READ_ONLY;
}

value_t* try_eval_expr(expr_t* e) {
    // Starts with no frames and a full step budget. Any evaluation in progress would lose its
    // frames here, so this must not be called from inside one.
    state = interpreter_state();
    value_t* v = nullptr;
    try {
        v = eval_expr2const(e);
    } catch (const evaluation_abandoned&) {
        v = nullptr;
    }
    state = interpreter_state();
    return v;
}

// Returns 0 when the symbol has become a constant and 1 when it was left as it was, either because
// it does not qualify or because the evaluation was abandoned.
int make_constant(symbol_t* s) {
    state = interpreter_state();
    if (!s || s->kind != SK_VARIABLE || !s->payload || is_composite_type(object_type(s))) return 1;
    try {
        make_constant_value(s);
    } catch (const evaluation_abandoned&) {
        state = interpreter_state();
        return 1;
    }
    state = interpreter_state();
    return 0;
}
