#pragma once
// The built-in code templates that the assembler lays into every design
// image after the global data: runtime entries that are plain machine code
// rather than kernel routines. Calling convention of each: arguments pushed
// right to left as 32-bit words (times by address, reals as 32-bit floats),
// the caller pops them, the result is in eax, and esi, edi, ebx and ebp are
// preserved.
#include <cstddef>

namespace x86 {

struct BuiltinTemplate {
  const char* entry;           // runtime entry name
  const unsigned char* bytes;  // position-independent code
  size_t size;
};

constexpr int kBuiltinTemplateCount = 11;

// In the order they are laid down: _memcpy, _memcmp, _mod, _rem, _tadd,
// _tsub, _tmul_i, _tmul_r, _tdiv_i, _tdiv_r, _tdiv_t.
extern const BuiltinTemplate kBuiltinTemplates[kBuiltinTemplateCount];

}  // namespace x86
