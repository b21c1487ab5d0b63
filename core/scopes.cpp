/*
 * Keeps the nested scopes of declarations and finds symbols in them. A scope is a linked list that
 * takes new declarations at its head; a frame opens a scope on one of three stacks and can add
 * hash buckets by name, and long ones also get an index. New symbols go from define_symbol through
 * the duplicate check into the innermost declarative frame, which updates list and buckets
 * together. Changes elsewhere in a list mark the list indexes stale, and the next lookup rebuilds
 * them. init_scopes has to come first, then the building of STANDARD, then
 * init_predefined_objects.
 */
#include "scopes.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "ident_table.h"
#include "lookup.h"
#include "messages.h"
#include "payload_access.h"
#include "predefined.h"
#include "static_values.h"
#include "types.h"

scope_frame_t* declarative_frames = nullptr;
scope_frame_t* use_visible_frames = nullptr;
scope_frame_t* extra_frames = nullptr;
scope_frame_t* library_frame = nullptr;
int_stack_t* saved_use_tops = nullptr;
int32_t hidden_decl_mode = 0;
int32_t wanted_kind = ID_ANONYMOUS;

symbol_t* error_type = nullptr;
scope_t* empty_scope = nullptr;
symbol_t* placeholder_subprogram = nullptr;
symbol_t* placeholder_component = nullptr;
symbol_t* placeholder_signal = nullptr;
symbol_t* placeholder_variable = nullptr;
symbol_t* placeholder_constant = nullptr;
symbol_t* placeholder_entity = nullptr;
symbol_t* placeholder_package = nullptr;
symbol_t* placeholder_unit = nullptr;
symbol_t* placeholder_attribute = nullptr;
expr_t* default_report_expr = nullptr;
expr_t* default_severity_expr = nullptr;
scope_rules_t scope_rules = {true, nullptr, nullptr};

scope_t* new_scope() { return static_cast<scope_t*>(alloc_node(sizeof(scope_t))); }

// The symbols of each name in the reverse of the order of the frame's chains
// (oldest first), so that a new declaration, which heads its chain, is
// appended rather than inserted before all the others of its name.
struct frame_name_index_t {
    std::unordered_map<int32_t, std::vector<symbol_t*>> by_name;
};

// Frames with fewer cells (a package made visible in every unit) are
// searched through their chains alone: an index would cost more to build.
constexpr int32_t name_index_threshold = 2048;

static void build_name_index(scope_frame_t* frame) {
    frame->name_index = new frame_name_index_t;
    for (bucket_cell_t* head : frame->buckets)
        for (bucket_cell_t* c = head; c; c = c->next)
            frame->name_index->by_name[c->link->symbol->name].push_back(c->link->symbol);
    for (auto& entry : frame->name_index->by_name) std::reverse(entry.second.begin(), entry.second.end());
}

const std::vector<symbol_t*>* indexed_symbols(scope_frame_t* frame, int32_t name) {
    static const std::vector<symbol_t*> none;
    // Null tells the caller that there is no index and the chains must be searched; an empty
    // vector is a definite answer that the frame lacks the name.
    if (!frame->name_index) return nullptr;
    auto found = frame->name_index->by_name.find(name);
    return found == frame->name_index->by_name.end() ? &none : &found->second;
}

// A frame's declaration list kept by name: for each name its symbols in the
// reverse of list order, so that the links that later come to the list's
// head are appended. `head` is the list's first link when the index was last
// brought up to date. An index made anew replaces the old one, which stays
// (as `replaced`) until the frame closes: a lookup in progress may still be
// reading its vectors.
struct frame_scan_index_t {
    decl_link_t* head = nullptr;
    bool stale = false;
    std::unordered_map<int32_t, std::vector<symbol_t*>> by_name;
    frame_scan_index_t* replaced = nullptr;
};

// Lists shorter than this are walked: an index would cost more to keep.
constexpr int32_t scan_index_threshold = 64;

