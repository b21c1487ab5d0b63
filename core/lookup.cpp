/*
 * Decides which declaration a name denotes by walking its visible symbols with one shared
 * iterator. start_at places the iterator in a frame, next_lookup or next_scan_lookup hands out one
 * matching symbol per call, and next_frame moves outward and then on to the use-visible frames.
 * The operations built on this differ in how they choose: first found, wanted kind, expected type,
 * or profile. Since the iterator is global, those that iterate hold a lookup_state_guard, which
 * restores an outer iteration on each way out. Some report an undefined name and return a
 * substitute symbol, while others return null.
 */
#include "lookup.h"

#include "ident_table.h"
#include "messages.h"
#include "object_names.h"
#include "payload_access.h"
#include "scopes.h"
#include "static_values.h"
#include "types.h"

// The iterator begins exhausted (pass 3), so asking for a symbol before any start gives null.
lookup_iterator_t lookup_iterator = {3, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, false, nullptr, 0, 0};
lookup_rules_t lookup_rules = {nullptr, nullptr};

enum { PASS_DECLARATIVE = 0, PASS_USE_VISIBLE = 1, PASS_NONE = 2, PASS_DONE = 3 };

// Bucket, name and scanning mode must be set in the iterator before this runs, because the chain
// and the by-name vectors are chosen from them. A null frame clears all cursors.
static void enter_frame(scope_frame_t* frame) {
    lookup_iterator_t& it = lookup_iterator;
    it.frame = frame;
    it.cursor = frame ? frame->buckets[it.bucket] : nullptr;
    it.scan_cursor = frame && frame->scope ? frame->scope->first : nullptr;
    // A large frame's chains grow with its declarations; its index does not
    // need walking. Entries added during the lookup are not seen, as with a
    // chain, whose new cells go before the cursor.
    it.same_name = frame && !it.scanning ? indexed_symbols(frame, it.name) : nullptr;
    it.same_left = it.same_name ? (int32_t)it.same_name->size() : 0;
    // The list iterator in a frame with a long list takes the symbols of
    // the name from the frame's list index, which holds the list as it is
    // now: links put at its head later are not seen, as with the cursor.
    it.listed = frame && it.scanning ? listed_symbols(frame, it.name) : nullptr;
    it.listed_left = it.listed ? (int32_t)it.listed->size() : 0;
    it.scan_walked = 0;
}

// Moves to the next frame to search: outward on the current stack, then
// from the declarative stack to the use-visible one, then done.
static void next_frame() {
    lookup_iterator_t& it = lookup_iterator;
    scope_frame_t* f = it.frame ? it.frame->outer : nullptr;
    // An empty use-visible stack is passed over in the same loop: the pass goes from 0 to 1, finds
    // no frame, then goes to 2 and at once to 3, which ends the lookup.
    while (!f && it.pass < PASS_DONE) {
        ++it.pass;
        if (it.pass == PASS_USE_VISIBLE) f = use_visible_frames;
        if (it.pass == PASS_NONE) it.pass = PASS_DONE;
    }
    enter_frame(f);
}

static void start_at(scope_frame_t* frame, int32_t name, bool scanning) {
    lookup_iterator.scanning = scanning;
    lookup_iterator.pass = PASS_DECLARATIVE;
    lookup_iterator.bucket = bucket_of(name);
    lookup_iterator.name = name;
    enter_frame(frame);
    // With no declarative frame the search must still reach the use-visible ones.
    if (!frame) next_frame();
}

void start_lookup(int32_t name) { start_at(declarative_frames, name, false); }

// The next symbol of the name in a frame's by-name vector, which is read
// from its end; null when none is left.
static symbol_t* next_kept(const std::vector<symbol_t*>& kept, int32_t& left, int32_t name) {
    while (left > 0) {
        // The count drops before the read, so three symbols are taken at indexes 2, 1 and 0, and
        // the next call resumes where this one stopped.
        symbol_t* s = kept[--left];
        if (s->name == name) return s;
    }
    return nullptr;
}

