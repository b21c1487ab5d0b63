/*
 * Obtains memory from the system with mmap and changes its rights with mprotect, which works on
 * whole pages. The page size is asked for once and kept for the rounding helpers. Range ends are
 * rounded up, so a change of rights also covers the rest of the last page.
 */
#include "exec_memory.h"

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

uintptr_t page_floor(uintptr_t a) { return a & ~(uintptr_t(page_size()) - 1); }
uintptr_t page_ceil(uintptr_t a) { return page_floor(a + page_size() - 1); }

bool protect(uintptr_t from, uintptr_t to, int rights) {
    if (to <= from) return true;
    return mprotect(reinterpret_cast<void*>(from), to - from, rights) == 0;
}

void* map_block(size_t n, int rights) {
    // mmap refuses a length of zero; unmap_executable makes the same substitution.
    if (n == 0) n = 1;
    void* block = mmap(nullptr, n, rights, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

}  // namespace

size_t page_size() {
    static const size_t size = [] {
        long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? static_cast<size_t>(n) : size_t(4096);
    }();
    return size;
}

void* map_executable(size_t n) { return map_block(n, PROT_READ | PROT_WRITE | PROT_EXEC); }

void* map_writable(size_t n) { return map_block(n, PROT_READ | PROT_WRITE); }

void unmap_executable(void* block, size_t n) {
    if (block) munmap(block, n == 0 ? 1 : n);
}

bool protect_image(void* base, size_t data_size, size_t size) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    const uintptr_t code = start + data_size;
    // mprotect needs a page-aligned start, and rounding down instead would take write access from
    // the last data page.
    if (page_floor(code) != code) return false;
    return protect(code, page_ceil(start + size), PROT_READ | PROT_EXEC);
}

bool make_writable_executable(void* block, size_t n) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    return protect(start, page_ceil(start + n), PROT_READ | PROT_WRITE | PROT_EXEC);
}

void patch_code(void* at, const void* bytes, size_t n) {
    if (n == 0) return;
    const uintptr_t from = page_floor(reinterpret_cast<uintptr_t>(at));
    const uintptr_t to = page_ceil(reinterpret_cast<uintptr_t>(at) + n);
    // With 4096-byte pages, 4 bytes at 0x1ffe open 0x1000 up to 0x3000. Execution stays allowed,
    // so other code there remains runnable during the copy.
    protect(from, to, PROT_READ | PROT_WRITE | PROT_EXEC);
    memcpy(at, bytes, n);
    protect(from, to, PROT_READ | PROT_EXEC);
}
