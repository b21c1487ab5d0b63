/*
 * Finds the library index that lists a given object file and answers questions from its entries.
 * library_listing resolves the file along the library search, reads the indexes of the candidate
 * directories in order and stops at the first that lists it. The result is kept per resolved path
 * in libraries_found, so later questions about the same file read no index again. Reading goes
 * through the shared lib_entries list, which is set aside meanwhile and put back. The remaining
 * queries work on a vector of entries the caller already holds.
 */
#include "library_lookup.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>

#include "lib_search.h"
#include "output_file.h"

namespace {

std::string directory_of(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    // A root slash is kept: `/a.an` gives `/`, `lib/a.an` gives `lib`, and a bare `a.an` gives
    // `.`.
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// The directories whose indexes are read, in order, each once.
std::vector<std::string> index_directories(const std::string& object_path) {
    std::vector<std::string> dirs = {".", directory_of(object_path)};
    if (search_path_option) {
        std::string path = search_path_option;
        size_t start = 0;
        for (;;) {
            // Either separator ends a directory and empty parts are dropped, so `a;;b` adds `a`
            // and `b`.
            size_t end = path.find_first_of(";:", start);
            std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!dir.empty()) dirs.push_back(dir);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    std::vector<std::string> unique;
    for (const std::string& d : dirs) {
        bool seen = false;
        // Directories are compared with same_file rather than by spelling; the first spelling met
        // keeps its place in the order.
        for (const std::string& u : unique) seen = seen || same_file(u.c_str(), d.c_str());
        if (!seen) unique.push_back(d);
    }
    return unique;
}

// The index files of a directory, in name order so that the search does
// not depend on the order the directory lists them.
std::vector<std::string> index_files(const std::string& dir) {
    std::vector<std::string> files;
    DIR* d = opendir(dir.c_str());
    // A directory that cannot be opened counts as one without indexes.
    if (!d) return files;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // The size test demands at least one character before the extension, so a file named just
        // `.lib` is not taken.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lib") == 0) files.push_back(dir + "/" + name);
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    return files;
}

bool lists(const std::vector<lib_entry_t>& entries, const std::string& object_path) {
    for (const lib_entry_t& e : entries)
        if (e.object_path == object_path || same_file(e.object_path.c_str(), object_path.c_str())) return true;
    return false;
}

// Modification time in nanoseconds; -1 for a file that is not there.
int64_t modified(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
}

// Indexes do not change during a run: each object file's library is read
// once (libraries_found below).

}  // namespace

lib_entry_t indexed_architecture(const std::vector<lib_entry_t>& library, const std::string& entity,
                                 const std::string& name) {
    lib_entry_t found;
    int64_t found_time = -1;
    for (const lib_entry_t& e : library) {
        if (e.kind != 'A' || e.secondary != entity || (!name.empty() && e.unit_name != name)) continue;
        int64_t time = modified(e.object_path);
        // The kind test accepts the first match even when its object file is missing: its time of
        // -1 would not exceed the starting -1. The strict comparison lets the earlier entry win
        // between equal times.
        if (found.kind == 0 || time > found_time) {
            found = e;
            found_time = time;
        }
    }
    return found;
}

namespace {

// The index (path and entries) of the first library index that lists the
// object file, as library_of_object searches; an empty path when none does.
struct found_library {
    std::string index;
    std::vector<lib_entry_t> entries;
};
std::map<std::string, found_library> libraries_found;

const found_library* library_listing(const std::string& object_file) {
    std::string name = object_file;
    size_t dot = name.find_last_of('.'), slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a directory: `v1.2/top` becomes `v1.2/top.an`.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) name += ".an";
    char* found = find_lib_file(name.c_str());
    if (!found) return nullptr;
    std::string object_path = found;
    free(found);
    auto known = libraries_found.find(object_path);
    if (known != libraries_found.end()) return &known->second;

    std::vector<lib_entry_t> saved;
    // read_lib_index fills the global lib_entries, so the tool's own entries are swapped out here.
    // Every path from here to the end must reach the swap back.
    saved.swap(lib_entries);
    found_library result;
    for (const std::string& dir : index_directories(object_path)) {
        for (const std::string& index : index_files(dir)) {
            FILE* f = fopen(index.c_str(), "rb");
            if (!f) continue;
            lib_clear();
            read_lib_index(f);
            fclose(f);
            if (lists(lib_entries, object_path)) {
                result.index = index;
                result.entries = lib_entries;
                break;
            }
        }
        // The inner break leaves one directory only. A listing index has at least one entry, so
        // entries that are not empty mean the search is over.
        if (!result.entries.empty()) break;
    }
    lib_entries.swap(saved);
    // An unlisted file is stored too, with an empty index, and is not searched for again. Map
    // nodes do not move, so the returned pointer survives later insertions.
    return &(libraries_found[object_path] = result);
}

}  // namespace

std::vector<lib_entry_t> library_of_object(const std::string& object_file) {
    const found_library* found = library_listing(object_file);
    return found ? found->entries : std::vector<lib_entry_t>();
}

std::string library_name_of_object(const std::string& object_file) {
    const found_library* found = library_listing(object_file);
    if (!found || found->index.empty()) return "";
    std::string name = found->index;
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string indexed_object(const std::vector<lib_entry_t>& library, char kind, const std::string& unit,
                           const std::string& secondary) {
    // An empty secondary name matches any entry of that kind and unit.
    for (const lib_entry_t& e : library)
        if (e.kind == kind && e.unit_name == unit && (secondary.empty() || e.secondary == secondary))
            return e.object_path;
    return "";
}
