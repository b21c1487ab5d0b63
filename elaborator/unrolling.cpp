// Loop unrolling of phase 5 (-ul): a `for` loop whose bounds are static is
// replaced by one copy of its body per value, each copy reading its own
// constant in place of the loop parameter.
#include "copying.h"
#include "elab_scopes.h"
#include "reductions.h"
#include "walk.h"

namespace {

// Copies past this many are not made: the loop stays a loop.
const int64_t max_unrolled_copies = 4096;

// A `next` or `exit` anywhere in the statements: once the loop is gone it
// would leave, or continue, some other loop.
bool has_next_or_exit(stmt_t* list) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        if (s->kind == STMT_NEXT || s->kind == STMT_EXIT) return true;
        bool found = false;
        each_nested_list(s, [&found](stmt_t* nested) { found = found || has_next_or_exit(nested); });
        if (found) return true;
    }
    return false;
}

}  // namespace

stmt_t* unroll_loop(stmt_t* loop) {
    symbol_t* parameter = loop_parameter(loop);
    range_t* range = loop_parameter_range(loop);
    stmt_t* body = loop_statements(loop);
    static_bounds bounds;
    if (!parameter || !range || !static_range_bounds(range, &bounds)) return loop;
    if (bounds.count() > max_unrolled_copies || has_next_or_exit(body)) return loop;

    scope_t* decls = region_decls(loop_label(loop));
    stmt_t* head = new_stmt_list();
    for (int64_t n = 0; n < bounds.count(); ++n) {
        symbol_t* value = parameter_constant(parameter, bounds.at(n));
        if (decls) add_to_scope(decls, value);
        mark_for_copy(parameter);
        set_symbol_substitute(parameter, value);
        append_statements(head, copy_body(body));
        parameter->flags &= ~SF_SUBSTITUTE;
        set_symbol_substitute(parameter, nullptr);
    }
    if (!head->next) return nullptr;
    stmt_t* last = head;
    while (last->next) last = last->next;
    last->next = loop->next;
    return head->next;
}
