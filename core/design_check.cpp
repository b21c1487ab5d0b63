#include "design_check.h"

#include <string>
#include <unordered_set>

#include "printable_text.h"
#include "ident_table.h"
#include "messages.h"
#include "object_names.h"
#include "payload_access.h"
#include "scopes.h"
#include "static_values.h"

namespace {

bool known_value_kind(int32_t kind) {
    switch (kind) {
    case VK_DISCRETE: case VK_PHYSICAL: case VK_REAL: case VK_STRING: case VK_REAL_ARRAY: case VK_DISCRETE_ARRAY:
    case VK_PHYSICAL_ARRAY: case VK_RECORD: case VK_COMPOSITE_ARRAY: case VK_ACCESS:
        return true;
    default:
        return false;
    }
}

bool has_regions(const symbol_t* s) {
    switch (s->kind) {
    case SK_ENTITY: case SK_PACKAGE: case SK_ARCHITECTURE: case SK_BLOCK: case SK_PROCESS: case SK_SUBPROGRAM:
    case SK_GENERATE_LABEL:
        return true;
    default:
        return false;
    }
}

std::string name_of(const symbol_t* s) {
    const char* text = s && s->name >= 0 ? ident_name(s->name) : nullptr;
    return text ? text : "(anonymous)";
}

class DesignCheck {
public:
    explicit DesignCheck(const char* file) : file_(file ? file : "") {}
    bool faultless() const { return faults_ == 0; }

    void region(symbol_t* owner) {
        if (!owner || !owner->payload || !seen_.insert(owner).second) return;
        scope_t* scope = ident_scope(owner);
        for (decl_link_t* link = scope ? scope->first : nullptr; link; link = link->next)
            if (link->symbol) symbol(link->symbol, owner);
        if (owner->kind == SK_BLOCK) {
            for (list_cell_t* c = block_generics(owner); c; c = c->next)
                if (c->elem) symbol(c->elem, owner);
            ports(owner);
        }
    }

private:
    void symbol(symbol_t* s, symbol_t* owner) {
        if (s->kind < 0 || s->kind >= SK_KIND_COUNT) return fault(s, owner, "has no known kind");
        if (payload_words[s->kind] > 0 && !s->payload) return fault(s, owner, "has no payload");
        if ((s->kind == SK_CONSTANT || s->kind == SK_GENERIC || s->kind == SK_ENUM_LITERAL) &&
            !known_value_kind(value_payload(s)->kind))
            return fault(s, owner, "holds a value of no known kind");
        if (has_regions(s)) region(s);
    }

    // A port associated with the alias its formal became stands for a part
    // of a signal: the alias names one.
    void ports(symbol_t* block) {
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
        if (faults_++) return;
        const std::string detail = printable(file_.c_str()) + ": " + name_of(s) + " (kind " +
                                   std::to_string(s->kind) + ") declared in " + name_of(owner) + " " + what;
        report_error("C0179 : Invalid object file", detail.c_str());
    }

    std::string file_;
    std::unordered_set<const symbol_t*> seen_;
    int faults_ = 0;
};

}  // namespace

bool check_design(const char* file, symbol_t* package, symbol_t* entity, symbol_t* architecture) {
    DesignCheck check(file);
    for (symbol_t* unit : {package, entity, architecture}) check.region(unit);
    return check.faultless();
}
