/*
 * Builds and searches the map between code addresses and source lines. read_line_table decodes the
 * image's delta-coded entries into one group per file id, then find_nesting links the loops, ifs
 * and branches of a group by entry index. After that the queries only read: an address becomes an
 * entry by binary search in the groups, a file position becomes an address by a scan of that
 * file's entries. The search needs addresses that never descend within a group, which the reading
 * enforces. The groups live in the kernel state, so pointers into them end with the next clear or
 * read.
 */
#include "source_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hooks.h"
#include "image_format.h"
#include "image_loader.h"
#include "image_reader.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "name_table.h"

namespace {

line_part& state() { return sim_state().lines; }

// Beyond this distance an address is taken to be in no group's code.
constexpr uint32_t kFarthestDistance = 65535;

// A delta takes one byte unless that byte is one of the two prefixes, which announce a wider
// value; a delta equal to a prefix value therefore has to be stored in a wide form. The word form
// is low byte first: 34 12 gives 0x1234.
uint32_t read_delta(image_reader& in) {
    const uint8_t prefix = in.read_byte();
    if (prefix == image_format::kDeltaWord) {
        uint8_t b[2];
        in.read_bytes(b, 2);
        return b[0] | (uint32_t(b[1]) << 8);
    }
    if (prefix == image_format::kDeltaDword) return in.read_dword();
    return prefix;
}

line_file_group& group_of(uint32_t file_id) {
    for (line_file_group& g : state().groups)
        if (g.file_id == file_id) return g;
    // Growing the vector can move the groups, so a reference returned earlier must not be used
    // after this call.
    state().groups.emplace_back();
    state().groups.back().file_id = file_id;
    return state().groups.back();
}

// Matches loop ends with their heads and if ends with their ifs, as an
// opening and a closing bracket, innermost first; an end without an open
// head or if has none.
void find_nesting(line_file_group& g) {
    const std::vector<line_entry>& e = g.entries;
    const uint32_t none = static_cast<uint32_t>(e.size());
    line_nesting& n = g.nesting;
    n.loop_head.assign(e.size(), none);
    n.loop_end.assign(e.size(), none);
    n.if_end.assign(e.size(), none);
    n.enclosing_if.assign(e.size(), none);
    n.next_branch.assign(e.size(), none);
    n.next_body_start.assign(e.size(), none);
    // last_branch runs parallel to ifs and holds the tail of the open if's branch chain, so the
    // two are pushed and popped together. With an if at 3, branches at 5 and 8 and the end at 10,
    // next_branch[3] is 5, next_branch[5] is 8, and if_end[3] is 10.
    std::vector<uint32_t> heads, ifs, last_branch;
    for (uint32_t i = 0; i < none; ++i) {
        switch (e[i].kind) {
        case image_format::kStmtProcessStart:
        case image_format::kStmtLoopBody:
            heads.push_back(i);
            break;
        case image_format::kStmtLoopEnd:
            if (!heads.empty()) {
                n.loop_head[i] = heads.back();
                n.loop_end[heads.back()] = i;
                heads.pop_back();
            }
            break;
        case image_format::kStmtIf:
            ifs.push_back(i);
            last_branch.push_back(i);
            break;
        case image_format::kStmtEndIf:
            if (!ifs.empty()) {
                n.if_end[ifs.back()] = i;
                ifs.pop_back();
                last_branch.pop_back();
            }
            break;
        case image_format::kStmtBranch:
            if (!ifs.empty()) {
                n.enclosing_if[i] = ifs.back();
                n.next_branch[last_branch.back()] = i;
                last_branch.back() = i;
            }
            break;
        default:
            break;
        }
    }
    // Walks backwards so that an entry can take over the answer already found for its successor.
    for (uint32_t i = none; i-- > 0;)
        n.next_body_start[i] =
            e[i].kind == image_format::kStmtSubprogramStart ? i : (i + 1 < none ? n.next_body_start[i + 1] : none);
}

}  // namespace

