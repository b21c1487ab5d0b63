/*
 * Walks an elaborated design before lowering and rejects it at the first record that does not fit
 * its place. The region pass goes first: region and symbol call each other down the nested scopes.
 * The statement pass follows, where statement hands expressions to tree, and tree and actuals call
 * each other for nested calls. Faults found on these paths end in report, which prints the first
 * one and counts the rest. That count also stops the statement pass, so a fault in a region leaves
 * the statements unwalked.
 */
#include "design_check.h"

#include <string>
#include <unordered_set>

#include "printable_text.h"
#include "attributes.h"
#include "folding.h"
#include "ident_table.h"
#include "messages.h"
#include "object_names.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "static_values.h"
#include "types.h"

namespace {

// The kind is read from a value record that may be damaged, so it can be a number outside the
// enumeration; such a number ends in the default.
bool known_value_kind(int32_t kind) {
    switch (kind) {
    case VK_DISCRETE: case VK_PHYSICAL: case VK_REAL: case VK_STRING: case VK_REAL_ARRAY: case VK_DISCRETE_ARRAY:
    case VK_PHYSICAL_ARRAY: case VK_RECORD: case VK_COMPOSITE_ARRAY: case VK_ACCESS:
        return true;
    default:
        return false;
    }
}

// These kinds make symbol go on into region, so a kind added to the language with declarations of
// its own must be listed here to have them checked.
bool has_regions(const symbol_t* s) {
    switch (s->kind) {
    case SK_ENTITY: case SK_PACKAGE: case SK_ARCHITECTURE: case SK_BLOCK: case SK_PROCESS: case SK_SUBPROGRAM:
    case SK_GENERATE_LABEL:
        return true;
    default:
        return false;
    }
}

// Accepts null, a negative name number and a number without text, all of which give "(anonymous)",
// because it is called while describing records that may be damaged.
std::string name_of(const symbol_t* s) {
    const char* text = s && s->name >= 0 ? ident_name(s->name) : nullptr;
    return text ? printable(text) : "(anonymous)";
}

class DesignCheck {
public:
    // A null file name becomes empty text, as a std::string cannot be built from a null pointer.
    explicit DesignCheck(const char* file) : file_(file ? file : "") {}
    bool faultless() const { return faults_ == 0; }

    // An owner enters seen_ before its declarations are walked, so a scope that leads back to
    // itself, or is reached by two routes, is walked once and the recursion ends.
    void region(symbol_t* owner) {
        if (!owner || !owner->payload || !seen_.insert(owner).second) return;
        scope_t* scope = ident_scope(owner);
        for (decl_link_t* link = scope ? scope->first : nullptr; link; link = link->next)
            if (link->symbol) symbol(link->symbol, owner);
        // A block's generics are checked from its own list as well as through its scope, and its
        // ports are compared with its port map.
        if (owner->kind == SK_BLOCK) {
            for (list_cell_t* c = block_generics(owner); c; c = c->next)
                if (c->elem) symbol(c->elem, owner);
            ports(owner);
        }
    }

    // The walk begins at list->next: the node passed in is a head and is not itself checked. A
    // null list counts as empty.
    void statements(const stmt_t* list, symbol_t* owner) {
        for (const stmt_t* s = list ? list->next : nullptr; s && !faults_; s = s->next) statement(s, owner);
    }

private:
    // The statements of a list, of the arms of an if or of the
    // alternatives of a case, in the region of the process, block or body
    // that holds them; the actuals of each call in them.
    void statement(const stmt_t* s, symbol_t* owner) {
        if (!s->payload) return;
        stmt_record_layout layout = stmt_fields(s->kind);
        if (layout.own) return;
        // Word 0 of these three kinds holds the symbol whose region the inner statements belong
        // to. It replaces owner for everything below, so messages name the innermost region; when
        // it is null the outer one stays.
        if (s->kind == STMT_PROCESS || s->kind == STMT_BLOCK || s->kind == STMT_SUBPROGRAM_BODY)
            owner = word(s, 0) ? word(s, 0) : owner;
        if (s->kind == STMT_PROCEDURE_CALL)
            actuals(word<list_cell_t>(s, stmt_word::procedure_call_actuals), word(s, stmt_word::procedure_call_subprogram),
                    s, owner);
        // The layout tells what each word points to, and the word is cast accordingly. A layout
        // entry that disagrees with the record would make this loop read one structure as another.
        for (int i = 0; i < layout.count && !faults_; ++i) {
            const stmt_field& f = layout.fields[i];
            switch (f.how) {
            case STMT_FIELD_TREE: tree(word<expr_t>(s, f.word), s, owner); break;
            case STMT_FIELD_WAVEFORM: waveform(word<stmt_chain_t>(s, f.word), s, owner); break;
            // Both forms chain waveforms through first. In the conditional form second is the
            // condition, an expression; in the selected form second is not an expression to walk,
            // so it is left alone.
            case STMT_FIELD_COND_WAVEFORMS: case STMT_FIELD_SELECT_WAVEFORMS:
                for (const stmt_chain_t* c = word<stmt_chain_t>(s, f.word); c && !faults_; c = c->next) {
                    waveform(static_cast<stmt_chain_t*>(c->first), s, owner);
                    if (f.how == STMT_FIELD_COND_WAVEFORMS) tree(static_cast<expr_t*>(c->second), s, owner);
                }
                break;
            case STMT_FIELD_STMTS: statements(word<stmt_t>(s, f.word), owner); break;
            case STMT_FIELD_IF_ARMS:
                // Each arm keeps its condition in first and its statement list in second.
                for (const stmt_chain_t* c = word<stmt_chain_t>(s, f.word); c && !faults_; c = c->next) {
                    tree(static_cast<expr_t*>(c->first), s, owner);
                    statements(static_cast<stmt_t*>(c->second), owner);
                }
                break;
            // Of each alternative the statements in second are walked; the choices in first are
            // not.
            case STMT_FIELD_CASE_ALTS:
                for (const stmt_chain_t* c = word<stmt_chain_t>(s, f.word); c && !faults_; c = c->next)
                    statements(static_cast<stmt_t*>(c->second), owner);
                break;
            default:
                break;
            }
        }
    }

