#include "library_update.h"

#include "ident_table.h"
#include "records.h"
#include "scopes.h"

std::vector<lib_unit_t> library_units(const scope_t* scope) {
    std::vector<lib_unit_t> units;
    for (const decl_link_t* link = scope ? scope->first : nullptr; link; link = link->next) {
        const symbol_t* sym = link->symbol;
        if (!sym) continue;
        lib_unit_t u{sym->kind, sym->name, ident_name(sym->name), ""};
        // An architecture's payload word 1 is its entity.
        if (sym->kind == SK_ARCHITECTURE && sym->payload) {
            const symbol_t* entity = reinterpret_cast<const symbol_t*>(sym->payload[1]);
            if (entity) u.entity_name = ident_name(entity->name);
        }
        units.push_back(u);
    }
    return units;
}

void update_library_index(const std::string& index_name, const std::string& object_name,
                          const std::vector<lib_unit_t>& units) {
    load_lib_index(index_name.c_str());
    lib_remove_object(object_name.c_str());
    lib_add_units(object_name.c_str(), units);
    save_lib_index(index_name.c_str());
    lib_clear();
}
