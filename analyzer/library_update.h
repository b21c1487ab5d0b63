// The -O step of the analyzer: bringing a library index up to date with the
// units of the object file just written.
#pragma once
#include <string>
#include <vector>

#include "lib_index.h"
#include "output_file.h"

// Puts the finished object file and the updated index in place together.
// Under the index lock: reads the index (a missing one is empty), drops the
// entries of the object file, adds one entry per unit and writes the new
// index beside the old one; only then is the object file renamed into place,
// and the index after it. A failure before that point (the fatal "writing
// library file") leaves the old object file and the old index as they were.
void commit_with_library_index(const std::string& index_name, output_file_t* object_output,
                               const std::vector<lib_unit_t>& units);

// The units of the library-level scope as the index needs them, and one
// package body for each package of package_bodies_in_file.
std::vector<lib_unit_t> file_library_units(const scope_t* scope);
