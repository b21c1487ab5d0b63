#include "hierarchy.h"

#include <array>
#include <string>
#include <unordered_map>

#include "attributes.h"
#include "byte_sink.h"
#include "ident_table.h"
#include "image_format.h"
#include "object_names.h"
#include "payload_access.h"
#include "scopes.h"
#include "simtypes.h"
#include "static_values.h"
#include "types.h"
#include "usage_flags.h"

using namespace image_format;

namespace {

// Symbol flags that leave an object or block out of the hierarchy.
enum : uint32_t {
    READ_ONLY_OBJECT = 0x20,   // a loop parameter or folded constant
    HIDDEN_SIGNAL = 0x4000,    // a signal the design does not show
    SHARED_BODY_BLOCK = 0x2,   // blocks of an instance of a shared body
    SKIPPED_BLOCK = 0x4,
    CONTEXT_INSTANCE = 0x10,   // an instance that runs a shared body
    FOR_GENERATE = 0x2         // generate labels: a for-generate
};

std::vector<std::vector<hierarchy_node_t*>> roots;
std::unordered_map<uint32_t, std::array<uint32_t, 8>> image_words;

// Where the value a name denotes lives: in the storage of `signal`, at the
// byte offsets of its first element's value and signal-information block.
// A run is the whole of a signal or a slice of one: its elements are the
// signal's from position `first` (counted from the signal's left bound) on.
struct storage_t {
    symbol_t* signal = nullptr;
    int32_t value_offset = 0, sinfo_offset = 0;
    bool slice = false;
    int32_t first = 0, length = 0;
    symbol_t* type = nullptr;  // a part's type; null for a whole signal
};
// Ports of instance blocks that have no storage of their own: the storage
// of the signal (or part of one) each shares.
std::unordered_map<const symbol_t*, storage_t> shared_storage;
// The static parts of signals the lowering laid out.
std::unordered_map<const symbol_t*, signal_part_t> signal_parts;

bool is_part_name(const symbol_t* name) {
    return name && (name->kind == SK_INDEXED_NAME || name->kind == SK_SELECTED_NAME || name->kind == SK_SLICE_NAME);
}

// Direction and bounds of an array object as the hierarchy shows them: a
// multi-dimensional array is one ascending run of all its elements.
void fill_bounds(hierarchy_node_t* node, symbol_t* type) {
    symbol_t* t = strip_subtypes(type);
    if (!t || t->kind != SK_CONSTRAINED_ARRAY) return;
    auto* first = array_indexes(t);
    if (first && !first->next) {
        int32_t direction = get_direction(first->elem, nullptr);
        int32_t low = (int32_t)get_lower(first->elem, nullptr);
        int32_t high = (int32_t)get_upper(first->elem, nullptr);
        node->direction = direction;
        node->left = direction ? low : high;
        node->right = direction ? high : low;
        return;
    }
    int64_t count = 1;
    for (auto* c = first; c; c = c->next) count *= get_length(c->elem, nullptr);
    node->direction = 1;
    node->left = 0;
    node->right = (int32_t)(count - 1);
}

hierarchy_node_t* object_node(symbol_t* s, symbol_t* type) {
    auto* node = new hierarchy_node_t;
    node->name = s->name;
    node->flags = (uint8_t)sim_value_class(type);
    node->type = describe_type(type, false);
    if (node->flags & kFlagArray) fill_bounds(node, type);
    return node;
}

// A signal, or a name standing for a signal or part of one (a port or an
// alias), shown under the name's own name and type at the storage it
// denotes. A slice is shown as a slice of its signal: the signal's bounds
// and type, the slice's position and length.
hierarchy_node_t* signal_node(symbol_t* named, symbol_t* type, const storage_t& at) {
    symbol_t* signal = at.signal;
    hierarchy_node_t* n = object_node(named, at.slice ? object_type(signal) : type);
    n->flags |= (uint8_t)((signal->flags & 3) << 6);
    n->requirement = (uint32_t)requirement_code(signal);
    uint32_t value = image_word(signal, 4), sinfo = image_word(signal, 5);
    if (at.slice) {
        n->kind = hierarchy_node_t::SLICE_ALIAS;
        n->slice_offset = at.first;
        n->slice_length = at.length;
    } else if (value) {
        value += (uint32_t)at.value_offset;
    }
    n->value_word = value;
    n->sinfo_word = sinfo ? sinfo + (uint32_t)at.sinfo_offset : 0;
    return n;
}

// A slice is shown through the index range of a one-dimensional array
// signal; a slice of anything else is left out.
bool one_dimensional(symbol_t* signal) {
    symbol_t* t = strip_subtypes(object_type(signal));
    return t && t->kind == SK_CONSTRAINED_ARRAY && array_indexes(t) && !array_indexes(t)->next;
}

// The storage a name denotes: a signal, through aliases, ports that share
// their actual's storage, and static parts the lowering laid out; false
// for anything else.
bool storage_of(symbol_t* name, storage_t* at, int depth = 0) {
    if (!name || depth > 1000) return false;
    if (name->kind == SK_ALIAS) return storage_of(alias_name(name), at, depth + 1);
    if (name->kind == SK_SIGNAL) {
        auto shared = shared_storage.find(name);
        if (shared != shared_storage.end()) {
            *at = shared->second;
            return true;
        }
        // A port not laid out, whose actual is not known here, has nothing
        // to show.
        *at = storage_t();
        at->signal = name;
        return image_word(name, 4) != 0;
    }
    if (!is_part_name(name)) return false;
    auto part = signal_parts.find(name);
    storage_t prefix;
    if (part == signal_parts.end() || !storage_of(name_prefix(name), &prefix, depth + 1)) return false;
    const signal_part_t& p = part->second;
    // A slice of a whole signal or of a slice of it stays a run of the
    // signal's elements.
    const bool run = prefix.slice || (!prefix.type && one_dimensional(prefix.signal));
    if (p.slice && !run) return false;
    *at = prefix;
    at->value_offset += p.value_offset;
    at->sinfo_offset += p.sinfo_offset;
    at->type = p.type;
    at->slice = p.slice;
    if (p.slice) {
        at->first = prefix.first + p.position;
        at->length = p.length;
    }
    return true;
}

bool declared_in(scope_t* scope, const symbol_t* s) {
    for (decl_link_t* l = scope ? scope->first : nullptr; l; l = l->next)
        if (l->symbol == s) return true;
    return false;
}

// The name a port association gives as its actual, or null.
symbol_t* actual_name(symbol_t* association) {
    if (!association || !association->payload) return nullptr;
    if (assoc_form(association) == 0) return assoc_name(association);
    expr_t* e = assoc_expr(association);
    return e && e->op == 0 && !e->negated ? e->leaf : nullptr;
}

// An alias shown as what it names, under its own name and type; an alias
// of an unconstrained array type takes the bounds of what it names.
hierarchy_node_t* alias_node(symbol_t* alias, const storage_t& at) {
    symbol_t* type = alias_type(alias);
    symbol_t* base = type ? strip_subtypes(type) : nullptr;
    if (!base || base->kind == SK_UNCONSTRAINED_ARRAY) type = at.type ? at.type : object_type(at.signal);
    return type ? signal_node(alias, type, at) : nullptr;
}

// The ports of an instance block that share their actual's storage (the
// ports with storage of their own are among its declarations): each is
// shown as that signal, or part of it, under the port's name; a port the
// elaborator made an alias of part of a signal stands for that part.
// Recorded before the block's children are built, whose ports may be
// associated with these.
std::vector<hierarchy_node_t*> shared_port_nodes(symbol_t* block, scope_t* declarations) {
    std::vector<hierarchy_node_t*> nodes;
    // An instance that runs a shared body has the body's ports, which every
    // instance of the body shares: they are shown under each instance and
    // stand for no storage of their own.
    symbol_t* formals = block;
    if (!block_ports(block) && (block->flags & CONTEXT_INSTANCE) && block_operand(block) &&
        block_operand(block)->kind == SK_BLOCK)
        formals = block_operand(block);
    for (auto *f = block_ports(formals), *a = block_port_map(block); f && a; f = f->next, a = a->next) {
        symbol_t* formal = f->elem;
        if (symbol_t* alias = formals == block ? part_port_alias(formal, a->elem) : nullptr) formal = alias;
        if (!formal || formal->name == ID_ANONYMOUS || declared_in(declarations, formal)) continue;
        storage_t at;
        hierarchy_node_t* node = nullptr;
        if (formal->kind == SK_SIGNAL) {
            if (!storage_of(actual_name(a->elem), &at)) continue;
            if (formals == block) shared_storage[formal] = at;
            node = signal_node(formal, object_type(formal), at);
        } else if (formal->kind == SK_ALIAS) {
            if (storage_of(formal, &at)) node = alias_node(formal, at);
        }
        if (node) nodes.insert(nodes.begin(), node);
    }
    return nodes;
}

hierarchy_node_t* block_node(int32_t name, scope_t* declarations, symbol_t* block = nullptr) {
    auto* node = new hierarchy_node_t;
    node->kind = hierarchy_node_t::BLOCK;
    node->name = name;
    std::vector<hierarchy_node_t*> ports;
    if (block) ports = shared_port_nodes(block, declarations);
    node->children = build_hierarchy(declarations);
    // The ports are declared before the block's own declarations.
    node->children.insert(node->children.end(), ports.begin(), ports.end());
    return node;
}

// A block made for one value of a generate parameter is named after it:
// "g(3)".
int32_t block_name(symbol_t* block) {
    symbol_t* parameter = block_operand(block);
    if (!parameter || parameter->kind != SK_CONSTANT || !parameter->payload) return block->name;
    const value_t* v = value_payload(parameter);
    if (v->kind != VK_DISCRETE) return block->name;
    std::string text = std::string(ident_name(block->name)) + "(" + std::to_string(v->number) + ")";
    return intern_name_id(text.c_str());
}

void write_node(byte_sink_t& out, const hierarchy_node_t* n) {
    if (n->kind == hierarchy_node_t::BLOCK) {
        if (n->children.empty()) return;
        out.u8(kBlockBegin);
        out.i32(n->name);
        write_hierarchy_nodes(out, n->children);
        out.u8(kBlockEnd);
        return;
    }
    out.u8(n->kind == hierarchy_node_t::SLICE_ALIAS ? kSliceAlias : kObject);
    out.i32(n->name);
    out.u32(n->requirement);
    out.u32(n->value_word);
    out.u32(n->sinfo_word);
    out.u8(n->flags);
    if (n->flags & kFlagArray) {
        out.u8(n->direction);
        out.i32(n->left);
        out.i32(n->right);
        if (n->kind == hierarchy_node_t::SLICE_ALIAS) {
            out.i32(n->slice_offset);
            out.i32(n->slice_length);
        }
    }
    for (const auto& group : n->related) {
        out.u32((uint32_t)group.size());
        for (uint32_t w : group) out.u32(w);
    }
    write_simtype(out, n->type);
}

}  // namespace

