/*
 * Parses names: the first identifier or operator string is looked up, and its suffixes are wrapped
 * around it from left to right as selected, indexed, slice, attribute and call nodes. parse_name
 * and parse_name_of share finish_name, which resolves a leading call, runs the suffix loop of
 * name_part and checks the result; parse_unit_name goes straight to selected_suffix. Shared state
 * steers the work: wanted_kind narrows lookups and is restored after each detour, type contexts
 * surround index expressions, and last_name_id, selected_prefix and selected_scope in the parser
 * tell callers what was read.
 */
#include "names.h"
#include "libraries.h"
#include "object_names.h"
#include "parse_routines.h"
#include "parser.h"
#include "semantic_checks.h"
#include "subprograms.h"

#include "analyzer.h"
#include "attributes.h"
#include "call_resolution.h"
#include "calls.h"
#include "expressions.h"
#include "folding.h"
#include "ident_table.h"
#include "lexer.h"
#include "messages.h"
#include "nesting_limit.h"
#include "object_header.h"
#include "payload_access.h"
#include "predefined.h"
#include "ranges.h"
#include "scopes.h"
#include "token_sets.h"
#include "types.h"

static bool is_array(const symbol_t* t) {
    return t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY);
}

// The kinds that selected_suffix walks into at a dot. Subprograms are not among them;
// selected_in_subprogram handles those first.
bool is_region_kind(int32_t kind) {
    switch (kind) {
    case SK_ENTITY: case SK_ARCHITECTURE: case SK_BLOCK: case SK_PROCESS: case SK_LOOP_LABEL:
    case SK_PACKAGE: case SK_LIBRARY: case SK_CONFIGURATION:
        return true;
    default:
        return false;
    }
}

bool is_object_kind(int32_t kind) {
    return kind == SK_SIGNAL || kind == SK_VARIABLE || kind == SK_CONSTANT || kind == SK_GENERIC ||
           kind == SK_FILE_OBJECT;
}

// 500 is the answer for a text that is no operator and for one whose class is not a reserved word.
// selected_suffix tests for it before it takes a string suffix as a predefined operator.
int32_t operator_symbol_id(const char* text) {
    int32_t cls, id;
    if (!operator_designator(text, &cls, &id)) return 500;
    if (cls == IDENT_RESERVED) return id;
    return 500;
}

int32_t parse_identifier(Parser& p, set_t* follow) { return accept_name(p, follow); }

// The message names last_name_id, so the caller must have set it to the identifier in question.
void undefined_name(Parser& p, const char* what) {
    if (!what)
        report_error(p.lexer.position(), format_message("C0044 : %s is an undefined identifier", ident_name(p.last_name_id)));
    else
        report_error(p.lexer.position(), format_message("C0044 : %s is an undefined %s", ident_name(p.last_name_id), what));
}

const char* kind_word(int32_t kind) {
    switch (kind) {
    case 2: case 7: case 8: case 9: case 10: case 11: case 38: return "type";
    case 4: return "subtype";
    case 13: case 18: return "variable";
    case 16: case 39: return "constant";
    case 17: return "signal";
    case 19: return "alias";
    case 20: return "component";
    case 25: return "subprogram";
    case 26: return "architecture";
    case 27: return "entity";
    case 29: return "block";
    case 30: case 40: case 41: case 42: return "label";
    case 31: return "package";
    case 43: return "process";
    case 44: return "instance";
    default: return "";
    }
}

symbol_t* alias_target(symbol_t* s) {
    if (s && s->kind == SK_ALIAS) return alias_name(s);
    return s;
}

// A subtype that names a resolution function stands for its base.
static symbol_t* without_resolution(symbol_t* t) {
    while (t && t->kind == SK_SUBTYPE && subtype_resolution(t)) t = subtype_base(t);
    return t;
}

// After resolution subtypes are peeled off, either the same symbol or an equal name is enough. Two
// nulls count as the same mark, a single null does not.
int same_type_mark(symbol_t* a, symbol_t* b) {
    a = without_resolution(a);
    b = without_resolution(b);
    return a == b || (a && b && a->name == b->name);
}

