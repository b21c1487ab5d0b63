#include "hierarchy.h"

#include <array>
#include <string>
#include <unordered_map>

#include "attributes.h"
#include "byte_sink.h"
#include "ident_table.h"
#include "image_format.h"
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
    FOR_GENERATE = 0x2         // generate labels: a for-generate
};

std::vector<std::vector<hierarchy_node_t*>> roots;
std::unordered_map<uint32_t, std::array<uint32_t, 8>> image_words;
// Ports of instance blocks that have no storage of their own: the signal
// whose storage each shares.
std::unordered_map<const symbol_t*, symbol_t*> shared_storage;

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

// A signal, or a name standing for a whole signal (a port or an alias),
// shown under the name's own name and type at the signal's storage.
hierarchy_node_t* signal_node(symbol_t* named, symbol_t* type, symbol_t* signal) {
    hierarchy_node_t* n = object_node(named, type);
    n->flags |= (uint8_t)((signal->flags & 3) << 6);
    n->requirement = (uint32_t)requirement_code(signal);
    n->value_word = image_word(signal, 4);
    n->sinfo_word = image_word(signal, 5);
    return n;
}

// The signal whose storage a name denotes as a whole: through aliases of
// whole signals and ports that share their actual's storage; null for a
// part of a signal or anything else.
symbol_t* whole_signal_storage(symbol_t* name) {
    for (int depth = 0; name && depth < 1000; ++depth) {
        if (name->kind == SK_ALIAS) {
            name = alias_name(name);
            continue;
        }
        if (name->kind != SK_SIGNAL) return nullptr;
        auto shared = shared_storage.find(name);
        return shared == shared_storage.end() ? name : shared->second;
    }
    return nullptr;
}

bool declared_in(scope_t* scope, const symbol_t* s) {
    for (decl_link_t* l = scope ? scope->first : nullptr; l; l = l->next)
        if (l->symbol == s) return true;
    return false;
}

// The signal a port association names as a whole, or null.
symbol_t* actual_signal(symbol_t* association) {
    if (!association || !association->payload) return nullptr;
    if (assoc_form(association) == 0) return whole_signal_storage(assoc_name(association));
    expr_t* e = assoc_expr(association);
    return e && e->op == 0 && !e->negated ? whole_signal_storage(e->leaf) : nullptr;
}

// The ports of an instance block that share their actual signal's storage
// (the ports with storage of their own are among its declarations): each
// is shown as that signal under the port's name. Recorded before the
// block's children are built, whose ports may be associated with these.
std::vector<hierarchy_node_t*> shared_port_nodes(symbol_t* block, scope_t* declarations) {
    std::vector<hierarchy_node_t*> nodes;
    for (auto *f = block_ports(block), *a = block_port_map(block); f && a; f = f->next, a = a->next) {
        symbol_t* formal = f->elem;
        if (!formal || formal->kind != SK_SIGNAL || formal->name == ID_ANONYMOUS || declared_in(declarations, formal))
            continue;
        symbol_t* signal = actual_signal(a->elem);
        if (!signal) continue;
        shared_storage[formal] = signal;
        nodes.insert(nodes.begin(), signal_node(formal, object_type(formal), signal));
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
            add(signal_node(s, object_type(s), s));
            break;
        case SK_ALIAS:
            // An alias of a whole signal, such as the name a port keeps when
            // the instance is flattened into its actual.
            // A port given an expression keeps its name twice when flattened:
            // as the signal made for the expression, and as an alias of it.
            if (symbol_t* signal = whole_signal_storage(s);
                signal && !(signal->name == s->name && declared_in(declarations, signal))) {
                // An alias of an unconstrained array type takes the bounds of
                // its signal.
                symbol_t* type = alias_type(s);
                symbol_t* base = type ? strip_subtypes(type) : nullptr;
                if (!base || base->kind == SK_UNCONSTRAINED_ARRAY) type = object_type(signal);
                add(signal_node(s, type, signal));
            }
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
