#include "design_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "binary_records.h"
#include "design_check.h"
#include "design_file_check.h"
#include "driver.h"
#include "messages.h"
#include "object_reader.h"
#include "scopes.h"
#include "statement_io.h"
#include "unit_loader.h"
#include "usage_flags.h"

int32_t std_logic_library_id = 0;

namespace {

// The design file read through a name table whose texts that hold
// "stdlogic.an" (the object file of the std_logic library) read as the
// library's name "stdlogic". Only the name table is held in memory; the
// rest of the file, which grows with the design's static values, is read
// from the file as the reader asks for it. A name table that does not fit
// the file is served as it is, for the reader to report.
class renamed_design_stream {
public:
    explicit renamed_design_stream(FILE* file) : file_(file) {
        std::vector<uint8_t> original;
        uint8_t count_bytes[4];
        size_t got = fread(count_bytes, 1, 4, file);
        head_.assign(count_bytes, count_bytes + got);
        if (got != 4) return;
        original = head_;
        uint32_t count = (uint32_t)count_bytes[0] | (uint32_t)count_bytes[1] << 8 |
                         (uint32_t)count_bytes[2] << 16 | (uint32_t)count_bytes[3] << 24;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t id[4];
            got = fread(id, 1, 4, file);
            original.insert(original.end(), id, id + got);
            std::string name;
            int c = EOF;
            if (got == 4)
                while ((c = fgetc(file)) != EOF && c != 0) name.push_back(static_cast<char>(c));
            original.insert(original.end(), name.begin(), name.end());
            if (c == EOF) {
                head_ = std::move(original);
                return;
            }
            original.push_back(0);
            head_.insert(head_.end(), id, id + 4);
            if (name.find("stdlogic.an") != std::string::npos) name = "stdlogic";
            head_.insert(head_.end(), name.begin(), name.end());
            head_.push_back(0);
        }
    }

    // A stream over the renamed table and the rest of the file (null when
    // the file is empty: the reader then reads the file itself and reports
    // it). The stream is valid while this object lives.
    FILE* open() {
        if (head_.empty()) return nullptr;
        cookie_io_functions_t io = {};
        io.read = [](void* cookie, char* out, size_t n) -> ssize_t {
            return static_cast<renamed_design_stream*>(cookie)->read(out, n);
        };
        return fopencookie(this, "rb", io);
    }

private:
    ssize_t read(char* out, size_t n) {
        if (at_ < head_.size()) {
            size_t part = std::min(n, head_.size() - at_);
            memcpy(out, head_.data() + at_, part);
            at_ += part;
            return static_cast<ssize_t>(part);
        }
        size_t got = fread(out, 1, n, file_);
        return got == 0 && ferror(file_) ? -1 : static_cast<ssize_t>(got);
    }

    FILE* file_;
    std::vector<uint8_t> head_;
    size_t at_ = 0;
};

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
    object_file_being_read = name;
    design_file_being_read = name;
    // Only a file whose check holds is read; the records end before it.
    FILE* records = open_checked_design_records(file);
    if (!records) {
        try {
            invalid_object_file();
        } catch (const fatal_exit&) {
        }
        design_file_being_read.clear();
        return roots;  // reported and counted
    }
    renamed_design_stream renamed(records);
    FILE* stream = renamed.open();
    if (!stream) stream = records;  // no records: the reader reports it
    object_stream = stream;
    scope_t* units = nullptr;
    struct close_guard {
        FILE* stream;
        FILE* records;
        ~close_guard() {
            if (stream != records) fclose(stream);
            fclose(records);
        }
    } guard{stream, records};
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

    // Every symbol of the design is what its kind says, and every call's
    // actuals are associations, before any pass walks them.
    std::vector<design_code_t> code;
    for (code_unit_t* u = cg.code_units; u; u = u->next) code.push_back({u->unit, u->statements});
    if (!check_design(name, found[0], found[1], found[2], code)) return roots;  // reported and counted
    note_design_usage(cg.code_units);
    roots.valid = true;
    roots.package = found[0];
    roots.entity = found[1];
    roots.architecture = found[2];
    return roots;
}
