// Developer tool: prints an object file (.an) or a library index (.lib) as
// text, one record per line, for the end-to-end tests and for looking at
// files by hand. It decodes the bytes as they are, without building symbol
// tables, so it shows damaged files as far as they go.
//
//   andump <file>
//
// Exit code 0 when the whole file was decoded, 1 otherwise.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "binary_records.h"
#include "lib_index.h"
#include "messages.h"
#include "object_format.h"
#include "object_header.h"
#include "object_records.h"
#include "operand_encoding.h"
#include "tool_profile.h"

namespace {

// Filled from the identifier table before the first unit or record is read, so that name() can
// show the text beside each id.
std::map<int32_t, std::string> names;  // the file's identifier table
std::string line;                      // the line being built

// Each piece brings its own leading space, so flush_line can join the head and the line without a
// separator.
void add(const std::string& text) {
    line += ' ';
    line += text;
}
void add_int(int32_t v) { add(std::to_string(v)); }
void flush_line(const std::string& head) {
    printf("%s%s\n", head.c_str(), line.c_str());
    line.clear();
}

void ref() { add("#" + std::to_string(read_int())); }
// Id 12 with the text clk prints as 12'clk'. An id that the table lacks prints as the bare number,
// which keeps a damaged reference visible.
void name() {
    int32_t id = read_int();
    auto found = names.find(id);
    add(found != names.end() ? std::to_string(id) + "'" + found->second + "'" : std::to_string(id));
}
void real() {
    char buf[64];
    // 17 significant digits are enough to tell any two doubles apart.
    snprintf(buf, sizeof buf, "%.17g", read_double());
    add(buf);
}

// ---- operand encoding --------------------------------------------------------------

void operand();
// Returns 1 after reading a node and 0 after reading the end mark, so callers can loop on it.
// Declared here because operands, ranges and trees contain one another.
int tree();

void range_inline() {
    add("range(");
    operand();
    tree();
    int32_t kind = read_int();
    add_int(kind);
    if (kind == 0) {
        add_int(read_int());
        add_int(read_int());
    } else if (kind == 1 || kind == 2 || kind == 5) {
        real();
        real();
    }
    // Not an else of the chain above: kind 5 has two doubles and then two trees, kind 7 only the
    // trees.
    if (kind == 5 || kind == 7) {
        tree();
        tree();
    }
    add(")");
}

// The list has no count; it runs up to an OPERAND_NONE tag.
void operand_list() {
    add("[");
    for (;;) {
        int32_t tag = read_int();
        if (tag == OPERAND_NONE) break;
        // operand() reads the tag itself, so the four bytes just looked at are given back first.
        fseek(object_stream, -4, SEEK_CUR);
        operand();
    }
    add("]");
}

void choices() {
    add("choices[");
    for (;;) {
        int32_t tag = read_int();
        if (tag == OPERAND_NONE) break;
        // The tag is the choice's own kind, not the start of an operand, so it is not given back.
        // A tag other than 0, 1 or 2 is shown with nothing after it.
        add("c" + std::to_string(tag));
        if (tag == 0) operand();
        else if (tag == 1) range_inline();
        else if (tag == 2) tree();
    }
    add("]");
}

void literal() {
    int32_t kind = read_int();
    add("lit" + std::to_string(kind));
    operand();
    if (kind == 0) {
        add_int(read_int());
    } else if (kind == 1 || kind == 2) {
        real();
    } else if (kind == 3) {
        add("\"" + read_text() + "\"");
    } else if (kind == 4 || kind == 5 || kind == 6) {
        // The argument is the size of one element in bytes: 4 for the ints of kind 5, 8 for the
        // doubles of kinds 4 and 6.
        int32_t n = read_count(kind == 5 ? 4 : 8);
        add("n=" + std::to_string(n));
        for (int32_t i = 0; i < n; ++i) {
            if (kind == 5) add_int(read_int());
            else real();
        }
    }
}

// Reads one tag and then exactly the fields that belong to it, calling itself for nested operands.
// Nothing in the data gives an operand's length, so a field read wrongly here shifts everything
// after it.
void operand() {
    int32_t tag = read_int();
    switch (tag) {
    case OPERAND_NONE: add("-"); return;
    case OPERAND_LOCAL: ref(); return;
    case OPERAND_LITERAL: literal(); return;
    case OPERAND_SELECTED: add("sel("); name(); operand(); add(")"); return;
    // The index trees follow the base until the end mark, which prints as "-". Local 5 indexed by
    // local 7 gives "idx( #5 (op0 #7 ) - )".
    case OPERAND_INDEXED:
        add("idx(");
        operand();
        while (tree()) {}
        add(")");
        return;
    case OPERAND_SLICE: add("slice("); operand(); range_inline(); add(")"); return;
    case OPERAND_ATTRIBUTE: add("attr("); operand(); operand(); tree(); add(")"); return;
    case OPERAND_EXTERNAL: add("ext("); name(); name(); name(); add_int(read_int()); add(")"); return;
    case OPERAND_ASSOCIATION: {
        add("assoc(");
        int32_t form = read_int();
        add_int(form);
        int32_t designator = read_int();
        add_int(designator);
        // The designator's operand is in the file only when the designator is not 0.
        if (designator != 0) operand();
        if (form == 0) {
            operand();
            operand();
        } else if (form == 1 || form == 2) {
            tree();
            operand();
        }
        add(")");
        return;
    }
    // After the first operand come pairs of a tree and its choices, until tree() meets the end
    // mark.
    case OPERAND_AGGREGATE:
        add("aggr(");
        operand();
        while (tree()) choices();
        add(")");
        return;
    case OPERAND_CALL: add("call("); operand(); operand_list(); add(")"); return;
    // The length of an unknown operand is unknown too, so decoding cannot go on. The tag is added
    // first so that it shows in the partial line.
    default: add("?tag" + std::to_string(tag)); throw fatal_exit{};
    }
}

int tree() {
    int32_t op = read_int();
    if (op == OPERAND_NONE) {
        add("-");
        return 0;
    }
    int32_t negated = read_int();
    add("(op" + std::to_string(op) + (negated ? "neg" : ""));
    // Op 0 is a leaf holding an operand; any other op has two subtrees, and an absent one is
    // stored as an end mark and prints as "-".
    if (op == 0) {
        operand();
    } else {
        tree();
        tree();
    }
    add(")");
    return 1;
}

// ---- object records ----------------------------------------------------------------

void value_body() {
    int32_t kind = read_int();
    add("value" + std::to_string(kind));
    ref();
    ref();
    if (kind == 0) {
        add_int(read_int());
    } else if (kind == 1 || kind == 2) {
        real();
    } else if (kind == 3) {
        add("\"" + read_text() + "\"");
    } else if (kind >= 4 && kind <= 10 && kind != 7 && kind != 8) {
        // Kinds 4 and 6 hold doubles, 5 holds ints, 9 and 10 hold refs; 7 and 8 end after the two
        // refs. The size passed on must agree with what the loop reads for each element.
        int32_t n = read_count(kind == 4 || kind == 6 ? 8 : 4);
        add("n=" + std::to_string(n));
        for (int32_t i = 0; i < n; ++i) {
            if (kind == 4 || kind == 6) real();
            else if (kind == 5) add_int(read_int());
            else ref();
        }
    }
}

// Field layouts of the records with a plain body that is not a symbol's
// payload: i int, r ref, n name.
const std::map<int32_t, const char*> layouts = {
    {12, ""}, {45, "rr"}, {46, "irr"}, {47, "niirnn"}, {49, "irr"}, {50, "nr"}, {57, "rr"}, {64, "rrrrr"},
};

// A payload record's fields, by the table the writer and reader use: ints
// and doubles as values, everything else as the ref it is.
bool payload_body(int32_t code) {
    record_layout layout = payload_record_layout(code);
    // Returns before any byte is read, so that record_body can still look the code up in its own
    // table.
    if (layout.count < 0 || layout.own) return false;
    for (int i = 0; i < layout.count; ++i) {
        switch (layout.fields[i].how) {
        case FIELD_INT: add_int(read_int()); break;
        case FIELD_DOUBLE: real(); break;
        default: ref(); break;
        }
    }
    return true;
}

// Codes whose fields depend on their data are decoded in the switch; the rest go to payload_body
// and then to the layouts table. The body must be read to its exact end, because the next record's
// code follows directly.
void record_body(int32_t code) {
    switch (code) {
    case 3: case 16: case 39:
        value_body();
        return;
    case 48: {
        int32_t kind = read_int();
        add("kind=" + std::to_string(kind));
        ref();
        ref();
        ref();
        if (kind == 0) {
            add_int(read_int());
            add_int(read_int());
        } else if (kind == 1 || kind == 2) {
            real();
            real();
        } else if (kind == 7) {
            ref();
            ref();
        }
        return;
    }
    case 51: {
        name();
        int32_t kind = read_int();
        add("kind=" + std::to_string(kind));
        if (kind == 25) add("key=" + std::to_string(read_int()));
        return;
    }
    case 32:
        for (int i = 0; i < 5; ++i) ref();
        add("labels");
        // Name ids up to a 0. The id just read is given back because name() reads it again.
        for (;;) {
            int32_t label = read_int();
            if (label == 0) break;
            fseek(object_stream, -4, SEEK_CUR);
            name();
        }
        return;
    case 34: {
        int32_t form = read_int();
        add("form=" + std::to_string(form));
        ref();
        ref();
        ref();
        if (form == 2) ref();
        return;
    }
    case 55:
        tree();
        return;
    case 65:
        operand();
        return;
    default:
        break;
    }
    if (payload_body(code)) return;
    auto layout = layouts.find(code);
    // A record does not carry its length, so there is no way to skip an unknown one and find the
    // next.
    if (layout == layouts.end()) {
        add("?code");
        throw fatal_exit{};
    }
    for (const char* f = layout->second; *f; ++f) {
        switch (*f) {
        case 'i': add_int(read_int()); break;
        case 'r': ref(); break;
        case 'n': name(); break;
        }
    }
}

int dump_object_file(FILE* f) {
    uint8_t header[OBJECT_HEADER_SIZE];
    if (fread(header, 1, sizeof header, f) != sizeof header) return 1;
    printf("header version %d mode %s\n", header[5],
           header[6] == MODE_BYTE_VHDL93 ? "93" : header[6] == MODE_BYTE_VHDL87 ? "87" : "?");
    // The read functions take their bytes from this stream, so it must be set before the first of
    // them is called; the fixed header above is read from f directly.
    object_stream = f;
    try {
        printf("source %s\n", read_text().c_str());
        // Each entry takes at least 5 bytes: a 4-byte id and the text's end byte.
        int32_t count = read_count(5);
        printf("identifiers %d\n", count);
        for (int32_t i = 0; i < count; ++i) {
            int32_t id = read_int();
            names[id] = read_text();
            printf("  %d %s\n", id, names[id].c_str());
        }
        int32_t units = read_count(UNIT_HEADER_FIELDS * 4);
        printf("units %d\n", units);
        for (int32_t i = 0; i < units; ++i) {
            ref();
            name();
            add("kind=" + std::to_string(read_int()));
            char flags[16];
            snprintf(flags, sizeof flags, "0x%x", read_int());
            add(flags);
            ref();
            name();
            name();
            flush_line("  unit");
        }
        // Each record is its code, its number and its body. Code 65 with number 9 and local 4 as
        // its operand prints as "record 65 #9 #4".
        for (;;) {
            int32_t code = read_int();
            if (code == OBJECT_END_OF_RECORDS) break;
            int32_t number = read_int();
            add("#" + std::to_string(number));
            record_body(code);
            flush_line("record " + std::to_string(code));
        }
        printf("end 60\n");
        // The code stream: its ints as they are.
        uint8_t b[4];
        size_t n;
        while ((n = fread(b, 1, 4, f)) == 4) add_int(get_int_le(b));
        flush_line("code");
        // n is the size of the last, short read. A code stream of 10 bytes prints two ints and
        // then "trailing 2 bytes", and counts as not decoded.
        if (n != 0) {
            printf("trailing %zu bytes\n", n);
            return 1;
        }
    } catch (const fatal_exit&) {
        // Shows the fields read before decoding stopped, so the place of the damage can be seen.
        if (!line.empty()) flush_line("partial");
        return 1;
    }
    return 0;
}

int dump_index(FILE* f) {
    // The result is only looked at in the end: the entries that were read are printed even when
    // the index is damaged.
    bool ok = read_lib_index(f);
    printf("index %zu\n", lib_entries.size());
    for (const lib_entry_t& e : lib_entries) {
        printf("  %c %s", e.kind ? e.kind : '-', e.unit_name.c_str());
        if (e.has_secondary && !e.secondary.empty()) printf(" (%s)", e.secondary.c_str());
        printf(" %s\n", e.object_path.c_str());
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    use_tool_profile(tool_profile_t());
    if (argc != 2) {
        fprintf(stderr, "usage: andump <file.an | file.lib>\n");
        return 2;
    }
    // A file without the object magic is taken for a library index, whatever its name ends in.
    if (!has_object_magic(argv[1])) {
        FILE* f = fopen(argv[1], "rb");
        if (!f) {
            fprintf(stderr, "andump: cannot open %s\n", argv[1]);
            return 1;
        }
        int rc = dump_index(f);
        fclose(f);
        return rc;
    }
    FILE* f = fopen(argv[1], "rb");
    if (!f) return 1;
    int rc = dump_object_file(f);
    fclose(f);
    return rc;
}
