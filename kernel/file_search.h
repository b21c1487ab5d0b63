// The simulators' file search: the name itself, then each folder of the
// registry value LibraryPath, then the installation folder and its lib and
// help folders. And the small path utilities used around it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Reads InstallPath and keeps a copy; each front end calls it at start-up.
void get_install_path();
// The kept installation folder, or null when the value is missing.
const char* install_path();
// Forgets the kept installation folder.
void clear_install_path();

// Whether the search includes the installation's help folder (the batch
// simulator turns it off).
void set_search_help_folder(bool on);

// The paths the search tries for name, in order.
std::vector<std::string> search_candidates(const char* name);

// The first candidate that opens as a regular file with mode, or null. A
// file opened for reading is remembered (see files_read).
FILE* search_fopen(const char* name, const char* mode);
// The paths of the files the run has opened for reading: the image, the
// setup file, stimulus files and the design's own input files. An output
// the run writes must not replace any of them.
const std::vector<std::string>& files_read();
void note_file_read(const char* path);
// A safe_malloc copy of the first candidate that opens for reading, or null.
char* find_file_path(const char* name);

// Removes the extension in place. Returns the character met scanning back
// from the end ('.', '/' or '\\'; 0 at the start); only '.' cuts.
char strip_extension(std::string& path);
// Appends "." and extension when the path has none.
void set_extension(std::string& path, const char* extension);
// Removes everything up to and including the last '/' or '\\'.
void strip_directory(std::string& path);
