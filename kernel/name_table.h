// The loaded design's identifiers by id: the texts of block, object, type,
// literal and unit names that the image refers to by number.
#pragma once

#include <cstdint>

// Puts a copy of text under id (at the head of its bucket).
void add_name(const char* text, uint32_t id);
// Frees every entry.
void clear_name_table();
// The largest id added so far.
uint32_t largest_name_id();

// The text of an id, or "" when absent.
const char* name_of_id(uint32_t id);
// A safe_malloc copy: a character literal ('A' with its quotes) for the ids
// of the 128 character literals, else the text of the id.
char* literal_name(uint32_t id);
// The id whose text equals text regardless of case, or 0.
uint32_t id_of_name(const char* text);