// The array type behind a name used as a prefix, or null.
static symbol_t* prefix_array(symbol_t* prefix) {
    symbol_t* t = without_resolution(ident_type(prefix));
    symbol_t* s = strip_subtypes(t);
    // An access value is dereferenced implicitly when it is indexed, so the designated type is the
    // one that counts.
    if (s && s->kind == SK_ACCESS_TYPE) t = access_designated(s);
    t = without_resolution(t);
    while (t && t->kind == SK_SUBTYPE && !subtype_constraint(t)) t = subtype_base(t);
    // A subtype that still carries a constraint stops the loop above and gives null.
    // parenthesised_suffix then parses the indexes without an expected type and compares none of
    // them.
    return is_array(t) ? t : nullptr;
}

// `(` after the value of a predefined attribute whose value is an array
// (`integer'image(x)(1)`, `s'delayed(t)(i)`) indexes or slices that value.
static bool indexes_attribute_value(Parser& p, symbol_t* a) {
    return p.token().code == TK_LPAREN && a && a->kind == SK_ATTRIBUTE_NAME && prefix_array(a);
}

// The expected type of an index expression: the base recorded in the index constraint, else the
// index itself.
static symbol_t* index_type_of(symbol_t* index) {
    range_t* constraint = index && index->kind == SK_SUBTYPE ? subtype_constraint(index) : nullptr;
    if (constraint && constraint->base) return constraint->base;
    return index;
}

static symbol_t* slice_node(symbol_t* prefix, range_t* r) {
    symbol_t* s = new_symbol(SK_SLICE_NAME);
    set_name_prefix(s, prefix);
    set_slice_range(s, r);
    return s;
}

// Reinterprets an indexed name as a function call when the prefix's name also denotes a subprogram
// that accepts the indexes as actuals. On success the node is rewritten in place, so whoever holds
// it sees the call; on 0 the node is unchanged.
int index_as_call(symbol_t* indexed, list_cell_t* index_types) {
    symbol_t* prefix = name_prefix(indexed);
    if (!prefix || prefix->name == ID_ANONYMOUS) return 0;
    int32_t saved = wanted_kind;
    // Only this one lookup is limited to subprograms. The old value must be back before the
    // overload resolution below.
    wanted_kind = SK_SUBPROGRAM;
    symbol_t* f = lookup_name(prefix->name);
    wanted_kind = saved;
    if (!f || f->kind != SK_SUBPROGRAM) return 0;
    list_cell_t* actuals = nullptr;
    list_cell_t** tail = &actuals;
    list_cell_t* t = index_types;
    // The types advance in step with the indexes; an index past the end of the type list gets
    // error_type.
    for (auto* c = indexed_indexes(indexed); c; c = c->next, t = t ? t->next : nullptr) {
        *tail = new_list_cell(expression_association(c->expr, t ? t->elem : error_type), nullptr);
        tail = &(*tail)->next;
    }
    symbol_t* chosen = resolve_overload(nullptr, prefix->name, actuals, 1);
    if (!chosen) {
        free_symbol_list(actuals);
        return 0;
    }
    indexed->kind = SK_CALL;
    alloc_payload(indexed);
    set_call_subprogram(indexed, chosen);
    // The call keeps the actuals from here on; only the failure path above frees them.
    set_call_args(indexed, actuals);
    return 1;
}

