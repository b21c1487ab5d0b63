// Recognising an elaborated design file from its first records, so that an
// output name that holds anything else (a source, an object file, a library
// index) is refused instead of replaced.
#pragma once

// True when the file begins as this elaborator writes one: an identifier
// table, then a unit table of three units, the top architecture, the top
// entity and the package "global" (kinds 26, 27 and 31).
bool is_design_file(const char* path);
