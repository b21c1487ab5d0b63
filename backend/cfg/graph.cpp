// Flow graphs: building from an instruction list, reachability, the way
// back to one list in layout order, walks and the graph printer.
#include "cfg/graph.h"

#include "factory.h"
#include "machine/contexts.h"
#include "machine/instr.h"
#include "machine/note.h"
#include "machine/substrate.h"

// Cuts an instruction list into a flow graph and lays the graph out as a list again. Building
// makes nodes in list order, adds fall-through edges on the way, and adds branch edges once the
// labels have nodes, found through notes on the label symbols. Flattening chains the nodes by
// layout successor, moves their instructions out and leaves the graph empty. Successor positions
// carry meaning: position 0 of a call or conditional branch is its fall-through.
static const char* const assert_source = "cfg/graph";

IdString k_cfg_node;

void init_cfg(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  done = true;
  init_machine(env);
  k_cfg_node = "cfg_node";
}

namespace {
// For walks that are wanted only for the nodes they mark as visited.
class NoAction : public DepthFirstWalkAction {};

class RpoAction : public DepthFirstWalkAction {
public:
  explicit RpoAction(std::list<CfgNode*>* nodes) : nodes_(nodes) {}
  // Nodes arrive in post-order, so pushing to the front reverses it: for edges A to B and A to C
  // the calls are B, C, A and the list reads A, C, B.
  void act(CfgNode* node) override { nodes_->push_front(node); }

private:
  std::list<CfgNode*>* nodes_;
};

// The note leads from a label to its node when branch edges are added. The label also goes on the
// graph's list so that clear_cfg can find the note and remove it.
void note_label(Cfg* cfg, CfgNode* node, Instr* instr) {
  if (!is_label(instr)) return;
  CodeLabelSymbol* label = get_label_sym(instr);
  set_note(label, k_cfg_node, new OneNote<AnnotableObject*>(node));
  cfg->append_label(label);
}

bool ends_block(Cfg* cfg, Instr* instr) {
  return is_cti(instr) && (cfg->get_break_at_call() || !is_call(instr));
}

// Call this right after new_node: the node above is simply the one numbered one lower, which for
// the first block is the entry node.
void link_layout(Cfg* cfg, CfgNode* node) {
  if (!cfg->get_keep_layout()) return;
  CfgNode* above = node_at(cfg, node->get_number() - 1);
  above->set_layout_succ(node);
  node->set_layout_pred(above);
}

Instr* take_first(InstrList* list) { return remove(list, instrs_begin(list)); }

// Cuts the list into nodes of cfg, then adds the branch edges and makes
// every node reachable.
void build(Cfg* cfg, InstrList* list) {
  // The entry is node 0 and receives no instructions; its edges go to the blocks that hold a
  // proc_entry note.
  CfgNode* entry = new_node(cfg);
  set_entry_node(cfg, entry);
  CfgNode* prev = nullptr;
  while (instr_count(list) > 0) {
    Instr* q = take_first(list);
    CfgNode* s = new_node(cfg);
    link_layout(cfg, s);
    // Added before any branch edge, so the fall-through takes position 0 and the target of a
    // conditional branch position 1.
    if (prev) add_succ(prev, s);
    if (!cfg->get_break_at_instr()) {
      prev = s;
      for (;;) {
        node_append(s, q);
        note_label(cfg, s, q);
        if (has_note(q, k_proc_entry)) add_succ(entry, s);
        if (ends_block(cfg, q)) {
          set_cti(s, q);
          // After a jump, multiway branch or return, control does not run on into the next block.
          if (!is_cbr(q) && !is_call(q)) prev = nullptr;
          break;
        }
        if (instr_count(list) == 0) break;
        // A label starts a block of its own, so two labels in a row give two blocks.
        if (is_label(*instrs_begin(list))) break;
        q = take_first(list);
      }
    } else {
      node_append(s, q);
      if (ends_block(cfg, q)) set_cti(s, q);
      note_label(cfg, s, q);
      if (has_note(q, k_proc_entry)) add_succ(entry, s);
      bool stops = is_cti(q) && (is_ubr(q) || is_mbr(q) || is_return(q));
      prev = stops ? nullptr : s;
    }
  }
  claim(succs_size(entry) > 0, "new_cfg -- missing proc_entry note");
  // Made last, the exit has the highest number, so the loop below covers exactly the nodes cut
  // from the list. Branch edges wait until now because a forward target has no node while the list
  // is still being cut.
  CfgNode* exit = new_node(cfg);
  set_exit_node(cfg, exit);
  for (int n = 1; n < exit->get_number(); ++n) {
    CfgNode* node = node_at(cfg, n);
    if (get_cti(node)) add_branch_edges(cfg, node, exit);
  }
  complete_reachability(cfg, true);
  complete_reachability(cfg, false);
}

CfgNode* node_of_target(Symbol* label) {
  CfgNode* node = node_of_label(label);
  claim(node != nullptr, "add_branch_edges -- cannot find node for label `%s'",
        label ? label->get_name().c_str() : "");
  return node;
}
} // namespace

