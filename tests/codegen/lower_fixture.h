#pragma once
// An elaborated design read from its file in lower_fixtures/: the roots
// and the units the design lowering takes. Made after the code
// generator's start-up (LowerWorld), which reading needs.
#include <cstdio>
#include <string>

#include "design_lowering.h"
#include "design_reader.h"
#include "driver.h"

struct LoweringFixture {
  design_roots_t roots;
  DesignUnits units;

  explicit LoweringFixture(const char* fixture) {
    std::string path = std::string(TESTS_SOURCE_DIR) + "/codegen/lower_fixtures/" + fixture;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return;
    roots = read_design(f, path.c_str());
    fclose(f);
    if (!roots.valid) return;
    units.global = roots.package;
    units.entity = roots.entity;
    units.architecture = roots.architecture;
    if (code_unit_t* e = find_code_unit(roots.entity)) units.entity_statements = e->statements;
    if (code_unit_t* a = find_code_unit(roots.architecture)) units.architecture_statements = a->statements;
  }
};
