// Library index files (.lib): which object file holds each design unit of a
// library. The file is an int32 little-endian entry count, then one line per
// entry:
//
//   object path, 0xA8, unit name, 0xA9, kind letter [, ' ', secondary name], CR LF
//
// Kind letters: E entity, A architecture, C configuration, P package, and B
// for the body of a package analysed from another design file than the
// package (its name is the package's).
//
// An older form without 0xA8 ("path name") is still read. In memory the index
// is one global list, newest entry first.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "output_file.h"

struct scope_t;

enum : unsigned char { LIB_PATH_END = 0xA8, LIB_NAME_END = 0xA9 };

struct lib_entry_t {
    char kind = 0;               // 'E', 'A', 'C', 'P', 'B'; 0 for an old-form line
    std::string object_path;     // full path of the object file
    std::string unit_name;
    bool has_secondary = false;  // entries read from a file always have one
    std::string secondary;       // an architecture's entity name
};

// The index, most recently inserted entry first.
extern std::vector<lib_entry_t> lib_entries;

void lib_clear();

// Reads the count and that many lines, inserting each entry. Reading stops
// early at the end of the file. Returns true when the file is exactly an
// index: empty, or a count followed by that many complete lines and nothing
// else. A caller must not overwrite a file that reads as false.
bool read_lib_index(FILE* f);

// Puts the entry at the head after removing the entries it replaces: those
// of the same unit name, except that an architecture replaces only an
// architecture of the same entity, and is replaced only by one.
void lib_insert_entry(const lib_entry_t& entry);

// Removes every entry of the given object file (the same path, or a path
// naming the same file).
void lib_remove_object(const char* object_path);

// One design unit of a compiled file, as the index needs it.
struct lib_unit_t {
    int32_t kind;              // symbol kind: 26, 27, 28 or 31 are entered
    int32_t name_id;
    std::string name;          // the unit's name as the identifier table gives it
    std::string entity_name;   // architectures: the name of their entity
    bool package_body = false; // kind 31: the file holds the package's body, not the package
};
// The declarations of a scope as the index needs them, in list order: kind,
// name id, name text, and for an architecture the name of its entity.
std::vector<lib_unit_t> library_units(const scope_t* scope);
// Inserts one entry per unit of kind 27 (E), 26 (A), 28 (C) or 31 (P, or B
// for a package body), in
// list order; units named 126 (anonymous), 289 (standard) or 318 (textio)
// and other kinds are skipped.
void lib_add_units(const char* object_path, const std::vector<lib_unit_t>& units);

// True when the entry's texts fit the line format: a line end in a path or a
// name, or a separator byte, blank or tab in a name, would read back as
// something else.
bool lib_entry_writable(const lib_entry_t& entry);

// Writes the count and one line per entry; false when a write fails or an
// entry cannot be written.
bool write_lib_index(FILE* f);

// The index file as a whole, for the tools. load_lib_index reads the file
// into the (cleared) list; a missing file is an empty index. save_lib_index
// writes the list under a temporary name beside the file and renames it into
// place, so a failure leaves the old index as it was; prepare_lib_index and
// commit_lib_index are its two halves, for a caller that must do something
// between writing and renaming. Each failure prints a line naming the index
// and the cause, then ends with the fatal error "writing library file": the
// file is unreadable, is not an index, or cannot be written.
void load_lib_index(const char* path);
void save_lib_index(const char* path);
void prepare_lib_index(const char* path, output_file_t* out);
void commit_lib_index(output_file_t* out);

// Serialises the updates of one index between processes: an exclusive lock
// (flock) on the file "<index>.lock" beside it, held from before the index
// is read until after the new one is renamed into place. The file exists
// only while a run holds or waits for the lock. A lock that cannot be taken
// is the fatal index failure.
class lib_index_lock {
public:
    explicit lib_index_lock(const char* index_path);
    ~lib_index_lock();
    lib_index_lock(const lib_index_lock&) = delete;
    lib_index_lock& operator=(const lib_index_lock&) = delete;

private:
    std::string path_;
    int fd_ = -1;
};
