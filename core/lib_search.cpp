#include "lib_search.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "output_file.h"
#include "records.h"
#include "registry.h"

const char* search_path_option = nullptr;
char* install_directory = nullptr;
bool search_path_from_registry = true;

void read_install_path() {
    const char* v = read_registry_value("InstallPath");
    install_directory = nullptr;
    if (v) {
        install_directory = static_cast<char*>(alloc_mem((int32_t)strlen(v) + 1));
        strcpy(install_directory, v);
    }
}

static std::string native(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c == '\\') c = '/';
    return r;
}

// Calls `attempt` with each candidate path in search order until it accepts
// one; returns whether one was accepted.
template <class F>
static bool search(const char* name, F try_path) {
    // Only regular files are found: a directory of that name is passed over,
    // and a FIFO or a device would block or never end.
    auto attempt = [&](const std::string& p) { return is_regular_file(p.c_str()) && try_path(p); };
    if (attempt(native(name))) return true;
    const char* path = search_path_option ? search_path_option
                       : search_path_from_registry ? read_registry_value("LibraryPath")
                                                   : nullptr;
    if (path) {
        std::string copy = path;  // the registry buffer is reused by later reads
        size_t start = 0;
        for (;;) {
            size_t end = copy.find_first_of(";:", start);
            std::string seg = copy.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::string candidate = (!seg.empty() && is_separator(seg.back())) ? seg + name : seg + "/" + name;
            if (attempt(native(candidate))) return true;
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    if (install_directory) return attempt(native(std::string(install_directory) + "/lib/" + name));
    return false;
}

FILE* open_lib_file(const char* name, const char* mode) {
    FILE* f = nullptr;
    search(name, [&](const std::string& p) { return (f = fopen_regular(p.c_str(), mode)) != nullptr; });
    return f;
}

char* find_lib_file(const char* name) {
    std::string found;
    bool ok = search(name, [&](const std::string& p) {
        FILE* f = fopen_regular(p.c_str(), "r");
        if (!f) return false;
        fclose(f);
        found = p;
        return true;
    });
    if (!ok) return nullptr;
    char* r = static_cast<char*>(alloc_mem((int32_t)found.size() + 1));
    memcpy(r, found.c_str(), found.size() + 1);
    return r;
}

void normalize_path(char* path) {
    if (!is_separator(path[0])) return;
    native_path(path);
    std::string out;
    const char* p = path;
    while (*p) {
        // p points at a separator; look at the step that follows it.
        const char* step = p + 1;
        const char* end = step;
        while (*end && *end != '/') ++end;
        size_t len = (size_t)(end - step);
        if (len == 1 && step[0] == '.' && *end) {
            // drop "/."
        } else if (len == 2 && step[0] == '.' && step[1] == '.' && *end) {
            size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);  // stops at the root
        } else {
            out.append(p, (size_t)(end - p));
        }
        p = end;
    }
    if (out.empty()) out = "/";
    strcpy(path, out.c_str());
}

bool full_path(char* path, int capacity) {
    std::string p = native(path);
    if (p.empty() || p[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return false;
        p = std::string(cwd) + "/" + p;
    }
    if ((int)p.size() >= capacity) return false;
    strcpy(path, p.c_str());
    normalize_path(path);
    return true;
}

// Position of the extension's '.' in the name, or -1 when it has none.
static int extension_dot(const char* name) {
    for (int i = (int)strlen(name) - 1; i >= 0; --i) {
        if (name[i] == '.') return i;
        if (is_separator(name[i])) return -1;
    }
    return -1;
}

void default_ext(char* name, const char* ext) {
    if (extension_dot(name) >= 0) return;
    strcat(name, ".");
    strcat(name, ext);
}

void strip_ext(char* name) {
    int dot = extension_dot(name);
    if (dot >= 0) name[dot] = 0;
}

void base_name_of(const char* path, char* out, int capacity) {
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (is_separator(*p)) start = p + 1;
    std::string base = start;
    // The extension's '.' is searched from the end down to the second
    // character, so a name like ".x" keeps its leading dot.
    for (size_t i = base.size(); i-- > 1;)
        if (base[i] == '.') {
            base.erase(i);
            break;
        }
    snprintf(out, (size_t)capacity, "%s", base.c_str());
}
