// Fixed-size record pools for the records the scheduler makes and drops at a
// high rate. The free list is threaded through one link field of the record;
// a refill allocates one block of records and links them in order in front
// of the free list. The blocks go when the pool goes.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "kernel_memory.h"

// Record: a plain record type; per_block: records made by one refill; link:
// the member that threads the free list (a pointer to Record).
template <class Record, size_t per_block, Record* Record::*link>
class record_pool {
public:
    record_pool() = default;
    record_pool(const record_pool&) = delete;
    record_pool& operator=(const record_pool&) = delete;
    ~record_pool() {
        while (blocks_) {
            block_header* next = blocks_->next;
            free(blocks_);
            blocks_ = next;
        }
    }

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
    // Each block starts with a link to the block made before it.
    struct block_header {
        block_header* next;
        alignas(Record) unsigned char records[1];
    };

    void refill() {
        block_header* header =
            static_cast<block_header*>(malloc(offsetof(block_header, records) + sizeof(Record) * per_block));
        if (!header) fatal_out_of_memory();
        header->next = blocks_;
        blocks_ = header;
        Record* block = reinterpret_cast<Record*>(header->records);
        for (size_t i = 0; i + 1 < per_block; ++i) block[i].*link = &block[i + 1];
        block[per_block - 1].*link = free_list_;
        free_list_ = block;
    }

    Record* free_list_ = nullptr;
    block_header* blocks_ = nullptr;
};