// Every frame that keeps a list index, for scope_list_changed.
static std::vector<scope_frame_t*> indexed_frames;

// Adds the links from `from` up to but not including `until`. With the list C, B, A and A already
// indexed, it collects C, B and appends B, then C, so each vector still runs from the list's end
// to its head.
static void index_links(frame_scan_index_t* index, decl_link_t* from, decl_link_t* until) {
    std::vector<symbol_t*> in_order;
    for (decl_link_t* link = from; link != until; link = link->next)
        if (link->symbol) in_order.push_back(link->symbol);
    for (auto it = in_order.rbegin(); it != in_order.rend(); ++it) index->by_name[(*it)->name].push_back(*it);
}

static void make_scan_index(scope_frame_t* frame) {
    auto* index = new frame_scan_index_t;
    index->replaced = frame->scan_index;
    // Tested before scan_index is replaced: only a frame's first index registers it, so a rebuilt
    // one does not enter it in indexed_frames twice.
    if (!frame->scan_index) indexed_frames.push_back(frame);
    frame->scan_index = index;
    index->head = frame->scope ? frame->scope->first : nullptr;
    index_links(index, index->head, nullptr);
}

// Brings the index up to date with links put at the list's head; a list
// whose old head is no longer on it is indexed anew.
static void update_scan_index(scope_frame_t* frame) {
    frame_scan_index_t* index = frame->scan_index;
    decl_link_t* head = frame->scope ? frame->scope->first : nullptr;
    if (index->stale) {
        make_scan_index(frame);
        return;
    }
    if (head == index->head) return;
    // While the old head is still on the list, the walk passes only the new links. An index made
    // for an empty list has a null head, which the walk reaches at the end, so the whole list is
    // then added.
    decl_link_t* link = head;
    while (link && link != index->head) link = link->next;
    if (link != index->head) {
        make_scan_index(frame);
        return;
    }
    index_links(index, head, index->head);
    index->head = head;
}

static void free_scan_index(scope_frame_t* frame) {
    if (!frame->scan_index) return;
    // Deletes the current index and those it replaced; the frame must then leave indexed_frames,
    // since scope_list_changed would otherwise write through a freed frame.
    while (frame_scan_index_t* index = frame->scan_index) {
        frame->scan_index = index->replaced;
        delete index;
    }
    auto at = std::find(indexed_frames.begin(), indexed_frames.end(), frame);
    if (at != indexed_frames.end()) indexed_frames.erase(at);
}

const std::vector<symbol_t*>* listed_symbols(scope_frame_t* frame, int32_t name) {
    static const std::vector<symbol_t*> none;
    if (!frame->scan_index) return nullptr;
    update_scan_index(frame);
    auto found = frame->scan_index->by_name.find(name);
    return found == frame->scan_index->by_name.end() ? &none : &found->second;
}

void note_list_length(scope_frame_t* frame, int32_t length) {
    if (scope_rules.hashed_frames && !frame->scan_index && length >= scan_index_threshold) make_scan_index(frame);
}

void scope_list_changed(scope_t* scope) {
    for (scope_frame_t* frame : indexed_frames)
        if (!scope || frame->scope == scope) frame->scan_index->stale = true;
}

static void add_to_bucket(scope_frame_t* frame, decl_link_t* link) {
    auto* cell = static_cast<bucket_cell_t*>(alloc_node(sizeof(bucket_cell_t)));
    int32_t b = bucket_of(link->symbol->name);
    cell->link = link;
    cell->next = frame->buckets[b];
    frame->buckets[b] = cell;
    // Remembers which buckets the first cells went to, so that a small frame can be emptied
    // without a pass over all buckets. A number may be noted twice; free_chain leaves the head
    // null and the second visit does nothing.
    if (frame->cell_count < (int32_t)std::size(frame->first_buckets)) frame->first_buckets[frame->cell_count] = b;
    ++frame->cell_count;
    if (frame->name_index) {
        // The new cell heads its chain: it is the newest of its name.
        frame->name_index->by_name[link->symbol->name].push_back(link->symbol);
    } else if (frame->cell_count >= name_index_threshold) {
        // The new cell is already on its chain, so the build picks it up; pushing it as well would
        // list it twice.
        build_name_index(frame);
    }
}

