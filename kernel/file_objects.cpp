#include "file_objects.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assertions.h"
#include "composite_values.h"
#include "file_search.h"
#include "hooks.h"
#include "image_format.h"
#include "kernel_abi.h"
#include "kernel_init.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "name_table.h"
#include "process.h"
#include "process_stack.h"
#include "simtypes.h"
#include "source_lines.h"

using namespace image_format;

namespace {

file_part& state() { return sim_state().files; }

std::string word_bytes(uint32_t w) {
    std::string s(4, '\0');
    memcpy(&s[0], &w, 4);
    return s;
}

// The depth-first description of a type that begins a binary file.
void describe(simtype_t* type, std::string& out) {
    type = resolve_simtype(type);
    out += word_bytes(type->kind | ((type->flags & ~simtype_resolving) << 8));
    switch (type->kind) {
    case kTypeEnumeration:
        for (uint32_t i = 0; i < type->literal_count; ++i) out += word_bytes(type->literals[i]);
        out += word_bytes(0);
        break;
    case kTypeRecord:
        for (simtype_field* f = type->fields; f; f = f->next) {
            out += word_bytes(f->name_id);
            describe(f->type, out);
        }
        out += word_bytes(0);
        break;
    case kTypeConstrainedArray:
        out += word_bytes(type->dimension_count);
        for (uint32_t i = 0; i < type->dimension_count; ++i) {
            out += word_bytes(static_cast<uint32_t>(type->dimensions[i].direction));
            out += word_bytes(static_cast<uint32_t>(type->dimensions[i].low));
            out += word_bytes(static_cast<uint32_t>(type->dimensions[i].high));
        }
        describe(type->element, out);
        break;
    case kTypeUnconstrainedArray:
        out += word_bytes(type->dimension_count);
        describe(type->element, out);
        break;
    default:
        break;
    }
}

// Reads the description at the start of a file and compares it with the
// expected type; the end of the file inside it is a mismatch.
class header_reader {
public:
    header_reader(FILE* in, std::string& image) : in_(in), image_(image) {}

    bool matches(simtype_t* type) {
        type = resolve_simtype(type);
        uint32_t w;
        if (!word(&w) || (w & 0xff) != type->kind) return false;
        switch (type->kind) {
        case kTypeEnumeration:
            do {
                if (!word(&w)) return false;
            } while (w != 0);
            return true;
        case kTypeRecord:
            for (simtype_field* f = type->fields; f; f = f->next)
                if (!word(&w) || w == 0 || !matches(f->type)) return false;
            return word(&w) && w == 0;
        case kTypeConstrainedArray: {
            uint32_t count, direction, left, right;
            if (!word(&count) || count != type->dimension_count) return false;
            for (uint32_t i = 0; i < count; ++i) {
                if (!word(&direction) || !word(&left) || !word(&right)) return false;
                if (i == 0 && int64_t(int32_t(right)) - int32_t(left) !=
                                  int64_t(type->dimensions[0].high) - type->dimensions[0].low)
                    return false;
            }
            return matches(type->element);
        }
        case kTypeUnconstrainedArray:
            return word(&w) && w == type->dimension_count && matches(type->element);
        default:
            return true;
        }
    }

private:
    bool word(uint32_t* w) {
        if (fread(w, 4, 1, in_) != 1) return false;
        image_ += word_bytes(*w);
        return true;
    }
    FILE* in_;
    std::string& image_;
};

// Moves one value between memory and a binary file; false when the file
// ended (reading) or refused the bytes.
class value_transfer {
public:
    value_transfer(FILE* stream, bool writing) : stream_(stream), writing_(writing) {}

    bool value(simtype_t* type, uint8_t* at) {
        type = resolve_simtype(type);
        switch (type->kind) {
        case kTypeRecord:
            for (simtype_field* f = type->fields; f; f = f->next) {
                if (!value(f->type, at)) return false;
                at += value_size(f->type, nullptr);
            }
            return true;
        case kTypeConstrainedArray:
            return elements(type->element, at, element_count(type, at));
        case kTypeUnconstrainedArray:
        case kTypeString:
            return unconstrained(type, at, nullptr);
        default:
            return bytes(at, value_size(type, nullptr));
        }
    }

