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
    asm386::asm_begin(cg.code_path.c_str(), cg.line_table ? cg.debug_path.c_str() : nullptr, rt.file_set);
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

bool apply_relocations(std::vector<uint8_t>& code) {
    std::vector<reloc_t> sorted = relocs;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const reloc_t& a, const reloc_t& b) { return a.offset < b.offset; });
    uint32_t end_of_previous = 0;
    for (const reloc_t& r : sorted) {
        if ((uint64_t)r.offset + 4 > code.size() || r.offset < end_of_previous || !r.symbol ||
            !asm386::has_asm_addr(r.symbol)) {
            report_error("C0034 : Internal error: copy_image_bytes");
            return false;
        }
        end_of_previous = r.offset + 4;
        uint8_t* field = &code[r.offset];
        uint32_t value = (uint32_t)field[0] | (uint32_t)field[1] << 8 | (uint32_t)field[2] << 16 |
                         (uint32_t)field[3] << 24;
        uint32_t target = (uint32_t)asm386::get_asm_addr(r.symbol);
        value = r.absolute ? value + target : target - (r.offset + 4);
        for (int i = 0; i < 4; ++i) field[i] = (uint8_t)(value >> (8 * i));
    }
    return true;
}

void write_image(FILE* out, const char* design_name) {
    byte_sink_t image;
    image.raw(kSignature, sizeof kSignature);
    image.u8(kVersion);
    image.text(design_name);

    image.u32(kSectionNames);
    write_name_table(image);
    write_hierarchy(image);

    bool ok = false;
    std::vector<uint8_t> code = read_whole_file(cg.code_path, &ok);
    if (!ok) {
        report_error("C0137 : Cannot open temporary file");
        return;
    }
    if (!apply_relocations(code)) return;
    image.u32(kSectionImage);
    image.u32((uint32_t)asm386::g_data_size);
    image.u32((uint32_t)code.size());
    image.raw(code.data(), code.size());

    image.u32(kSectionRebase);
    for (uint32_t offset : rebase_offsets) {
        if (offset == 0 || (uint64_t)offset + 4 > code.size()) {
            report_error("C0034 : Internal error: write_rebase_list");
            return;
        }
        image.u32(offset);
    }
    image.u32(kListEnd);
    image.u32(kSectionImports);
    for (const ImportPair& p : imports) {
        image.u32(p.offset);
        image.i32(p.kind);
    }
    image.u32(kListEnd);
    image.u32(kSectionEnd);
    reset_fixups();

    image.u32(kInitTypes);
    write_simtypes(image);
    if (cg.line_table) {
        std::vector<uint8_t> lines = read_whole_file(cg.debug_path, &ok);
        int32_t count = ok ? count_line_entries(lines) : -1;
        if (count < 0) {
            report_error("C0137 : Cannot open temporary file");
            return;
        }
        image.u32(kInitLines);
        image.i32(count);
        image.raw(lines.data(), lines.size());
    }
    image.u32(kInitEnd);
    write_init_lists(image);
    const uint32_t sum = check_sum(0, image.bytes.data(), image.bytes.size());
    image.u32(kCheckTag);
    image.u32(sum);

    if (fwrite(image.bytes.data(), 1, image.bytes.size(), out) != image.bytes.size() || fflush(out) != 0)
        report_file_write_error(cg.output_path.c_str(), errno);
}