static void free_chain(bucket_cell_t*& head) {
    while (head) {
        bucket_cell_t* next = head->next;
        free(head);
        head = next;
    }
}

static void free_buckets(scope_frame_t* frame) {
    if (frame->cell_count <= (int32_t)std::size(frame->first_buckets)) {
        for (int32_t i = 0; i < frame->cell_count; ++i) free_chain(frame->buckets[frame->first_buckets[i]]);
    } else {
        for (bucket_cell_t*& head : frame->buckets) free_chain(head);
    }
    frame->cell_count = 0;
    delete frame->name_index;
    frame->name_index = nullptr;
}

void fill_scope_buckets(scope_frame_t* frame) {
    // Clearing first lets an open frame be filled again. The list is walked from its head while
    // each cell goes to the head of its chain, so links C, B, A that share a bucket end up as A,
    // B, C.
    free_buckets(frame);
    if (!frame->scope) return;
    for (decl_link_t* link = frame->scope->first; link; link = link->next)
        if (link->symbol) add_to_bucket(frame, link);
}

static void push_frame(scope_frame_t** stack, scope_t* scope, symbol_t* owner) {
    auto* frame = static_cast<scope_frame_t*>(alloc_node(sizeof(scope_frame_t)));
    frame->scope = scope;
    frame->owner = owner;
    frame->outer = *stack;
    if (scope_rules.hashed_frames) fill_scope_buckets(frame);
    *stack = frame;
}

static void pop_frame(scope_frame_t** stack) {
    scope_frame_t* top = *stack;
    if (!top) return;
    *stack = top->outer;
    // Buckets and indexes belong to the frame and go with it. The scope and its links stay, so
    // that it can be opened again.
    free_buckets(top);
    free_scan_index(top);
    free(top);
}

void push_scope(scope_t* scope, symbol_t* owner) { push_frame(&declarative_frames, scope, owner); }
void pop_scope() { pop_frame(&declarative_frames); }

void push_use_scope(scope_t* scope, symbol_t* owner) {
    // A null scope pushes nothing, so a pop meant to match it would take off another frame.
    if (scope) push_frame(&use_visible_frames, scope, owner);
}
void pop_use_scope() { pop_frame(&use_visible_frames); }

void push_extra_scope(scope_t* scope, symbol_t* owner) { push_frame(&extra_frames, scope, owner); }
void pop_extra_scope() { pop_frame(&extra_frames); }

// The frame pointer is kept as a 32-bit integer, which holds it because word_t is asserted to be 4
// bytes. The frames open now must stay open until the matching restore, or it would bring back a
// freed frame.
void save_use_scopes() { push_int(&saved_use_tops, (int32_t)reinterpret_cast<intptr_t>(use_visible_frames)); }

void restore_use_scopes() {
    use_visible_frames = reinterpret_cast<scope_frame_t*>((intptr_t)pop_int(&saved_use_tops));
}

scope_t* current_scope() { return declarative_frames ? declarative_frames->scope : nullptr; }

void current_scope_info(scope_t** scope, symbol_t** owner) {
    *scope = declarative_frames ? declarative_frames->scope : nullptr;
    *owner = declarative_frames ? declarative_frames->owner : nullptr;
}

static decl_link_t* link_at_head(scope_t* scope, symbol_t* sym) {
    auto* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
    link->symbol = sym;
    link->next = scope->first;
    scope->first = link;
    return link;
}

void declare_in_frame(scope_frame_t* frame, symbol_t* sym) {
    // The symbol's name must be final at this point, because it chooses the bucket; a later change
    // would leave the symbol in the wrong one.
    decl_link_t* link = link_at_head(frame->scope, sym);
    if (scope_rules.hashed_frames) add_to_bucket(frame, link);
}

