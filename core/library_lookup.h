// Finding design units through the library indexes (.lib) that list an
// object file: the elaborator is given one object file, and the index of
// its library tells which files hold the units analysed from other design
// files (an entity's architectures, a package's body).
#pragma once
#include <string>
#include <vector>

#include "lib_index.h"

// The entries of the first library index that lists the object file (the
// name as given, found along the library search, ".an" appended when it has
// no extension). The indexes of the current directory, of the object file's
// own directory and of the search path's directories are read in that
// order. Empty when none lists it or the file is not found. The tool's own
// index list (lib_entries) is left as it was.
std::vector<lib_entry_t> library_of_object(const std::string& object_file);

// The logical name of that library: its index's file name without
// directory and extension (work.lib names `work`); "" when no index lists
// the object file.
std::string library_name_of_object(const std::string& object_file);

// The architecture of the entity that the index lists: the one of the
// name when a name is given, else the most recently analysed one (of the
// newest object file; the index's order between those of one file). An
// entry of kind 0 when there is none.
lib_entry_t indexed_architecture(const std::vector<lib_entry_t>& library, const std::string& entity,
                                 const std::string& name = "");

// The object file of the library entry of the kind letter and unit name
// (and, when not empty, secondary name) that comes first in the index, the
// most recently analysed one; "" when there is none.
std::string indexed_object(const std::vector<lib_entry_t>& library, char kind, const std::string& unit,
                           const std::string& secondary = "");
