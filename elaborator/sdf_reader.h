// The SDF reader: parses an SDF 3.0 file into the tree of sdf_tree.h.
// Syntax errors are counted errors "SDF syntax error on line %d", at most
// one per line; parsing always runs to the end of the input and returns a
// tree, in which failed constructs keep what was parsed before the error.
#pragma once
#include <memory>
#include <string>

#include "sdf_tree.h"

// Opens the file along the library search path (the fatal error "C0142 :
// Could not open SDF file" when none opens) and parses it.
std::unique_ptr<sdf_delayfile> Readsdf(const char* file_name);
// Parses SDF text held in memory.
std::unique_ptr<sdf_delayfile> parse_sdf_text(const std::string& text);