void declare_symbol(symbol_t* sym) { declare_in_frame(declarative_frames, sym); }

void use_scope(scope_t* scope, symbol_t* sym) {
    // An open scope is declared into through its frame, so that the buckets learn of the symbol
    // too. A closed one needs only the list, from which push_frame fills the buckets later.
    for (scope_frame_t* f = declarative_frames; f; f = f->outer) {
        if (f->scope == scope) {
            declare_in_frame(f, sym);
            return;
        }
    }
    link_at_head(scope, sym);
}

void append_scope(scope_t* a, scope_t* b) {
    if (!b) return;
    // The links of b are shared, not copied: X, Y followed by P, Q becomes X, Y, P, Q, while b
    // still starts at P. Appending the same b a second time would tie the list into a ring, as a's
    // tail is then b's own last link.
    decl_link_t** tail = &a->first;
    while (*tail) tail = &(*tail)->next;
    *tail = b->first;
    // Every list that ends in a's tail now goes on into b.
    scope_list_changed(nullptr);
}

void drop_hidden_decls(scope_t* scope) {
    // `at` points to the pointer that leads to the current link, so removing the first link needs
    // no special case. Links are only taken off the list, not freed, since bucket cells may still
    // point to them.
    decl_link_t** at = &scope->first;
    while (*at) {
        if ((*at)->symbol && ((*at)->symbol->flags & SF_HIDDEN))
            *at = (*at)->next;
        else
            at = &(*at)->next;
    }
    scope_list_changed(scope);
}

// The last declaration of the name in the frame's chain, or null.
static symbol_t* last_in_bucket(scope_frame_t* frame, int32_t name) {
    if (const std::vector<symbol_t*>* same = indexed_symbols(frame, name)) return same->empty() ? nullptr : same->front();
    symbol_t* found = nullptr;
    for (bucket_cell_t* c = frame->buckets[bucket_of(name)]; c; c = c->next)
        if (c->link->symbol->name == name) found = c->link->symbol;
    return found;
}

static symbol_t* make_declared(int32_t name, int32_t kind) {
    symbol_t* s = new_symbol_node();
    s->name = name;
    s->kind = kind;
    alloc_payload(s);
    declare_symbol(s);
    if (hidden_decl_mode) s->flags |= SF_HIDDEN;
    return s;
}

// Decides by the kind of the new symbol, so the order of declaration matters: a primary unit may
// follow a constant of its name, but a constant after that unit is a clash. Two units of the same
// kind clash as well.
static bool may_share_name(int32_t kind, const symbol_t* found) {
    if (kind == SK_ENTITY && found->kind == SK_LIBRARY) return true;
    if ((kind == SK_SECONDARY_UNIT || kind == SK_PRIMARY_UNIT) && found->kind != kind) return true;
    return false;
}

bool name_is_free(int32_t name, int32_t kind) {
    if (name == ID_ANONYMOUS) return true;
    symbol_t* found = last_in_bucket(declarative_frames, name);
    // An architecture's declarations clash with its entity's ports,
    // generics and declarations; a region nested in the entity itself
    // (a subprogram of its declarative part) may hide them.
    scope_frame_t* outer = declarative_frames->outer;
    symbol_t* owner = declarative_frames->owner;
    if (!found && owner && owner->kind == SK_ARCHITECTURE && outer && outer->owner &&
        outer->owner->kind == SK_ENTITY)
        found = last_in_bucket(outer, name);
    if (found && !may_share_name(kind, found)) {
        report_error(format_message("C0039 : Duplicate definition of %s.", ident_name(name)));
        return false;
    }
    return true;
}

symbol_t* new_undeclared_symbol(int32_t name, int32_t kind) {
    symbol_t* s = new_symbol_node();
    s->name = name;
    s->kind = kind;
    alloc_payload(s);
    return s;
}