// Tries to read `f(i)` as a call of f without actuals whose array result is indexed by i. Null
// means that this reading does not fit; the actuals are left unchanged, so the caller can still
// use them as ordinary arguments. A null `wanted` accepts any element type.
symbol_t* indexed_call_result(symbol_t* region, symbol_t* subprogram, list_cell_t* actuals, symbol_t* wanted) {
    if (!actuals) return nullptr;
    for (list_cell_t* a = actuals; a; a = a->next) {
        // An index has no formal part and cannot be OPEN, so either of them rules this reading
        // out.
        symbol_t* association = a->elem;
        if (!association || association->payload[ASSOC_FORMAL] || association->payload[ASSOC_FORM] == FORM_OPEN)
            return nullptr;
    }
    symbol_t* chosen = resolve_overload(region, subprogram->name, nullptr, 1);
    symbol_t* array = chosen ? strip_subtypes(ident_type(chosen)) : nullptr;
    if (!is_array(array) || (wanted && !type_compatible(element_base_type(array), wanted))) return nullptr;
    // One index for each dimension of the result, else the actuals are no index.
    int32_t count = 0;
    for (list_cell_t* a = actuals; a; a = a->next) ++count;
    // For example, `f(1, 2)` with a one-dimensional result has count 2 against 1 and is refused.
    if (count != array_dimensions(array)) return nullptr;
    index_cell_t* indexes = nullptr;
    index_cell_t** tail = &indexes;
    for (list_cell_t* a = actuals; a; a = a->next) {
        symbol_t* association = a->elem;
        expr_t* e = word<expr_t>(association, ASSOC_EXPR);
        // An actual held as a name has no expression, while an index cell needs one, so the name
        // is wrapped in a leaf.
        if (!e) e = leaf_expr(word(association, ASSOC_NAME));
        *tail = static_cast<index_cell_t*>(alloc_mem(sizeof(index_cell_t)));
        (*tail)->expr = e;
        tail = &(*tail)->next;
    }
    symbol_t* indexed = new_symbol(SK_INDEXED_NAME);
    symbol_t* call = new_symbol(SK_CALL);
    // The call gets no arguments, because the actuals have become the indexes of the outer node.
    set_call_subprogram(call, chosen);
    set_name_prefix(indexed, call);
    set_indexed_indexes(indexed, indexes);
    return indexed;
}

// A type mark, alone or with a range constraint, as the discrete range of a
// slice: `v(idx)`, `v(idx range 1 to 2)`.
static bool begins_subtype_slice(Parser& p) {
    // The token after the type mark decides. A mark followed by anything but `)` or RANGE, such as
    // the `(` of a type conversion, is left to the expression parser.
    if (p.token().code != TK_NAME) return false;
    symbol_t* s = lookup_name(token_value());
    if (!s || !is_type_symbol(s)) return false;
    p.lexer.peek(1);
    return p.lexer.peeked(1).code == TK_RPAREN || p.lexer.peeked(1).code == ID_RANGE;
}

