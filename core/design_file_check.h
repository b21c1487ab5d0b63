// The end of an elaborated design file: the dword DESIGN_CHECK_TAG, then the
// dword CRC-32 (check_sum.h) of every byte before them. The elaborator adds
// it when the file is complete; every reader compares it before it reads a
// record, so that a damaged file is refused as a whole instead of being
// read, where its damage may still fit the records' form, as another design.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr uint32_t DESIGN_CHECK_TAG = 0x4D55535A;  // "ZSUM"
constexpr long DESIGN_CHECK_BYTES = 8;

// Appends the check to the design file at `path`, which `stream` has just
// written (and still holds open for writing). False, with errno set, when
// the file cannot be read back or the check cannot be written.
bool append_design_check(FILE* stream, const char* path);

// A stream over the records of the design file open in `file`: its bytes
// before the check. Null when the file does not end in a check or the sum
// differs. The stream reads through `file`, which must stay open until the
// stream is closed; closing the stream leaves `file` open.
FILE* open_checked_design_records(FILE* file);
