// Output files that appear only when complete: written under a unique
// temporary name in the target's directory and renamed into place on
// success. Scratch files get unique names too. Every such file is tracked so
// that any exit path (normal, fatal, out of memory) can remove it.
#pragma once
#include <cstdio>

struct output_file_t {
    FILE* stream = nullptr;
    char final_path[1024] = {0};
    char temp_path[1024] = {0};
};

// Opens a temporary file beside `final_path` for writing in binary mode.
// A symbolic link is followed: the file it names is the one replaced. An
// existing path that is not a regular file (device, FIFO, directory) or a
// link that names nothing is refused. Returns the stream, or null (errno
// set) when it is refused or cannot be created.
FILE* open_output_file(output_file_t* out, const char* final_path);
// Closes the stream and renames the file into place; false on any error,
// in which case the temporary file is removed.
bool commit_output_file(output_file_t* out);
// Closes the stream (if open) and removes the temporary file.
void discard_output_file(output_file_t* out);

// Creates a uniquely named scratch file in `dir` (the name starts with
// `prefix`), opened "w+b". Its path goes into `path` (capacity bytes).
FILE* create_scratch_file(const char* dir, const char* prefix, char* path, int capacity);
// Removes a scratch file and stops tracking it.
void remove_scratch_file(const char* path);

// Removes every tracked temporary and scratch file; safe in a signal or
// out-of-memory path (no allocation).
void remove_tracked_files();

// True when the path names a regular file (after following links): one that
// can be read without blocking and replaced by an output.
bool is_regular_file(const char* path);

// Opens the path with mode unless it names something other than a regular
// file: a FIFO or a device would block or never end, a folder reads as
// nothing. Null (errno EINVAL) for those.
FILE* fopen_regular(const char* path, const char* mode);

// True when both paths name the same existing file.
bool same_file(const char* a, const char* b);