// `(` after a prefix: an indexed name, a slice, or (through index_as_call)
// a function call.
static symbol_t* parenthesised_suffix(Parser& p, symbol_t* prefix, set_t* follow) {
    // TO and DOWNTO stand in the follow set because the first expression is parsed before it is
    // known whether it is an index or the left bound of a slice.
    follow_set f(follow, {TK_RPAREN, TK_COMMA, ID_TO, ID_DOWNTO});
    accept(p, TK_LPAREN, f);
    // The indexes and bounds are expressions, also inside the name of a
    // target (`v(5 downto f(2)) := ...`): the calls in them are functions.
    int32_t saved_context = p.procedure_call_context;
    p.procedure_call_context = 0;
    if (begins_subtype_slice(p)) {
        range_t* r = discrete_range(p, f);
        // Each way out restores the context before `)` is accepted, so what follows the
        // parentheses is parsed in the caller's context.
        p.procedure_call_context = saved_context;
        accept(p, TK_RPAREN, follow);
        return slice_node(prefix, r);
    }
    symbol_t* array = prefix_array(prefix);
    list_cell_t* index = array ? array_indexes(array) : nullptr;
    // Nothing is pushed when the prefix is no known array; the pop below tests the same condition,
    // which keeps the context stack balanced.
    if (index) push_type_context(index_type_of(index->elem));
    symbol_t* first_type = nullptr;
    expr_t* first = parse_expression(p, &first_type, f);
    if (index) pop_type_context();

    symbol_t* result;
    // `v(a'range)` contains no TO or DOWNTO, so it shows up as an expression that is a lone
    // attribute leaf. It must be caught before the next branch, which would make it an index.
    if (first && first->op == 0 && first->leaf && first->leaf->kind == SK_ATTRIBUTE_NAME &&
        attribute_name_attribute(first->leaf) &&
        (attribute_name_attribute(first->leaf)->name == ID_RANGE_ATTRIBUTE ||
         attribute_name_attribute(first->leaf)->name == ID_REVERSE_RANGE)) {
        range_t* r = parse_range(new_range(), first->leaf);
        // The name checks report a slice outside the prefix's index range.
        result = slice_node(prefix, r);
    } else if (p.token().code != ID_TO && p.token().code != ID_DOWNTO) {
        symbol_t* node = new_symbol(SK_INDEXED_NAME);
        set_name_prefix(node, prefix);
        index_cell_t* cells = static_cast<index_cell_t*>(alloc_mem(sizeof(index_cell_t)));
        cells->expr = first;
        set_indexed_indexes(node, cells);
        // The types are kept in a list parallel to the index cells because index_as_call needs
        // them to build typed actuals.
        list_cell_t* types = new_list_cell(first_type, nullptr);
        list_cell_t* types_tail = types;
        bool mismatch = index && !types_match(first_type, ident_type(index->elem));
        index_cell_t* last = cells;
        list_cell_t* next_index = index ? index->next : nullptr;
        while (p.token().code == TK_COMMA) {
            accept(p, TK_COMMA, f);
            if (next_index) push_type_context(index_type_of(next_index->elem));
            symbol_t* t = nullptr;
            expr_t* e = parse_expression(p, &t, f);
            // Indexes beyond the dimensions of the array are parsed without an expected type and
            // are not compared here.
            if (next_index) {
                pop_type_context();
                if (!types_match(t, ident_type(next_index->elem))) mismatch = true;
                next_index = next_index->next;
            }
            last->next = static_cast<index_cell_t*>(alloc_mem(sizeof(index_cell_t)));
            last = last->next;
            last->expr = e;
            types_tail->next = new_list_cell(t, nullptr);
            types_tail = types_tail->next;
        }
        // A mismatch is an error only if the call reading fails too. After a successful rewrite
        // the same node is a call, so the result is the node in both cases.
        if (mismatch && !index_as_call(node, types)) report_error(p.lexer.position(), "C0050 : Type mismatch of array index");
        result = node;
    } else {
        // Holds 1 for TO and 0 for DOWNTO, to be compared with get_direction below. It has to be
        // read before range_from_left_bound moves past the keyword.
        int32_t written = p.token().code == ID_TO;
        range_t* r = range_from_left_bound(p, first, first_type, f);
        // Only a slice whose bounds are known here can be refused: with
        // bounds computed at run time it may be a null slice.
        if (array && array->kind == SK_CONSTRAINED_ARRAY && index && r && r->kind != RK_EXPR && !static_range_is_empty(r)) {
            range_t* c = index->elem && index->elem->kind == SK_SUBTYPE ? subtype_constraint(index->elem) : nullptr;
            bool static_index = c && c->kind != RK_EXPR;
            // With an index of 7 downto 0, `v(0 to 3)` has written 1 against direction 0 and is
            // reported. `v(3 to 0)` is empty, so the outer test has already let it pass.
            if (static_index && get_direction(index->elem, nullptr) != written)
                report_error(p.lexer.position(), "C0093 : Slice direction must be the same as the array object");
        }
        result = slice_node(prefix, r);
    }
    p.procedure_call_context = saved_context;
    accept(p, TK_RPAREN, follow);
    return result;
}