    // An array value behind a _uvect_t: its dimension records, then the
    // elements. Reading keeps the destination's bounds and stores only as
    // many elements as it has room for; the count in the file goes to *count.
    bool unconstrained(simtype_t* type, uint8_t* at, int32_t* count) {
        auto* v = reinterpret_cast<kernel_abi::_uvect_t*>(at);
        const uint32_t dims = type->kind == kTypeString ? 1 : type->dimension_count;
        simtype_t* element = type->element;
        uint64_t file_count = 1;
        uint64_t room = element_count(type, at);
        for (uint32_t i = 0; i < dims; ++i) {
            kernel_abi::_array_info_t info = v->info[i];
            if (!bytes(reinterpret_cast<uint8_t*>(&info), sizeof info)) return false;
            file_count *= info.length > 0 ? uint32_t(info.length) : 0;
        }
        if (writing_) return elements(element, static_cast<uint8_t*>(v->data), room);
        const uint64_t kept = file_count < room ? file_count : room;
        if (!elements(element, static_cast<uint8_t*>(v->data), kept)) return false;
        const uint32_t size = element ? value_size(element, nullptr) : 1;
        if (file_count > kept && fseek(stream_, long((file_count - kept) * size), SEEK_CUR) != 0) return false;
        if (count) *count = static_cast<int32_t>(file_count);
        return true;
    }

private:
    bool elements(simtype_t* element, uint8_t* at, uint64_t count) {
        const uint32_t size = element ? value_size(element, nullptr) : 1;
        for (uint64_t i = 0; i < count; ++i)
            if (!(element ? value(element, at + i * size) : bytes(at + i, 1))) return false;
        return true;
    }
    bool bytes(uint8_t* at, size_t n) {
        if (n == 0) return true;
        return (writing_ ? fwrite(at, n, 1, stream_) : fread(at, n, 1, stream_)) == 1;
    }
    FILE* stream_;
    bool writing_;
};

file_record* new_record(int32_t id, int32_t mode, FILE* stream) {
    auto* r = new file_record{};
    r->id = id;
    r->mode = mode;
    r->stream = stream;
    r->open = true;
    r->standard = true;
    return r;
}

const char* name_of(const file_record* r) {
    if (r->name) return r->name;
    return r->id == std_input_id ? "std_input" : "std_output";
}

// Closes the record's stream (never a standard one); a close that could not
// write out what the stream still held gives the cause, else 0.
int close_stream(file_record* r) {
    int cause = 0;
    if (r->stream && !r->standard) {
        errno = 0;
        const bool failed = ferror(r->stream) != 0;
        if ((fclose(r->stream) != 0 || failed) && r->mode != kFileRead) cause = errno ? errno : EIO;
    }
    r->stream = nullptr;
    return cause;
}


void link(file_record* r) {
    r->next = state().file_table;
    state().file_table = r;
}

bool unlink(int32_t id, file_record** found) {
    for (file_record** at = &state().file_table; *at; at = &(*at)->next)
        if ((*at)->id == id) {
            *found = *at;
            *at = (*at)->next;
            return true;
        }
    return false;
}

void free_record(file_record* r) {
    close_stream(r);
    free(r->name);
    delete r;
}

simtype_t* element_type_named(const string_value* type_name) {
    if (!type_name) return nullptr;
    char* text = string_to_cstr(type_name);
    uint32_t id = id_of_name(text);
    free(text);
    simtype_t* type = id ? resolve_simtype(find_simtype(id, 0, false)) : nullptr;
    if (type && type->kind == kTypeFile) type = type->element;
    return type;
}

// The size of a file, or -1 for a stream that has none (a FIFO, a device).
long size_of(FILE* f) {
    long here = ftell(f);
    if (here < 0 || fseek(f, 0, SEEK_END) != 0) {
        clearerr(f);
        return -1;
    }
    long size = ftell(f);
    fseek(f, here, SEEK_SET);
    return size;
}

std::string with_working_directory(const char* name) {
    char* cwd = getcwd(nullptr, 0);
    std::string text = std::string(cwd ? cwd : "") + "/" + name;
    free(cwd);
    return text;
}

bool is_relative(const char* name) {
    return name[0] != 0 && name[0] != '/' && name[0] != '\\' && name[1] != ':';
}

// Opens the record's file by its mode; false (the record closed) on failure,
// reported and halting unless a status takes it.
bool open_record(file_record* r, bool with_status) {
    const char* name = r->name;
    const int32_t mode = r->mode == kFileAppendDefault ? kFileAppend : r->mode;
    r->header.clear();
    r->standard = false;
    auto fail = [&](const std::string& message) {
        if (r->stream) fclose(r->stream);
        r->stream = nullptr;
        r->open = false;
        if (!with_status) file_operation_failed(message, nullptr);
        return false;
    };
    if (mode != kFileWrite && strcasecmp(name, "std_input") == 0) {
        r->stream = stdin;
        r->standard = r->open = true;
        return true;
    }
    if (mode == kFileWrite && strcasecmp(name, "std_output") == 0) {
        r->stream = stdout;
        r->standard = r->open = true;
        return true;
    }
    const std::string open_failure =
        "S0005 : Could not open file " +
        (mode == kFileAppend || is_relative(name) ? with_working_directory(name) : std::string(name));
    auto create = [&] {
        r->stream = fopen(name, "wb");
        if (!r->stream) return false;
        if (r->type) {
            describe(r->type, r->header);
            fwrite(r->header.data(), 1, r->header.size(), r->stream);
        }
        r->end_position = 0;
        r->open = true;
        return true;
    };
    if (mode == kFileWrite) return create() || fail(std::string("S0009 : Could not create file ") + name);
    r->stream = fopen(name, "rb");
    if (r->stream) note_file_read(name);
    // Appending to a file that does not exist yet creates it, as VHDL's
    // APPEND_MODE does.
    if (!r->stream && mode == kFileAppend && errno == ENOENT) return create() || fail(open_failure);
    if (!r->stream) return fail(open_failure);
    r->end_position = size_of(r->stream);
    if (r->type && !header_reader(r->stream, r->header).matches(r->type)) {
        // A mismatch always reports, status or not: the file is not of the type.
        with_status = false;
        return fail(std::string("S0008 : File type does not agree with type of ") + name);
    }
    if (mode == kFileAppend) {
        fclose(r->stream);
        r->stream = fopen(name, "ab");
        if (!r->stream) return fail(open_failure);
    }
    r->open = true;
    return true;
}

file_record* open_file_of(int32_t id, const char* operation, const void* caller) {
    file_record* r = find_file(id);
    if (!r || !r->open) {
        file_operation_failed(std::string("S0016 : Invalid file descriptor (") + operation + ")", caller);
        return nullptr;
    }
    return r;
}

// A write the file refused (errno tells why): reported at the caller. The
// stream keeps what it could not write; closing it now drops that, so
// nothing is reported twice.
void write_refused(file_record* r, const void* caller) {
    const int cause = errno ? errno : EIO;
    close_stream(r);
    r->open = false;
    file_operation_failed(write_failure_text(name_of(r), cause), caller);
}

// A close at the end of a file's use: what the design wrote and the stream
// still held must reach the file, else the design halts at the caller.
void close_reporting(file_record* r, const void* caller) {
    if (int cause = close_stream(r)) file_operation_failed(write_failure_text(name_of(r), cause), caller);
}

std::string past_end_text(file_record* r) {
    return std::string("S0010 : Read operation past end of ") + (r->name ? r->name : "") + " file";
}

bool before_read(file_record* r, const void* caller) {
    if (!file_allows(r, file_use::reading, caller)) return false;
    if (at_end_of_file(r)) {
        file_operation_failed(past_end_text(r), caller);
        return false;
    }
    return true;
}

// A read that could not complete its value ends the file: the position
// moves to the end, so a loop `while not endfile(f)` that goes on reading
// stops instead of failing at the same place forever.
void read_failed(file_record* r, const void* caller) {
    if (!r->standard) fseek(r->stream, 0, SEEK_END);
    file_operation_failed(past_end_text(r), caller);
}

// A constrained array arrives as the address of a cell holding its address.
uint8_t* value_address(simtype_t* type, const void* argument) {
    auto* at = static_cast<uint8_t*>(const_cast<void*>(argument));
    if (type && resolve_simtype(type)->kind == kTypeConstrainedArray) memcpy(&at, at, sizeof at);
    return at;
}

void file_open(uint8_t* status, int32_t id, const string_value* name, int32_t kind) {
    file_record* r = find_file(id);
    if (!r) {
        file_operation_failed("S0016 : Invalid file descriptor (FILE_OPEN)", nullptr);
        return;
    }
    if (r->open) {
        if (status) *status = 1;
        else file_operation_failed("S0028 : File already open (FILE_OPEN)", nullptr);
        return;
    }
    free(r->name);
    r->name = string_to_cstr(name);
    r->mode = kind + 1;
    bool opened = open_record(r, status != nullptr);
    if (status) *status = opened ? 0 : 2;
}

}  // namespace

