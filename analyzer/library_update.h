// The -O step of the analyzer: bringing a library index up to date with the
// units of the object file just written.
#pragma once
#include <string>
#include <vector>

#include "lib_index.h"

struct scope_t;

// The declarations of a scope as the index needs them, in list order: kind,
// name id, name text, and for an architecture the name of its entity.
std::vector<lib_unit_t> library_units(const scope_t* scope);

// Reads the index (a missing one is empty), drops the entries of the object
// file, adds one entry per unit and rewrites the index atomically under the
// same name. Any failure is the fatal "writing library file", and leaves the
// old index as it was.
void update_library_index(const std::string& index_name, const std::string& object_name,
                          const std::vector<lib_unit_t>& units);