// After `'`: an attribute name of the prefix, its parameter, and the
// checks of language attributes.
static symbol_t* attribute_name_of(Parser& p, symbol_t* prefix, set_t* follow, const char* undefined_format) {
    symbol_t* node = new_symbol(SK_ATTRIBUTE_NAME);
    set_name_prefix(node, prefix);
    // The id is taken before parse_identifier moves on. -1 marks a token that is no name and skips
    // the attribute lookup.
    int32_t id = p.token().code == TK_NAME ? token_value() : -1;
    {
        follow_set f(follow, {TK_LPAREN});
        parse_identifier(p, f);
    }
    symbol_t* attr = id >= 0 ? lookup_kind(id, SK_ATTRIBUTE) : nullptr;
    if (!attr) {
        // An unknown attribute still gets a symbol, with the placeholder's payload, so that
        // parsing can go on with a node that has an attribute.
        attr = define_symbol(id >= 0 ? id : ID_ANONYMOUS, SK_UNDEFINED);
        attr->payload = placeholder_attribute->payload;
        report_error(p.lexer.position(), format_message(undefined_format, ident_name(id)));
    }
    set_attribute_name_attribute(node, attr);
    bool language = attr->flags & SF_LANGUAGE_ATTR;
    // A `(` after 'BASE or after an attribute from ID_TRANSACTION to ID_STRUCTURE is left unread
    // for the caller. The test depends on those ids forming one unbroken range.
    bool takes_parameter = !(attr->name == ID_BASE || (attr->name >= ID_TRANSACTION && attr->name <= ID_STRUCTURE));
    if (language && p.token().code == TK_LPAREN && takes_parameter) {
        follow_set f(follow, {TK_RPAREN});
        accept(p, TK_LPAREN, f);
        // 'VALUE reads a STRING; the other attributes take a value of the prefix's type.
        push_type_context(attr->name == ID_VALUE ? string_type : is_type_symbol(prefix) ? prefix : ident_type(prefix));
        symbol_t* t = nullptr;
        set_attribute_name_parameter(node, parse_expression(p, &t, f));
        pop_type_context();
        accept(p, TK_RPAREN, follow);
    }
    // The check may return a symbol of another kind than the node, which is why callers test the
    // kind before they read the attribute. A user-defined attribute comes back as the plain node.
    if (language) return check_attribute_of_name(p, node);
    return node;
}

// Replaces an expanded name of a type, such as `lib.pkg.t`, by the type itself and returns every
// other name unchanged. name_part compares the result with the argument to learn whether an
// expanded name denotes a type.
symbol_t* expanded_type(symbol_t* name) {
    if (!name || name->kind != SK_SELECTED_NAME || !is_region_symbol(selected_base(name))) return name;
    symbol_t* named = resolve_selected(name);
    return named && is_type_symbol(named) ? named : name;
}

// Adds suffixes until a token begins none, or until the token belongs to a construct that the
// caller parses. Each suffix wraps the name built so far: `v(1).f` becomes a selected name over an
// indexed name over v.
symbol_t* name_part(Parser& p, symbol_t* prefix, set_t* follow) {
    symbol_t* named = prefix;
    // Each suffix nests the name one level deeper.
    for (int32_t suffixes = 0;; ++suffixes) {
        check_source_nesting(suffixes);
        switch (p.token().code) {
        case TK_DOT:
            named = selected_suffix(p, named, follow);
            // The name is just the package at this point; the operator itself is waiting in
            // predefined_operator_suffix.
            if (p.predefined_operator_suffix) return named;
            break;
        case TK_APOSTROPHE: {
            accept(p, TK_APOSTROPHE, follow);
            // An apostrophe followed by `(` begins a qualified expression. The apostrophe is
            // already consumed when the type mark goes back to the caller.
            if (p.token().code == TK_LPAREN) return named;
            named = expanded_type(named);
            symbol_t* a = attribute_name_of(p, named, follow, "C0044 : Undefined attribute %s");
            symbol_t* attr = a && a->kind == SK_ATTRIBUTE_NAME ? attribute_name_attribute(a) : nullptr;
            bool language = attr && (attr->flags & SF_LANGUAGE_ATTR);
            named = a;
            // After a language attribute, `(` continues the name only if the attribute's value is
            // an array; otherwise the caller gets the name with `(` still unread.
            if (language && a->kind != SK_ATTRIBUTE && p.token().code == TK_LPAREN && !indexes_attribute_value(p, a)) return named;
            break;
        }
        case TK_LPAREN:
            // A type named by an expanded name (`ieee.numeric_std.unsigned(v)`)
            // begins a type conversion, which the caller parses.
            if (expanded_type(named) != named) return named;
            named = parenthesised_suffix(p, named, follow);
            break;
        default:
            return named;
        }
    }
}