void read_line_table(image_reader& in) {
    clear_line_table();
    const uint32_t count = in.read_dword();
    // Each entry takes at least four bytes: a count past the file is refused
    // by the reads below before much is made of it.
    in.need(uint64_t(count) * 4);
    const uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image_base()));
    uint32_t offset = 0, line = 0, file = 0;
    for (uint32_t e = 0; e < count; ++e) {
        offset += read_delta(in);
        line += read_delta(in);
        file += read_delta(in);
        const uint8_t kind = in.read_byte();
        // An offset equal to the image size passes, since an entry marks the end of its code.
        if (offset > image_size()) in.damaged();
        line_file_group& g = group_of(file);
        const uint32_t address = base + offset;
        // Equal addresses are allowed, descending ones are not: find_line_entry searches the group
        // with upper_bound.
        if (!g.entries.empty() && address < g.entries.back().address) in.damaged();
        if (g.entries.empty()) g.lowest = address;
        g.highest = address;
        g.entries.push_back({address, static_cast<int32_t>(line), kind});
    }
    for (line_file_group& g : state().groups) find_nesting(g);
    // Set last, once the nesting is complete; a table with no entries counts as loaded too.
    state().table_loaded = true;
}

void clear_line_table() { renew(state()); }

bool has_line_table() { return state().table_loaded; }
const std::vector<line_file_group>& line_groups() { return state().groups; }

const char** source_file_list(int* count) {
    // The spare slot keeps the size above zero when there are no groups. It is not filled in, so
    // callers must go by the count and not look for a terminator.
    const char** names = static_cast<const char**>(safe_malloc((state().groups.size() + 1) * sizeof(const char*)));
    int n = 0;
    for (const line_file_group& g : state().groups)
        if (!g.entries.empty()) names[n++] = name_of_id(g.file_id);
    *count = n;
    return names;
}

bool find_line_entry(uint32_t address, const line_file_group** group, size_t* index) {
    const line_file_group* best = nullptr;
    size_t best_index = 0;
    uint32_t best_distance = kFarthestDistance;
    for (const line_file_group& g : state().groups) {
        if (g.entries.empty() || g.highest < address) continue;
        // Takes the first entry strictly above the address, because an entry at the address itself
        // ends the statement before it. With entries at 0x100 and 0x110, address 0x100 finds the
        // second.
        auto above = std::upper_bound(g.entries.begin(), g.entries.end(), address,
                                      [](uint32_t a, const line_entry& e) { return a < e.address; });
        if (above == g.entries.end()) continue;
        const uint32_t distance = above->address - address;
        // The nearest end wins across files: for ends 8 and 40 bytes ahead the first is taken. On
        // a tie the earlier group stays.
        if (distance < best_distance) {
            best = &g;
            best_index = static_cast<size_t>(above - g.entries.begin());
            best_distance = distance;
        }
    }
    if (!best) return false;
    // The first entry of its run of equal addresses; an if or case whose
    // condition starts right here is reported as the if or case.
    const std::vector<line_entry>& e = best->entries;
    size_t i = best_index;
    while (i > 0 && e[i - 1].address == e[i].address) --i;
    if (i > 0 && e[i - 1].kind == image_format::kStmtIf && e[i - 1].address == address) --i;
    // Where a call that ends a branch returns, the code jumps out of the if
    // or case: it is still the call's statement, not the branch below.
    if (i > 0 && e[i - 1].kind == image_format::kStmtCall && e[i - 1].address == address &&
        e[i].kind == image_format::kStmtBranch)
        --i;
    *group = best;
    *index = i;
    return true;
}

bool code_to_line(uint32_t address, int32_t* line, const char** file, int* kind) {
    const line_file_group* g;
    size_t i;
    // On failure the outputs are left untouched; the step planner relies on this by presetting
    // line and file and ignoring the result.
    if (!find_line_entry(address, &g, &i)) return false;
    *line = g->entries[i].line;
    *file = name_of_id(g->file_id);
    *kind = g->entries[i].kind;
    return true;
}

uint32_t position_to_address(const char* position, int32_t* found_line) {
    const uint32_t none = ~uint32_t(0);
    // The last colon splits the text, so a file name may contain colons itself.
    const char* colon = strrchr(position, ':');
    if (!colon) return none;
    const std::string file(position, colon);
    int requested;
    if (sscanf(colon + 1, "%d", &requested) != 1) return none;
    const uint32_t id = id_of_name(file.c_str());
    if (id == 0) return none;
    for (const line_file_group& g : state().groups) {
        if (g.file_id != id) continue;
        size_t chosen = 0;
        int64_t best = -1;
        for (size_t i = 1; i < g.entries.size(); ++i) {
            const line_entry& e = g.entries[i];
            if (e.kind == image_format::kStmtSubprogramStart || e.line < requested) continue;
            const int64_t difference = int64_t(e.line) - requested;
            if (best < 0 || difference < best) {
                best = difference;
                chosen = i;
            }
        }
        if (best < 0) return none;
        *found_line = g.entries[chosen].line;
        return g.entries[chosen - 1].address;
    }
    return none;
}
