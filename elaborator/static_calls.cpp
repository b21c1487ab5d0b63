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

struct binding {
    int32_t name;
    value_t* value;
};

// The state of one make_constant: call frames (the latest binding of a
// name hides earlier ones), loop control and the return value.
struct interpreter_state {
    std::vector<std::vector<binding>> frames;
    int32_t loop_depth = 0;
    int32_t pending_exit = 0;
    int32_t pending_next = 0;
    std::map<const symbol_t*, int32_t> label_depth;
    value_t* return_value = nullptr;
    bool returned = false;
    int64_t steps = 0;
};
interpreter_state state;

void bind_formal(symbol_t* target, value_t* value) {
    if (!target || state.frames.empty() || !value) abandon_evaluation();
    state.frames.back().push_back({target->name, value});
}

bool is_true(const value_t* v) { return !v || v->number != 0; }

value_t* condition_value(expr_t* e) {
    value_t* v = eval_expr2const(e);
    if (!v) abandon_evaluation();
    return v;
}

bool in_static_range(const value_t* v, range_t* r) {
    r = static_range(r);
    value_t* d = r->direction ? eval_expr2const(r->direction) : nullptr;
    bool up = !d || d->number != 0;
    if (r->kind == RK_INTEGER) {
        int32_t low = up ? r->left : r->right, high = up ? r->right : r->left;
        return v->number >= low && v->number <= high;
    }
    double low = up ? r->left_real : r->right_real, high = up ? r->right_real : r->left_real;
    return v->real >= low && v->real <= high;
}

int case_choice_matches(choice_t* choices, const value_t* v) {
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
    if (!label) return state.loop_depth;
    auto found = state.label_depth.find(label);
    if (found == state.label_depth.end()) abandon_evaluation();
    return found->second;
}

bool loop_goes_on(int32_t depth) {
    return !state.returned && state.pending_exit == 0 && (state.pending_next == 0 || state.pending_next == depth);
}

// A for loop's range: the constraint of the parameter's subtype.
range_t* loop_range(stmt_t* loop) {
    symbol_t* subtype = word(loop, 4);
    if (!subtype) subtype = ident_type(word(loop, 2));
    while (subtype && subtype->kind == SK_SUBTYPE && !word<range_t>(subtype, 2)) subtype = word(subtype, 1);
    if (subtype && subtype->kind == SK_SUBTYPE) return static_range(word<range_t>(subtype, 2));
    if (!subtype) abandon_evaluation();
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
    symbol_t* label = word(loop, 0);
    if (label) state.label_depth[label] = depth;
    auto pass = [&]() {
        run_statements(word<stmt_t>(loop, 5));
        if (state.pending_next == depth) state.pending_next = 0;
    };
    if (symbol_t* parameter = word(loop, 2)) {
        range_t* r = loop_range(loop);
        value_t* d = r->direction ? eval_expr2const(r->direction) : nullptr;
        bool up = !d || d->number != 0;
        int64_t step = up ? 1 : -1;
        // The parameter is bound in the frame, so an abandoned evaluation
        // leaves no trace on the symbol.
        for (int64_t i = r->left; up ? i <= r->right : i >= r->right; i += step) {
            if (!loop_goes_on(depth)) break;
            value_t* v = new_value();
            v->kind = VK_DISCRETE;
            v->number = (int32_t)i;
            v->real = (double)i;
            v->type = r->base;
            bind_formal(parameter, v);
            pass();
        }
    } else if (expr_t* condition = word<expr_t>(loop, 1)) {
        while (loop_goes_on(depth) && is_true(condition_value(condition))) pass();
    } else {
        while (loop_goes_on(depth)) pass();
    }
    if (state.pending_exit == depth) state.pending_exit = 0;
    if (label) state.label_depth.erase(label);
    --state.loop_depth;
    return state.returned ? 1 : 0;
}

