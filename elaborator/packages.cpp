#include "packages.h"

#include "elab_scopes.h"
#include "ident_table.h"
#include "object_writer.h"  // context item words
#include "payload_access.h"
#include "phases.h"
#include "unit_loader.h"

package_record_t* package_list = nullptr;
symbol_t* global_unit = nullptr;
symbol_t* loaded_package(symbol_t* unit) {
    unit_node* node = find_unit(SK_PACKAGE, unit->name, unit->library);
    return node ? node->symbol : nullptr;
}

symbol_t* (*loaded_package_of)(symbol_t* unit) = loaded_package;

static bool is_object_kind(int32_t kind) {
    return kind == SK_VARIABLE || kind == SK_CONSTANT || kind == SK_SIGNAL || kind == SK_FILE_OBJECT;
}

// The objects keep their list order, newest first, as every declaration
// list of the design file: the code generator initialises the global
// unit's objects in the reverse of that order, so that a constant made
// from an earlier one of its package finds that one set.
void record_package_objects(symbol_t* package) {
    auto* record = static_cast<package_record_t*>(alloc_node(sizeof(package_record_t)));
    record->package = package;
    decl_link_t** tail = &record->objects;
    for (decl_link_t* d = ident_scope(package)->first; d; d = d->next) {
        if (!d->symbol || !is_object_kind(d->symbol->kind)) continue;
        auto* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
        link->symbol = d->symbol;
        link->next = nullptr;
        *tail = link;
        tail = &link->next;
    }
    record->next = package_list;
    if (package_list) package_list->previous = record;
    package_list = record;
}

void clear_package_list() { package_list = nullptr; }

// The context items of a package: its context word chains them.
static word_t* first_context_item(symbol_t* package) { return reinterpret_cast<word_t*>(package_context(package)); }
static word_t* next_context_item(word_t* item) { return reinterpret_cast<word_t*>(item[CONTEXT_NEXT]); }
static symbol_t* context_unit(word_t* item) { return reinterpret_cast<symbol_t*>(item[CONTEXT_UNIT]); }

static bool is_standard_or_textio(symbol_t* unit) { return unit->name == ID_STANDARD || unit->name == ID_TEXTIO; }

static void unlink_record(package_record_t* r) {
    if (r->previous)
        r->previous->next = r->next;
    else
        package_list = r->next;
    if (r->next) r->next->previous = r->previous;
    r->previous = r->next = nullptr;
}

static void insert_after(package_record_t* at, package_record_t* r) {
    r->previous = at;
    r->next = at->next;
    if (at->next) at->next->previous = r;
    at->next = r;
}

void order_packages() {
    int32_t count = 0;
    for (package_record_t* r = package_list; r; r = r->next) {
        r->mark = 0;
        r->package->package = r;
        ++count;
    }
    // A context item may name a copy of a package that was not processed
    // itself: point it at the loaded package.
    for (package_record_t* r = package_list; r; r = r->next)
        for (word_t* item = first_context_item(r->package); item; item = next_context_item(item)) {
            symbol_t* unit = context_unit(item);
            if (!unit || is_standard_or_textio(unit) || unit->package) continue;
            if (symbol_t* loaded = loaded_package_of(unit)) item[CONTEXT_UNIT] = reinterpret_cast<word_t>(loaded);
        }
    // Each pass moves a used package that stands earlier than its user to
    // just after it. Packages cannot use each other in a circle; should a
    // damaged design do so anyway, a limit on the moves ends the ordering
    // (a sound order needs far fewer).
    int64_t moves_left = (int64_t)count * count * count + 1;
    for (int32_t pass = 1; moves_left > 0; ++pass) {
        bool moved = false;
        for (package_record_t* r = package_list; r && moves_left > 0; r = r->next) {
            r->mark = pass;
            for (word_t* item = first_context_item(r->package); item; item = next_context_item(item)) {
                symbol_t* unit = context_unit(item);
                if (!unit || is_standard_or_textio(unit) || !unit->package) continue;
                package_record_t* used = unit->package;
                if (used == r || used->mark != pass) continue;
                unlink_record(used);
                insert_after(r, used);
                used->mark = pass - 1;
                moved = true;
                if (--moves_left == 0) break;
            }
        }
        if (!moved) break;
    }
}

void collect_package_objects() {
    order_packages();
    scope_t* global = ident_scope(global_unit);
    decl_link_t** tail = &global->first;
    for (package_record_t* r = package_list; r; r = r->next) {
        while (*tail) tail = &(*tail)->next;
        *tail = r->objects;
    }
}

// ---- Processing the packages a design uses ----------------------------------

namespace {

// Declarations that every unit of the design may need by themselves, without
// their package: types, attributes and foreign subprograms.
bool goes_to_global_unit(const symbol_t* s) {
    switch (s->kind) {
    case 1: case 2: case 3: case 4: case 7: case 8: case 9: case 10: case 11: case 12:
    case SK_ATTRIBUTE: case SK_ATTRIBUTE_NAME: case SK_UNCONSTRAINED_ARRAY:
        return true;
    case SK_SUBPROGRAM:
        return (s->flags & SF_KEY_IS_NAME) != 0;
    default:
        return false;
    }
}

// Marks the node processed and kept before processing it, so a package is
// processed once however its users reach it.
void process_package_node(unit_node* node) {
    node->scan_mark = 1;
    node->flags |= UNIT_KEPT;
    process_package(node->symbol);
}

}  // namespace

void process_package(symbol_t* package) {
    scope_t* decls = ident_scope(package);
    walk_phase1(decls, nullptr);
    process_use_list(first_context_item(package));
    scope_t* global = ident_scope(global_unit);
    for (decl_link_t* d = decls ? decls->first : nullptr; d; d = d->next)
        if (d->symbol && goes_to_global_unit(d->symbol)) add_to_scope(global, d->symbol);
    record_package_objects(package);
}

void process_use_list(word_t* item) {
    for (; item; item = next_context_item(item)) {
        symbol_t* unit = context_unit(item);
        if (!unit || is_standard_or_textio(unit)) continue;
        note_file_ref(unit->library);
        unit_node* node = find_unit(SK_PACKAGE, unit->name, unit->library);
        if (!node) {
            if (!is_pending(unit)) add_pending(unit);
        } else if (node->scan_mark == 0) {
            item[CONTEXT_UNIT] = reinterpret_cast<word_t>(node->symbol);
            process_package_node(node);
        }
    }
}

int process_pending_packages() {
    pending_entry* previous = nullptr;
    for (pending_entry* e = pending_head; e;) {
        symbol_t* s = e->symbol;
        if (s->kind != SK_PACKAGE || s->library != current_library) {
            previous = e;
            e = e->next;
            continue;
        }
        for (unit_node* n = find_unit(SK_PACKAGE, s->name, s->library); n;
             n = find_next_unit(n, SK_PACKAGE, s->name, s->library))
            if (n->scan_mark == 0) process_package_node(n);
        e = remove_pending(previous, e);
    }
    return 1;
}
