/*
 * Looks a file name up in an ordered list of places and opens the first regular file that fits,
 * with helpers that edit the extension and folder of a path. search_candidates builds the list,
 * and both search_fopen and find_file_path walk it, so they agree on which file wins. The install
 * folders join the list only after get_install_path has found a value. Paths opened for reading
 * collect in a list that files_read exposes.
 */
#include "file_search.h"

#include <sys/stat.h>

#include <cstring>

#include "kernel_memory.h"
#include "output_file.h"
#include "path_separators.h"
#include "registry.h"

namespace {

// The installation's values, read once per program: they belong to no
// design, so they stay outside the simulation state.
std::string kept_install_path;
bool have_install_path = false;
bool search_help = true;
std::vector<std::string> read_paths;

// Joins with '/', and turns '\\' separators into '/'.
std::string join(const std::string& folder, const char* name) {
    std::string path = !folder.empty() && is_separator(folder.back()) ? folder + name : folder + '/' + name;
    native_path(&path[0]);
    return path;
}

// Folders of a search path, separated by ';' or ':'.
std::vector<std::string> split_search_path(const char* text) {
    std::vector<std::string> folders;
    std::string folder;
    for (const char* p = text;; ++p) {
        // The terminating zero takes the same branch as a separator, so the last folder is stored
        // before the loop ends. Empty pieces are dropped, since join would turn one into a path
        // from the root: "a;;b" gives a and b.
        if (*p == ';' || *p == ':' || *p == 0) {
            if (!folder.empty()) folders.push_back(folder);
            folder.clear();
            if (*p == 0) break;
        } else {
            folder += *p;
        }
    }
    return folders;
}

// fopen succeeds on folders here: only regular files count.
FILE* open_regular(const std::string& path, const char* mode) { return fopen_regular(path.c_str(), mode); }

}  // namespace

void get_install_path() {
    const char* value = read_registry_value("InstallPath");
    // A separate flag keeps a missing value apart from an empty one.
    have_install_path = value != nullptr;
    kept_install_path = value ? value : "";
}

// The pointer refers to the kept string, so it must not be used after get_install_path or
// clear_install_path runs again.
const char* install_path() { return have_install_path ? kept_install_path.c_str() : nullptr; }

void clear_install_path() {
    have_install_path = false;
    kept_install_path.clear();
}

void set_search_help_folder(bool on) { search_help = on; }

std::vector<std::string> search_candidates(const char* name) {
    std::string itself = name;
    native_path(&itself[0]);
    // Order is precedence: the name as given, the LibraryPath folders, then the install folder,
    // its lib and its help.
    std::vector<std::string> candidates{itself};
    if (const char* library_path = read_registry_value("LibraryPath"))
        for (const std::string& folder : split_search_path(library_path)) candidates.push_back(join(folder, name));
    if (have_install_path) {
        candidates.push_back(join(kept_install_path, name));
        candidates.push_back(join(join(kept_install_path, "lib"), name));
        if (search_help) candidates.push_back(join(join(kept_install_path, "help"), name));
    }
    return candidates;
}

FILE* search_fopen(const char* name, const char* mode) {
    for (const std::string& path : search_candidates(name))
        if (FILE* f = open_regular(path, mode)) {
            if (mode[0] == 'r') note_file_read(path.c_str());
            return f;
        }
    return nullptr;
}

const std::vector<std::string>& files_read() { return read_paths; }

void note_file_read(const char* path) { read_paths.push_back(path); }

char* find_file_path(const char* name) {
    for (const std::string& path : search_candidates(name)) {
        // Opening is only the test for existence, so the path is not noted as read.
        if (FILE* f = open_regular(path, "r")) {
            fclose(f);
            return save_string(path.c_str());
        }
    }
    return nullptr;
}

// Returns '.' when an extension was cut, else the separator that stopped the scan, or 0;
// "lib.d/top" stays whole and gives '/'.
char strip_extension(std::string& path) {
    for (size_t i = path.size(); i-- > 0;) {
        char c = path[i];
        if (c == '.') {
            path.erase(i);
            return c;
        }
        if (is_separator(c)) return c;
    }
    return 0;
}

void set_extension(std::string& path, const char* extension) {
    for (size_t i = path.size(); i-- > 0;) {
        if (path[i] == '.') return;
        // A dot in a folder name does not count: "lib.d/top" with "vhd" becomes "lib.d/top.vhd".
        if (is_separator(path[i])) break;
    }
    path += '.';
    path += extension;
}

void strip_directory(std::string& path) {
    size_t last = path.find_last_of("/\\");
    // A path that ends in a separator becomes empty.
    if (last != std::string::npos) path.erase(0, last + 1);
}
