#include "library_update.h"

#include "ident_table.h"
#include "messages.h"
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

void commit_with_library_index(const std::string& index_name, output_file_t* object_output,
                               const std::vector<lib_unit_t>& units) {
    lib_index_lock lock(index_name.c_str());
    load_lib_index(index_name.c_str());
    const char* object_name = object_output->final_path;
    lib_remove_object(object_name);
    lib_add_units(object_name, units);
    output_file_t index_output;
    prepare_lib_index(index_name.c_str(), &index_output);
    if (!commit_output_file(object_output)) {
        discard_output_file(&index_output);
        fatal_error("C0144 : Error writing object file");
    }
    commit_lib_index(&index_output);
    lib_clear();
}