scope_t* declarations_of(symbol_t* s) {
    if (!s || !s->payload) return nullptr;
    switch (s->kind) {
    case SK_ENTITY:
        return entity_scope(s);
    case SK_PACKAGE:
        return package_scope(s);
    case SK_GENERATE_LABEL: case SK_PROCESS: case SK_REGION: case SK_LOOP_LABEL:
        return region_scope(s);
    case SK_SUBPROGRAM:
        return subprogram_scope(s);
    case SK_ARCHITECTURE:
        return architecture_scope(s);
    case SK_BLOCK:
        return block_scope(s);
    default:
        return nullptr;
    }
}

std::vector<hierarchy_node_t*> build_hierarchy(scope_t* declarations) {
    // Declaration lists are newest first, and the records of a level go in
    // the reverse of the declaration order: the list's own order.
    std::vector<hierarchy_node_t*> nodes;
    auto add = [&](hierarchy_node_t* n) { nodes.push_back(n); };
    for (decl_link_t* l = declarations ? declarations->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || s->name == ID_ANONYMOUS) continue;
        switch (s->kind) {
        case SK_VARIABLE:
            if (s->flags & READ_ONLY_OBJECT) break;
            {
                hierarchy_node_t* n = object_node(s, object_type(s));
                n->value_word = image_word(s, 3);
                add(n);
            }
            break;
        case SK_SIGNAL:
            if (s->flags & HIDDEN_SIGNAL) break;
            {
                storage_t own;
                own.signal = s;
                add(signal_node(s, object_type(s), own));
            }
            break;
        case SK_ALIAS:
            // An alias of a signal or of a static part of one, such as the
            // name a port keeps when the instance is flattened into its
            // actual. A port given an expression keeps its name twice when
            // flattened: as the signal made for the expression, and as an
            // alias of it.
            if (storage_t at; storage_of(s, &at) &&
                              !(at.signal->name == s->name && declared_in(declarations, at.signal)))
                if (hierarchy_node_t* n = alias_node(s, at)) add(n);
            break;
        case SK_BLOCK:
            if (s->flags & (SHARED_BODY_BLOCK | SKIPPED_BLOCK)) break;
            add(block_node(block_name(s), declarations_of(s), s));
            break;
        case SK_GENERATE_LABEL:
            if (s->flags & FOR_GENERATE) {
                // Its declarations belong to the level around it.
                for (hierarchy_node_t* n : build_hierarchy(declarations_of(s))) add(n);
                break;
            }
            add(block_node(s->name, declarations_of(s)));
            break;
        case SK_PROCESS:
            add(block_node(s->name, declarations_of(s)));
            break;
        default:
            break;
        }
    }
    return nodes;
}

