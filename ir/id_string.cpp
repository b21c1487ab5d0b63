#include "id_string.h"

#include <cstdlib>
#include <cstring>

#include "counted_string.h"

IdStringTable& IdStringTable::instance() {
  // Never freed: names are handed out for the whole run.
  static IdStringTable* table = new IdStringTable();
  return *table;
}

int32_t id_string_char_sum(const char* text) {
  int32_t sum = 0;
  for (const char* p = text; *p; ++p) sum += static_cast<int8_t>(*p);
  return sum;
}

namespace {
// The bucket of a text: FNV-1a over its bytes. Generated names differ in a
// few digits ("_ctx_0x1a2", "_ctx_0x1a3", ...): their character sums fall
// into a handful of buckets, and made in sorted order they grow each
// bucket's tree into a chain as long as the design is large.
uint32_t text_bucket(const char* text) {
  uint32_t h = 2166136261u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) h = (h ^ *p) * 16777619u;
  return h & (IdStringTable::bucket_count - 1);
}
}  // namespace

IdStringEntry* IdStringTable::lookup(const char* text, bool create) {
  IdStringEntry** link = &buckets_[text_bucket(text)];
  while (*link) {
    int c = std::strcmp((*link)->text, text);
    if (c == 0) return *link;
    // An entry sorting before the sought text leads to its first child.
    link = c < 0 ? &(*link)->first_child : &(*link)->second_child;
  }
  if (!create) return nullptr;
  size_t length = std::strlen(text);
  auto* entry = new IdStringEntry;
  entry->length = static_cast<int32_t>(length);
  entry->sequence_number = ++entry_count_;
  entry->text = static_cast<char*>(std::malloc(length + 1));
  std::memcpy(entry->text, text, length + 1);
  entry->first_child = entry->second_child = nullptr;
  *link = entry;
  return entry;
}

namespace {
// Every node made carries default names: the empty entry is looked up once.
IdStringEntry* empty_entry() {
  static IdStringEntry* const entry = IdStringTable::instance().lookup("", true);
  return entry;
}
}  // namespace

IdString::IdString() : entry_(empty_entry()) {}
IdString::IdString(const char* text) : entry_(IdStringTable::instance().lookup(text ? text : "", true)) {}
IdString::IdString(const String& text) : IdString(text.c_str()) {}

bool IdString::is_empty() const { return entry_->length == 0; }

uint32_t IdString::hash() const { return hash_ulong(static_cast<uint32_t>(id_string_char_sum(entry_->text))); }

const IdString emptyIdString;
