// Fixed-size record pools for the records the scheduler makes and drops at a
// high rate. The free list is threaded through one link field of the record;
// a refill allocates one block of records, links them in order in front of
// the free list, and blocks are never freed, so records are recycled across
// runs, re-initialisations and designs.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "kernel_memory.h"

// Record: a plain record type; per_block: records made by one refill; link:
// the member that threads the free list (a pointer to Record).
template <class Record, size_t per_block, Record* Record::*link>
class record_pool {
public:
    Record* take() {
        if (!free_list_) refill();
        Record* record = free_list_;
        free_list_ = record->*link;
        return record;
    }

    void give(Record* record) {
        record->*link = free_list_;
        free_list_ = record;
    }

    size_t free_count() const {
        size_t n = 0;
        for (Record* r = free_list_; r; r = r->*link) ++n;
        return n;
    }

private:
    void refill() {
        Record* block = static_cast<Record*>(malloc(sizeof(Record) * per_block));
        if (!block) fatal_out_of_memory();
        for (size_t i = 0; i + 1 < per_block; ++i) block[i].*link = &block[i + 1];
        block[per_block - 1].*link = free_list_;
        free_list_ = block;
    }

    Record* free_list_ = nullptr;
};
