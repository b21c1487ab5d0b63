#include "image_writer.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <unordered_map>

#include "asmsuif_386/asm_state.h"
#include "byte_sink.h"
#include "driver.h"
#include "hierarchy.h"
#include "ident_table.h"
#include "image_format.h"
#include "messages.h"
#include "payload_access.h"
#include "runtime_decls.h"
#include "scopes.h"
#include "simtypes.h"
#include "symbol_words.h"
#include "suif_asmutl/asm_output.h"
#include "suif_asmutl/data_layout.h"

using namespace image_format;

namespace {

// Symbol flags read by the collection of the initialisation lists.
enum : uint32_t {
    POSTPONED_PROCESS = 0x400,
    CONTEXT_BLOCK = 0x2 | 0x10,  // a block of a shared body: runs with a context
    SKIPPED_BLOCK = 0x4
};

struct reloc_t {
    uint32_t offset;
    Symbol* symbol;
    bool absolute;
};

std::vector<uint32_t> rebase_offsets;
std::vector<ImportPair> imports;
std::vector<reloc_t> relocs;

struct context_entry_t {
    symbol_t* process;
    Symbol* context;
};
// Both lists hold the newest first; a deque takes each at the front without
// moving the ones before it.
std::deque<symbol_t*> postponed_processes;
std::deque<context_entry_t> context_processes;
Symbol* current_context = nullptr;
// By process: the process whose procedure it runs and its data record.
std::unordered_map<symbol_t*, std::pair<symbol_t*, Symbol*>> shared_code;
Symbol* first_shared_record = nullptr;

std::vector<uint8_t> read_whole_file(const std::string& path, bool* ok) {
    std::vector<uint8_t> bytes;
    FILE* f = path.empty() ? nullptr : fopen(path.c_str(), "rb");
    *ok = f != nullptr;
    if (!f) return bytes;
    // Room for the whole file at once: growing by doubling would hold up
    // to twice a large image's data.
    if (fseek(f, 0, SEEK_END) == 0) {
        long length = ftell(f);
        if (length > 0) bytes.reserve(static_cast<size_t>(length));
        rewind(f);
    }
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    *ok = !ferror(f);
    fclose(f);
    return bytes;
}

// Entries of the line table: three delta-coded numbers and a kind byte
// each. -1 when the bytes do not end on an entry.
int32_t count_line_entries(const std::vector<uint8_t>& lines) {
    size_t at = 0;
    int32_t count = 0;
    while (at < lines.size()) {
        for (int i = 0; i < 3; ++i) {
            if (at >= lines.size()) return -1;
            uint8_t b = lines[at++];
            at += b == kDeltaWord ? 2 : b == kDeltaDword ? 4 : 0;
        }
        if (at >= lines.size()) return -1;
        ++at;
        ++count;
    }
    return at == lines.size() ? count : -1;
}

// Every identifier that is not a reserved word, bucket by bucket.
void write_name_table(byte_sink_t& out) {
    byte_sink_t entries;
    uint32_t count = 0;
    for (ident_entry_t* bucket : ident_table)
        for (ident_entry_t* e = bucket; e; e = e->next) {
            if (e->cls != IDENT_NAME) continue;
            entries.i32(e->id);
            entries.text(e->text);
            ++count;
        }
    out.u32(count);
    out.raw(entries.bytes.data(), entries.bytes.size());
}

uint32_t procedure_offset(symbol_t* process) { return image_word(process, 2); }

void trace_entry(const symbol_t* s, int32_t value) {
    if (cg.verbose) printf("%s : %d\n", ident_name(s->name), value);
}

void write_init_lists(byte_sink_t& out) {
    int32_t processes = 0;
    for (symbol_t* p : postponed_processes)
        if (uint32_t offset = procedure_offset(p)) {
            out.u32(offset);
            trace_entry(p, (int32_t)offset);
            ++processes;
        }
    // The signals' label numbers are not code: no entry of list 2 is written.
    if (!first_shared_record)
        for (const context_entry_t& e : context_processes)
            if (!e.context)
                if (uint32_t offset = procedure_offset(e.process)) {
                    out.u32(offset);
                    trace_entry(e.process, (int32_t)offset);
                    ++processes;
                }
    out.i32(kPairsFollow);
    // Once some run shared code with a record, every process without a
    // context is written as a pair, in the same order, so that the kernel
    // first runs them in the order it would have; the others never read
    // the record they are given.
    if (first_shared_record)
        for (const context_entry_t& e : context_processes)
            if (!e.context) {
                auto shared = shared_code.find(e.process);
                symbol_t* code = shared == shared_code.end() ? e.process : shared->second.first;
                Symbol* data = shared == shared_code.end() ? first_shared_record : shared->second.second;
                if (uint32_t offset = procedure_offset(code)) {
                    out.u32(offset);
                    out.u32((uint32_t)asm386::get_asm_addr(data));
                    trace_entry(e.process, (int32_t)offset);
                    ++processes;
                }
            }
    for (const context_entry_t& e : context_processes)
        if (e.context)
            if (uint32_t offset = procedure_offset(e.process)) {
                out.u32(offset);
                out.u32((uint32_t)asm386::get_asm_addr(e.context));
                trace_entry(e.process, (int32_t)offset);
            }
    out.i32(kInitListsEnd);
    if (cg.verbose) {
        printf("init processes %d\n", processes);
        printf("init signals %d\n", 0);
    }
    postponed_processes.clear();
    context_processes.clear();
    shared_code.clear();
    first_shared_record = nullptr;
}


}  // namespace

