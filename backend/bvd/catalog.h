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

// Registers and variable symbols. A register's key is its stored number
// shifted left by one; a variable's is the symbol's identity with the
// lowest bit set, so the two kinds never collide.
class RegSymCatalog : public OpndCatalog {
public:
  using Filter = std::function<bool(Opnd)>;
  RegSymCatalog(bool record = false, Filter filter = nullptr, int bucket_count = 1024);
  int slot_count() const override { return slot_count_; }
  bool add(Opnd opnd, int* slot) override;
  bool find(Opnd opnd, int* slot) override;

private:
  bool key_of(Opnd opnd, unsigned long* key);
  Filter filter_;
  int slot_count_ = 0;
  suif_hash_map<int> map_;
};
