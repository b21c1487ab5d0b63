// The entries of a traced object's value history in an array, so that the
// trace window finds the entries about a time by searching instead of
// walking the list from its start: drawing a row then costs its width in
// pixels, whatever the length of the history. The kernel only appends to a
// trace's history, under the history lock that the readers hold too, so
// the array is brought up to date by taking in what follows its last entry.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "value_history.h"

class history_index {
public:
    // Takes in the entries appended since the last call; another history
    // (a new head) is taken in from its start.
    void update(const value_history* head);
    size_t size() const { return entries_.size(); }
    const value_history* at(size_t i) const {
        ++reads_;
        return entries_[i];
    }
    // The first position from `from` on whose entry `before` is false, where
    // it is true for a leading run of the entries: a search that widens its
    // steps from `from`, then halves them, so that a near answer is found
    // in few reads.
    template <class Predicate>
    size_t first_not(size_t from, Predicate before) const;
    // The same answer, searched from where it is expected: `count` entries
    // on from `from` (as many as the pixel column before held). Where the
    // changes come evenly, as a clock's do, the answer is a read or two
    // from there, whatever the number of entries a column holds.
    template <class Predicate>
    size_t first_not_near(size_t from, size_t count, Predicate before) const;
    // The entries read so far: what the searches and the drawing cost.
    size_t reads() const { return reads_; }

private:
    const value_history* head_ = nullptr;
    std::vector<const value_history*> entries_;
    mutable size_t reads_ = 0;
};

template <class Predicate>
size_t history_index::first_not(size_t from, Predicate before) const {
    // Every position below `low` is before; the one at `high`, when there
    // is one, is not.
    size_t low = from, high = from, step = 1;
    while (high < size() && before(at(high))) {
        low = high + 1;
        high = low + step;
        step *= 2;
    }
    high = std::min(high, size());
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (before(at(middle))) low = middle + 1;
        else high = middle;
    }
    return low;
}

template <class Predicate>
size_t history_index::first_not_near(size_t from, size_t count, Predicate before) const {
    const size_t expected = std::min(from + count, size());
    if (expected <= from || before(at(expected - 1))) return first_not(expected, before);
    // The answer is at or below expected - 1, whose entry is not before:
    // steps widen downwards until an entry that is before (or `from`), then
    // halve between the two.
    size_t low = from, high = expected - 1, step = 1;
    while (high > low) {
        const size_t probe = high - std::min(step, high - low);
        if (before(at(probe))) {
            low = probe + 1;
            break;
        }
        high = probe;
        step *= 2;
    }
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (before(at(middle))) low = middle + 1;
        else high = middle;
    }
    return low;
}