void complete_reachability(Cfg* cfg, bool forward) {
  CfgNode* start = forward ? get_entry_node(cfg) : get_exit_node(cfg);
  BitVector visited;
  NoAction nothing;
  depth_first_walk(start, forward, visited, nothing);
  int count = num_nodes(cfg);
  auto visited_count = [&] { return static_cast<int>(visited.bits_below(count).size()); };
  while (visited_count() < count) {
    int e = -1;
    if (forward) {
      // Taking the lowest number tends to find the head of an unreached stretch: if 4 leads to 5,
      // one edge from the entry to 4 covers both.
      for (int n = 0; n < count && e < 0; ++n)
        if (!visited.get_bit(n)) e = n;
    } else {
      // Backward, the highest number serves the same end: if 4 leads to 5 and neither reaches the
      // exit, one edge from 5 covers both.
      for (int n = count - 1; n >= 0 && e < 0; --n)
        if (!visited.get_bit(n)) e = n;
    }
    claim(e >= 0 && e < count);
    CfgNode* node = node_at(cfg, e);
    if (forward) {
      CfgNode* entry = get_entry_node(cfg);
      // The index is one past the last successor, so existing successors keep their positions.
      set_impossible_succ(entry, succs_size(entry), node);
    } else {
      set_impossible_succ(node, succs_size(node), get_exit_node(cfg));
    }
    // The walk marks at least this node, so the count rises each time and the loop ends.
    depth_first_walk(node, forward, visited, nothing);
  }
}

void add_branch_edges(Cfg* cfg, CfgNode* node, CfgNode* exit) {
  Instr* cti = get_cti(node);
  claim(cti != nullptr);
  if (is_cbr(cti)) {
    // The fall-through edge is already there, so the target makes two. A conditional branch that
    // ends the list has no fall-through and fails the claim.
    add_succ(node, node_of_target(get_target(cti)));
    claim(succs_size(node) == 2, "add_branch_edges -- cbr has wrong number of successors");
  } else if (is_ubr(cti)) {
    add_succ(node, node_of_target(get_target(cti)));
    claim(succs_size(node) == 1, "add_branch_edges -- ubr has wrong number of successors");
  } else if (is_mbr(cti)) {
    claim(succs_size(node) == 0, "add_branch_edges -- mbr already has some successors");
    auto* targets = static_cast<MbrNote*>(get_note(cti, k_instr_mbr_tgts));
    claim(targets != nullptr, "add_branch_edges -- no mbr targets");
    // Successors follow the order of the case targets, repeated labels included in the calls, and
    // the instruction's own target, if it has one, comes last.
    for (CodeLabelSymbol* label : targets->case_targets) add_succ(node, node_of_target(label));
    if (get_target(cti)) add_succ(node, node_of_target(get_target(cti)));
  } else if (!is_return(cti)) {
    // A call gets no edge here; its fall-through was added when the next block was made.
    claim(is_call(cti));
  } else {
    add_succ(node, exit);
    claim(succs_size(node) == 1, "add_branch_edges -- return has wrong number of successors");
  }
}

// ---------------------------------------------------------------- graphs
Cfg* new_cfg(InstrList* list, bool keep_layout, bool break_at_call, bool break_at_instr) {
  // Building empties the caller's list but does not delete it.
  Cfg* cfg = create_cfg(get_suif_env(), nullptr, nullptr, keep_layout, break_at_call, break_at_instr);
  build(cfg, list);
  return cfg;
}

