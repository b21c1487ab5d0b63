/*
 * Collects the index entries of a freshly analysed file and swaps them into the library index in
 * step with the object file, holding the index lock throughout.
 */
#include "library_update.h"

#include "ident_table.h"
#include "binary_records.h"
#include "messages.h"
#include "parser.h"

std::vector<lib_unit_t> file_library_units(const scope_t* scope) {
    std::vector<lib_unit_t> units = library_units(scope);
    for (int32_t package : parser().package_bodies_in_file) {
        // Kind 31 is the package kind; the flag set below tells a body from its declaration.
        lib_unit_t body{31, package, ident_name(package), ""};
        body.package_body = true;
        units.push_back(body);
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
    // If the rename fails, the prepared index is discarded, so the old one stays.
    if (!commit_output_file(object_output)) {
        discard_output_file(&index_output);
        object_write_failed();
    }
    commit_lib_index(&index_output);
    lib_clear();
}
