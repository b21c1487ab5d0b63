#pragma once
// Iterative bit-vector dataflow over a flow graph: a generic solver, the
// per-instruction definition and use analysis, and liveness.
#include <vector>

#include "bvd/catalog.h"
#include "bvd/flow_fun.h"
#include "ir_nodes.h"
#include "machine/instr.h"

class SuifEnv;
void init_bvd(SuifEnv* env);

class Bvd {
public:
  enum Direction { forward = 0, backward = 1 };
  enum Confluence { any_path = 0, all_paths = 1 };

  Bvd(Cfg* graph, int direction, int confluence, FlowFun* entry_flow, FlowFun* exit_flow, int slot_count_hint);
  virtual ~Bvd() = default;

  // Passes over the nodes until nothing changes or `limit` passes are made;
  // true when the solution settled within the limit.
  bool solve_fixpoint(int limit);
  const NatSetDense& exit_set(CfgNode* node) const { return out_sets_.at(node->get_number()); }
  const NatSetDense& entry_set(CfgNode* node) const { return in_sets_.at(node->get_number()); }
  int passes_made() const { return passes_; }

  virtual void transfer_instr(Instr* instr, FlowFun& flow) = 0;
  // The instructions of a node, last to first.
  virtual void transfer_backward(CfgNode* node, FlowFun& flow);
  virtual void compute_def_use(Instr* instr) = 0;
  virtual const NatSetDense* def_set() const = 0;
  virtual const NatSetDense* use_set() const = 0;
  virtual int slot_count() const = 0;

private:
  void compute_local_flow(CfgNode* node);

  Cfg* graph_;
  FlowFun* entry_flow_;
  FlowFun* exit_flow_;
  int slot_count_hint_;
  int direction_;
  int confluence_;
  std::vector<FlowFun> local_flows_;
  std::vector<NatSetDense> in_sets_;
  std::vector<NatSetDense> out_sets_;
  std::vector<NatSetDense>* before_;
  std::vector<NatSetDense>* after_;
  int passes_ = 0;
};

// The slot of the hard register numbered `reg`, entered when new; false
// when the catalog rejects it.
bool catalog_add_register(OpndCatalog* catalog, int reg, int* slot);

// The slots that one instruction defines and uses.
class DefUseAnalyzer {
public:
  explicit DefUseAnalyzer(OpndCatalog* catalog) : catalog_(catalog) {}
  virtual ~DefUseAnalyzer() = default;
  virtual void transfer_instr(Instr* instr, FlowFun& flow);
  // The instructions of a node, last to first.
  virtual void transfer_backward(CfgNode* node, FlowFun& flow);
  virtual void compute_def_use(Instr* instr);
  const NatSetDense* defs_set() const { return &defs_; }
  const NatSetDense* uses_set() const { return &uses_; }

private:
  OpndCatalog* catalog_;
  NatSetDense defs_;
  NatSetDense uses_;
};

// Backward, any-path solution: the slots live at each node's exit. Solved
// when made.
class Liveness : public Bvd {
public:
  Liveness(Cfg* graph, OpndCatalog* catalog, DefUseAnalyzer* analyzer = nullptr);
  ~Liveness() override;
  void transfer_instr(Instr* instr, FlowFun& flow) override { analyzer_->transfer_instr(instr, flow); }
  void transfer_backward(CfgNode* node, FlowFun& flow) override { analyzer_->transfer_backward(node, flow); }
  void compute_def_use(Instr* instr) override { analyzer_->compute_def_use(instr); }
  const NatSetDense* def_set() const override { return analyzer_->defs_set(); }
  const NatSetDense* use_set() const override { return analyzer_->uses_set(); }
  int slot_count() const override { return catalog_->slot_count(); }

private:
  OpndCatalog* catalog_;
  DefUseAnalyzer* analyzer_;
  DefUseAnalyzer* owned_analyzer_;
};
