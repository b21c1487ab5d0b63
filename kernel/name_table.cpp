/*
 * Keeps each name twice over: in a chained entry, in the bucket picked by the low bits of its id,
 * and in a map from id to text. Looking up an id uses the map, while searching for a text walks
 * the buckets. The entries own the strings and the map borrows them, so both have to be emptied
 * together.
 */
#include "name_table.h"

#include <strings.h>

#include <cstdlib>

#include "image_format.h"
#include "kernel_memory.h"
#include "kernel_state.h"

namespace {

constexpr uint32_t bucket_count = name_bucket_count;

name_part& state() { return sim_state().names; }

}  // namespace

void add_name(const char* text, uint32_t id) {
    name_entry* entry = static_cast<name_entry*>(safe_malloc(sizeof(name_entry)));
    entry->id = id;
    entry->text = save_string(text);
    // The mask picks a valid bucket only while bucket_count is a power of two.
    entry->next = state().buckets[id & (bucket_count - 1)];
    state().buckets[id & (bucket_count - 1)] = entry;
    state().text_of_id[id] = entry->text;  // the latest text of an id, as the buckets give it
    if (id > state().largest_id) state().largest_id = id;
}

name_part::~name_part() {
    for (name_entry*& head : buckets) {
        while (head) {
            name_entry* next = head->next;
            free(head->text);
            free(head);
            head = next;
        }
    }
}

void clear_name_table() { renew(state()); }

uint32_t largest_name_id() { return state().largest_id; }

const char* name_of_id(uint32_t id) {
    auto found = state().text_of_id.find(id);
    return found == state().text_of_id.end() ? "" : found->second;
}

char* literal_name(uint32_t id) {
    if (id >= image_format::kFirstCharacterNameId && id <= image_format::kLastCharacterNameId) {
        char text[4] = {'\'', static_cast<char>(id - image_format::kFirstCharacterNameId), '\'', 0};
        return save_string(text);
    }
    return save_string(name_of_id(id));
}

// An id added twice keeps its older entry too, so its earlier text still leads to it here.
uint32_t id_of_name(const char* text) {
    for (name_entry* head : state().buckets)
        for (name_entry* e = head; e; e = e->next)
            if (strcasecmp(e->text, text) == 0) return e->id;
    return 0;
}
