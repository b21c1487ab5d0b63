#include "output_file.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "path_separators.h"

namespace {

// Fixed table, so removal needs no allocation.
enum { MAX_TRACKED = 64, PATH_CAPACITY = 1024 };
char tracked[MAX_TRACKED][PATH_CAPACITY];

bool track(const char* path) {
    for (auto& slot : tracked)
        if (!slot[0]) {
            snprintf(slot, PATH_CAPACITY, "%s", path);
            return true;
        }
    return false;
}

void untrack(const char* path) {
    for (auto& slot : tracked)
        if (slot[0] && strcmp(slot, path) == 0) slot[0] = 0;
}

FILE* make_unique(const char* tmpl_path, char* path, int capacity, const char* mode) {
    if ((int)strlen(tmpl_path) >= capacity) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    strcpy(path, tmpl_path);
    // Made and tracked as one step: an interrupt between the two would
    // leave the file behind.
    stop_signals_held held;
    int fd = mkstemp(path);
    if (fd < 0) return nullptr;
    if (!track(path)) {
        close(fd);
        unlink(path);
        errno = EMFILE;
        return nullptr;
    }
    FILE* f = fdopen(fd, mode);
    if (!f) {
        close(fd);
        unlink(path);
        untrack(path);
    }
    return f;
}

// Where the output really goes. A symbolic link is followed, so the file it
// names is replaced and the link stays; a link that names nothing is
// refused. Anything that exists and is not a regular file (a device, a FIFO,
// a directory) is refused too: renaming over it would replace it, and
// writing into it would not be atomic.
bool resolve_output_path(char* path, size_t capacity) {
    struct stat st;
    if (lstat(path, &st) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) {
        char* target = realpath(path, nullptr);
        if (!target) return false;
        bool fits = strlen(target) < capacity;
        if (fits) strcpy(path, target);
        free(target);
        if (!fits) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (stat(path, &st) != 0) return false;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    return true;
}

}  // namespace

FILE* open_output_file(output_file_t* out, const char* final_path) {
    if (strlen(final_path) >= sizeof out->final_path) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    strcpy(out->final_path, final_path);
    native_path(out->final_path);
    if (!resolve_output_path(out->final_path, sizeof out->final_path)) return nullptr;
    char tmpl[PATH_CAPACITY + 16];
    const char* slash = strrchr(out->final_path, '/');
    int dir_len = slash ? (int)(slash - out->final_path + 1) : 0;
    snprintf(tmpl, sizeof tmpl, "%.*s.%s.XXXXXX", dir_len, out->final_path,
             out->final_path + dir_len);
    out->stream = make_unique(tmpl, out->temp_path, sizeof out->temp_path, "wb");
    return out->stream;
}

namespace {

// Flushes and closes the stream; false (errno set) when a write failed.
bool finish_output(output_file_t* out) {
    if (!out->stream) {
        if (out->released && out->temp_path[0]) return true;
        errno = out->temp_path[0] ? EIO : ENOENT;
        return false;
    }
    bool ok = fflush(out->stream) == 0 && !ferror(out->stream);
    int cause = errno;
    ok = (fclose(out->stream) == 0) && ok;
    if (!ok && cause) errno = cause;
    out->stream = nullptr;
    return ok;
}

void forget_temporary(output_file_t* out) {
    untrack(out->temp_path);
    out->temp_path[0] = 0;
    out->released = false;
}

}  // namespace

bool commit_output_file(output_file_t* out) {
    output_file_t* outs[] = {out};
    return commit_output_files(outs, 1) == nullptr;
}

output_file_t* commit_output_files(output_file_t* const* outs, int count) {
    output_file_t* failed = nullptr;
    for (int i = 0; i < count && !failed; ++i)
        if (!finish_output(outs[i])) failed = outs[i];
    // Keep the permissions a newly created file would have had.
    mode_t mask = umask(0);
    umask(mask);
    stop_signals_held held;
    int placed = 0;
    for (; placed < count && !failed; ++placed) {
        output_file_t* out = outs[placed];
        chmod(out->temp_path, 0666 & ~mask);
        if (rename(out->temp_path, out->final_path) != 0) failed = out;
        else forget_temporary(out);
    }
    int cause = errno;
    if (failed) {
        // The ones already in place would stand beside outputs of an
        // earlier run.
        for (int i = 0; i < placed - 1; ++i) unlink(outs[i]->final_path);
        for (int i = 0; i < count; ++i) discard_output_file(outs[i]);
    }
    errno = cause;
    return failed;
}

stop_signals_held::stop_signals_held() {
    sigset_t stop;
    sigemptyset(&stop);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop, sig);
    sigprocmask(SIG_BLOCK, &stop, &earlier_);
}

stop_signals_held::~stop_signals_held() {
    int cause = errno;
    sigprocmask(SIG_SETMASK, &earlier_, nullptr);
    errno = cause;
}

void release_output_stream(output_file_t* out) {
    if (out->stream) fclose(out->stream);
    out->stream = nullptr;
    out->released = true;
}

void discard_output_file(output_file_t* out) {
    if (out->stream) fclose(out->stream);
    out->stream = nullptr;
    if (out->temp_path[0]) unlink(out->temp_path);
    forget_temporary(out);
}

FILE* create_scratch_file(const char* dir, const char* prefix, char* path, int capacity) {
    char tmpl[PATH_CAPACITY + 64];
    snprintf(tmpl, sizeof tmpl, "%s/%sXXXXXX", dir && *dir ? dir : ".", prefix);
    return make_unique(tmpl, path, capacity, "w+b");
}

void remove_scratch_file(const char* path) {
    unlink(path);
    untrack(path);
}

bool track_held_file(const char* path) { return track(path); }

void forget_held_file(const char* path) { untrack(path); }

void remove_tracked_files() {
    for (auto& slot : tracked)
        if (slot[0]) {
            unlink(slot);
            slot[0] = 0;
        }
}

bool is_regular_file(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

FILE* fopen_regular(const char* path, const char* mode) {
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return nullptr;
    }
    return fopen(path, mode);
}

bool same_file(const char* a, const char* b) {
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