void add_hierarchy_root(scope_t* declarations) { roots.insert(roots.begin(), build_hierarchy(declarations)); }

const std::vector<std::vector<hierarchy_node_t*>>& hierarchy_roots() { return roots; }

void reset_hierarchy_roots() {
    roots.clear();
    shared_storage.clear();
    signal_parts.clear();
}

void note_signal_part(const symbol_t* name, const signal_part_t& part) { signal_parts[name] = part; }

void visit_signal_parts(scope_t* declarations, const std::function<void(symbol_t*)>& visit) {
    // Prefixes first: the lowering lays out each name once.
    std::function<void(symbol_t*)> visit_name = [&](symbol_t* name) {
        for (int depth = 0; name && name->kind == SK_ALIAS && depth < 1000; ++depth) name = alias_name(name);
        if (!is_part_name(name)) return;
        visit_name(name_prefix(name));
        visit(name);
    };
    for (decl_link_t* l = declarations ? declarations->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s) continue;
        switch (s->kind) {
        case SK_ALIAS:
            visit_name(s);
            break;
        case SK_BLOCK:
            // A port on a part of a signal stands for the alias its formal became.
            for (auto *f = block_ports(s), *a = block_port_map(s); f; f = f->next, a = a ? a->next : nullptr) {
                symbol_t* alias = a ? part_port_alias(f->elem, a->elem) : nullptr;
                visit_name(alias ? alias : f->elem);
            }
            for (auto* a = block_port_map(s); a; a = a->next) visit_name(actual_name(a->elem));
            visit_signal_parts(declarations_of(s), visit);
            break;
        case SK_GENERATE_LABEL: case SK_PROCESS:
            visit_signal_parts(declarations_of(s), visit);
            break;
        default:
            break;
        }
    }
}

void write_hierarchy_nodes(byte_sink_t& out, const std::vector<hierarchy_node_t*>& nodes) {
    for (const hierarchy_node_t* n : nodes) write_node(out, n);
}

void write_hierarchy(byte_sink_t& out) {
    for (const auto& root : roots) write_hierarchy_nodes(out, root);
    out.u8(kHierarchyEnd);
}

uint32_t* image_words_of(uint32_t object_id) { return image_words[object_id].data(); }

uint32_t image_word(const symbol_t* s, int word) {
    auto it = image_words.find((uint32_t)s->id);
    return it == image_words.end() || word < 0 || word >= 8 ? 0 : it->second[word];
}

void reset_image_words() { image_words.clear(); }