symbol_t* next_lookup(int32_t name) {
    // Frames without hash chains are searched through their declaration lists.
    if (!scope_rules.hashed_frames) return next_scan_lookup(name);
    lookup_iterator_t& it = lookup_iterator;
    while (it.pass < PASS_DONE) {
        if (it.same_name) {
            if (symbol_t* s = next_kept(*it.same_name, it.same_left, name)) return s;
        } else {
            while (it.cursor) {
                symbol_t* s = it.cursor->link->symbol;
                // The cursor moves on before the comparison, so that after a return the next call
                // continues behind the symbol just given.
                it.cursor = it.cursor->next;
                if (s->name == name) return s;
            }
        }
        next_frame();
    }
    return nullptr;
}

// The list iterator needs no name to start: the first call names what is
// looked up, and the frame the iterator starts in is entered then. (An
// iteration looks up one name; a call with another name searches the
// current frame again from its start.)
void start_scan_lookup() { start_at(declarative_frames, ID_ANONYMOUS, true); }

symbol_t* next_scan_lookup(int32_t name) {
    lookup_iterator_t& it = lookup_iterator;
    // start_scan_lookup leaves ID_ANONYMOUS as the name, so the first call with a real name enters
    // the frame again, now with the right by-name list.
    if (it.scanning && it.name != name) {
        it.name = name;
        enter_frame(it.frame);
    }
    while (it.pass < PASS_DONE) {
        if (it.listed) {
            if (symbol_t* s = next_kept(*it.listed, it.listed_left, name)) return s;
        } else {
            while (it.scan_cursor) {
                symbol_t* s = it.scan_cursor->symbol;
                it.scan_cursor = it.scan_cursor->next;
                ++it.scan_walked;
                if (s && s->name == name) return s;
            }
            // Reached only when the whole list has been walked, so scan_walked is then the full
            // number of links in the frame. A caller that stops early reports no length.
            if (it.frame && it.scanning) note_list_length(it.frame, it.scan_walked);
        }
        next_frame();
    }
    return nullptr;
}

// Null gives null. Resolving the aliased name may also leave the caller without a symbol, so most
// callers test the result before using it.
symbol_t* follow_alias(symbol_t* s) {
    if (s && s->kind == SK_ALIAS && (s->flags & SF_OBJECT_ALIAS))
        return resolve_selected(alias_name(s));
    return s;
}

static bool attribute_like(const symbol_t* s) {
    return s->kind == SK_ATTRIBUTE || s->kind == SK_RECORD_ELEMENT;
}

// What lookup_name and lookup_ident see of a name: the last attribute-like
// symbol, the first symbol of any other kind and the first of the wanted
// kind.
struct name_candidates {
    symbol_t* attribute = nullptr;
    symbol_t* first = nullptr;
    symbol_t* wanted = nullptr;
};

// Walks all visible symbols without stopping early, since the attribute slot holds the last one
// met. The guard ends with this function, so the caller's further lookups start from the restored
// iterator.
static name_candidates gather_candidates(int32_t name) {
    lookup_state_guard guard;
    name_candidates c;
    start_lookup(name);
    while (symbol_t* s = next_lookup(name)) {
        if (attribute_like(s))
            c.attribute = s;
        else if (!c.first)
            c.first = s;
        // Tested apart from the branches above, so an attribute-like symbol can also fill the
        // wanted slot.
        if (!c.wanted && s->kind == wanted_kind) c.wanted = s;
    }
    return c;
}

static symbol_t* choose_candidate(const name_candidates& c) {
    // A wanted_kind equal to ID_ANONYMOUS expresses no preference; the first symbol that is not
    // attribute-like is then chosen.
    return (c.wanted && wanted_kind != ID_ANONYMOUS) ? c.wanted : c.first;
}

// Steps shared by lookup_name and lookup_ident once a candidate exists.
static symbol_t* finish_candidate(int32_t name, symbol_t* candidate, symbol_t* attribute) {
    // The alias is followed first because it may lead to an enumeration literal. Literals can be
    // overloaded, so the one found is only a sign to search the name again by expected type; the
    // attribute-like symbol serves when that search gives nothing.
    candidate = follow_alias(candidate);
    if (candidate && candidate->kind == SK_ENUM_LITERAL) {
        symbol_t* literal = resolve_enum_literal(name);
        return literal ? literal : attribute;
    }
    return candidate;
}

