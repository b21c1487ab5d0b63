#include "output_file.h"

#include <cerrno>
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

bool commit_output_file(output_file_t* out) {
    bool ok = out->stream != nullptr;
    if (out->stream) {
        ok = fflush(out->stream) == 0 && !ferror(out->stream);
        ok = (fclose(out->stream) == 0) && ok;
        out->stream = nullptr;
    }
    if (ok) {
        // Keep the permissions a newly created file would have had.
        mode_t mask = umask(0);
        umask(mask);
        chmod(out->temp_path, 0666 & ~mask);
        ok = rename(out->temp_path, out->final_path) == 0;
    }
    if (!ok) {
        int cause = errno;
        unlink(out->temp_path);
        errno = cause;
    }
    untrack(out->temp_path);
    out->temp_path[0] = 0;
    return ok;
}

void discard_output_file(output_file_t* out) {
    if (out->stream) fclose(out->stream);
    out->stream = nullptr;
    if (out->temp_path[0]) {
        unlink(out->temp_path);
        untrack(out->temp_path);
        out->temp_path[0] = 0;
    }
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
