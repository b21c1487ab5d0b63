// Operand catalogs.
#include "bvd/catalog.h"

#include <cstdint>

#include "machine/substrate.h"

static const char* const assert_source = "bvd/catalog";

OpndCatalog::OpndCatalog(bool record) : record_list_(record ? new std::vector<Opnd>() : nullptr) {}

OpndCatalog::~OpndCatalog() { delete record_list_; }

void OpndCatalog::print(FILE* file) {
  if (!record_list_) return;
  for (Opnd opnd : *record_list_) {
    int slot = -1;
    find(opnd, &slot);
    claim(slot >= 0);
    std::fprintf(file, "%5d:  ", slot);
    fprint_opnd(file, opnd);
  }
}

namespace {
int checked_bucket_count(int bucket_count) {
  claim(bucket_count > 0 && (bucket_count & (bucket_count - 1)) == 0,
        "Register/symbol catalog map size must be a non-zero power of two");
  return bucket_count;
}
} // namespace

RegSymCatalog::RegSymCatalog(bool record, Filter filter, int bucket_count)
    : OpndCatalog(record), filter_(std::move(filter)), map_(checked_bucket_count(bucket_count)) {}

bool RegSymCatalog::key_of(Opnd opnd, unsigned long* key) {
  if (is_reg(opnd)) {
    unsigned stored = static_cast<unsigned>(static_cast<OpndReg*>(opnd.node())->get_register_number());
    *key = static_cast<unsigned long>(stored) << 1;
  } else if (is_var(opnd)) {
    *key = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(get_var(opnd))) | 1ul;
  } else {
    return false;
  }
  return true;
}

bool RegSymCatalog::add(Opnd opnd, int* slot) {
  unsigned long key;
  if (!key_of(opnd, &key) || (filter_ && !filter_(opnd))) return false;
  if (const int* found = map_.find(key)) {
    if (slot) *slot = *found;
    return false;
  }
  map_.enter_value(key, slot_count_);
  if (slot) *slot = slot_count_;
  if (record_list_) record_list_->push_back(opnd);
  ++slot_count_;
  return true;
}

// Only operands that passed the filter were entered, and the filter looks
// at nothing but what the key names, so a lookup needs no filter.
bool RegSymCatalog::find(Opnd opnd, int* slot) {
  unsigned long key;
  if (!key_of(opnd, &key)) return false;
  const int* found = map_.find(key);
  if (!found) return false;
  if (slot) *slot = *found;
  return true;
}
