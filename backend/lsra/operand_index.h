#pragma once
// The candidate operands of every instruction of a procedure, gathered in
// one walk before liveness: the slots each instruction defines and uses,
// and where each candidate other than a hard register stands in it. Liveness,
// the numbering and the scan read these lists instead of walking the
// operands and looking each one up in the catalog again.
#include <vector>

#include "bvd/liveness.h"

class OperandIndex : public DefUseAnalyzer {
public:
  // A register candidate that is no hard register: the operand vector and
  // position that hold it, and its slot.
  struct Ref {
    OpndVector* holder;
    int index;
    int slot;
  };
  template <class T> struct Range {
    const T* first;
    const T* last;
    const T* begin() const { return first; }
    const T* end() const { return last; }
  };

  explicit OperandIndex(OpndCatalog* catalog) : DefUseAnalyzer(catalog), catalog_(catalog) {}

  // Gathers the operands of every instruction, node by node in number order
  // and each node's instructions last to first, the order in which liveness
  // meets them: operands new to the catalog get their slots in that order.
  void build(Cfg* cfg);

  // The number of the first entry of a node: its last instruction. The
  // entries of one node follow each other towards its first instruction.
  int first_entry(CfgNode* node) const { return node_first_[node->get_number()]; }
  int entry_count(CfgNode* node) const {
    int n = node->get_number();
    return node_first_[n + 1] - node_first_[n];
  }
  // The candidates that are no hard registers, in the order the operand
  // mapper visits them; the slots defined and used, each ascending.
  Range<Ref> refs(int entry) const { return {&refs_[0] + entries_[entry].refs, &refs_[0] + entries_[entry + 1].refs}; }
  Range<int> defs(int entry) const { return {slots_.data() + entries_[entry].defs, slots_.data() + entries_[entry].uses}; }
  Range<int> uses(int entry) const { return {slots_.data() + entries_[entry].uses, slots_.data() + entries_[entry + 1].defs}; }

  void transfer_backward(CfgNode* node, FlowFun& flow) override;

private:
  struct Entry {
    int refs; // first in refs_
    int defs; // first in slots_
    int uses; // first in slots_
  };
  void add_instr(Instr* instr);
  void visit(OpndVector& holder, int index, bool is_dst);
  void add_note_regs(Instr* instr, IdString key, std::vector<int>& into);

  OpndCatalog* catalog_;
  std::vector<int> node_first_; // by node number, and the end
  std::vector<Entry> entries_;  // and an end marker
  std::vector<Ref> refs_;
  std::vector<int> slots_;
  std::vector<int> defs_scratch_, uses_scratch_;
};
