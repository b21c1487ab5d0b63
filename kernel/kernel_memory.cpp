#include "kernel_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include "assertions.h"
#include "hooks.h"
#include "simulation_state.h"

namespace {

// Counts for the whole program, across designs: not part of the simulation state.
uint64_t allocated_bytes = 0;

arena_part& state() { return sim_state().arena; }

// Keeps the position in step with the current block, after each change of
// the block or of its used bytes.
void note_position() { state().position = state().current_block->data + state().current_block->used; }

arena_block* new_arena_block(size_t size) {
    arena_block* block = static_cast<arena_block*>(safe_malloc(sizeof(arena_block)));
    block->data = static_cast<char*>(safe_malloc(size));
    block->used = 0;
    block->size = size;
    block->next = nullptr;
    state().held_bytes += size;
    if (state().held_bytes > state().peak_bytes) state().peak_bytes = state().held_bytes;
    return block;
}

}  // namespace

uint64_t allocated_byte_count() { return allocated_bytes; }

void fatal_out_of_memory() { fatal_in_design("S0004 : Out of memory"); }

void* safe_malloc(size_t n) {
    allocated_bytes += n;
    if (n == 0) return nullptr;
    void* p = malloc(n);
    if (!p) {
        printf("(%d) ", static_cast<int>(n));
        fflush(stdout);
        fatal_out_of_memory();
    }
    return p;
}

char* save_string(const char* text) {
    size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(safe_malloc(n));
    memcpy(copy, text, n);
    return copy;
}

extern "C" void* _getmem(int32_t n) {
    // A negative size comes from a corrupt length: refuse it like a huge one.
    if (n < 0) return nullptr;
    return malloc(n == 0 ? 1 : static_cast<size_t>(n));
}

extern "C" void _freemem(void* p) { free(p); }

namespace {

// How many released values, and how many of their bytes, wait before they
// are freed.
constexpr size_t released_window = 1024;
constexpr size_t released_window_bytes = 16u << 20;

void free_oldest_released() {
    void* oldest = state().released.front();
    state().released.pop_front();
    state().released_set.erase(oldest);
    state().released_bytes -= malloc_usable_size(oldest);
    free(oldest);
}

}  // namespace

extern "C" void _deallocate(void** access_value) {
    void* value = *access_value;
    if (!value) return;
    // Another access value still designating a value that was deallocated:
    // freeing it again would corrupt the heap.
    if (state().released_set.count(value)) {
        fail_design("Deallocation of a value already deallocated");
        return;
    }
    *access_value = nullptr;
    state().released.push_back(value);
    state().released_set.insert(value);
    state().released_bytes += malloc_usable_size(value);
    while (state().released.size() > released_window || state().released_bytes > released_window_bytes)
        free_oldest_released();
}

void init_tmpmem() {
    if (state().first_block) return;
    state().first_block = new_arena_block(tmpmem_block_size);
    state().current_block = state().first_block;
    note_position();
}

extern "C" void* _tmpmem(int32_t size) {
    if (!state().first_block) init_tmpmem();
    if (size < 0) fatal_out_of_memory();
    // Whole words, so that every block starts aligned for the records
    // (array objects, values) built in it.
    size_t n = (static_cast<size_t>(size) + 3) & ~size_t(3);
    if (n <= tmpmem_block_size && state().current_block->used + n < tmpmem_block_size) {
        char* p = state().current_block->data + state().current_block->used;
        state().current_block->used += n;
        state().position = p + n;
        return p;
    }
    arena_block* block = new_arena_block(n <= tmpmem_block_size ? tmpmem_block_size : n);
    block->used = n;
    state().current_block->next = block;
    state().current_block = block;
    note_position();
    return block->data;
}

namespace {

// Frees the blocks after `last`, which becomes the current block.
void free_blocks_after(arena_block* last) {
    arena_block* block = last->next;
    while (block) {
        arena_block* next = block->next;
        state().held_bytes -= block->size;
        free(block->data);
        free(block);
        block = next;
    }
    last->next = nullptr;
    state().current_block = last;
    note_position();
}

}  // namespace

extern "C" void* _tmpmark() {
    if (!state().first_block) init_tmpmem();
    return state().position;
}

extern "C" void _tmprelease(void* mark) {
    char* at = static_cast<char*>(mark);
    // A loop's temporaries mostly fit in the block the mark is in, which is
    // then the current and last block: nothing to walk, nothing to free.
    arena_block* current = state().current_block;
    if (current && at >= current->data && at <= current->data + current->used) {
        current->used = static_cast<size_t>(at - current->data);
        state().position = at;
        return;
    }
    for (arena_block* block = state().first_block; block; block = block->next) {
        if (at >= block->data && at <= block->data + block->used) {
            block->used = static_cast<size_t>(at - block->data);
            free_blocks_after(block);
            return;
        }
    }
}

void reset_tmpmem() {
    if (!state().first_block) return;
    free_blocks_after(state().first_block);
    state().first_block->used = 0;
    note_position();
}

size_t tmpmem_block_count() {
    size_t count = 0;
    for (arena_block* block = state().first_block; block; block = block->next) ++count;
    return count;
}

size_t tmpmem_peak_bytes() { return state().peak_bytes; }

arena_part::~arena_part() {
    for (void* value : released) free(value);
    while (first_block) {
        arena_block* next = first_block->next;
        free(first_block->data);
        free(first_block);
        first_block = next;
    }
}