// Does the apostrophe step of name_part for a prefix settled beforehand, as finish_name needs
// after a signature. The apostrophe may already have been consumed.
symbol_t* attribute_suffix(Parser& p, symbol_t* prefix, set_t* follow) {
    if (p.token().code == TK_APOSTROPHE) accept(p, TK_APOSTROPHE, follow);
    symbol_t* a = attribute_name_of(p, prefix, follow, "C0044 : Undefined attribute: %s");
    if ((a && a->kind == SK_ATTRIBUTE_NAME) || p.token().code == TK_LPAREN) {
        if (p.token().code == TK_LPAREN && a && a->kind == SK_ATTRIBUTE_NAME && !indexes_attribute_value(p, a)) return a;
        return name_part(p, a, follow);
    }
    return a;
}

// Reads what stands after a dot. `*simple` becomes 0 only for ALL; the operator string case does
// not write it, so callers must set it to 1 beforehand.
int32_t parse_suffix(Parser& p, int32_t* simple, set_t* follow) {
    switch (p.token().code) {
    case ID_ALL:
        accept(p, ID_ALL, follow);
        *simple = 0;
        return 0;
    case TK_CHARACTER:
        *simple = 1;
        return expect_character_literal(p, follow);
    case TK_STRING: {
        int32_t id = operator_symbol_id(p.lexer.string(p.token().value));
        accept(p, TK_STRING, follow);
        return id;
    }
    default:
        *simple = 1;
        return parse_identifier(p, follow);
    }
}

// Suffix 0 without SF_NAME_SUFFIX stands for `.all`, matching what parse_suffix returns for it.
static symbol_t* selected_node(symbol_t* prefix, int32_t suffix, int32_t simple) {
    symbol_t* s = new_symbol(SK_SELECTED_NAME);
    set_name_prefix(s, prefix);
    set_selected_suffix(s, suffix);
    if (simple) s->flags |= SF_NAME_SUFFIX;
    return s;
}

// The declaration that the suffix of an expanded name denotes.
static symbol_t* expanded_suffix(Parser& p, symbol_t* prefix, int32_t id) {
    symbol_t* s = nullptr;
    bool library = prefix->kind == SK_LIBRARY;
    // Under these library names a declaration found by lookup_outer takes precedence over the
    // units in the library's own scope.
    if (prefix->name == ID_WORK || prefix->name == ID_STD || prefix->name == p.index_library_id) {
        symbol_t* outer = lookup_outer(id);
        if (outer && outer != prefix) {
            s = outer;
            // If the outer declaration has another kind than the wanted one, the library may still
            // hold a unit of the right kind; if it does not, the outer declaration stays.
            // ID_ANONYMOUS in wanted_kind means that any kind will do.
            if (wanted_kind != ID_ANONYMOUS && s->kind != wanted_kind && library) {
                load_unit_of(prefix, id);
                symbol_t* in_library = find_in_scope(ident_scope(prefix), id);
                if (in_library && in_library->kind == wanted_kind) s = in_library;
            }
        }
    }
    if (!s) {
        // A library's scope holds only the units of files loaded so far, so the unit is loaded
        // before the scope is searched.
        if (library) load_unit_of(prefix, id);
        s = find_in_scope(ident_scope(prefix), id);
    }
    return s;
}

// Searches the open declarative frames from the innermost outward. A subprogram of the right name
// that does not declare the id does not end the search, so an enclosing one of the same name is
// tried next.
symbol_t* enclosing_subprogram_declaration(int32_t subprogram_name, int32_t id) {
    for (scope_frame_t* frame = declarative_frames; frame; frame = frame->outer) {
        symbol_t* owner = frame->owner;
        if (!owner || owner->kind != SK_SUBPROGRAM || owner->name != subprogram_name) continue;
        if (symbol_t* declared = find_in_scope(frame->scope, id)) return declared;
    }
    return nullptr;
}

// The declaration a subprogram prefix followed by `.name` selects, or null.
static symbol_t* selected_in_subprogram(Parser& p, symbol_t* prefix) {
    // Only looks ahead and consumes nothing, so after a null result selected_suffix can still read
    // the dot in another way.
    if (!prefix || prefix->kind != SK_SUBPROGRAM || p.token().code != TK_DOT) return nullptr;
    p.lexer.peek(1);
    if (p.lexer.peeked(1).code != TK_NAME) return nullptr;
    return enclosing_subprogram_declaration(prefix->name, p.lexer.peeked(1).value);
}

