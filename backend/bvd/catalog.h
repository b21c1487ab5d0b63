#pragma once
// Operand catalogs: dense slot numbers for the operands that a dataflow
// problem tracks, in order of first addition.
#include <cstdio>
#include <functional>
#include <vector>

#include "machine/opnd.h"
#include "support/hash_map.h"

class OpndCatalog {
public:
  explicit OpndCatalog(bool record);
  virtual ~OpndCatalog();
  virtual int slot_count() const = 0;
  // True when the operand got a new slot; *slot receives its slot.
  virtual bool add(Opnd opnd, int* slot) = 0;
  // True when the operand has a slot; *slot receives it.
  virtual bool find(Opnd opnd, int* slot) = 0;
  // "%5d:  " and the operand for each recorded operand.
  virtual void print(FILE* file);

protected:
  std::vector<Opnd>* record_list_;
};

// Registers and variable symbols. Registers are looked up by their stored
// number in a vector: virtual registers are numbered densely from -1 down
// in each procedure. A variable's key in the map is the symbol's identity.
class RegSymCatalog : public OpndCatalog {
public:
  using Filter = std::function<bool(Opnd)>;
  RegSymCatalog(bool record = false, Filter filter = nullptr, int bucket_count = 1024);
  int slot_count() const override { return slot_count_; }
  bool add(Opnd opnd, int* slot) override;
  bool find(Opnd opnd, int* slot) override;

private:
  // The entry of a register in reg_slots_: hard registers at even places,
  // virtual registers at odd ones.
  static size_t reg_place(int stored) {
    return stored >= 0 ? 2 * static_cast<size_t>(stored) : 2 * static_cast<size_t>(-1 - stored) + 1;
  }
  int enter(Opnd opnd);
  Filter filter_;
  int slot_count_ = 0;
  std::vector<int> reg_slots_; // by reg_place; -1: no slot
  suif_hash_map<int> map_;     // by variable symbol
};
