// Test support: an elaborated design file read back as its consumers read
// it, its units in file order.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_records.h"
#include "elab_ident_table.h"
#include "elab_messages.h"
#include "elab_session.h"
#include "object_reader.h"
#include "predefined.h"
#include "statement_io.h"
#include "static_values.h"
#include "unit_loader.h"

inline std::vector<unit_node*> read_design_file(const std::string& path) {
    start_elaborator_session();
    std::vector<unit_node*> units;
    FILE* f = fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (!f) return units;
    object_stream = f;
    context_text = path;
    object_file_being_read = path;
    load_object_file();
    for (unit_node* n = read_design_units(); n; n = n->next) units.insert(units.begin(), n);
    fclose(f);
    object_stream = nullptr;
    context_text.clear();
    return units;
}