bool at_end_of_file(file_record* r) {
    if (r->standard) return false;
    if (r->end_position >= 0) return ftell(r->stream) >= r->end_position;
    // A stream without a size ends when nothing more comes: look at the next
    // byte, waiting for it as a read would.
    const int next = getc(r->stream);
    if (next == EOF) return true;
    ungetc(next, r->stream);
    return false;
}

void file_operation_failed(const std::string& text, const void* return_address) {
    // The byte before the return address is the call's own; without a
    // caller of the design the frame chain names the design's call.
    uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(return_address)) - 1;
    if (!return_address || !in_design_code(address)) address = design_call_site();
    fail_design_operation(text.c_str(), address);
}

file_record* find_file(int32_t id) {
    for (file_record* r = state().file_table; r; r = r->next)
        if (r->id == id) return r;
    return nullptr;
}

std::string write_failure_text(const char* name, int cause) {
    return std::string("S0009 : Error writing file ") + name + ": " + strerror(cause);
}

char* next_std_input_line() {
    char* line = state().input_ahead;
    state().input_ahead = nullptr;
    if (!line) line = sim_readline();
    // The hook gives an empty text, without even a line end, only at the
    // end of input.
    if (line[0] == '\0') state().input_ended = true;
    return line;
}

bool file_allows(file_record* r, file_use use, const void* return_address) {
    const bool readable = r->mode == kFileRead;
    if (use == file_use::reading && !readable) {
        file_operation_failed("S0017 : Attempt to read a file opened for writing", return_address);
        return false;
    }
    if (use == file_use::writing && readable) {
        file_operation_failed("S0017 : Attempt write to a file opened for reading", return_address);
        return false;
    }
    return true;
}

