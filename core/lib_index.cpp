#include "lib_index.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "binary_records.h"
#include "ident_table.h"
#include "messages.h"
#include "output_file.h"
#include "payload_access.h"
#include "scopes.h"

std::vector<lib_entry_t> lib_entries;

namespace {

// Names the index and the cause on a line of its own, then ends the run
// with the fatal error the tools report for every index failure.
// Reports why the index at path could not be read or written, then ends
// the run; `doing` is "reading" or "writing".
[[noreturn]] void index_failure(const char* path, const char* cause, const char* doing = "writing") {
    print_line(format_message("%s: %s", path, cause));
    const std::string what = std::string(doing) + " library file";
    fatal_error(what.c_str());
}

bool is_white(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads one line up to and including its LF (the whole rest of the file when
// there is none); false at the end of the file.
bool read_line(FILE* f, std::string& line) {
    line.clear();
    int c;
    while ((c = fgetc(f)) != EOF) {
        line += (char)c;
        if (c == '\n') break;
    }
    return !line.empty();
}

// The white-space-delimited word starting at or after `pos`; `pos` moves past it.
std::string next_word(const std::string& text, size_t& pos) {
    while (pos < text.size() && is_white((unsigned char)text[pos])) ++pos;
    size_t start = pos;
    while (pos < text.size() && !is_white((unsigned char)text[pos])) ++pos;
    return text.substr(start, pos - start);
}

lib_entry_t parse_line(const std::string& line) {
    lib_entry_t e;
    e.has_secondary = true;
    // The path ends at the last 0xA8: a UTF-8 path may hold that byte itself
    // (as in "è"), while unit names never do (see lib_entry_writable).
    size_t sep = line.rfind((char)LIB_PATH_END);
    if (sep == std::string::npos) {
        size_t pos = 0;
        e.object_path = next_word(line, pos);
        e.unit_name = next_word(line, pos);
        return e;
    }
    e.object_path = line.substr(0, sep);
    size_t pos = sep + 1;
    while (pos < line.size() && line[pos] != (char)LIB_NAME_END && !is_white((unsigned char)line[pos])) ++pos;
    e.unit_name = line.substr(sep + 1, pos - sep - 1);
    if (pos >= line.size()) return e;  // no kind letter
    ++pos;                             // past the byte that ended the name
    if (pos < line.size()) e.kind = line[pos++];
    e.secondary = next_word(line, pos);
    return e;
}

// Whether a new entry takes the place of an old one. Architectures are
// named within their entity, so two architectures of the same name but of
// different entities are different units, and neither replaces a primary
// unit of that name; a package body replaces only a body of its package.
// An old-form entry has no kind: its name decides.
bool replaces(const lib_entry_t& a, const lib_entry_t& b) {
    if (a.unit_name != b.unit_name) return false;
    if (a.kind == 0 || b.kind == 0) return true;
    bool secondary_a = a.kind == 'A' || a.kind == 'B', secondary_b = b.kind == 'A' || b.kind == 'B';
    if (secondary_a != secondary_b) return false;
    return !secondary_a || (a.kind == b.kind && a.secondary == b.secondary);
}

bool name_writable(const std::string& name) {
    for (unsigned char c : name)
        if (c == 0 || c == LIB_PATH_END || c == LIB_NAME_END || is_white(c)) return false;
    return true;
}

bool put(FILE* f, const void* bytes, size_t size) { return size == 0 || fwrite(bytes, size, 1, f) == 1; }

}  // namespace

void lib_clear() { lib_entries.clear(); }

bool read_lib_index(FILE* f) {
    uint8_t head[4];
    size_t got = fread(head, 1, sizeof head, f);
    if (got < sizeof head) return got == 0 && !ferror(f);  // an empty file is an empty index
    int32_t count = get_int_le(head);
    bool well_formed = count >= 0;
    std::string line;
    for (int32_t i = 0; i < count; ++i) {
        if (!read_line(f, line)) {
            well_formed = false;
            break;
        }
        if (line.back() != '\n') well_formed = false;
        // An entry that could not be written back (a NUL in a name, no kind
        // letter before the line end) is damage, not a name of a unit.
        lib_entry_t entry = parse_line(line);
        if (!lib_entry_writable(entry)) well_formed = false;
        lib_insert_entry(entry);
    }
    if (fgetc(f) != EOF || ferror(f)) well_formed = false;
    return well_formed;
}

void lib_insert_entry(const lib_entry_t& entry) {
    lib_entries.erase(std::remove_if(lib_entries.begin(), lib_entries.end(),
                                     [&](const lib_entry_t& old) { return replaces(entry, old); }),
                      lib_entries.end());
    lib_entries.insert(lib_entries.begin(), entry);
}

void lib_remove_object(const char* object_path) {
    lib_entries.erase(std::remove_if(lib_entries.begin(), lib_entries.end(),
                                     [&](const lib_entry_t& e) {
                                         return e.object_path == object_path ||
                                                same_file(e.object_path.c_str(), object_path);
                                     }),
                      lib_entries.end());
}

std::vector<lib_unit_t> library_units(const scope_t* scope) {
    std::vector<lib_unit_t> units;
    for (const decl_link_t* link = scope ? scope->first : nullptr; link; link = link->next) {
        const symbol_t* sym = link->symbol;
        if (!sym) continue;
        lib_unit_t u{sym->kind, sym->name, ident_name(sym->name), ""};
        if (const symbol_t* entity = sym->kind == SK_ARCHITECTURE ? architecture_entity(sym) : nullptr)
            u.entity_name = ident_name(entity->name);
        units.push_back(u);
    }
    return units;
}

void lib_add_units(const char* object_path, const std::vector<lib_unit_t>& units) {
    const int32_t anonymous = 126, standard = 289, textio = 318;
    for (const lib_unit_t& u : units) {
        if (u.name_id == anonymous || u.name_id == standard || u.name_id == textio) continue;
        lib_entry_t e;
        switch (u.kind) {
        case 27: e.kind = 'E'; break;
        case 26: e.kind = 'A'; break;
        case 28: e.kind = 'C'; break;
        case 31: e.kind = u.package_body ? 'B' : 'P'; break;
        default: continue;
        }
        e.object_path = object_path;
        e.unit_name = u.name;
        if (e.kind == 'A') {
            e.has_secondary = true;
            e.secondary = u.entity_name;
        }
        lib_insert_entry(e);
    }
}

bool lib_entry_writable(const lib_entry_t& e) {
    for (char c : e.object_path)
        if (c == 0 || c == '\r' || c == '\n') return false;
    return e.kind != '\n' && name_writable(e.unit_name) && name_writable(e.secondary);
}

bool write_lib_index(FILE* f) {
    for (const lib_entry_t& e : lib_entries)
        if (!lib_entry_writable(e)) return false;
    uint8_t head[4];
    put_int_le(head, (int32_t)lib_entries.size());
    if (!put(f, head, sizeof head)) return false;
    for (const lib_entry_t& e : lib_entries) {
        std::string line = e.object_path;
        line += (char)LIB_PATH_END;
        line += e.unit_name;
        line += (char)LIB_NAME_END;
        line += e.kind;
        if (e.has_secondary) {
            line += ' ';
            line += e.secondary;
        }
        line += "\r\n";
        if (!put(f, line.data(), line.size())) return false;
    }
    return true;
}

void load_lib_index(const char* path) {
    lib_clear();
    // Opening a FIFO would wait for a writer; a directory reads as nothing.
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) index_failure(path, "not a regular file", "reading");
    FILE* f = fopen(path, "rb");
    if (!f) {
        if (errno == ENOENT) return;  // no index yet
        index_failure(path, strerror(errno), "reading");
    }
    bool ok = read_lib_index(f);
    int read_errno = ferror(f) ? errno : 0;
    fclose(f);
    if (!ok) index_failure(path, read_errno ? strerror(read_errno) : "not a library index file", "reading");
}

void prepare_lib_index(const char* path, output_file_t* out) {
    for (const lib_entry_t& e : lib_entries)
        if (!lib_entry_writable(e)) index_failure(path, "a name cannot be written in an index");
    if (!open_output_file(out, path)) index_failure(path, strerror(errno));
    if (!write_lib_index(out->stream) || fflush(out->stream) != 0) {
        int cause = errno;
        discard_output_file(out);
        index_failure(path, strerror(cause));
    }
}

void commit_lib_index(output_file_t* out) {
    if (!commit_output_file(out)) index_failure(out->final_path, strerror(errno));
}

void save_lib_index(const char* path) {
    output_file_t out;
    prepare_lib_index(path, &out);
    commit_lib_index(&out);
}

lib_index_lock::lib_index_lock(const char* index_path) : path_(std::string(index_path) + ".lock") {
    // The holder removes the lock file before it lets go, so a run that
    // waited on the removed file finds the path gone or naming a new file,
    // and locks again. Making the file, taking the lock and tracking it run
    // with the stop signals held: an interrupt in between would leave the
    // file behind. The wait for another holder runs without them, so that
    // an interrupt ends it.
    for (;;) {
        {
            stop_signals_held held;
            fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd_ < 0) index_failure(index_path, strerror(errno));
            if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                struct stat taken, named;
                if (fstat(fd_, &taken) == 0 && stat(path_.c_str(), &named) == 0 &&
                    taken.st_dev == named.st_dev && taken.st_ino == named.st_ino) {
                    // Held now: an interrupt removes it as the holder would.
                    track_held_file(path_.c_str());
                    return;
                }
                // The holder before removed it: the path names another file.
                close(fd_);
                fd_ = -1;
                continue;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                int cause = errno;
                close(fd_);
                fd_ = -1;
                index_failure(index_path, strerror(cause));
            }
        }
        // Another run holds it: wait until it lets go, then try again.
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
        close(fd_);
        fd_ = -1;
    }
}

lib_index_lock::~lib_index_lock() {
    if (fd_ < 0) return;
    stop_signals_held held;
    forget_held_file(path_.c_str());
    unlink(path_.c_str());
    close(fd_);
}
