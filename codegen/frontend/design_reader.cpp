#include "design_reader.h"

#include <cstring>
#include <string>
#include <vector>

#include "binary_records.h"
#include "driver.h"
#include "messages.h"
#include "object_reader.h"
#include "scopes.h"
#include "statement_io.h"
#include "unit_loader.h"
#include "usage_flags.h"

int32_t std_logic_library_id = 0;

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// The file's bytes with every name-table text that holds "stdlogic.an" (the
// object file of the std_logic library) replaced by the library's name
// "stdlogic". A name table that does not fit the file is left as it is,
// for the reader to report.
std::vector<uint8_t> with_library_names(FILE* file) {
    std::vector<uint8_t> in;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) in.insert(in.end(), buffer, buffer + n);
    if (in.size() < 4) return in;
    uint32_t count = le32(in, 0);
    std::vector<uint8_t> out(in.begin(), in.begin() + 4);
    size_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (in.size() - at < 5) return in;
        const uint8_t* text = &in[at + 4];
        const void* end = memchr(text, 0, in.size() - at - 4);
        if (!end) return in;
        size_t length = static_cast<const uint8_t*>(end) - text;
        out.insert(out.end(), in.begin() + at, in.begin() + at + 4);
        std::string name(reinterpret_cast<const char*>(text), length);
        if (name.find("stdlogic.an") != std::string::npos) name = "stdlogic";
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        at += 4 + length + 1;
    }
    out.insert(out.end(), in.begin() + at, in.end());
    return out;
}

// The unit nodes of the code stream become the code-unit list, keeping
// their order (newest first).
code_unit_t* code_units_of(unit_node* first) {
    code_unit_t* head = nullptr;
    code_unit_t** tail = &head;
    for (unit_node* n = first; n; n = n->next) {
        auto* u = static_cast<code_unit_t*>(alloc_mem(sizeof(code_unit_t)));
        u->unit = n->symbol;
        u->statements = n->statements;
        *tail = u;
        tail = &u->next;
    }
    return head;
}

}  // namespace

design_roots_t read_design(FILE* file, const char* name) {
    design_roots_t roots;
    std::vector<uint8_t> bytes = with_library_names(file);
    FILE* stream = bytes.empty() ? nullptr : fmemopen(bytes.data(), bytes.size(), "rb");
    if (!stream) stream = file;  // an empty file: the reader reports it
    object_stream = stream;
    object_file_being_read = name;
    scope_t* units = nullptr;
    design_file_being_read = name;
    struct close_guard {
        FILE* stream;
        FILE* file;
        ~close_guard() {
            if (stream != file) fclose(stream);
        }
    } guard{stream, file};
    // The unit list holds the file's units newest first: the package that
    // gathers the design's other symbols, the top entity, the top
    // architecture. Any other list is a damaged file like the rest.
    symbol_t* found[3] = {};
    try {
        units = load_object_file();
        cg.code_units = code_units_of(read_design_units());
        if (fgetc(stream) != EOF) invalid_object_file();
        decl_link_t* l = units ? units->first : nullptr;
        for (int i = 0; i < 3 && l; ++i, l = l->next) found[i] = l->symbol;
        if (!found[0] || found[0]->kind != SK_PACKAGE || !found[1] || found[1]->kind != SK_ENTITY || !found[2] ||
            found[2]->kind != SK_ARCHITECTURE)
            invalid_object_file();
    } catch (const fatal_exit&) {
        design_file_being_read.clear();
        object_stream = nullptr;
        cg.code_units = nullptr;
        return roots;  // the reader has reported and counted the error
    }
    design_file_being_read.clear();
    object_stream = nullptr;
    roots.read = true;

    note_design_usage(cg.code_units);
    roots.valid = true;
    roots.package = found[0];
    roots.entity = found[1];
    roots.architecture = found[2];
    return roots;
}