symbol_t* define_symbol(int32_t name, int32_t kind) {
    if (scope_rules.define_symbol) return scope_rules.define_symbol(name, kind);
    // A clash is reported and the caller still gets a usable symbol with a payload. It is left
    // undeclared, so lookups go on finding the earlier declaration.
    if (!name_is_free(name, kind)) return new_undeclared_symbol(name, kind);
    return make_declared(name, kind);
}

symbol_t* define_symbol_nocheck(int32_t name, int32_t kind) { return make_declared(name, kind); }

scope_t* ident_scope(symbol_t* sym) {
    if (!sym) return nullptr;
    switch (sym->kind) {
    case SK_COMPONENT:
        return component_scope(sym);
    case SK_ENTITY:
        return entity_scope(sym);
    case SK_PACKAGE:
        return package_scope(sym);
    case SK_GENERATE_LABEL: case SK_LOOP_LABEL: case SK_PROCESS: case SK_LIBRARY:
    // A configuration keeps its scope in word 1 too; selected names with a
    // configuration prefix are legal source and must not stop the compile.
    case SK_CONFIGURATION:
        return region_scope(sym);
    case SK_SUBPROGRAM:
        return subprogram_scope(sym);
    case SK_ARCHITECTURE:
        return architecture_scope(sym);
    case SK_BLOCK:
        return block_scope(sym);
    default:
        // Reached by kinds that have no case above, so callers must check the kind first; only a
        // null symbol is answered with null.
        fatal_error("C0034 : Internal error: ident_scope");
    }
}

symbol_t* find_in_scope(scope_t* scope, int32_t name) {
    if (!scope) return nullptr;
    symbol_t* first = nullptr;
    for (decl_link_t* link = scope->first; link; link = link->next) {
        symbol_t* s = link->symbol;
        if (!s || s->name != name) continue;
        // The first match is kept as the fallback. With wanted_kind at SK_ENTITY and a list
        // holding a library and then an entity of the name, the entity is returned; without the
        // entity the library is, so callers that need one kind must check the result.
        if (!first) {
            first = s;
            if (wanted_kind == ID_ANONYMOUS) return s;
        }
        if (s->kind == wanted_kind) return s;
    }
    return first;
}

symbol_t* find_kind_in_frame(scope_frame_t* frame, int32_t name, int32_t kind) {
    if (!frame) return nullptr;
    if (!scope_rules.hashed_frames) {
        for (decl_link_t* link = frame->scope ? frame->scope->first : nullptr; link; link = link->next)
            if (link->symbol && link->symbol->name == name && link->symbol->kind == kind) return link->symbol;
        return nullptr;
    }
    if (const std::vector<symbol_t*>* same = indexed_symbols(frame, name)) {
        // Newest first, as along the chain.
        for (auto it = same->rbegin(); it != same->rend(); ++it)
            if ((*it)->kind == kind) return *it;
        return nullptr;
    }
    for (bucket_cell_t* c = frame->buckets[bucket_of(name)]; c; c = c->next)
        if (c->link->symbol->name == name && c->link->symbol->kind == kind) return c->link->symbol;
    return nullptr;
}

static symbol_t* owner_in_stack(scope_frame_t* stack, symbol_t* sym) {
    for (scope_frame_t* f = stack; f; f = f->outer) {
        if (!f->scope) continue;
        for (decl_link_t* link = f->scope->first; link; link = link->next)
            if (link->symbol == sym) return f->owner;
    }
    return nullptr;
}

symbol_t* owner_of_decl(symbol_t* sym) {
    symbol_t* owner = owner_in_stack(declarative_frames, sym);
    // Null can also mean that the symbol was found in the library frame, which has no owner; the
    // use-visible frames are then searched as well.
    return owner ? owner : owner_in_stack(use_visible_frames, sym);
}

void clear_scopes() {
    while (use_visible_frames) pop_use_scope();
    if (!declarative_frames) fatal_error("C0034 : Internal error: clear_scopes");
    // The frame without an owner is the library level pushed by init_scopes, and it stays. With
    // architecture, entity and library frames open, the first two are popped. Running out of
    // frames before meeting it is an internal error.
    while (declarative_frames->owner) {
        pop_scope();
        if (!declarative_frames) fatal_error("C0034 : Internal error: clear_scopes");
    }
}

