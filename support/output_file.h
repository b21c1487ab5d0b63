// Output files that appear only when complete: written under a unique
// temporary name in the target's directory and renamed into place on
// success. Scratch files get unique names too. Every such file is tracked so
// that any exit path (normal, fatal, out of memory) can remove it.
#pragma once

#include <csignal>
#include <cstdio>

struct output_file_t {
    FILE* stream = nullptr;
    bool released = false;  // release_output_stream: written by path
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
// Commits the outputs of one run together: each is finished (flushed and
// closed) first, and only when all are whole are they renamed into place,
// with the stop signals held back meanwhile, so that an interrupt never
// leaves some of them new beside others of an earlier run. Null when all
// are in place; otherwise the output that failed (errno set), every
// temporary file is removed, and an output already renamed is removed too,
// for the same reason.
output_file_t* commit_output_files(output_file_t* const* outs, int count);
// Closes the stream, so that another writer can write the temporary file by
// its path (temp_path); the file stays for commit_output_files.
void release_output_stream(output_file_t* out);
// Closes the stream (if open) and removes the temporary file.
void discard_output_file(output_file_t* out);

// Creates a uniquely named scratch file in `dir` (the name starts with
// `prefix`), opened "w+b". Its path goes into `path` (capacity bytes).
FILE* create_scratch_file(const char* dir, const char* prefix, char* path, int capacity);
// Removes a scratch file and stops tracking it.
void remove_scratch_file(const char* path);

// A file the program holds for a while (an index lock), removed like the
// temporary files on every exit path until it is forgotten. Forget it
// before removing it: a removal path between the two would otherwise
// remove a file of the same name that another program made meanwhile.
// Hold the stop signals (stop_signals_held) from making such a file to
// tracking it, and from forgetting it to removing it, so that an interrupt
// between the two neither leaves it behind nor removes another's.
bool track_held_file(const char* path);
void forget_held_file(const char* path);

// Keeps SIGINT, SIGTERM and SIGHUP pending while it lives: the steps that
// place or remove files run whole, and the signal's clean-up comes after.
class stop_signals_held {
public:
    stop_signals_held();
    ~stop_signals_held();
    stop_signals_held(const stop_signals_held&) = delete;
    stop_signals_held& operator=(const stop_signals_held&) = delete;

private:
    sigset_t earlier_;
};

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