    // The values and delays of a waveform's elements.
    void waveform(const stmt_chain_t* first, const stmt_t* at, symbol_t* owner) {
        // An element has its value in first and its delay in second; a missing delay is null,
        // which tree accepts.
        for (const stmt_chain_t* c = first; c && !faults_; c = c->next) {
            tree(static_cast<expr_t*>(c->first), at, owner);
            tree(static_cast<expr_t*>(c->second), at, owner);
        }
    }

    // An expression: every operand names a symbol, every constant holds a
    // value of a kind lowering knows, and the actuals of its calls (those
    // in the actuals of its calls too) are associations.
    void tree(const expr_t* e, const stmt_t* at, symbol_t* owner) {
        // Null is a valid subtree, such as the right side of a unary operator. Operands are
        // visited before the node itself, so the fault reported is the leftmost of the deepest
        // ones on that path.
        if (!e || faults_) return;
        tree(e->left, at, owner);
        tree(e->right, at, owner);
        const symbol_t* leaf = e->leaf;
        if (e->op == OP_LEAF && !leaf) return report("an operand that names nothing" + where(at, owner));
        if (leaf && !kind_has_type(leaf->kind))
            return report(name_of(leaf) + " (kind " + std::to_string(leaf->kind) + ") is no value, as an operand" +
                          where(at, owner));
        // The tests below read the leaf's payload, so a leaf without one ends here.
        if (!leaf || !leaf->payload) return;
        // The region pass makes the same test on declarations, but an operand need not be declared
        // in a region that was walked.
        if ((leaf->kind == SK_CONSTANT || leaf->kind == SK_GENERIC || leaf->kind == SK_ENUM_LITERAL) &&
            !known_value_kind(value_payload(leaf)->kind))
            return report(name_of(leaf) + " (kind " + std::to_string(leaf->kind) + ") holds a value of no known kind" +
                          where(at, owner));
        if (leaf->kind == SK_CALL) actuals(call_args(leaf), call_subprogram(leaf), at, owner);
        if (leaf->kind == SK_ATTRIBUTE_NAME) attribute_name(const_cast<symbol_t*>(leaf), at, owner);
    }

    // A language attribute of a type, or of an array at a dimension:
    // lowering reads the type of its prefix, and the index at that dimension.
    void attribute_name(symbol_t* name, const stmt_t* at, symbol_t* owner) {
        const symbol_t* attribute = attribute_name_attribute(name);
        // Attributes without this flag are not the language's own and have no prefix rule to check
        // here.
        if (!attribute || !(attribute->flags & SF_LANGUAGE_ATTR)) return;
        symbol_t* prefix = name_prefix(name);
        bool of_type = false;
        switch (attribute->name) {
        case ID_POS: case ID_VAL: case ID_SUCC: case ID_PRED: case ID_LEFTOF: case ID_RIGHTOF: case ID_IMAGE:
        case ID_VALUE:
            // The parameter of these attributes is a value and not a dimension: in T'POS(3) the 3
            // does not ask for a third index. The flag therefore skips the dimension test below.
            of_type = true;
            break;
        case ID_LEFT: case ID_RIGHT: case ID_HIGH: case ID_LOW: case ID_LENGTH: case ID_ASCENDING:
        case ID_RANGE_ATTRIBUTE: case ID_REVERSE_RANGE: case DIRECTION_ATTRIBUTE_ID:
            break;
        default:
            return;
        }
        // This comes before the dimension test, which needs a prefix that exists and has a type.
        if (!prefix || !kind_has_type(prefix->kind))
            return report((prefix ? name_of(prefix) + " (kind " + std::to_string(prefix->kind) + ")"
                                  : std::string("nothing")) +
                          " as the prefix of '" + name_of(attribute) + where(at, owner) +
                          ", where a type or an object belongs");
        if (!of_type && !has_dimension(prefix, attribute_name_parameter(name)))
            report("'" + name_of(attribute) + " of " + name_of(prefix) + " at a dimension it does not have" +
                   where(at, owner));
    }