void init_scopes() {
    if (scope_rules.init_scopes) {
        scope_rules.init_scopes();
        return;
    }
    declarative_frames = nullptr;
    use_visible_frames = nullptr;
    indexed_frames.clear();
    extra_frames = nullptr;
    saved_use_tops = nullptr;
    hidden_decl_mode = 0;
    clear_type_context();
    // define_symbol declares into the innermost frame, so this one has to exist before the
    // placeholders are made. The null owner marks it as the frame where clear_scopes stops.
    push_scope(new_scope(), nullptr);
    library_frame = declarative_frames;

    empty_scope = new_scope();

    error_type = new_symbol_node();
    error_type->kind = SK_UNIVERSAL_TYPE;
    error_type->name = ID_UNIVERSAL_INTEGER;

    placeholder_subprogram = define_symbol(ID_ANONYMOUS, SK_SUBPROGRAM);
    set_subprogram_scope(placeholder_subprogram, empty_scope);
    placeholder_component = define_symbol(ID_ANONYMOUS, SK_COMPONENT);
    set_component_scope(placeholder_component, empty_scope);
    placeholder_signal = define_symbol(ID_ANONYMOUS, SK_SIGNAL);
    set_object_type(placeholder_signal, error_type);
    placeholder_variable = define_symbol(ID_ANONYMOUS, SK_VARIABLE);
    set_object_type(placeholder_variable, error_type);
    placeholder_constant = define_symbol(ID_ANONYMOUS, SK_CONSTANT);
    {
        value_t* v = value_payload(placeholder_constant);
        // Static because the constant keeps a pointer to the text after this function returns.
        static char unknown_text[] = "unknown";
        v->kind = VK_STRING;
        v->text = unknown_text;
        v->type = error_type;
    }
    placeholder_entity = define_symbol(ID_ANONYMOUS, SK_ENTITY);
    set_entity_scope(placeholder_entity, empty_scope);
    set_entity_name_constant(placeholder_entity, placeholder_constant);
    placeholder_package = define_symbol(ID_ANONYMOUS, SK_PACKAGE);
    set_package_scope(placeholder_package, empty_scope);
    placeholder_unit = define_symbol(ID_ANONYMOUS, SK_SECONDARY_UNIT);
    placeholder_attribute = define_symbol(ID_ANONYMOUS, SK_ATTRIBUTE);
    set_attribute_type(placeholder_attribute, error_type);

    wanted_kind = ID_ANONYMOUS;
}

static expr_t* leaf_of(symbol_t* s) {
    expr_t* e = new_expr_node();
    e->leaf = s;
    return e;
}

void init_predefined_objects() {
    // STANDARD must be built by now; it is made visible so that the lookup of SEVERITY_LEVEL below
    // can find the type.
    push_use_scope(ident_scope(standard_package), standard_package);

    symbol_t* report = define_symbol(ID_ANONYMOUS, SK_CONSTANT);
    value_t* rv = value_payload(report);
    static char assertion_text[] = "Assertion Violation";
    rv->kind = VK_STRING;
    rv->text = assertion_text;
    rv->type = string_type;
    default_report_expr = leaf_of(report);

    symbol_t* severity = define_symbol(ID_ANONYMOUS, SK_CONSTANT);
    value_t* sv = value_payload(severity);
    sv->kind = VK_DISCRETE;
    // Position in SEVERITY_LEVEL, counted from 0: NOTE 0, WARNING 1, ERROR 2, FAILURE 3.
    sv->number = 2;  // ERROR
    sv->real = 2.0;
    sv->type = lookup_kind(ID_SEVERITY_LEVEL, SK_ENUM_TYPE);
    default_severity_expr = leaf_of(severity);

    // Takes STANDARD off the use-visible stack again. The two constants remain valid for the
    // default expressions, since popping frames frees no symbols.
    clear_scopes();
}