// Parses a run of dotted suffixes. While the prefix is a region, each suffix is looked up in its
// scope; once a declaration that is no region is reached, the remaining dots become selected nodes
// without any lookup. In `work.pkg.rec.field`, WORK and pkg are walked, rec becomes a selected
// name over pkg, and the last loop wraps it with field.
symbol_t* selected_suffix(Parser& p, symbol_t* prefix, set_t* follow) {
    // Cleared so that afterwards they describe this name alone; they stay null when no region was
    // walked.
    p.selected_prefix = nullptr;
    p.selected_scope = nullptr;
    symbol_t* region = prefix;
    symbol_t* result = prefix;
    bool subprogram = false;
    if (symbol_t* declared = selected_in_subprogram(p, region)) {
        accept(p, TK_DOT, follow);
        int32_t simple = 1;
        p.last_name_id = parse_suffix(p, &simple, follow);
        return declared;
    }
    if (region && is_region_kind(region->kind) && p.token().code == TK_DOT) {
        for (;;) {
            accept(p, TK_DOT, follow);
            int32_t simple = 1;
            bool operator_symbol = p.token().code == TK_STRING;
            int32_t id = parse_suffix(p, &simple, follow);
            p.last_name_id = id;
            p.selected_scope = ident_scope(region);
            // A package can be reached by selection without a use clause, so it is entered in the
            // context list here.
            if (region->kind == SK_PACKAGE) add_unit_to_context(region);
            p.selected_prefix = region;
            if (!simple) {
                // `lib.all` may refer to any unit of the library, so every object file is loaded,
                // not just one.
                if (region->kind == SK_LIBRARY) load_whole_library(region);
                return selected_node(region, 0, 0);
            }
            symbol_t* s = expanded_suffix(p, region, id);
            // A predefined operator of the package's types, which no symbol
            // declares: the expression parser applies it to the actuals.
            if (!s && operator_symbol && id != 500 && p.operator_suffix_allowed && region->kind == SK_PACKAGE &&
                p.token().code == TK_LPAREN) {
                p.predefined_operator_suffix = id;
                return region;
            }
            if (!s) {
                report_error(p.lexer.position(), format_message("C0044 : Undefined suffix in selected name: %s", ident_name(id)));
                s = placeholder_constant;
            }
            // Only a subprogram followed by `(` is resolved as a call, after the loop. Without
            // actuals it falls through to the next test and becomes a selected name.
            if (s->kind == SK_SUBPROGRAM && p.token().code == TK_LPAREN) {
                result = s;
                subprogram = true;
                break;
            }
            if (!is_region_kind(s->kind)) {
                result = selected_node(region, id, simple);
                break;
            }
            result = s;
            // A name that ends at a region returns the region's own symbol, not a selected node.
            if (p.token().code != TK_DOT) break;
            region = s;
        }
    }
    if (subprogram) result = resolve_call(p, p.selected_prefix, result, follow);
    // Also handles the elements selected from the result of a call, as in `pkg.f(x).field`.
    while (p.token().code == TK_DOT) {
        accept(p, TK_DOT, follow);
        int32_t simple = 1;
        int32_t id = parse_suffix(p, &simple, follow);
        p.last_name_id = id;
        result = selected_node(result, id, simple);
    }
    return result;
}

