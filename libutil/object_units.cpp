#include <cstdlib>
#include <cstring>
#include <vector>

#include "binary_records.h"
#include "ident_table.h"
#include "library_utility.h"
#include "lib_search.h"
#include "messages.h"
#include "object_reader.h"
#include "predefined.h"
#include "records.h"
#include "operand_encoding.h"
#include "scopes.h"
#include "statement_records.h"

FILE* open_object_argument(const std::string& argument, std::string* name) {
    for (const char* ext : {"o", "an"}) {
        std::vector<char> candidate(argument.size() + strlen(ext) + 2);
        strcpy(candidate.data(), argument.c_str());
        default_ext(candidate.data(), ext);
        std::string source_name;
        if (FILE* f = open_object_file(candidate.data(), &source_name)) {
            *name = candidate.data();
            return f;
        }
    }
    return nullptr;
}

// The reader resolves the file's references to predefined symbols against
// STANDARD and TEXTIO, so they are built first and STANDARD is made current.
static void set_up_reader() {
    init_memory();
    init_predefined_names();
    init_scopes();
    build_standard();
    push_scope(ident_scope(standard_package), standard_package);
}

// A package body analysed from a file of its own declares no unit: the
// file's code stream starts with the body's section, which names the
// package of another object file. Null for any other file.
static symbol_t* body_of_other_package() {
    if (read_unit_tag() != UNIT_PACKAGE_BODY) return nullptr;
    symbol_t* package = nullptr;
    read_expr(&package);
    return package && package->kind == SK_EXTERNAL_REF ? package : nullptr;
}

std::vector<lib_unit_t> read_object_units(FILE* object) {
    set_up_reader();
    object_stream = object;
    scope_t* list = load_object_file();
    std::vector<lib_unit_t> units = library_units(list);
    if (symbol_t* package = body_of_other_package()) {
        lib_unit_t body{SK_PACKAGE, package->name, ident_name(package->name), ""};
        body.package_body = true;
        units.push_back(body);
    }
    object_stream = nullptr;
    free_object_maps();
    return units;
}

std::string object_index_path(const std::string& name) {
    char* found = find_lib_file(name.c_str());
    if (!found) fatal_error("writing library file");
    std::vector<char> path(strlen(found) + 8192);
    strcpy(path.data(), found);
    free(found);
    if (!full_path(path.data(), (int)path.size())) fatal_error("writing library file");
    return path.data();
}
