/*
 * Collects the code stream in scratch files until it can go behind the symbol records in the
 * object file. The shared state open_files holds the main file and a stack of nested ones, and
 * code_file is whichever stream is being written. The main file is opened first, nested files are
 * opened and closed last in, first out, and copy_code_into_object comes at the end. A file is
 * removed once its contents have been appended, while discard_code_files drops whatever is left.
 */
#include "code_files.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "binary_records.h"
#include "messages.h"
#include "output_file.h"

namespace {

enum { CHUNK = 1024, PATH_CAPACITY = 1024 };

struct code_file_t {
    FILE* stream = nullptr;
    char path[PATH_CAPACITY] = {0};
};

// The code files of the run.
struct CodeFiles {
    code_file_t main;
    std::vector<code_file_t> nested;  // innermost last
    int32_t nest_level = 0;           // nested files open
};
CodeFiles open_files;

const char cannot_reopen[] = "C0137 : Cannot open temporary file";

// Where the code files go: $TMPDIR when it is set, else the current directory.
const char* scratch_directory() {
    const char* tmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return tmp && *tmp ? tmp : ".";
}

// The directory for a message: the current directory may be unknown.
void directory_for_message(char* buf, size_t capacity) {
    buf[0] = 0;
    const char* dir = scratch_directory();
    if (strcmp(dir, ".") != 0)
        snprintf(buf, capacity, "%s", dir);
    else if (!getcwd(buf, capacity))
        buf[0] = 0;
}

void create(code_file_t* file, const char* prefix, const char* message, const char* shown_name) {
    file->stream = create_scratch_file(scratch_directory(), prefix, file->path, sizeof file->path);
    if (!file->stream) {
        char dir[256];
        directory_for_message(dir, sizeof dir);
        fatal_error(format_message(message, dir, '/', shown_name));
    }
}

// The path is cleared along with the stream, so a second call on the same file does nothing and
// the clean-up may follow a normal close.
void remove_file(code_file_t* file) {
    if (file->stream) fclose(file->stream);
    file->stream = nullptr;
    if (file->path[0]) remove_scratch_file(file->path);
    file->path[0] = 0;
}

// Copies everything written to `from` behind what `to` holds, in chunks of
// at most 1024 bytes. Every read must deliver what was written, every write
// must store all it is given.
void append_file(FILE* from, FILE* to) {
    if (fflush(from) != 0) fatal_error(cannot_reopen);
    // The position after the last write is the byte count. With 2500 bytes the loop below copies
    // 1024, 1024 and 452.
    long count = ftell(from);
    if (count < 0 || fseek(from, 0, SEEK_SET) != 0) fatal_error(cannot_reopen);
    char buf[CHUNK];
    while (count > 0) {
        size_t n = count > CHUNK ? (size_t)CHUNK : (size_t)count;
        if (fread(buf, 1, n, from) != n) fatal_error(cannot_reopen);
        if (!to || fwrite(buf, 1, n, to) != n) object_write_failed();
        count -= (long)n;
    }
}

}  // namespace

FILE* main_code_file() { return open_files.main.stream; }
int32_t nest_level() { return open_files.nest_level; }

void open_code_file() {
    create(&open_files.main, "$$code$$.an.", "C0136 : Cannot create temporary file %s%c%s\n", "$$code$$.an");
    code_file = open_files.main.stream;
}

void use_main_code_file() { code_file = open_files.main.stream; }

void open_nested_code_file() {
    char prefix[32], name[32];
    // The level before the increment numbers the file, so the outermost one is $$temp0.an.
    snprintf(prefix, sizeof prefix, "$$temp%d.an.", open_files.nest_level);
    snprintf(name, sizeof name, "$$temp%d.an", open_files.nest_level);
    code_file_t file;
    create(&file, prefix, "C0136 : Could not create temporary file %s%c%s\n", name);
    open_files.nested.push_back(file);
    code_file = file.stream;
    ++open_files.nest_level;
}

void close_nested_code_file(scope_t* scope, void (*end_of_unit_check)(scope_t*)) {
    if (open_files.nested.empty()) fatal_error(cannot_reopen);
    --open_files.nest_level;
    // The switch comes before the check, so that anything the check writes to the code stream
    // precedes the unit's body in the main file.
    code_file = open_files.main.stream;
    if (scope) end_of_unit_check(scope);
    append_file(open_files.nested.back().stream, open_files.main.stream);
    remove_file(&open_files.nested.back());
    open_files.nested.pop_back();
}

void copy_code_into_object() {
    // The tag goes to the current stream, so the main file must be current here for the tag to end
    // up behind all the code.
    bprintf(code_file, "%d\n", 29);
    if (!open_files.main.stream) fatal_error(cannot_reopen);
    append_file(open_files.main.stream, object_stream);
    remove_file(&open_files.main);
    code_file = nullptr;
}

void discard_code_files() {
    while (!open_files.nested.empty()) {
        remove_file(&open_files.nested.back());
        open_files.nested.pop_back();
    }
    remove_file(&open_files.main);
    code_file = nullptr;
    open_files.nest_level = 0;
}
