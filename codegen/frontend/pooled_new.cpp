// The code generator's global operator new and delete.
//
// The passes build and drop millions of small IR nodes, operands and
// annotations, a procedure at a time; the general allocator spends a fifth
// of the run on them. Small blocks therefore come from per-size free lists:
// each size class (multiples of 16 bytes up to 256) carves its blocks from
// 64 KiB chunks aligned on 64 KiB, and a table indexed by a block's chunk
// number tells delete which class a block belongs to (0: it came from
// malloc). Blocks go back to their class's list and are reused by the next
// procedure; chunks are never returned.
//
// The program allocates from one thread at a time (the main thread waits
// while the worker with the large stack runs), so the lists take no lock.
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kGranule = 16;  // the alignment new promises
constexpr std::size_t kLargestPooled = 256;
constexpr unsigned kClasses = kLargestPooled / kGranule;  // classes 1..16
constexpr unsigned kChunkShift = 16;
constexpr std::size_t kChunkBytes = std::size_t(1) << kChunkShift;

static_assert(sizeof(void*) == 4, "the chunk table covers a 32-bit address space");

struct FreeBlock {
    FreeBlock* next;
};

// Class of each 64 KiB chunk of the address space; 0 where the chunk is not
// one of ours. Zero-initialised, so it is ready before any constructor runs.
unsigned char chunk_class[std::size_t(1) << (32 - kChunkShift)];

struct SizeClass {
    FreeBlock* free_list;
    char* next;   // the next unused block of the current chunk
    char* limit;  // the end of the current chunk
};
SizeClass classes[kClasses + 1];

void* refill(unsigned c) {
    SizeClass& sc = classes[c];
    void* chunk = std::aligned_alloc(kChunkBytes, kChunkBytes);
    if (!chunk) return nullptr;
    chunk_class[reinterpret_cast<std::uintptr_t>(chunk) >> kChunkShift] = static_cast<unsigned char>(c);
    sc.next = static_cast<char*>(chunk);
    sc.limit = sc.next + kChunkBytes;
    char* block = sc.next;
    sc.next += c * kGranule;
    return block;
}

void* allocate(std::size_t n) {
    if (n == 0) n = 1;
    if (n <= kLargestPooled) {
        unsigned c = static_cast<unsigned>((n + kGranule - 1) / kGranule);
        SizeClass& sc = classes[c];
        if (FreeBlock* b = sc.free_list) {
            sc.free_list = b->next;
            return b;
        }
        std::size_t bytes = c * kGranule;
        if (sc.next && sc.next + bytes <= sc.limit) {
            char* block = sc.next;
            sc.next += bytes;
            return block;
        }
        if (void* block = refill(c)) return block;
    } else if (void* block = std::malloc(n)) {
        return block;
    }
    throw std::bad_alloc();
}

void release(void* p) {
    if (!p) return;
    unsigned c = chunk_class[reinterpret_cast<std::uintptr_t>(p) >> kChunkShift];
    if (c == 0) {
        std::free(p);
        return;
    }
    FreeBlock* b = static_cast<FreeBlock*>(p);
    b->next = classes[c].free_list;
    classes[c].free_list = b;
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