bool write_file_bytes(file_record* r, const void* bytes, size_t n, const void* return_address) {
    errno = 0;
    if (n == 0 || fwrite(bytes, 1, n, r->stream) == n) return true;
    write_refused(r, return_address);
    return false;
}

file_part::file_part() {
    for (file_record* r :
         {new_record(std_input_id, kFileRead, stdin), new_record(std_output_id, kFileAppendDefault, stdout)}) {
        r->next = file_table;
        file_table = r;
    }
}

file_part::~file_part() {
    while (file_table) {
        file_record* r = file_table;
        file_table = r->next;
        free_record(r);
    }
    free(input_ahead);
}

void close_design_files() {
    for (file_record* r = state().file_table; r; r = r->next) close_reporting(r, nullptr);
    renew(state());
    fflush(stdout);
}

void flush_design_files() {
    for (file_record* r = state().file_table; r; r = r->next)
        if (r->stream && !r->standard && r->mode != kFileRead) fflush(r->stream);
    fflush(stdout);
}

int32_t _open_file(const string_value* name, int32_t mode_word, const string_value* type_name) {
    auto* r = new file_record{};
    r->id = ++state().last_id;
    r->mode = mode_word & 3;
    r->name = string_to_cstr(name);
    r->type = element_type_named(type_name);
    if (!(mode_word & declare_only) && !open_record(r, false)) {
        free_record(r);
        return -1;
    }
    link(r);
    return r->id;
}