int run_statement(stmt_t* s) {
    if (++state.steps > STEP_BUDGET) abandon_evaluation();
    switch (s->kind) {
    case STMT_VARIABLE_ASSIGN: {
        symbol_t* target = word(s, 0);
        if (!target || target->kind != SK_VARIABLE) abandon_evaluation();  // an element or a slice
        bind_formal(target, condition_value(word<expr_t>(s, 1)));
        return 0;
    }
    case STMT_IF: {
        if (is_true(condition_value(word<expr_t>(s, 0)))) return run_statements(word<stmt_t>(s, 1));
        for (auto* arm = word<stmt_chain_t>(s, 2); arm; arm = arm->next)
            if (!arm->first || is_true(condition_value(static_cast<expr_t*>(arm->first))))
                return run_statements(static_cast<stmt_t*>(arm->second));
        return 0;
    }
    case STMT_CASE: {
        value_t* selector = condition_value(word<expr_t>(s, 0));
        for (auto* alt = word<stmt_chain_t>(s, 2); alt; alt = alt->next)
            if (case_choice_matches(static_cast<choice_t*>(alt->first), selector))
                return run_statements(static_cast<stmt_t*>(alt->second));
        abandon_evaluation();
    }
    case STMT_NEXT: case STMT_EXIT: {
        expr_t* condition = word<expr_t>(s, 1);
        if (condition && condition_value(condition)->number == 0) return 0;
        int32_t target = loop_target(word(s, 0));
        if (target <= 0) abandon_evaluation();
        (s->kind == STMT_NEXT ? state.pending_next : state.pending_exit) = target;
        return 0;
    }
    case STMT_RETURN:
        state.return_value = condition_value(word<expr_t>(s, 1));
        state.returned = true;
        return 1;
    case STMT_LOOP:
        return run_loop(s);
    case STMT_NULL: case STMT_ASSERT: case STMT_REPORT:
        return 0;
    default:
        abandon_evaluation();  // a procedure call, a signal assignment, a wait
    }
}

int run_statements(stmt_t* list) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        if (state.returned || state.pending_exit || state.pending_next) break;
        if (run_statement(s)) return 1;
    }
    return state.returned ? 1 : 0;
}

// The value an actual gives its formal.
value_t* actual_value(symbol_t* formal, symbol_t* association) {
    if (!association || association->kind != SK_ASSOCIATION) {
        if (association) return eval_ident(association);
        value_t* v = eval_expr2const(word<expr_t>(formal, 2));
        if (!v) abandon_evaluation();
        return v;
    }
    switch (association->payload[1]) {
    case 0: return eval_ident(word(association, 3));
    case 2: {
        value_t* v = eval_expr2const(word<expr_t>(association, 2));
        if (!v) abandon_evaluation();
        return v;
    }
    case 3: {
        value_t* v = eval_expr2const(word<expr_t>(formal, 2));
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
        word_t* formal_part = word<word_t>(a, 6);  // {.., .., designator name id}
        if (formal_part && formal_part[2] == formal->name) return a;
    }
    return nullptr;
}

bool is_positional(const symbol_t* a) { return a && (a->kind != SK_ASSOCIATION || !a->payload[6]); }

// Evaluates every actual before the frame is opened: the values are those
// of the caller's frame.
std::vector<binding> parameter_values(list_cell_t* formals, list_cell_t* actuals) {
    std::vector<binding> values;
    list_cell_t* at = actuals;
    for (list_cell_t* f = formals; f; f = f->next, at = at ? at->next : nullptr) {
        symbol_t* formal = f->elem;
        if (!formal) continue;
        symbol_t* association = named_association(actuals, formal);
        if (!association && at && is_positional(at->elem)) association = at->elem;
        values.push_back({formal->name, actual_value(formal, association)});
    }
    return values;
}

bool qualifies(symbol_t* function) {
    if (!function || function->kind != SK_SUBPROGRAM || (function->flags & SF_KEY_IS_NAME)) return false;
    if (!word(function, 4) || is_composite_type(word(function, 4))) return false;
    for (list_cell_t* c = word<list_cell_t>(function, 3); c; c = c->next) {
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
        if (!s || s->kind != SK_VARIABLE || (s->flags & SF_MODE) || !s->payload) continue;
        expr_t* init = word<expr_t>(s, 2);
        symbol_t* type = ident_type(s);
        symbol_t* base = strip_subtypes(type);
        if (!init && base && base->kind == SK_UNCONSTRAINED_ARRAY) continue;  // no default value to give
        bind_formal(s, init ? condition_value(init) : left_value_const(type));
    }
}

}  // namespace

