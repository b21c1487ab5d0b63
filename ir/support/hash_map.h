#pragma once
// Hash map keyed by unsigned values, hashed with the IR's own hash_ulong so
// that bucket placement does not depend on the host's word size.
#include <cstdint>
#include <unordered_map>

// (v >> 10) + (v >> 2) on an unsigned 32-bit value, wrapping.
inline uint32_t hash_ulong(uint32_t v) { return (v >> 10) + (v >> 2); }

struct HashUlong {
  size_t operator()(unsigned long key) const { return hash_ulong(static_cast<uint32_t>(key)); }
};

// Map from unsigned long to a value (the back end uses int). `bucket_count`
// is rounded up to a power of two.
template <class Value = int>
class suif_hash_map {
public:
  explicit suif_hash_map(size_t bucket_count = 64) : map_(round_up(bucket_count)) {}
  void enter_value(unsigned long key, const Value& value) { map_[key] = value; }
  // The value of key, or null when the key is absent.
  const Value* find(unsigned long key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  size_t size() const { return map_.size(); }

private:
  std::unordered_map<unsigned long, Value, HashUlong> map_;
  static size_t round_up(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
  }
};