void fixup_reloc(uint32_t offset) { rebase_offsets.push_back(offset); }
void fixup_import(int kind, uint32_t offset) { imports.push_back({offset, kind}); }
void add_reloc(uint32_t offset, Symbol* symbol, bool absolute) { relocs.push_back({offset, symbol, absolute}); }

void reset_fixups() {
    rebase_offsets.clear();
    imports.clear();
    relocs.clear();
}

void begin_assembly() {
    asm386::FrontEndHooks hooks;
    hooks.fatal_error = [](const char* message) { report_error(message); };
    hooks.fixup_reloc = fixup_reloc;
    hooks.fixup_import = [](int kind, uint32_t offset) { fixup_import(kind, offset); };
    hooks.add_reloc = add_reloc;
    hooks.design_object = image_words_of;
    asm386::set_front_end_hooks(hooks);
    asm386::set_debug_lines(cg.line_table);
    asm386::asm_begin(cg.code_path.c_str(), cg.line_table ? cg.debug_path.c_str() : nullptr, rt.file_set,
                      cg.output_path.c_str());
}

void end_assembly() { asm386::asm_end(); }

void add_context_process(symbol_t* process, Symbol* context) {
    context_processes.push_front({process, context});
}

void note_shared_process_code(const std::vector<lowered_design_t::shared_code_t>& shared) {
    for (const lowered_design_t::shared_code_t& s : shared) {
        shared_code[s.process] = {s.code_of, s.data};
        if (!first_shared_record) first_shared_record = s.data;
    }
}

void collect_init_lists(scope_t* declarations) {
    for (decl_link_t* l = declarations ? declarations->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s) continue;
        switch (s->kind) {
        case SK_PROCESS:
            if (s->flags & POSTPONED_PROCESS)
                postponed_processes.push_front(s);
            else
                add_context_process(s, current_context);
            break;
        case SK_BLOCK:
            if (s->flags & CONTEXT_BLOCK) {
                current_context = ir_cast<Symbol>(ir_slot(s));
                collect_init_lists(declarations_of(block_operand(s) ? block_operand(s) : s));
                current_context = nullptr;
            } else if (!(s->flags & SKIPPED_BLOCK)) {
                collect_init_lists(declarations_of(s));
            }
            break;
        case SK_GENERATE_LABEL: case SK_REGION:
            collect_init_lists(declarations_of(s));
            break;
        default:
            break;
        }
    }
}

// The relocations in the order of their fields, checked against the
// image's size: each field lies inside the image and overlaps no other.
// False (with the error reported) otherwise.
bool sorted_relocations(uint64_t code_size, std::vector<reloc_t>* sorted) {
    *sorted = relocs;
    std::stable_sort(sorted->begin(), sorted->end(),
                     [](const reloc_t& a, const reloc_t& b) { return a.offset < b.offset; });
    uint32_t end_of_previous = 0;
    for (const reloc_t& r : *sorted) {
        if ((uint64_t)r.offset + 4 > code_size || r.offset < end_of_previous || !r.symbol ||
            !asm386::has_asm_addr(r.symbol)) {
            report_error("C0034 : Internal error: copy_image_bytes");
            return false;
        }
        end_of_previous = r.offset + 4;
    }
    return true;
}

// Patches the fields of `sorted` from index *next on that lie in the piece
// of image bytes starting at image offset `first`; *next moves past them.
void relocate_piece(uint8_t* piece, uint32_t first, size_t size, const std::vector<reloc_t>& sorted,
                    size_t* next) {
    for (; *next < sorted.size() && sorted[*next].offset + 4 <= first + size; ++*next) {
        const reloc_t& r = sorted[*next];
        uint8_t* field = piece + (r.offset - first);
        uint32_t value = (uint32_t)field[0] | (uint32_t)field[1] << 8 | (uint32_t)field[2] << 16 |
                         (uint32_t)field[3] << 24;
        uint32_t target = (uint32_t)asm386::get_asm_addr(r.symbol);
        value = r.absolute ? value + target : target - (r.offset + 4);
        for (int i = 0; i < 4; ++i) field[i] = (uint8_t)(value >> (8 * i));
    }
}

