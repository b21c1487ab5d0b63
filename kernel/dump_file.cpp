#include "dump_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "file_objects.h"
#include "file_search.h"
#include "hooks.h"
#include "kernel_state.h"
#include "output_file.h"
#include "watches.h"

namespace {

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void put_u64(std::string& out, uint64_t v) {
    put_u32(out, static_cast<uint32_t>(v));
    put_u32(out, static_cast<uint32_t>(v >> 32));
}

// The bytes of one record: name, 12-byte entries for 1- and 4-byte values,
// end mark.
void put_record(std::string& out, const watch_record* r) {
    out.append(r->name);
    out.push_back(0);
    if (r->size == 1 || r->size == 4) {
        for (const value_history* e = r->head->next; e; e = e->next) {
            uint32_t value = 0;
            memcpy(&value, e->value, r->size);
            put_u64(out, e->time);
            put_u32(out, value);
        }
    }
    put_u64(out, ~uint64_t(0));
}

// Whether the bytes are laid out as a dump: the end time, then records of a
// NUL-terminated name followed by 12-byte entries up to the end mark, with
// nothing after the last record.
bool is_dump(const std::string& bytes) {
    const uint64_t end_mark = ~uint64_t(0);
    auto u64_at = [&](size_t at) {
        uint64_t v = 0;
        memcpy(&v, bytes.data() + at, 8);
        return v;
    };
    if (bytes.size() < 8) return false;
    size_t at = 8;
    while (at < bytes.size()) {
        size_t nul = bytes.find('\0', at);
        if (nul == std::string::npos || nul == at) return false;
        for (size_t i = at; i < nul; ++i)
            if (static_cast<unsigned char>(bytes[i]) < 0x20) return false;
        at = nul + 1;
        for (;;) {
            if (bytes.size() - at < 8) return false;
            if (u64_at(at) == end_mark) break;
            if (bytes.size() - at < 12) return false;
            at += 12;
        }
        at += 8;
    }
    return true;
}

// A dump replaces nothing but an empty file or a dump of an earlier run, and
// never a file the run read (image, setup, stimulus, the design's inputs),
// whatever its content; a link is judged by the file it names.
bool dump_replaceable(const char* name) {
    for (const std::string& read : files_read())
        if (same_file(name, read.c_str())) return false;
    if (!is_regular_file(name)) return true;  // open_output_file decides
    FILE* f = fopen(name, "rb");
    if (!f) return true;
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
    return bytes.empty() || is_dump(bytes);
}

}  // namespace

void write_dump_file(const char* name) {
    std::string bytes;
    put_u64(bytes, current_time());
    for (const watch_record* r = watch_list(); r; r = r->next) put_record(bytes, r);
    // The file appears only when it is complete.
    output_file_t out;
    FILE* f = dump_replaceable(name) ? open_output_file(&out, name) : nullptr;
    if (!f) sim_fatal("S0005 : Could not open dump file");
    errno = 0;
    if (fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && commit_output_file(&out)) return;
    // The file could be made but not filled (a full disk, a size limit).
    const int cause = errno ? errno : EIO;
    discard_output_file(&out);
    sim_fatal(write_failure_text(name, cause).c_str());
}