// Steps shared by parse_name and parse_name_of once the first identifier
// is read: a call, the suffixes, a signature and the checks.
static symbol_t* finish_name(Parser& p, symbol_t* s, int32_t id, set_t* follow) {
    // Signals, variables, constants and aliases keep the `(` as an index or slice. Any other
    // symbol may share its name with a subprogram, so a second lookup asks for subprograms only.
    if (s && p.token().code == TK_LPAREN && (s->kind == SK_SUBPROGRAM || !(s->kind == SK_SIGNAL || s->kind == SK_VARIABLE ||
                                                                        s->kind == SK_CONSTANT || s->kind == SK_ALIAS))) {
        int32_t saved = wanted_kind;
        wanted_kind = SK_SUBPROGRAM;
        symbol_t* sub = lookup_name(id);
        wanted_kind = saved;
        if (s->kind == SK_SUBPROGRAM)
            s = resolve_call(p, nullptr, s, follow);
        else if (sub && sub->kind == SK_SUBPROGRAM)
            s = resolve_call(p, nullptr, sub, follow);
    }
    // For an undeclared name the suffixes are still parsed over a placeholder, so that their
    // tokens are consumed; the caller is then told by null.
    symbol_t* result = name_part(p, s ? s : placeholder_constant, follow);
    if (!s) result = nullptr;
    // A signature selects one overload and may stand only in front of an attribute, as in
    // `f[integer return bit]'a`.
    if (vhdl93 && p.token().code == TK_LBRACKET && !p.signature_suppressed) {
        signature_t signature = {nullptr, nullptr};
        signature_into(p, &signature, follow);
        if (p.token().code == TK_APOSTROPHE && result)
            result = attribute_suffix(p, resolve_signature(result, &signature), follow);
        else
            report_error(p.lexer.position(), "C0162 : Not expecting signature in name");
    }
    if (!result) return nullptr;
    check_name(p, result);
    if (result->kind == SK_ATTRIBUTE) report_error(p.lexer.position(), "C0092 : Expecting a name not an attribute name");
    return result;
}

// Returns null when the first identifier is not declared and gives no message for that here;
// last_name_id is set, so the caller can report it through undefined_name.
symbol_t* parse_name(Parser& p, set_t* follow) {
    int32_t id;
    if (p.token().code == TK_STRING) {
        id = operator_symbol_id(p.lexer.string(p.token().value));
        accept(p, TK_STRING, follow);
    } else {
        follow_set f(follow, {TK_LPAREN, TK_DOT, TK_APOSTROPHE, TK_LBRACKET});
        id = parse_identifier(p, f);
    }
    p.last_name_id = id;
    symbol_t* s = lookup_name(id);
    // When an entity is wanted and the lookup finds none, the unit is taken from WORK. A dot after
    // the identifier means it is only a prefix, so this step is skipped.
    if (wanted_kind == SK_ENTITY && p.token().code != TK_DOT && (!s || s->kind != SK_ENTITY))
        if (symbol_t* unit = use_work_unit(id)) s = unit;
    symbol_t* result = finish_name(p, s, id, follow);
    // An alias of an object stays an alias, while an alias of anything else, such as a type, is
    // replaced by what it names.
    if (result && result->kind == SK_ALIAS) {
        symbol_t* aliased = alias_name(result);
        if (aliased && !is_object_kind(aliased->kind)) result = aliased;
    }
    return result;
}

// For a caller that has already looked the identifier up: `found` takes the place of the lookup,
// and null is treated as undeclared. The identifier itself must still be the current token.
symbol_t* parse_name_of(Parser& p, symbol_t* found, set_t* follow) {
    int32_t id;
    {
        follow_set f(follow, {TK_LPAREN, TK_DOT, TK_APOSTROPHE, TK_LBRACKET});
        id = parse_identifier(p, f);
    }
    p.last_name_id = id;
    return finish_name(p, found, id, follow);
}

// Accepts dotted suffixes only and, unlike parse_name, does not run check_name. An undeclared
// first identifier is reported here and replaced by placeholder_unit, so its suffixes are still
// parsed.
symbol_t* parse_unit_name(Parser& p, set_t* follow) {
    int32_t id;
    {
        follow_set f(follow, {TK_DOT});
        id = parse_identifier(p, f);
    }
    p.last_name_id = id;
    symbol_t* s = lookup_name(id);
    if (wanted_kind == SK_ENTITY && p.token().code != TK_DOT && (!s || s->kind != SK_ENTITY))
        if (symbol_t* unit = use_work_unit(id)) s = unit;
    if (!s) {
        report_error(p.lexer.position(), format_message("C0044 : Undefined selected name: %s", ident_name(id)));
        s = placeholder_unit;
    }
    if (s->kind == SK_SUBPROGRAM) s = resolve_call(p, nullptr, s, follow);
    return selected_suffix(p, s, follow);
}
