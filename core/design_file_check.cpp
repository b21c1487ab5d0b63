/*
 * Seals a finished design file with a tag and a checksum, and later opens its records only if both
 * still match. Writer and reader share sum_bytes, so they sum the same bytes in the same way. The
 * reader then gets a stream that ends where the check begins.
 */
#include "design_file_check.h"

#include <cerrno>

#include "binary_records.h"
#include "check_sum.h"

namespace {

// Sums `count` bytes of `file` from where it stands (all that remain when
// count is negative); false on a read error or a file shorter than count.
bool sum_bytes(FILE* file, long count, uint32_t* sum) {
    uint8_t buffer[1 << 16];
    *sum = 0;
    while (count != 0) {
        size_t want = count < 0 || count > (long)sizeof buffer ? sizeof buffer : (size_t)count;
        size_t got = fread(buffer, 1, want, file);
        *sum = crc32_update(*sum, buffer, got);
        if (count > 0) count -= (long)got;
        // A short read is the normal end when reading to the end of the file, but with a positive
        // count bytes are still owed.
        if (got < want) return count <= 0 && !ferror(file);
    }
    return true;
}

struct records_view {
    FILE* file;
    long left;  // bytes of records not yet read
};

ssize_t read_records(void* cookie, char* out, size_t n) {
    auto* view = static_cast<records_view*>(cookie);
    // Once left is 0 this reads nothing and returns 0, the end of file, so the check's own bytes
    // do not reach the reader.
    if ((long)n > view->left) n = (size_t)view->left;
    size_t got = n ? fread(out, 1, n, view->file) : 0;
    view->left -= (long)got;
    return got == 0 && ferror(view->file) ? -1 : (ssize_t)got;
}

int close_records(void* cookie) {
    delete static_cast<records_view*>(cookie);
    return 0;
}

}  // namespace

bool append_design_check(FILE* stream, const char* path) {
    // The sum is taken through a second handle, which would miss bytes still buffered in stream.
    if (fflush(stream) != 0) return false;
    FILE* written = fopen(path, "rb");
    if (!written) return false;
    uint32_t sum = 0;
    bool read = sum_bytes(written, -1, &sum);
    fclose(written);
    if (!read) {
        errno = EIO;
        return false;
    }
    uint8_t check[DESIGN_CHECK_BYTES];
    put_int_le(check, (int32_t)DESIGN_CHECK_TAG);
    put_int_le(check + 4, (int32_t)sum);
    return fwrite(check, 1, sizeof check, stream) == sizeof check;
}

FILE* open_checked_design_records(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) return nullptr;
    long size = ftell(file);
    if (size < DESIGN_CHECK_BYTES || fseek(file, size - DESIGN_CHECK_BYTES, SEEK_SET) != 0) return nullptr;
    uint8_t check[DESIGN_CHECK_BYTES];
    if (fread(check, 1, sizeof check, file) != sizeof check) return nullptr;
    long records = size - DESIGN_CHECK_BYTES;
    uint32_t sum = 0;
    rewind(file);
    if ((uint32_t)get_int_le(check) != DESIGN_CHECK_TAG || !sum_bytes(file, records, &sum) ||
        sum != (uint32_t)get_int_le(check + 4))
        return nullptr;
    // Summing left the file at the end of the records.
    rewind(file);
    cookie_io_functions_t io = {};
    io.read = read_records;
    io.close = close_records;
    auto* view = new records_view{file, records};
    FILE* stream = fopencookie(view, "rb", io);
    // Without a stream, close_records will not run to free the view.
    if (!stream) delete view;
    return stream;
}
