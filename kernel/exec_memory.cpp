#include "exec_memory.h"

#include <sys/mman.h>

void* map_executable(size_t n) {
    if (n == 0) n = 1;
    void* block = mmap(nullptr, n, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void unmap_executable(void* block, size_t n) {
    if (block) munmap(block, n == 0 ? 1 : n);
}