// Reports nothing: a name without any visible symbol gives null, where lookup_ident reports an
// error and defines a substitute.
symbol_t* lookup_name(int32_t name) {
    name_candidates c = gather_candidates(name);
    symbol_t* candidate = choose_candidate(c);
    if (!candidate) return c.attribute;
    return finish_candidate(name, candidate, c.attribute);
}

static void report_undefined(int32_t name) {
    report_error(format_message("C0044 : %s is an undefined identifier", ident_name(name)));
}

symbol_t* lookup_ident(int32_t name) {
    // A tool's own rule replaces the whole operation, including the error report below.
    if (lookup_rules.lookup_ident) return lookup_rules.lookup_ident(name);
    name_candidates c = gather_candidates(name);
    symbol_t* candidate = choose_candidate(c);
    if (!candidate) {
        if (c.attribute) return c.attribute;
        // The caller gets an SK_UNDEFINED symbol instead of null and can carry on after the error.
        symbol_t* s = define_symbol(name, SK_UNDEFINED);
        report_undefined(name);
        return s;
    }
    return finish_candidate(name, candidate, c.attribute);
}

symbol_t* lookup_outer(int32_t name) {
    lookup_state_guard guard;
    // Starting in the outermost declarative frame passes over the declarations of all inner ones;
    // the iterator then continues into the use-visible frames as usual. With no declarative frame,
    // bottom is null and start_at goes straight to those.
    scope_frame_t* bottom = declarative_frames;
    while (bottom && bottom->outer) bottom = bottom->outer;
    symbol_t* first = nullptr;
    symbol_t* wanted = nullptr;
    start_at(bottom, name, false);
    while (symbol_t* s = next_lookup(name)) {
        if (!first) first = s;
        if (!wanted && s->kind == wanted_kind) wanted = s;
    }
    // A symbol of the wanted kind is returned as it is, while the first symbol has its alias
    // followed.
    if (wanted && wanted_kind != ID_ANONYMOUS) return wanted;
    return follow_alias(first);
}

symbol_t* lookup_kind(int32_t name, int32_t kind) {
    if (lookup_rules.lookup_kind) return lookup_rules.lookup_kind(name, kind);
    symbol_t* found = nullptr;
    {
        lookup_state_guard guard;
        start_lookup(name);
        while (symbol_t* s = next_lookup(name)) {
            // The kind is compared after following the alias, so an alias of a signal is found
            // when a signal is asked for, and the aliased symbol is returned.
            s = follow_alias(s);
            if (s && s->kind == kind) {
                found = s;
                break;
            }
        }
    }
    // The first literal found need not be the one the context expects, so the name is resolved
    // again by type. The inner block has already restored the iterator.
    if (found && found->kind == SK_ENUM_LITERAL) return resolve_enum_literal(name);
    return found;
}

symbol_t* lookup_ident_kind(int32_t name, int32_t kind) {
    symbol_t* s = lookup_kind(name, kind);
    if (s) return s;
    // The substitute takes the kind asked for, unlike the SK_UNDEFINED symbol of lookup_ident. A
    // tool's lookup_kind rule applies here too, through the call above.
    s = define_symbol(name, kind);
    report_undefined(name);
    return s;
}

symbol_t* lookup_subprogram(int32_t name, int32_t key) {
    lookup_state_guard guard;
    start_lookup(name);
    // The key tells overloaded subprograms of one name apart. Aliases are not followed, so an
    // alias does not match.
    while (symbol_t* s = next_lookup(name))
        if (s->kind == SK_SUBPROGRAM && subprogram_signature_key(s) == key) return s;
    return nullptr;
}

symbol_t* lookup_architecture(symbol_t* entity, int32_t name) {
    // A name of -1 asks for the entity's latest architecture and needs no search.
    if (name == -1) return entity_latest_architecture(entity);
    lookup_state_guard guard;
    start_lookup(name);
    while (symbol_t* s = next_lookup(name)) {
        s = follow_alias(s);
        if (!s || s->kind != SK_ARCHITECTURE) continue;
        symbol_t* of = architecture_entity(s);
        // Entities are compared by name, so an architecture also matches when its entity is
        // represented by another symbol of the same name.
        if (of && of->name == entity->name) return s;
    }
    return nullptr;
}