void reform_cfg(Cfg* cfg, bool keep_layout, bool break_at_call, bool break_at_instr) {
  if (cfg->get_keep_layout() == keep_layout && cfg->get_break_at_call() == break_at_call &&
      cfg->get_break_at_instr() == break_at_instr)
    return;
  // The graph is flattened and cut anew, so node pointers and numbers held from before are no
  // longer valid.
  InstrList* list = cfg_to_instr_list(cfg);
  clear_cfg(cfg);
  cfg->set_entry_node(nullptr);
  cfg->set_exit_node(nullptr);
  cfg->set_keep_layout(keep_layout);
  cfg->set_break_at_call(break_at_call);
  cfg->set_break_at_instr(break_at_instr);
  build(cfg, list);
  delete_ir_object(list);
}

void clear_cfg(Cfg* cfg) {
  CountedList<CfgNode>& nodes = cfg->get_nodes();
  while (nodes.count() > 0) {
    CfgNode* node = *nodes.begin();
    nodes.erase(nodes.begin());
    node->set_parent(nullptr);
    delete_ir_object(node);
  }
  auto& labels = cfg->get_labels_list();
  // The label symbols outlive the nodes, so their notes must go or they would point at deleted
  // nodes.
  for (CodeLabelSymbol* label : labels) delete take_note(label, k_cfg_node);
  labels.clear();
  cfg->set_entry_node(nullptr);
  cfg->set_exit_node(nullptr);
}

namespace {

// A jump to a label that follows it, with only labels between, is dropped:
// the code falls through to the label. A jump with notes of its own (the
// source position of a return) stays.
void drop_jumps_to_next(InstrList* list) {
  for (InstrHandle it = instrs_begin(list); it != instrs_end(list);) {
    Instr* instr = *it;
    // Taken before the removal, which invalidates the current handle.
    InstrHandle next = std::next(it);
    Symbol* target = is_ubr(instr) && has_only_a_line_note(instr) ? get_target(instr) : nullptr;
    bool reaches = false;
    for (InstrHandle after = next; target && after != instrs_end(list) && is_label(*after); ++after)
      if (get_label_sym(*after) == target) reaches = true;
    if (reaches) delete_ir_object(remove(list, it));
    it = next;
  }
}

}  // namespace

InstrList* cfg_to_instr_list(Cfg* cfg) {
  int count = num_nodes(cfg);
  BitVector marked;
  CfgNode* c = get_entry_node(cfg);
  int i = 0;
  for (;;) {
    marked.set_bit(c->get_number());
    // Layout links that already exist are followed as they stand; a successor is chosen only where
    // a chain stops.
    if (get_layout_succ(c)) {
      c = get_layout_succ(c);
      continue;
    }
    CfgNode* chosen = nullptr;
    Instr* cti = get_cti(c);
    if (cti && is_call(cti)) {
      chosen = get_succ(c, 0);
      // Control returns from a call to the instruction after it, so its fall-through must come
      // next. If that node already follows another, a new node on the edge takes the place.
      if (get_layout_pred(chosen)) chosen = split_edge(cfg, c, 0);
    } else if (cti && is_cbr(cti)) {
      // The fall-through is preferred, then the branch target. If both already follow other nodes,
      // a new node is put on the fall-through edge.
      chosen = get_succ(c, 0);
      if (get_layout_pred(chosen)) {
        chosen = get_succ(c, 1);
        if (get_layout_pred(chosen)) chosen = split_edge(cfg, c, 0);
      }
    } else if (!cti) {
      if (succs_size(c) > 0 && get_succ(c, 0) && !get_layout_pred(get_succ(c, 0))) chosen = get_succ(c, 0);
    }
    if (!chosen) {
      // Splitting edges may have added nodes, so the count is read again. Marks are never cleared
      // and new nodes go at the end, so i can carry on from where the last search stopped.
      count = num_nodes(cfg);
      CfgNode* found = nullptr;
      for (; i < count && !found; ++i)
        if (!marked.get_bit(node_at(cfg, i)->get_number())) found = node_at(cfg, i);
      if (!found) {
        set_layout_succ(c, nullptr);
        break;
      }
      // Starting at the head of the found node's chain keeps that chain whole, and the walk
      // reaches the found node on its way down.
      CfgNode* head = found;
      while (get_layout_pred(head)) head = get_layout_pred(head);
      claim(head != c && !marked.get_bit(head->get_number()));
      chosen = head;
    }
    set_layout_succ(c, chosen);
    c = chosen;
  }
  count = num_nodes(cfg);
  // An unmarked node would be absent from the layout chain, and its instructions would be lost
  // from the list.
  for (int n = 0; n < count; ++n) claim(marked.get_bit(node_at(cfg, n)->get_number()));
  adjust_cti_for_layout(c, nullptr);

  InstrList* list = new_instr_list();
  for (CfgNode* node = get_entry_node(cfg); node; node = get_layout_succ(node)) {
    while (node_instr_count(node) > 0) append(list, node_remove(node, node_instrs_begin(node)));
    reflect_cti(node, nullptr, get_layout_succ(node));
  }
  // The nodes are deleted, but the Cfg object itself remains for the caller to refill or delete.
  clear_cfg(cfg);
  drop_jumps_to_next(list);
  return list;
}

