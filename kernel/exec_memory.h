// Memory that holds code the kernel runs: a loaded design image, where code
// and data share one block that the kernel also writes (fixups, patches).
#pragma once

#include <cstddef>

// A zeroed block of n bytes that can be read, written and executed, or null
// when the system refuses.
void* map_executable(size_t n);
void unmap_executable(void* block, size_t n);