symbol_t* lookup_attribute(int32_t name) {
    // The search must come before declare_symbol, or it could find the new symbol itself. The new
    // attribute takes its type from the visible declaration, or error_type after the report, so it
    // has a type either way.
    symbol_t* visible = lookup_kind(name, SK_ATTRIBUTE);
    symbol_t* attr = new_symbol_node();
    attr->name = name;
    attr->kind = SK_ATTRIBUTE;
    alloc_payload(attr);
    declare_symbol(attr);
    if (visible) {
        set_attribute_type(attr, attribute_type(visible));
    } else {
        report_error(format_message("C0044 : %s is an undefined attribute", ident_name(name)));
        set_attribute_type(attr, error_type);
    }
    return attr;
}

// Picks the symbol whose type matches the earliest entry of type_context. With the context T1, T2,
// a literal of type T2 is met first and becomes best at depth 2; a later one of type T1 replaces
// it at depth 1, and the search stops because nothing can be better. Between equal depths the
// symbol met first stays.
symbol_t* resolve_enum_literal(int32_t name) {
    int32_t best_depth = 100000;
    symbol_t* best = nullptr;
    symbol_t* fallback = nullptr;
    {
        lookup_state_guard guard;
        start_lookup(name);
        while (best_depth >= 2) {
            symbol_t* s = next_lookup(name);
            if (!s) break;
            if (attribute_like(s)) continue;
            symbol_t* type = element_base_type(ident_type(s));
            bool became_best = false;
            // Without expected types the first symbol that is not attribute-like is taken, and
            // depth 0 ends the loop.
            if (!type_context) {
                if (0 < best_depth) {
                    best = s;
                    best_depth = 0;
                    became_best = true;
                }
            } else {
                int32_t depth = 1;
                for (list_cell_t* c = type_context; c; c = c->next, ++depth) {
                    if (type_or_element_matches(c->elem, type)) {
                        if (depth < best_depth) {
                            best = s;
                            best_depth = depth;
                            became_best = true;
                        }
                        break;
                    }
                }
            }
            // Keeps the first symbol that was not an improvement when met, so that a name matching
            // no expected type still gives a symbol rather than null.
            if (!became_best && !fallback) fallback = s;
        }
    }
    if (!best) return fallback;
    // An alias that leads nowhere gives way to the fallback, which may itself be null.
    symbol_t* r = follow_alias(best);
    return r ? r : fallback;
}

// The same result type: the very same symbol, or the same named type read in
// twice (a package's declarations read back from its object file and the
// same library unit made visible again by a use clause of its body).
static bool same_result_type(const symbol_t* a, const symbol_t* b) {
    // Two null results are equal here, which lets procedures match each other; a function never
    // matches a procedure. Anonymous types match by identity alone.
    if (a == b) return true;
    return a && b && a->kind == b->kind && a->name == b->name && a->name != ID_ANONYMOUS &&
           !distinct_namesakes(const_cast<symbol_t*>(a), const_cast<symbol_t*>(b));
}

// Compares parameter names as well as types, position by position, so two subprograms with equal
// types but differently named parameters do not match.
int profile_matches(symbol_t* s, list_cell_t* params, symbol_t* result) {
    if (!s || s->kind != SK_SUBPROGRAM) return 0;
    if (!same_result_type(subprogram_result(s), result)) return 0;
    list_cell_t* a = subprogram_params(s);
    list_cell_t* b = params;
    for (; a && b; a = a->next, b = b->next) {
        if (!a->elem || !b->elem || a->elem->name != b->elem->name) return 0;
        if (!type_compatible(ident_type(a->elem), ident_type(b->elem)) ||
            distinct_namesakes(ident_type(a->elem), ident_type(b->elem)))
            return 0;
    }
    // Both lists must end together; one left over means a different number of parameters.
    return !a && !b;
}

symbol_t* find_local_subprogram(int32_t name, list_cell_t* params, symbol_t* result) {
    if (!declarative_frames) return nullptr;
    // Reads the innermost frame's chain directly, so the shared iterator is untouched and no guard
    // is needed. Names share buckets by their low ten bits (ids 5 and 1029 both fall in bucket 5),
    // hence the name test below.
    for (bucket_cell_t* c = declarative_frames->buckets[bucket_of(name)]; c; c = c->next) {
        symbol_t* s = c->link->symbol;
        if (s->name == name && profile_matches(s, params, result)) return s;
    }
    return nullptr;
}

