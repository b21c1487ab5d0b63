// Pooled bit sets over 0..511, used for the parser's follow sets.
#pragma once
#include <cstdint>

enum { SET_MAX_WORDS = 16 };

struct set_t {
    int32_t words;                 // bit words in use; links the free list while pooled
    uint32_t bits[SET_MAX_WORDS];  // element e is bit e%32 of word e/32
    int32_t spare;
};

// A cleared set able to hold n elements; more than 512 is a fatal error.
set_t* get_set(int32_t n);
void free_set(set_t* s);
void set_add(set_t* s, int32_t e);
int set_member(const set_t* s, int32_t e);
void set_remove(set_t* s, int32_t e);
// dest = a | b over a's words; dest may be a or b.
void set_union(const set_t* a, const set_t* b, set_t* dest);

// Pool statistics, for tests.
int32_t sets_in_use();
int32_t set_refill_batch();