    // " in REGION at FILE:LINE" of a statement.
    static std::string where(const stmt_t* at, const symbol_t* owner) {
        std::string text = " in " + name_of(owner);
        if (at && at->file > 0 && ident_name(at->file))
            text += " at " + printable(ident_name(at->file)) + ":" + std::to_string(at->line);
        return text;
    }

    // The parameters are looked at when the callee is a subprogram with a payload; the actuals are
    // checked in either case. The two lists are not compared in length.
    void actuals(const list_cell_t* first, const symbol_t* subprogram, const stmt_t* at, symbol_t* owner) {
        // Lowering pairs the actuals with the parameters, each named.
        if (subprogram && subprogram->kind == SK_SUBPROGRAM && subprogram->payload)
            for (const list_cell_t* c = subprogram_params(subprogram); c; c = c->next)
                if (!c->elem)
                    return report("an empty place among the parameters of " + name_of(subprogram) + ", called" +
                                  where(at, owner));
        for (const list_cell_t* c = first; c && !faults_; c = c->next) {
            const symbol_t* a = c->elem;
            if (!a || a->kind != SK_ASSOCIATION || !a->payload) {
                return report((a ? name_of(a) + " (kind " + std::to_string(a->kind) + ")" : std::string("nothing")) +
                              " among the actuals of a call of " + name_of(subprogram) + where(at, owner) +
                              ", where only associations belong");
            }
            // An association without an expression passes, since tree accepts null.
            tree(assoc_expr(a), at, owner);
        }
    }

    // The order of the tests matters: the kind must be in range before it indexes payload_words,
    // and the payload must exist before a value or an alias is read from it. Kinds with no payload
    // words may have a null payload.
    void symbol(symbol_t* s, symbol_t* owner) {
        if (s->kind < 0 || s->kind >= SK_KIND_COUNT) return fault(s, owner, "has no known kind");
        if (payload_words[s->kind] > 0 && !s->payload) return fault(s, owner, "has no payload");
        if ((s->kind == SK_CONSTANT || s->kind == SK_GENERIC || s->kind == SK_ENUM_LITERAL) &&
            !known_value_kind(value_payload(s)->kind))
            return fault(s, owner, "holds a value of no known kind");
        // Lowering reads an alias through the name it stands for.
        if (s->kind == SK_ALIAS && !alias_name(s)) return fault(s, owner, "stands for no name");
        if (has_regions(s)) region(s);
    }

    // A port associated with the alias its formal became stands for a part
    // of a signal: the alias names one.
    void ports(symbol_t* block) {
        // Ports and associations are paired by position, and the walk ends with the shorter list.
        // A pair for which part_port_alias gives null needs no alias and is passed over.
        list_cell_t* a = block_port_map(block);
        for (list_cell_t* f = block_ports(block); f && a; f = f->next, a = a->next) {
            symbol_t* alias = part_port_alias(f->elem, a->elem);
            if (!alias) continue;
            if (!alias->payload || !alias_name(alias)) return fault(alias, block, "has no payload");
            symbol_t* signal = object_of_name(alias);
            if (!signal || signal->kind != SK_SIGNAL) return fault(alias, block, "stands for a port but for no signal");
        }
    }

    // The design file is damaged: its records passed their own reading
    // (and the file its check sum, made again over damaged bytes) but do
    // not describe a design. Reported once, at the first such symbol.
    void fault(const symbol_t* s, const symbol_t* owner, const char* what) {
        report(name_of(s) + " (kind " + std::to_string(s->kind) + ") declared in " + name_of(owner) + " " + what);
    }

    void report(const std::string& what) {
        // The count is tested before it grows: the first call sees 0 and prints, a second sees 1
        // and returns silently.
        if (faults_++) return;
        const std::string detail = printable(file_.c_str()) + ": " + what;
        report_error("C0179 : Invalid object file", detail.c_str());
    }

    std::string file_;
    // Shared by the three units of one check, so a region reachable from two of them is walked
    // once.
    std::unordered_set<const symbol_t*> seen_;
    int faults_ = 0;
};

}  // namespace

bool check_design(const char* file, symbol_t* package, symbol_t* entity, symbol_t* architecture,
                  const std::vector<design_code_t>& code) {
    DesignCheck check(file);
    // The units may be null, which region ignores. With the default empty code, the regions are
    // all that is checked.
    for (symbol_t* unit : {package, entity, architecture}) check.region(unit);
    for (const design_code_t& c : code) check.statements(c.statements, c.unit);
    return check.faultless();
}
