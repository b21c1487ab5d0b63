#pragma once
// Control-flow graphs of machine instructions: construction from an
// instruction list, edges and their flags, layout, walks in reverse
// post-order, the way back to one instruction list, and a debug printer.
#include <cstdio>
#include <list>

#include "ir_nodes.h"
#include "support/bit_vector.h"

class SuifEnv;

extern IdString k_cfg_node;
void init_cfg(SuifEnv* env);

// ---------------------------------------------------------------- graphs
Cfg* new_cfg(InstrList* list, bool keep_layout = false, bool break_at_call = false, bool break_at_instr = false);
void reform_cfg(Cfg* cfg, bool keep_layout, bool break_at_call, bool break_at_instr);
InstrList* cfg_to_instr_list(Cfg* cfg);
void clear_cfg(Cfg* cfg);
// Gives every node a path from the entry (forward) or to the exit
// (backward), adding impossible edges where none exists.
void complete_reachability(Cfg* cfg, bool forward);

int num_nodes(Cfg* cfg);
CfgNode* node_at(Cfg* cfg, int n);
CfgNode* get_entry_node(Cfg* cfg);
void set_entry_node(Cfg* cfg, CfgNode* node);
CfgNode* get_exit_node(Cfg* cfg);
void set_exit_node(Cfg* cfg, CfgNode* node);
CfgNode* new_node(Cfg* cfg);
Cfg* get_parent_cfg(CfgNode* node);

// ---------------------------------------------------------------- nodes
using CfgInstrHandle = std::list<Instr*>::iterator;
using CfgNodeHandle = std::list<CfgNode*>::iterator;

Instr* get_cti(CfgNode* node);
void set_cti(CfgNode* node, Instr* instr);
int node_instr_count(CfgNode* node);
CfgInstrHandle node_instrs_begin(CfgNode* node);
CfgInstrHandle node_instrs_end(CfgNode* node);
Instr* node_last_instr(CfgNode* node);
void node_append(CfgNode* node, Instr* instr);
CfgInstrHandle node_insert_before(CfgNode* node, CfgInstrHandle pos, Instr* instr);
CfgInstrHandle node_insert_after(CfgNode* node, CfgInstrHandle pos, Instr* instr);
Instr* node_remove(CfgNode* node, CfgInstrHandle pos);
CfgInstrHandle find_cti_position(CfgNode* node);

int succs_size(CfgNode* node);
int preds_size(CfgNode* node);
CfgNodeHandle succs_begin(CfgNode* node);
CfgNodeHandle succs_end(CfgNode* node);
CfgNodeHandle preds_begin(CfgNode* node);
CfgNodeHandle preds_end(CfgNode* node);
CfgNode* get_succ(CfgNode* node, int n);
CfgNode* get_pred(CfgNode* node, int n);
void add_succ(CfgNode* from, CfgNode* to);
void set_succ(CfgNode* node, int n, CfgNode* succ);
void remove_succ(CfgNode* node, CfgNode* succ);
void remove_node(CountedList<CfgNode>& sequence, CfgNode* node, BitVector* removed_positions);

bool is_x_edge(CfgNode* node, CfgNode* succ);
bool is_impossible_edge(CfgNode* node, CfgNode* succ);
bool succ_is_impossible(CfgNode* node, int n);
bool succ_is_flagged(CfgNode* node, int n);
void set_x_succ(CfgNode* node, int n, CfgNode* succ);
void set_impossible_succ(CfgNode* node, int n, CfgNode* succ);
CfgNode* split_edge(Cfg* cfg, CfgNode* node, int n);

CfgNode* node_of_label(Symbol* label);
CodeLabelSymbol* get_label(CfgNode* node);
void add_branch_edges(Cfg* cfg, CfgNode* node, CfgNode* exit);
void reflect_cti(CfgNode* node, Instr* cti, CfgNode* fall_through);

CfgNode* get_layout_pred(CfgNode* node);
CfgNode* get_layout_succ(CfgNode* node);
void set_layout_succ(CfgNode* top, CfgNode* bottom);
void clear_layout_succ(CfgNode* node);
void invert_cbr(CfgNode* node);
// Fits the control transfer of top to its layout successor (null: none).
void adjust_cti_for_layout(CfgNode* top, CfgNode* bottom);

// ---------------------------------------------------------------- walks
class DepthFirstWalkAction {
public:
  virtual ~DepthFirstWalkAction() = default;
  virtual void act(CfgNode* node) {}
};

// Walks from `node` along successors (forward) or predecessors, marking
// node numbers in `visited`, and acts on each node in post-order.
void depth_first_walk(CfgNode* node, bool forward, BitVector& visited, DepthFirstWalkAction& action);

// The nodes reachable from the entry (forward) or the exit (backward), in
// reverse post-order.
class CfgNodeListRpo {
public:
  CfgNodeListRpo(Cfg* cfg, bool forward = true);
  virtual ~CfgNodeListRpo() = default;
  std::list<CfgNode*>::iterator begin() { return nodes_.begin(); }
  std::list<CfgNode*>::iterator end() { return nodes_.end(); }
  int size() const { return static_cast<int>(nodes_.size()); }

private:
  std::list<CfgNode*> nodes_;
};

// ---------------------------------------------------------------- printing
void print_cfg(FILE* file, Cfg* cfg, bool in_layout_order = false, bool show_code = false);
void print_cfg_node(FILE* file, CfgNode* node, bool show_code = false);
