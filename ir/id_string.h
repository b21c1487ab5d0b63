#pragma once
// Interned names: one handle per distinct text, so names compare and hash by
// handle. The name table lives until the process ends; entries are never
// moved or freed.
#include <cstdint>
#include <cstddef>
#include <functional>

#include "support/hash_map.h"

class String;

struct IdStringEntry {
  int32_t length;          // text length without the terminator
  int32_t sequence_number; // entry count when the entry was made (first is 1)
  char* text;              // heap copy, NUL-terminated
  IdStringEntry* first_child;  // texts that sort after this one
  IdStringEntry* second_child; // texts that sort before this one
};

class IdStringTable {
public:
  static constexpr int bucket_count = 65536;
  // The one table, made on first use.
  static IdStringTable& instance();
  // The entry of text; when absent, null unless create is set, in which case
  // a new entry is made.
  IdStringEntry* lookup(const char* text, bool create);
  int32_t entry_count() const { return entry_count_; }

private:
  IdStringTable() = default;
  int32_t entry_count_ = 0;
  IdStringEntry* buckets_[bucket_count] = {};
};

// Sum of the text's bytes read as signed 8-bit values.
int32_t id_string_char_sum(const char* text);

class IdString {
public:
  IdString();                     // the empty name
  IdString(const char* text);     // interns text
  IdString(const String& text);   // interns the text of a String

  const char* c_str() const { return entry_->text; }
  int32_t length() const { return entry_->length; }
  const IdStringEntry* entry() const { return entry_; }
  bool is_empty() const;
  uint32_t hash() const;

  friend bool operator==(IdString a, IdString b) { return a.entry_ == b.entry_; }
  friend bool operator!=(IdString a, IdString b) { return a.entry_ != b.entry_; }

private:
  IdStringEntry* entry_;
};

// The "no name" value.
extern const IdString emptyIdString;

namespace std {
template <> struct hash<IdString> {
  size_t operator()(IdString s) const { return s.hash(); }
};
} // namespace std
