// Generate statements expanded in phase 3: a `for` generate becomes one
// block per value of its parameter, named "label(value)", an `if` generate
// one block named by its label or nothing. Each block holds copies of the
// generate's declarations and statements in which the parameter is a
// constant holding the block's value.
#include <cstdio>
#include <vector>

#include "configurations.h"
#include "copying.h"
#include "elab_messages.h"
#include "elab_scopes.h"
#include "generic_values.h"
#include "instances.h"
#include "ident_table.h"
#include "messages.h"
#include "payload_access.h"
#include "reductions.h"
#include "subprogram_copies.h"
#include "walk.h"

namespace {

// The formal lists of the instance blocks among the declarations (and in
// the regions nested in them) are copied with each block: marks them, or
// clears the marks.
void mark_block_formals(scope_t* decls, bool mark) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || !s->payload || s->kind == SK_SUBPROGRAM) continue;
        if (s->kind == SK_BLOCK)
            for (list_cell_t* formals : {block_generics(s), block_ports(s)})
                for (list_cell_t* c = formals; c; c = c->next)
                    if (c->elem) {
                        if (mark)
                            mark_for_copy(c->elem);
                        else
                            c->elem->flags &= ~SF_SUBSTITUTE;
                    }
        mark_block_formals(region_decls(s), mark);
    }
}

// The statements of a block statement or generate in a generate's body,
// where instances bound per iteration may be placed.
stmt_t* statements_around_instances(stmt_t* s) {
    if (s->kind == STMT_BLOCK && !block_instance(s)) return block_statements(s);
    return s->kind == STMT_GENERATE ? loop_statements(s) : nullptr;
}

// The copies of statements placed for some iterations keep what the
// configuration says about the generates inside the one copied.
void carry_iteration_choices(stmt_t* original, stmt_t* copy, int32_t generate_name, int64_t number) {
    for (stmt_t *a = original ? original->next : nullptr, *b = copy ? copy->next : nullptr; a && b;
         a = a->next, b = b->next) {
        carry_iteration_choice(a, b, generate_name, number);
        stmt_t* inner = statements_around_instances(a);
        if (inner && b->kind == a->kind) carry_iteration_choices(inner, statements_around_instances(b), generate_name, number);
    }
}

// One copy of the generate as a block statement: the parameter (if any)
// stands for `value` (whose number is `number`) in the copied declarations
// and statements. The copy has its own copies of the subprograms declared
// in the generate and in the instances placed in it, with their bodies:
// they read the copy's parameter and signals and name the copy's path.
stmt_t* block_copy(stmt_t* generate, int32_t name, symbol_t* parameter, symbol_t* value, symbol_t* instance_slot,
                   int64_t number = 0) {
    scope_t* decls = region_decls(loop_label(generate));
    mark_decls(decls, 1);
    mark_block_formals(decls, true);
    if (parameter) {
        parameter->flags |= SF_SUBSTITUTE;
        set_symbol_substitute(parameter, value);
    }
    scope_t* copy = copy_decls(decls, 1);
    copy_subtypes(decls);
    redirect_decls(copy);
    // Instances placed for other iterations are left out of this copy, also
    // those of the block statements and generates inside it.
    int32_t generate_name = parameter && loop_label(generate) ? loop_label(generate)->name : 0;
    std::vector<std::pair<stmt_t*, stmt_t*>> dropped;
    auto drop = [&](stmt_t* prev, auto& inner) -> void {
        while (prev && prev->next) {
            stmt_t* s = prev->next;
            if (placed_for_iteration(s, generate_name, number)) {
                if (stmt_t* nested = statements_around_instances(s)) inner(nested, inner);
                prev = s;
                continue;
            }
            prev->next = s->next;
            dropped.push_back({prev, s});
        }
    };
    drop(parameter ? loop_statements(generate) : nullptr, drop);
    stmt_t* body = copy_body(loop_statements(generate));
    carry_iteration_choices(loop_statements(generate), body, generate_name, number);
    copy_subprogram_bodies(decls, CopiedBodyPlace::kBodyLists);
    for (auto d = dropped.rbegin(); d != dropped.rend(); ++d) d->first->next = d->second;
    mark_block_formals(decls, false);
    unmark_decls(decls, 1);
    if (parameter) {
        parameter->flags &= ~SF_SUBSTITUTE;
        set_symbol_substitute(parameter, nullptr);
    }

    symbol_t* block = new_symbol(SK_BLOCK);
    block->name = name;
    set_block_scope(block, copy);
    stmt_t* s = new_stmt(STMT_BLOCK, generate->file, generate->line);
    set_block_symbol(s, block);
    set_block_instance(s, instance_slot);
    set_block_statements(s, body ? body : new_stmt_list());
    walk_declarations(copy);
    report_unbound_in_block(copy);
    return s;
}

// "file(line): Error message", counted: the generate cannot be expanded
// and a design holding it would run with an unbound parameter.
void report_not_static(stmt_t* generate, const char* message) {
    print_line(format_message("%s(%d): Error %s", ident_name(generate->file), generate->line, message));
    ++error_count;
}

}  // namespace

stmt_t* unroll_generate(stmt_t* generate) {
    symbol_t* label = loop_label(generate);
    scope_t* blocks = new_scope();
    stmt_t* head = new_stmt_list();
    stmt_t* tail = head;
    auto append = [&](stmt_t* s) {
        add_to_scope(blocks, block_symbol(s));
        tail->next = s;
        tail = s;
    };

    if (range_t* range = loop_parameter_range(generate)) {
        static_bounds bounds;
        if (!generate_bounds(range, &bounds, blocks_walked)) {
            report_not_static(generate, "C0130 : Generation parameter specification must have constant bounds");
            return generate;
        }
        symbol_t* parameter = loop_parameter(generate);
        const char* label_text = label ? ident_name(label->name) : "";
        for (int64_t n = 0; n < bounds.count(); ++n) {
            int64_t value = bounds.at(n);
            int32_t name = intern_name_id(format_message("%s(%d)", label_text, (int)value));
            append(block_copy(generate, name, parameter, parameter_constant(parameter, value),
                              parameter_constant(parameter, value), value));
        }
    } else {
        expr_t* condition = loop_condition(generate);
        if (!condition) fatal_error("C0034 : Internal error in unroll_generate.3");
        int64_t value = 0;
        if (!generate_condition(condition, &value, blocks_walked)) {
            report_not_static(generate, "C0131 : Generate condition must be a static expression");
            return generate;
        }
        if (value) append(block_copy(generate, label ? label->name : ID_ANONYMOUS, nullptr, nullptr, nullptr));
    }

    if (label) {
        // The blocks call their own copies of the generate's subprograms.
        unlist_declared_bodies(region_decls(label));
        set_region_decls(label, blocks);
    }
    if (tail == head) return nullptr;
    tail->next = generate->next;
    return head->next;
}

namespace {

// Instance blocks, or references to a body that instances share (-D1):
// each iteration's instance takes its own generic values before the body
// it shares is chosen.
bool holds_instances(stmt_t* statements) {
    for (stmt_t* s = statements ? statements->next : nullptr; s; s = s->next) {
        if (s->kind == STMT_INSTANCE_REF) return true;
        if (s->kind == STMT_BLOCK && (block_instance(s) || holds_instances(block_statements(s)))) return true;
        if (s->kind == STMT_GENERATE && holds_instances(loop_statements(s))) return true;
    }
    return false;
}

}  // namespace

bool expands_before_flattening(stmt_t* generate) {
    if (!holds_instances(loop_statements(generate))) return false;
    bool holds = false;
    return generate_holds(generate, blocks_walked, &holds);
}
