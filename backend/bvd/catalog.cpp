// Operand catalogs.
#include "bvd/catalog.h"

#include <algorithm>
#include <cstdint>

#include "machine/substrate.h"

// Hands out slot numbers for registers and variable symbols and finds them again. add looks an
// operand up by register place or symbol address, and only a new one reaches enter, which records
// it if asked and advances the slot count. Both tables draw on that one count, so registers and
// variables share a single numbering.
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
  // A power of two shares no bit with its predecessor: 1024 & 1023 is 0, while 1000 & 999 leaves
  // 992 and fails.
  claim(bucket_count > 0 && (bucket_count & (bucket_count - 1)) == 0,
        "Register/symbol catalog map size must be a non-zero power of two");
  return bucket_count;
}
} // namespace

RegSymCatalog::RegSymCatalog(bool record, Filter filter, int bucket_count)
    : OpndCatalog(record), filter_(std::move(filter)), map_(checked_bucket_count(bucket_count)) {}

int RegSymCatalog::enter(Opnd opnd) {
  if (record_list_) record_list_->push_back(opnd);
  return slot_count_++;
}

// The filter looks at nothing but what identifies the operand, and a
// register's verdict never changes: a register that has a slot needs no
// second verdict.
bool RegSymCatalog::add(Opnd opnd, int* slot) {
  if (is_reg(opnd)) {
    // Register 5 gets place 10, and virtual registers -1 and -3 get places 1 and 5.
    size_t place = reg_place(static_cast<OpndReg*>(opnd.node())->get_register_number());
    if (place < reg_slots_.size() && reg_slots_[place] >= 0) {
      if (slot) *slot = reg_slots_[place];
      return false;
    }
    if (filter_ && !filter_(opnd)) return false;
    // Doubling keeps repeated growth cheap: with 8 entries, place 10 gives 16 and place 40 gives
    // 41. New entries start at -1.
    if (place >= reg_slots_.size()) reg_slots_.resize(std::max(place + 1, 2 * reg_slots_.size()), -1);
    // This must precede enter, which returns this same count and then advances it.
    reg_slots_[place] = slot_count_;
  } else if (is_var(opnd)) {
    if (filter_ && !filter_(opnd)) return false;
    unsigned long key = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(get_var(opnd)));
    if (const int* found = map_.find(key)) {
      if (slot) *slot = *found;
      return false;
    }
    map_.enter_value(key, slot_count_);
  } else {
    return false;
  }
  int entered = enter(opnd);
  if (slot) *slot = entered;
  return true;
}

// Only operands that passed the filter were entered, so a lookup needs no
// filter.
bool RegSymCatalog::find(Opnd opnd, int* slot) {
  // Without a slot the caller's *slot stays untouched, so callers preset it to -1.
  int found = -1;
  if (is_reg(opnd)) {
    size_t place = reg_place(static_cast<OpndReg*>(opnd.node())->get_register_number());
    if (place < reg_slots_.size()) found = reg_slots_[place];
  } else if (is_var(opnd)) {
    const int* entry = map_.find(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(get_var(opnd))));
    if (entry) found = *entry;
  }
  if (found < 0) return false;
  if (slot) *slot = found;
  return true;
}