bool apply_relocations(std::vector<uint8_t>& code) {
    std::vector<reloc_t> sorted;
    if (!sorted_relocations(code.size(), &sorted)) return false;
    size_t next = 0;
    relocate_piece(code.data(), 0, code.size(), sorted, &next);
    return true;
}

// Writes the parts of the image in turn and keeps the check sum of every
// byte written.
struct summed_output_t {
    FILE* out;
    uint32_t sum = 0;
    bool ok = true;

    void put(const uint8_t* bytes, size_t n) {
        sum = check_sum(sum, bytes, n);
        if (ok && n) ok = fwrite(bytes, 1, n, out) == n;
    }
    void put(const std::vector<uint8_t>& bytes) { put(bytes.data(), bytes.size()); }
};

// Copies the assembler's code and data file of `size` bytes to `out` with
// the relocations applied, a piece at a time, so that a large data area is
// never held in memory whole. A piece ends after any field that starts in
// it. False when the file cannot be read as long as it was.
bool copy_relocated_code(FILE* code, uint64_t size, const std::vector<reloc_t>& sorted, summed_output_t& out) {
    std::vector<uint8_t> piece(65536 + 4);
    size_t next = 0, ahead = 0;
    for (uint64_t at = 0; at < size;) {
        size_t want = (size_t)std::min<uint64_t>(65536, size - at);
        // The fields do not overlap, so at most one starts in the piece and
        // ends after it: the first that does not end in it.
        while (ahead < sorted.size() && sorted[ahead].offset + 4 <= at + want) ++ahead;
        if (ahead < sorted.size() && sorted[ahead].offset < at + want) want = sorted[ahead].offset + 4 - at;
        if (fread(piece.data(), 1, want, code) != want) return false;
        relocate_piece(piece.data(), (uint32_t)at, want, sorted, &next);
        out.put(piece.data(), want);
        at += want;
    }
    return true;
}

// The image is made of the sections before the code, the code and data
// bytes, and the sections after them. The sections are built in memory and
// checked before anything is written; the code and data bytes go from the
// assembler's file to the image a piece at a time, so that the memory the
// writer takes does not grow with a large data area. A failed write leaves
// the output unused (the driver discards it).
void write_image(FILE* out, const char* design_name) {
    byte_sink_t head;
    head.raw(kSignature, sizeof kSignature);
    head.u8(kVersion);
    head.text(design_name);

    head.u32(kSectionNames);
    write_name_table(head);
    write_hierarchy(head);

    FILE* code = cg.code_path.empty() ? nullptr : fopen(cg.code_path.c_str(), "rb");
    struct close_guard {
        FILE* f;
        ~close_guard() {
            if (f) fclose(f);
        }
    } guard{code};
    long code_size = code && fseek(code, 0, SEEK_END) == 0 ? ftell(code) : -1;
    if (code_size < 0 || fseek(code, 0, SEEK_SET) != 0) {
        report_error("C0137 : Cannot open temporary file");
        return;
    }
    std::vector<reloc_t> sorted;
    if (!sorted_relocations((uint64_t)code_size, &sorted)) return;
    head.u32(kSectionImage);
    head.u32((uint32_t)asm386::g_data_size);
    head.u32((uint32_t)code_size);

    byte_sink_t tail;
    tail.u32(kSectionRebase);
    for (uint32_t offset : rebase_offsets) {
        if (offset == 0 || (uint64_t)offset + 4 > (uint64_t)code_size) {
            report_error("C0034 : Internal error: write_rebase_list");
            return;
        }
        tail.u32(offset);
    }
    tail.u32(kListEnd);
    tail.u32(kSectionImports);
    for (const ImportPair& p : imports) {
        tail.u32(p.offset);
        tail.i32(p.kind);
    }
    tail.u32(kListEnd);
    tail.u32(kSectionEnd);
    reset_fixups();

    tail.u32(kInitTypes);
    write_simtypes(tail);
    if (cg.line_table) {
        bool ok = false;
        std::vector<uint8_t> lines = read_whole_file(cg.debug_path, &ok);
        int32_t count = ok ? count_line_entries(lines) : -1;
        if (count < 0) {
            report_error("C0137 : Cannot open temporary file");
            return;
        }
        tail.u32(kInitLines);
        tail.i32(count);
        tail.raw(lines.data(), lines.size());
    }
    tail.u32(kInitEnd);
    write_init_lists(tail);

    summed_output_t file{out};
    file.put(head.bytes);
    if (!copy_relocated_code(code, (uint64_t)code_size, sorted, file)) {
        report_error("C0137 : Cannot open temporary file");
        return;
    }
    file.put(tail.bytes);
    byte_sink_t trailer;
    trailer.u32(kCheckTag);
    trailer.u32(file.sum);
    file.put(trailer.bytes);
    if (!file.ok || fflush(out) != 0) report_file_write_error(cg.output_path.c_str(), errno);
}
