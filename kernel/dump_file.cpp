#include "dump_file.h"

#include <cstdio>
#include <cstring>
#include <string>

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

}  // namespace

void write_dump_file(const char* name) {
    std::string bytes;
    put_u64(bytes, current_time());
    for (const watch_record* r = watch_list(); r; r = r->next) put_record(bytes, r);
    // The file appears only when it is complete.
    output_file_t out;
    FILE* f = open_output_file(&out, name);
    if (f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && commit_output_file(&out)) return;
    discard_output_file(&out);
    sim_fatal("S0005 : Could not open dump file");
}
