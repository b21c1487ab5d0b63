// Finding files along the library search: the name itself, the directories
// of the search path, then the lib directory of the installation. Also the
// small file-name operations the tools use around it.
#pragma once
#include <cstdio>

#include "path_separators.h"

// Text of the -L option; null when the option was not given.
extern const char* search_path_option;
// Registry value InstallPath, read once by read_install_path; null if unknown.
extern char* install_directory;
// Whether the registry value LibraryPath stands in for a missing -L option.
// A tool whose search path comes from elsewhere (the environment) clears it.
extern bool search_path_from_registry;

void read_install_path();
// Opens a file along the library search; null when it is found nowhere.
FILE* open_lib_file(const char* name, const char* mode);
// Heap copy of the path under which the file opens for reading, or null.
char* find_lib_file(const char* name);

// Makes a path absolute in place; `path` holds `capacity` bytes. Returns
// false (path unchanged) when the result would not fit.
bool full_path(char* path, int capacity);
// Removes "." and ".." steps from an absolute path, in place.
void normalize_path(char* path);
// Appends "." and the extension when the name has none.
void default_ext(char* name, const char* ext);
// Cuts the extension off the name, if it has one.
void strip_ext(char* name);

// The file name without directory and extension, into `out` (capacity bytes).
void base_name_of(const char* path, char* out, int capacity);