int num_nodes(Cfg* cfg) { return cfg->get_node_count(); }

CfgNode* node_at(Cfg* cfg, int n) {
  claim(n >= 0 && n < num_nodes(cfg), "Node position out of range");
  return cfg->get_node(n);
}

CfgNode* get_entry_node(Cfg* cfg) { return cfg->get_entry_node(); }
void set_entry_node(Cfg* cfg, CfgNode* node) { cfg->set_entry_node(node); }
CfgNode* get_exit_node(Cfg* cfg) { return cfg->get_exit_node(); }
void set_exit_node(Cfg* cfg, CfgNode* node) { cfg->set_exit_node(node); }

CfgNode* new_node(Cfg* cfg) {
  // The number is the node count before the append, so a new node's number equals its position.
  CfgNode* node = create_cfg_node(get_suif_env(), num_nodes(cfg), nullptr, nullptr, nullptr, BitVector(), BitVector());
  cfg->append_node(node);
  return node;
}

Cfg* get_parent_cfg(CfgNode* node) { return ir_cast<Cfg>(node->get_parent()); }

CfgNode* split_edge(Cfg* cfg, CfgNode* node, int n) {
  claim(n < succs_size(node));
  CfgNode* old = get_succ(node, n);
  CfgNode* middle = new_node(cfg);
  // The layout chain is relinked first: set_succ checks a fall-through
  // edge against the layout successor, which must already be the new node.
  if (old && get_layout_succ(node) == old) {
    node->set_layout_succ(middle);
    middle->set_layout_pred(node);
    middle->set_layout_succ(old);
    old->set_layout_pred(middle);
  }
  // Replacing the successor in place keeps position n, so a split fall-through is still a
  // fall-through.
  set_succ(node, n, middle);
  add_succ(middle, old);
  return middle;
}

// ---------------------------------------------------------------- walks
void depth_first_walk(CfgNode* node, bool forward, BitVector& visited, DepthFirstWalkAction& action) {
  // Marked before its neighbours are visited, so a cycle ends the recursion. The caller owns the
  // marks, and a second walk with the same set skips what the first one covered.
  visited.set_bit(node->get_number());
  CountedList<CfgNode>& next = forward ? node->get_successors() : node->get_predecessors();
  for (CfgNode* other : next)
    if (other && !visited.get_bit(other->get_number())) depth_first_walk(other, forward, visited, action);
  action.act(node);
}

CfgNodeListRpo::CfgNodeListRpo(Cfg* cfg, bool forward) {
  BitVector visited;
  RpoAction action(&nodes_);
  depth_first_walk(forward ? get_entry_node(cfg) : get_exit_node(cfg), forward, visited, action);
}

// ---------------------------------------------------------------- printing
void print_cfg(FILE* file, Cfg* cfg, bool in_layout_order, bool show_code) {
  int count = num_nodes(cfg);
  std::fprintf(file, "**** CFG contains %d blocks\n", count);
  if (!in_layout_order) {
    for (int n = 0; n < count; ++n) print_cfg_node(file, node_at(cfg, n), show_code);
    return;
  }
  BitVector printed;
  for (int n = 0; n < count; ++n) {
    CfgNode* node = node_at(cfg, n);
    if (printed.get_bit(node->get_number())) continue;
    while (get_layout_pred(node)) node = get_layout_pred(node);
    for (; node; node = get_layout_succ(node)) {
      printed.set_bit(node->get_number());
      print_cfg_node(file, node, show_code);
    }
  }
}