// Finds the frame that declares the object and looks outward from it. If that frame or one around
// it belongs to a subprogram, the access is accepted; otherwise it is reported. The function does
// not test whether a pure function is being analysed, so the caller must know that.
void check_pure_access(symbol_t* name) {
    symbol_t* object = object_of_name(name);
    if (!object) return;
    scope_frame_t* frame = nullptr;
    {
        lookup_state_guard guard;
        start_lookup(object->name);
        while (symbol_t* s = next_lookup(object->name)) {
            if (s == object) {
                // The frame has to be copied out here, because the guard restores the iterator at
                // the end of the block.
                frame = lookup_iterator.frame;
                break;
            }
        }
    }
    // An object that the lookup does not reach is not reported.
    if (!frame) return;
    for (scope_frame_t* f = frame; f; f = f->outer)
        if (f->owner && f->owner->kind == SK_SUBPROGRAM) return;
    report_error("C0157 : Illegal variable or signal access in PURE function");
}

// Tells whether the object has a default, as 1 or 0. Only variables, signals and generics may be
// passed; another kind ends in a fatal error.
int default_expr(symbol_t* object) {
    switch (object->kind) {
    case SK_VARIABLE:
    case SK_SIGNAL:
        return object_default(object) != nullptr;
    case SK_GENERIC:
        return value_payload(object)->default_expr != nullptr;
    default:
        fatal_error("C0034 : Internal error: default_expr");
    }
}

// Takes parameter symbols on one side and bare types on the other, so names play no part. Two
// empty lists match; lists of unequal length do not.
int params_match(list_cell_t* params, list_cell_t* types) {
    for (; params && types; params = params->next, types = types->next)
        if (!type_compatible(ident_type(params->elem), types->elem)) return 0;
    return !params && !types;
}

static bool signature_selects(symbol_t* s, const signature_t* sig) {
    if (s->kind == SK_ENUM_LITERAL)
        return !sig->types && sig->result && types_match(sig->result, value_payload(s)->type);
    if (s->kind != SK_SUBPROGRAM) return false;
    symbol_t* result = subprogram_result(s);
    // A signature without a result selects only procedures, and one with a result only functions.
    bool result_ok = (!sig->result && !result) || (sig->result && result && types_match(result, sig->result));
    return result_ok && params_match(subprogram_params(s), sig->types);
}

symbol_t* resolve_signature(symbol_t* s, const signature_t* signature) {
    if (!s) return nullptr;
    symbol_t* match = nullptr;
    int32_t matches = 0;
    {
        lookup_state_guard guard;
        start_scan_lookup();
        // The given symbol is tested first, whether or not the iterator would reach it; the inner
        // loop then skips it so that it is not counted twice.
        symbol_t* candidate = s;
        while (candidate) {
            if (signature_selects(candidate, signature)) {
                match = candidate;
                ++matches;
            }
            do candidate = next_scan_lookup(s->name);
            while (candidate == s);
        }
    }
    if (matches == 0) {
        // The given symbol is returned after the error, so a null result comes only from a null
        // argument.
        report_error("C0163 : Signature does not match any VISIBLE subprogram or enumeration literal profile");
        return s;
    }
    // After this error the last match is still returned: if the given symbol and one other both
    // fit, matches is 2 and the other is the result.
    if (matches > 1) report_error("C0164 : Signature matches more than one profile");
    return match;
}

// Looks for a function with exactly one parameter, of an unconstrained array type, whose element
// type matches the subtype and whose result is compatible with it. For std_ulogic, a function from
// std_ulogic_vector to std_ulogic has this shape. The first one found is taken, without checking
// for further matches.
symbol_t* lookup_resolution_function(int32_t name, symbol_t* subtype) {
    lookup_state_guard guard;
    start_lookup(name);
    while (symbol_t* s = next_lookup(name)) {
        if (s->kind != SK_SUBPROGRAM || !subprogram_result(s)) continue;
        list_cell_t* params = subprogram_params(s);
        if (!params || params->next || !params->elem) continue;
        symbol_t* array = ident_type(params->elem);
        if (!array || array->kind != SK_UNCONSTRAINED_ARRAY) continue;
        if (type_compatible(subtype, subprogram_result(s)) &&
            types_match(subtype, array_element(array)))
            return s;
    }
    return nullptr;
}
