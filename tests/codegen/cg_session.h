#pragma once
// The code generator set up in a test program as tavex sets itself up:
// its variant of the compiler library, the IR environment, the runtime
// interface and the predefined environment. Made once per test program.
#include <cstdio>
#include <string>

#include "design_reader.h"
#include "driver.h"
#include "ident_table.h"
#include "predefined.h"
#include "scopes.h"
#include "suif_env.h"

inline void cg_session() {
    static bool made = false;
    if (made) return;
    made = true;
    set_suif_env(new SuifEnv());
    install_cg_variant();
    reset_cg_state();
    cg_init();
    push_scope(ident_scope(standard_package), standard_package);
}

// Reads a design file of the fixtures.
inline design_roots_t read_fixture(const char* name) {
    cg_session();
    std::string path = std::string(TESTS_SOURCE_DIR) + "/codegen/fixtures/" + name;
    FILE* f = fopen(path.c_str(), "rb");
    design_roots_t roots = f ? read_design(f, path.c_str()) : design_roots_t();
    if (f) fclose(f);
    return roots;
}

// The declaration of that name in a scope, or null.
inline symbol_t* declared(scope_t* scope, const char* name) {
    for (decl_link_t* l = scope ? scope->first : nullptr; l; l = l->next)
        if (l->symbol && l->symbol->name != ID_ANONYMOUS && std::string(ident_name(l->symbol->name)) == name)
            return l->symbol;
    return nullptr;
}