bool inside_call() { return !state.frames.empty(); }

value_t* find_binding(symbol_t* s) {
    if (state.frames.empty() || !s) return nullptr;
    const std::vector<binding>& frame = state.frames.back();
    for (auto b = frame.rbegin(); b != frame.rend(); ++b)
        if (b->name == s->name) return b->value;
    return nullptr;
}

value_t* eval_call(symbol_t* function, list_cell_t* actuals) {
    if (function && function->kind == SK_EXTERNAL_REF) {
        unit_node* body = find_body(function->name, function->library, function->unit, function->id);
        function = body ? body->symbol : nullptr;
    }
    if (!qualifies(function)) abandon_evaluation();
    unit_node* body = find_body(function->name, function->library, function->unit,
                                (int32_t)function->payload[5]);
    if (!body || !body->statements) abandon_evaluation();
    if ((int32_t)state.frames.size() >= MAX_CALL_FRAMES) abandon_evaluation();
    std::vector<binding> values = parameter_values(word<list_cell_t>(function, 3), actuals);

    state.frames.emplace_back(std::move(values));
    int32_t saved_depth = state.loop_depth;
    state.loop_depth = 0;
    state.returned = false;
    state.return_value = nullptr;
    bind_locals(body);
    run_statements(body->statements);
    // A body that ends without a return statement has no value.
    if (!state.returned || !state.return_value) abandon_evaluation();
    value_t* result = state.return_value;
    state.returned = false;
    state.pending_exit = state.pending_next = 0;
    state.loop_depth = saved_depth;
    state.frames.pop_back();
    return result;
}

void make_constant_value(symbol_t* s) {
    value_t* v = eval_expr2const(word<expr_t>(s, 2));
    if (!v) abandon_evaluation();
    // A constant's payload is a value record of the constant's payload size.
    auto* value = static_cast<value_t*>(alloc_mem(payload_words[SK_CONSTANT] * (int32_t)sizeof(word_t)));
    *value = *v;
    value->object_number = 0;
    symbol_t* declared = word(s, 1);
    if (declared) value->type = declared;
    value->default_expr = word<expr_t>(s, 2);
    s->payload = reinterpret_cast<word_t*>(value);
    s->kind = SK_CONSTANT;
}

void generic_to_constant(symbol_t* generic) {
    auto* value = reinterpret_cast<value_t*>(generic->payload);
    expr_t* default_expr = value ? value->default_expr : nullptr;
    generic->flags &= ~SF_MODE;
    if (!default_expr || is_static_expr(default_expr)) {
        generic->kind = SK_CONSTANT;
        return;
    }
    symbol_t* type = value->type;
    generic->kind = SK_VARIABLE;
    generic->payload = nullptr;
    alloc_payload(generic);
    generic->payload[1] = reinterpret_cast<word_t>(type);
    generic->payload[2] = reinterpret_cast<word_t>(default_expr);
    generic->flags = (generic->flags & ~SF_FROM_UNCONSTRAINED) | SF_READ_ONLY;
}

value_t* try_eval_expr(expr_t* e) {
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

int make_constant(symbol_t* s) {
    state = interpreter_state();
    if (!s || s->kind != SK_VARIABLE || !s->payload || is_composite_type(word(s, 1))) return 1;
    try {
        make_constant_value(s);
    } catch (const evaluation_abandoned&) {
        state = interpreter_state();
        return 1;
    }
    state = interpreter_state();
    return 0;
}
