// Hand-made run-time type descriptors and value histories for the tests of
// the display entries and of what is drawn or written from them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "image_format.h"
#include "name_table.h"
#include "simtypes.h"
#include "watches.h"

namespace display_test {

using namespace image_format;

// Hand-made type descriptors of the kinds a design image holds.
struct types {
    simtype_t bit{}, boolean{}, character{}, integer{}, real{}, time{}, std_logic{}, colour{}, record{};
    simtype_t bit_vector{}, bv4{}, slv8{}, slv4{}, slv6{}, slv1024{}, int_array{};
    // The last number is the element count less one: 7 for eight elements.
    simtype_dimension d8{0, 0, 7}, d4{0, 0, 3}, d6{0, 0, 5}, d1024{0, 0, 1023}, d100{0, 0, 99};
    std::vector<uint32_t> logic_ids, colour_ids;

    types() {
        bit.kind = kTypeBit;
        bit.flags = simtype_one_byte;
        boolean.kind = kTypeBoolean;
        boolean.flags = simtype_one_byte;
        character.kind = kTypeCharacter;
        character.flags = simtype_one_byte;
        integer.kind = kTypeInteger;
        real.kind = kTypeReal;
        time.kind = kTypeTime;
        record.kind = kTypeRecord;
        // The order of the characters fixes the stored values, from 0 for U to 8 for the dash;
        // logic() below relies on the same order. Character ids are computed from the character
        // code, so no names are added for them.
        for (char c : std::string("UX01ZWLH-")) logic_ids.push_back(kFirstCharacterNameId + uint32_t(c));
        std_logic.kind = kTypeEnumeration;
        std_logic.flags = simtype_one_byte;
        // The descriptor keeps a bare pointer into the vector, so logic_ids must be complete here
        // and must not grow later.
        std_logic.literals = logic_ids.data();
        std_logic.literal_count = uint32_t(logic_ids.size());
        // Colour literals are words, not characters, so their ids need entries in the name table.
        add_name("red", 900);
        add_name("green", 901);
        colour_ids = {900, 901};
        colour.kind = kTypeEnumeration;
        colour.flags = simtype_one_byte;
        colour.literals = colour_ids.data();
        colour.literal_count = 2;
        array(slv8, d8, std_logic);
        array(slv4, d4, std_logic);
        array(slv6, d6, std_logic);
        array(slv1024, d1024, std_logic);
        array(bit_vector, d100, bit);
        array(bv4, d4, bit);
        array(int_array, d4, integer);
    }
    // The names added by the constructor go with the object. With two objects alive at once, the
    // first one destroyed would also empty the table for the other.
    ~types() { clear_name_table(); }
    static void array(simtype_t& t, simtype_dimension& d, simtype_t& element) {
        t.kind = kTypeConstrainedArray;
        t.dimension_count = 1;
        t.dimensions = &d;
        t.element = &element;
        // The element type is its own resolved type, since no subtype lies between them.
        t.resolved_element = &element;
    }
};

// A history holding one value.
struct one_value {
    value_history head{}, first{};
    std::vector<uint8_t> bytes;
    explicit one_value(std::vector<uint8_t> v) : bytes(std::move(v)) {
        // The head carries no value; the list proper starts at the entry after it. The entry
        // points into this object's bytes, so a copy would refer back to the original.
        head.next = &first;
        first.value = bytes.data();
    }
};

// std_logic elements from their characters.
std::vector<uint8_t> logic(const std::string& text) {
    std::vector<uint8_t> v;
    // The position in the string is the stored value: "01X1" becomes 2, 3, 1, 3. A character
    // outside the nine is not found and would be stored as 255.
    for (char c : text) v.push_back(uint8_t(std::string("UX01ZWLH-").find(c)));
    return v;
}

std::vector<uint8_t> word(uint32_t v) {
    std::vector<uint8_t> b(4);
    // Copies the bytes in the order of the host, as a kernel word lies in memory.
    memcpy(b.data(), &v, 4);
    return b;
}

// A history of (time, value) entries, oldest first.
struct timed_history {
    value_history head{};
    std::vector<value_history> entries;
    std::vector<std::vector<uint8_t>> values;
    timed_history(std::vector<std::pair<uint64_t, std::vector<uint8_t>>> changes) {
        // Sized once before linking, because the links are addresses of these elements and a later
        // growth would move them.
        entries.resize(changes.size());
        for (auto& c : changes) values.push_back(c.second);
        value_history* previous = &head;
        for (size_t i = 0; i < changes.size(); ++i) {
            entries[i].time = changes[i].first;
            entries[i].value = values[i].data();
            // Two changes give head, entry 0, entry 1, and the last link stays null. With no
            // changes the head itself has no successor.
            previous->next = &entries[i];
            previous = &entries[i];
        }
    }
};

}  // namespace display_test