int32_t _close_file(int32_t id) {
    file_record* r;
    if (!unlink(id, &r)) {
        file_operation_failed("S0016 : Invalid file descriptor (Close)", nullptr);
        return 0;
    }
    close_reporting(r, __builtin_return_address(0));  // never a standard stream
    free_record(r);
    return 1;
}

void _closefile93(int32_t id) {
    file_record* r = find_file(id);
    if (!r) {
        file_operation_failed("S0016 : Invalid file descriptor (FILE_CLOSE)", nullptr);
        return;
    }
    r->header.clear();
    r->open = false;
    close_reporting(r, __builtin_return_address(0));
}

void _openfile93a(int32_t id, const string_value* name, int32_t kind) { file_open(nullptr, id, name, kind); }

void _openfile93b(uint8_t* status, int32_t id, const string_value* name, int32_t kind) {
    file_open(status, id, name, kind);
}

void _read1(int32_t id, void* destination) {
    file_record* r = open_file_of(id, "Read", __builtin_return_address(0));
    if (!r || !before_read(r, __builtin_return_address(0))) return;
    uint8_t* at = value_address(r->type, destination);
    bool ok = r->type ? value_transfer(r->stream, false).value(r->type, at) : fread(at, 1, 1, r->stream) == 1;
    if (!ok) read_failed(r, __builtin_return_address(0));
}

void _read2(int32_t id, void* destination, int32_t* length) {
    file_record* r = open_file_of(id, "Read", __builtin_return_address(0));
    if (!r || !before_read(r, __builtin_return_address(0))) return;
    simtype_t* type = r->type ? resolve_simtype(r->type) : nullptr;
    bool ok;
    if (type && (type->kind == kTypeUnconstrainedArray || type->kind == kTypeString))
        ok = value_transfer(r->stream, false).unconstrained(type, static_cast<uint8_t*>(destination), length);
    else
        ok = type && value_transfer(r->stream, false).value(type, value_address(type, destination));
    if (!ok) read_failed(r, __builtin_return_address(0));
}

void _write(int32_t id, const void* value) {
    const void* caller = __builtin_return_address(0);
    file_record* r = open_file_of(id, "Write", caller);
    if (!r || !file_allows(r, file_use::writing, caller)) return;
    if (r->type) {
        errno = 0;
        if (!value_transfer(r->stream, true).value(r->type, value_address(r->type, value))) write_refused(r, caller);
    } else {
        // A TEXT file: the string's characters go out as they are.
        const auto* text = static_cast<const kernel_abi::_uvect_t*>(value);
        if (text->info[0].length > 0) write_file_bytes(r, text->data, size_t(text->info[0].length), caller);
    }
}

int32_t _endfile(int32_t id) {
    file_record* r = open_file_of(id, "ENDFILE", __builtin_return_address(0));
    if (!r) return 1;
    if (r->id == std_input_id || (r->standard && r->stream == stdin)) {
        // Standard input has no size: it ends when no line comes any more,
        // which only reading the next one can tell.
        if (!state().input_ended && !state().input_ahead) {
            state().input_ahead = sim_readline();
            if (state().input_ahead[0] == '\0') state().input_ended = true;
        }
        return state().input_ended;
    }
    if (r->standard) return 1;
    return at_end_of_file(r);
}

void register_file_entries() {
    using namespace kernel_abi;
    register_kernel_entry(kKtOpenFile, reinterpret_cast<void*>(&_open_file));
    register_kernel_entry(kKtCloseFile, reinterpret_cast<void*>(&_close_file));
    register_kernel_entry(kKtRead1, reinterpret_cast<void*>(&_read1));
    register_kernel_entry(kKtRead2, reinterpret_cast<void*>(&_read2));
    register_kernel_entry(kKtWrite, reinterpret_cast<void*>(&_write));
    register_kernel_entry(kKtEndfile, reinterpret_cast<void*>(&_endfile));
    register_kernel_entry(kKtClosefile93, reinterpret_cast<void*>(&_closefile93));
    register_kernel_entry(kKtOpenfile93a, reinterpret_cast<void*>(&_openfile93a));
    register_kernel_entry(kKtOpenfile93b, reinterpret_cast<void*>(&_openfile93b));
}
