/*
 * Appends pointers to a linked list's newer entries to an array, leaving out the head itself.
 */
#include "history_index.h"

void history_index::update(const value_history* head) {
    if (head != head_) {
        head_ = head;
        entries_.clear();
    }
    if (!head) return;
    const value_history* e = entries_.empty() ? head->next : entries_.back()->next;
    for (; e; e = e->next) entries_.push_back(e);
}
