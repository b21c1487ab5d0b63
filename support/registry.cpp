/*
 * Looks a named value up in an INI file and copies it into one static buffer. read_registry_value
 * opens the file that registry_file_path picks and has lookup scan it for one key path after the
 * other until a section matches. Section and value names are both compared through same_key.
 */
#include "registry.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "output_file.h"

namespace {

const char* const key_paths[] = {"Software\\Oxbury\\Korvane-QRX", "Software\\Oxbury\\Quarnel"};
enum { VALUE_BUFFER_SIZE = 1024 };
char value_buffer[VALUE_BUFFER_SIZE];

std::string program_directory() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminator, which is why one byte of buf is held back for it. An empty
    // result sends the caller on to the fixed path.
    if (n <= 0) return "";
    buf[n] = 0;
    std::string p(buf);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "" : p.substr(0, slash);
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Letter case is ignored and '/' counts as '\', so a section [software/oxbury/quarnel] matches the
// second key path.
bool same_key(std::string a, std::string b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] == '/' ? '\\' : a[i], y = b[i] == '/' ? '\\' : b[i];
        if (tolower((unsigned char)x) != tolower((unsigned char)y)) return false;
    }
    return true;
}

// Looks the value up in one section. Returns 1 when found, 0 when the section
// exists without the value, -1 when the section does not exist.
int lookup(FILE* f, const char* section, const char* name, std::string& value) {
    // The stream is shared by the scans, so each key path has to start again at the top.
    rewind(f);
    bool in_section = false, section_seen = false;
    std::string line;
    int c;
    for (;;) {
        line.clear();
        while ((c = fgetc(f)) != EOF && c != '\n') line += (char)c;
        // Trimming also drops a '\r', so lines ending in CRLF read the same.
        std::string t = trim(line);
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            in_section = close != std::string::npos && same_key(t.substr(1, close - 1), section);
            section_seen = section_seen || in_section;
        } else if (in_section && !t.empty() && t[0] != ';' && t[0] != '#') {
            size_t eq = t.find('=');
            if (eq != std::string::npos && same_key(trim(t.substr(0, eq)), name)) {
                value = trim(t.substr(eq + 1));
                return 1;
            }
        }
        // Tested only after the line was handled, so a last line without a newline still counts.
        if (c == EOF) break;
    }
    return section_seen ? 0 : -1;
}

}  // namespace

const char* registry_file_path() {
    static std::string path;
    const char* env = getenv("OXBURY_REGISTRY");
    if (env && *env) return env;
    std::string dir = program_directory();
    if (!dir.empty()) {
        size_t slash = dir.rfind('/');
        // For a program in /opt/k/bin the candidate is /opt/k/etc/oxbury/registry.ini.
        std::string candidate = (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) +
                                "/etc/oxbury/registry.ini";
        if (access(candidate.c_str(), R_OK) == 0) {
            path = candidate;
            return path.c_str();
        }
    }
    return "/etc/oxbury/registry.ini";
}

const char* read_registry_value(const char* value_name) {
    // A registry that is no regular file (a FIFO, a device) is not read.
    FILE* f = fopen_regular(registry_file_path(), "rb");
    if (!f) return nullptr;
    std::string value;
    int found = -1;
    for (const char* key : key_paths) {
        found = lookup(f, key, value_name, value);
        if (found >= 0) break;  // the first key path opened: do not look further
    }
    fclose(f);
    // The size must stay below 1024 so that the terminating zero fits too.
    if (found != 1 || value.size() >= VALUE_BUFFER_SIZE) return nullptr;
    memcpy(value_buffer, value.c_str(), value.size() + 1);
    return value_buffer;
}
