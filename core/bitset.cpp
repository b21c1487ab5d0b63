/*
 * Hands out fixed-size bit sets from a free list that grows in batches, and takes them back for
 * reuse. The word count stored when a set is taken bounds each later add, test and remove;
 * elements outside it are ignored or read as absent.
 */
#include "bitset.h"

#include <cstring>

#include "messages.h"
#include "records.h"

namespace {
set_t* free_list = nullptr;
int32_t refill_batch = 50;
int32_t in_use = 0;

set_t* next_free(set_t* s) { return reinterpret_cast<set_t*>(static_cast<intptr_t>(s->words)); }
void set_next_free(set_t* s, set_t* next) { s->words = static_cast<int32_t>(reinterpret_cast<intptr_t>(next)); }
}  // namespace

set_t* get_set(int32_t n) {
    // Rounds up to whole words: 33 elements take 2 words, so elements up to 63 are then accepted.
    int32_t words = n / 32 + (n % 32 != 0 ? 1 : 0);
    if (n < 0 || words > SET_MAX_WORDS) fatal_error("C0034 : Internal error get_set");
    if (!free_list) {
        for (int32_t i = 0; i < refill_batch; ++i) {
            set_t* s = static_cast<set_t*>(alloc_node(sizeof(set_t)));
            set_next_free(s, free_list);
            free_list = s;
        }
        refill_batch *= 2;
    }
    set_t* s = free_list;
    free_list = next_free(s);
    ++in_use;
    s->words = words;
    // All words are cleared, not only the used ones, so a union with a
    // smaller set never picks up stale bits.
    memset(s->bits, 0, sizeof s->bits);
    return s;
}

// The link overwrites the word count, so the set must not be used or freed again until get_set
// returns it.
void free_set(set_t* s) {
    set_next_free(s, free_list);
    free_list = s;
    --in_use;
}

void set_add(set_t* s, int32_t e) {
    if (e < 0 || e >= s->words * 32) return;
    s->bits[e / 32] |= 1u << (e % 32);
}

int set_member(const set_t* s, int32_t e) {
    if (e < 0 || e >= s->words * 32) return 0;
    return (s->bits[e / 32] >> (e % 32)) & 1u;
}

void set_remove(set_t* s, int32_t e) {
    if (e < 0 || e >= s->words * 32) return;
    s->bits[e / 32] &= ~(1u << (e % 32));
}

// Words that b lacks count as zero, and b's words beyond a's are dropped. dest keeps its own word
// count, so it needs at least a's for set_member to see the whole result.
void set_union(const set_t* a, const set_t* b, set_t* dest) {
    for (int32_t i = 0; i < a->words; ++i) {
        uint32_t bw = i < b->words ? b->bits[i] : 0;
        dest->bits[i] = a->bits[i] | bw;
    }
}

int32_t sets_in_use() { return in_use; }
int32_t set_refill_batch() { return refill_batch; }
