// Flow-graph nodes: instructions, edges and their flags, labels, control
// transfers kept consistent with edges and layout, and the node printer.
#include <cstring>
#include <string>

#include "cfg/graph.h"
#include "factory.h"
#include "ir_utils.h"
#include "machine/contexts.h"
#include "machine/instr.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "machine/substrate.h"

// Keeps a node's instructions, its edges, its control transfer and its layout links in agreement.
// Successor positions carry meaning: position 0 is the fall-through of a plain, call or
// conditional-branch node, position 1 the taken target of a conditional branch, and a multiway
// branch has its cases first and its own target after them. set_succ stores an edge and then
// rewrites the label in the branch, reflect_cti rebuilds the edges from the branch, and
// set_layout_succ adapts the branch to the node placed next. Two bit sets, indexed by successor
// position and not by node, mark the flagged edges.
static const char* const assert_source = "cfg/node";

namespace {
// Does no range check: n must be below the count if the result is to be dereferenced.
CfgNodeHandle at(CountedList<CfgNode>& sequence, int n) {
  auto it = sequence.begin();
  std::advance(it, n);
  return it;
}

bool contains(CountedList<CfgNode>& sequence, CfgNode* node) {
  for (CfgNode* element : sequence)
    if (element == node) return true;
  return false;
}

// Pads the successor sequence with null slots until position n exists.
void extend_succs(CfgNode* node, int n) {
  while (node->get_successors().count() <= n) node->get_successors().push_back(nullptr);
}

// Stores succ at position n, keeping predecessor lists right.
void set_succ_edge(CfgNode* node, int n, CfgNode* succ) {
  // Positions may be filled out of order: storing position 2 of a node without successors first
  // pads the list to three null slots.
  extend_succs(node, n);
  CfgNodeHandle slot = at(node->get_successors(), n);
  CfgNode* old = *slot;
  if (old == succ) return;
  if (old) remove_node(old->get_predecessors(), node, nullptr);
  *slot = succ;
  // A node is entered among the predecessors once, however many edges lead from it: a branch with
  // both positions on one block gives two successor entries but one predecessor.
  if (succ && !contains(succ->get_predecessors(), node)) succ->get_predecessors().push_back(node);
}

// A new label in the symbol table nearest to the graph, or, for a graph
// not yet hung on a procedure, nearest to the procedure in focus.
CodeLabelSymbol* new_node_label(CfgNode* node) {
  CodeLabelSymbol* label = new_temp_label(get_suif_env(), node);
  if (!label && get_current_proc_def()) label = new_temp_label(get_suif_env(), get_current_proc_def());
  claim(label != nullptr);
  return label;
}

// The successor must not be null. get_label puts a label at the front of a node that has none, so
// redirecting a branch can insert an instruction into the target node.
void retarget(Instr* cti, CfgNode* succ) { set_target(cti, get_label(succ)); }

// Exchanges the first two successors together with their flag bits, which would otherwise describe
// the wrong edge. The node needs at least two successors; predecessor lists stay right because the
// same nodes are still reached.
void swap_succs01(CfgNode* node) {
  CountedList<CfgNode>& succs = node->get_successors();
  CfgNodeHandle first = at(succs, 0);
  CfgNodeHandle second = std::next(first);
  std::swap(*first, *second);
  for (BitVector* bits : {&node->get_x_set(), &node->get_i_set()}) {
    bool b0 = bits->get_bit(0), b1 = bits->get_bit(1);
    bits->set_bit(0, b1);
    bits->set_bit(1, b0);
  }
}
} // namespace

// ---------------------------------------------------------------- instructions
Instr* get_cti(CfgNode* node) { return node->get_control_transfer(); }
// Callers put the instruction into the node first: adjust_cti_for_layout appends its jump before
// this call, and reflect_cti checks that the instruction is present.
void set_cti(CfgNode* node, Instr* instr) { node->set_control_transfer(instr); }
int node_instr_count(CfgNode* node) { return node->get_instr_count(); }
CfgInstrHandle node_instrs_begin(CfgNode* node) { return node->get_instructions_list().begin(); }
CfgInstrHandle node_instrs_end(CfgNode* node) { return node->get_instructions_list().end(); }
Instr* node_last_instr(CfgNode* node) {
  return node->get_instr_count() ? node->get_instructions_list().back() : nullptr;
}
void node_append(CfgNode* node, Instr* instr) { node->append_instr(instr); }

// The position may be the end handle. With the result of find_cti_position, new code therefore
// lands before the control transfer, or at the end of a node that has none.
CfgInstrHandle node_insert_before(CfgNode* node, CfgInstrHandle pos, Instr* instr) {
  ir_adopt(node, instr);
  return node->get_instructions_list().insert(pos, instr);
}

CfgInstrHandle node_insert_after(CfgNode* node, CfgInstrHandle pos, Instr* instr) {
  claim(pos != node_instrs_end(node));
  return node_insert_before(node, std::next(pos), instr);
}

// Unlinks the instruction without destroying it, so the caller decides whether to delete it or use
// it elsewhere. The recorded control transfer is not touched here; whoever removes that
// instruction also resets it with set_cti.
Instr* node_remove(CfgNode* node, CfgInstrHandle pos) {
  claim(pos != node_instrs_end(node));
  Instr* instr = *pos;
  node->get_instructions_list().erase(pos);
  instr->set_parent(nullptr);
  return instr;
}

// Searches from the back, so a transfer at the end is found at the first step. The end handle
// means that no transfer is recorded, or that the recorded one is not in the list.
CfgInstrHandle find_cti_position(CfgNode* node) {
  Instr* cti = get_cti(node);
  if (!cti) return node_instrs_end(node);
  auto& instrs = node->get_instructions_list();
  for (auto it = instrs.end(); it != instrs.begin();) {
    --it;
    if (*it == cti) return it;
  }
  return instrs.end();
}

// ---------------------------------------------------------------- edges
int succs_size(CfgNode* node) { return node->get_successors().count(); }
int preds_size(CfgNode* node) { return node->get_predecessors().count(); }
CfgNodeHandle succs_begin(CfgNode* node) { return node->get_successors().begin(); }
CfgNodeHandle succs_end(CfgNode* node) { return node->get_successors().end(); }
CfgNodeHandle preds_begin(CfgNode* node) { return node->get_predecessors().begin(); }
CfgNodeHandle preds_end(CfgNode* node) { return node->get_predecessors().end(); }
CfgNode* get_succ(CfgNode* node, int n) { return node->get_successors().get(n); }
CfgNode* get_pred(CfgNode* node, int n) { return node->get_predecessors().get(n); }

// Appends at the next free position and, unlike set_succ, leaves the control transfer alone. A
// null target takes up a position but has no predecessor list to update.
void add_succ(CfgNode* from, CfgNode* to) {
  from->get_successors().push_back(to);
  if (to && !contains(to->get_predecessors(), from)) to->get_predecessors().push_back(from);
}

// Erases each occurrence and reports positions as they were before the removal: taking A out of
// [A, B, A] sets bits 0 and 2. The position counter advances on both branches, while the iterator
// moves either through erase or by one step. A node that does not occur fails the check.
void remove_node(CountedList<CfgNode>& sequence, CfgNode* node, BitVector* removed_positions) {
  int position = 0;
  bool removed = false;
  for (auto it = sequence.begin(); it != sequence.end(); ++position) {
    if (*it == node) {
      it = sequence.erase(it);
      if (removed_positions) removed_positions->set_bit(position);
      removed = true;
    } else {
      ++it;
    }
  }
  claim(removed, "remove_node - node not found in sequence");
}

void remove_succ(CfgNode* node, CfgNode* succ) {
  BitVector positions;
  remove_node(node->get_successors(), succ, &positions);
  // The call above took out each edge to this successor, so the single predecessor entry goes as
  // well.
  if (succ) remove_node(succ->get_predecessors(), node, nullptr);
  for (size_t position : positions.bits_below(static_cast<size_t>(succs_size(node)) + 64)) {
    node->get_x_set().clear_bit(position);
    node->get_i_set().clear_bit(position);
  }
}

namespace {
// With several edges to the same successor, one marked position is enough: for [A, B, A] with only
// bit 2 set, the answer for A is true.
bool some_position_has(CfgNode* node, CfgNode* succ, BitVector& bits) {
  int position = 0;
  for (CfgNode* element : node->get_successors()) {
    if (element == succ && bits.get_bit(position)) return true;
    ++position;
  }
  return false;
}

// Sets the bit in one set and clears it in the other, so a position stored here is flagged in
// exactly one of them.
void set_flagged_succ(CfgNode* node, int n, CfgNode* succ, bool impossible) {
  set_succ_edge(node, n, succ);
  node->get_i_set().set_bit(n, impossible);
  node->get_x_set().set_bit(n, !impossible);
}
} // namespace

bool is_x_edge(CfgNode* node, CfgNode* succ) { return some_position_has(node, succ, node->get_x_set()); }
bool is_impossible_edge(CfgNode* node, CfgNode* succ) { return some_position_has(node, succ, node->get_i_set()); }
bool succ_is_impossible(CfgNode* node, int n) { return node->get_i_set().get_bit(n); }
bool succ_is_flagged(CfgNode* node, int n) { return node->get_x_set().get_bit(n) || node->get_i_set().get_bit(n); }
void set_x_succ(CfgNode* node, int n, CfgNode* succ) { set_flagged_succ(node, n, succ, false); }
void set_impossible_succ(CfgNode* node, int n, CfgNode* succ) { set_flagged_succ(node, n, succ, true); }

// Stores the edge first, then brings the control transfer into line with it. Positions beyond
// those the transfer defines are accepted only when already flagged, so such an edge has to be
// created with set_x_succ or set_impossible_succ.
void set_succ(CfgNode* node, int n, CfgNode* succ) {
  set_succ_edge(node, n, succ);
  Instr* cti = get_cti(node);
  if (!cti || is_call(cti)) {
    if (n == 0) {
      // No instruction names the fall-through target, so there is nothing to rewrite, and the edge
      // has to agree with the node placed next, if there is one.
      CfgNode* layout = get_layout_succ(node);
      claim(!layout || layout == succ,
            "set_succ() -- node has layout successor, but requested different fall-through successor");
    } else {
      claim(succ_is_flagged(node, n));
    }
  } else if (is_ubr(cti)) {
    if (n == 0)
      retarget(cti, succ);
    else
      claim(succ_is_flagged(node, n));
  } else if (is_cbr(cti)) {
    if (n == 0) {
      CfgNode* layout = get_layout_succ(node);
      claim(!layout || layout == succ,
            "set_succ() -- node has layout successor, but requested different fall-through successor");
    } else if (n == 1) {
      retarget(cti, succ);
    } else {
      claim(succ_is_flagged(node, n));
    }
  } else if (is_return(cti)) {
    if (n == 0)
      claim(succ == get_exit_node(get_parent_cfg(node)));
    else
      claim(succ_is_flagged(node, n));
  } else {
    claim(is_mbr(cti));
    auto* targets = static_cast<MbrNote*>(get_note(cti, k_instr_mbr_tgts));
    claim(targets != nullptr);
    // With three cases, positions 0 to 2 rewrite the case targets in the note, position 3 rewrites
    // the target in the instruction, and position 4 onwards must be flagged.
    if (n < targets->get_case_count())
      targets->case_targets[n] = get_label(succ);
    else if (n == targets->get_case_count())
      retarget(cti, succ);
    else
      claim(succ_is_flagged(node, n));
  }
}

// ---------------------------------------------------------------- labels
CfgNode* node_of_label(Symbol* label) {
  // A label without a k_cfg_node note gives null too, just like a null label. get_label attaches
  // that note to the labels it makes.
  if (!label) return nullptr;
  auto* note = static_cast<OneNote<AnnotableObject*>*>(get_note(label, k_cfg_node));
  return note ? static_cast<CfgNode*>(note->get_value()) : nullptr;
}

// Reuses a label only if it is the node's first instruction. Otherwise it makes one, ties it to
// the node by a note, enters it in the graph and inserts it at the front, where the next call
// finds it.
CodeLabelSymbol* get_label(CfgNode* node) {
  if (node_instr_count(node) > 0 && is_label(*node_instrs_begin(node))) return get_label_sym(*node_instrs_begin(node));
  CodeLabelSymbol* label = new_node_label(node);
  set_note(label, k_cfg_node, new OneNote<AnnotableObject*>(node));
  get_parent_cfg(node)->append_label(label);
  node_insert_before(node, node_instrs_begin(node), new_instr_label(label));
  return label;
}

// ---------------------------------------------------------------- control transfers
void reflect_cti(CfgNode* node, Instr* cti, CfgNode* fall_through) {
  if (cti) {
    bool found = false;
    for (Instr* instr : node->get_instructions_list()) found = found || instr == cti;
    claim(found, "reflect_cti() -- non-null cti must already be part of node's code");
  }
  set_cti(node, cti);

  // Flagged edges cannot be derived from an instruction, so they are saved before the edges are
  // cleared. If [B, C, D] has D flagged and the new transfer is a jump to E, the result is [E, D],
  // and the flag of D moves from position 2 to position 1.
  struct Flagged {
    CfgNode* succ;
    bool impossible;
  };
  std::vector<Flagged> flagged;
  for (int n = 0; n < succs_size(node); ++n)
    if (succ_is_flagged(node, n)) flagged.push_back({get_succ(node, n), succ_is_impossible(node, n)});
  // remove_succ drops all edges to a node at once, so the loop starts again from the front instead
  // of keeping an iterator.
  while (succs_size(node) > 0) {
    CfgNode* succ = *succs_begin(node);
    if (succ)
      remove_succ(node, succ);
    else
      node->get_successors().erase(succs_begin(node));
  }
  // Bits left over from the old positions would mark the new edges as flagged.
  node->get_x_set().clear();
  node->get_i_set().clear();

  bool used_fall_through = false;
  if (!cti || is_call(cti)) {
    if (cti)
      claim(get_parent_cfg(node)->get_break_at_call(), "reflect_cti() -- a call is only a CTI in `break-at-call' mode");
    // Without a fall-through the node gets no ordinary edge at all.
    if (fall_through) {
      set_succ(node, 0, fall_through);
      used_fall_through = true;
    }
  } else if (is_ubr(cti)) {
    // The label has to be mapped to a node, because set_succ writes that node's leading label back
    // into the branch.
    set_succ(node, 0, node_of_label(get_target(cti)));
  } else if (is_cbr(cti)) {
    set_succ(node, 0, fall_through);
    used_fall_through = true;
    set_succ(node, 1, node_of_label(get_target(cti)));
  } else if (is_return(cti)) {
    set_succ(node, 0, get_exit_node(get_parent_cfg(node)));
  } else {
    claim(is_mbr(cti), "reflect_cti() -- instruction isn't a CTI");
    auto* targets = static_cast<MbrNote*>(get_note(cti, k_instr_mbr_tgts));
    claim(targets != nullptr);
    int count = targets->get_case_count();
    for (int i = 0; i < count; ++i) set_succ(node, i, node_of_label(targets->case_targets[i]));
    if (get_target(cti)) set_succ(node, count, node_of_label(get_target(cti)));
  }
  if (used_fall_through && get_layout_succ(node))
    claim(get_layout_succ(node) == fall_through, "reflect_cti() -- layout successor should be fall-through successor");
  // The size is read again for each edge, so the flagged edges keep their order behind the
  // ordinary ones.
  for (const Flagged& edge : flagged) set_flagged_succ(node, succs_size(node), edge.succ, edge.impossible);
}

// Reverses the condition and the edge weights, so weights 90 and 10 become 10 and 90. Successors
// and target label stay as they are; the caller has to swap and retarget them, as
// adjust_cti_for_layout does.
void invert_cbr(CfgNode* node) {
  Instr* cti = get_cti(node);
  claim(cti && is_cbr(cti));
  set_instr_opcode(cti, opcode_cbr_inverse(get_instr_opcode(cti)));
  static IdString k_branch_edge_weights("branch_edge_weights");
  if (auto* weights = static_cast<ListNote<long>*>(get_note(cti, k_branch_edge_weights))) {
    claim(weights->values_size() == 2, "cbr has %d branch edge weights, not 2", weights->values_size());
    long first = weights->get_value(0);
    weights->set_value(0, weights->get_value(1));
    weights->set_value(1, first);
  }
}

// ---------------------------------------------------------------- layout
CfgNode* get_layout_pred(CfgNode* node) { return node->get_layout_pred(); }
CfgNode* get_layout_succ(CfgNode* node) { return node->get_layout_succ(); }

// Clears both halves of the link but adds no jump; the control transfer is adapted when
// set_layout_succ links the node again.
void clear_layout_succ(CfgNode* node) {
  CfgNode* succ = node->get_layout_succ();
  if (!succ) return;
  claim(succ->get_layout_pred() == node);
  succ->set_layout_pred(nullptr);
  node->set_layout_succ(nullptr);
}

// A null bottom unlinks the top node. Otherwise both ends must be free, so moving a node takes a
// clear_layout_succ first.
void set_layout_succ(CfgNode* top, CfgNode* bottom) {
  if (!bottom) return clear_layout_succ(top);
  claim(!top->get_layout_succ(), "set_layout_succ: top node already has a layout successor");
  claim(!bottom->get_layout_pred(), "set_layout_succ: bottom node already has a layout predecessor");
  claim(get_parent_cfg(top) == get_parent_cfg(bottom), "set_layout_succ: requested nodes do not belong to the same cfg");
  bool cycle = false;
  // Follows the layout down from the bottom node. In the chain A, B, C, linking C to A walks A, B,
  // C, meets the top node and is refused; linking a node to itself is caught at the first step.
  for (CfgNode* n = bottom; n && !cycle; n = n->get_layout_succ()) cycle = n == top;
  claim(!cycle, "set_layout_succ: requested link completes a layout cycle");
  top->set_layout_succ(bottom);
  bottom->set_layout_pred(top);
  adjust_cti_for_layout(top, bottom);
}

// Makes running on into the bottom node correct: a missing jump is added, a jump to the bottom
// node is dropped, and a conditional branch that targets it is inverted. A call cannot be adapted
// and must already fall through to it.
void adjust_cti_for_layout(CfgNode* top, CfgNode* bottom) {
  Instr* cti = get_cti(top);
  if (!cti) {
    CfgNode* succ0 = succs_size(top) > 0 ? get_succ(top, 0) : nullptr;
    if (succ0 && succ0 != bottom && !succ_is_impossible(top, 0)) {
      Instr* jump = new_instr_cti(opcode_ubr(), get_label(succ0));
      node_append(top, jump);
      set_cti(top, jump);
    }
  } else if (is_ubr(cti)) {
    if (succs_size(top) > 0 && get_succ(top, 0) == bottom) {
      // The position is looked up through the recorded transfer, so the record is cleared only
      // after the removal.
      delete_ir_object(node_remove(top, find_cti_position(top)));
      set_cti(top, nullptr);
    }
  } else if (is_cbr(cti)) {
    if (get_succ(top, 0) != bottom) {
      claim(succs_size(top) >= 2 && get_succ(top, 1) == bottom,
            "set_layout_succ() -- layout successor of a cbr node must be a control successor");
      // With successors [B, C] and C placed next, the condition is inverted, the list becomes [C,
      // B] and the branch is pointed at B. Retargeting comes last because it reads position 1
      // after the swap.
      invert_cbr(top);
      swap_succs01(top);
      retarget(cti, get_succ(top, 1));
    }
  } else if (is_call(cti)) {
    claim(succs_size(top) > 0 && get_succ(top, 0) == bottom,
          "set_layout_succ() -- layout successor of a call node must be the fall-through successor");
  }
}

// ---------------------------------------------------------------- printing
namespace {
// Edge lists are formatted into one static buffer, as the debug printer
// always has; a list that does not fit is a failed check.
char edge_buffer[8192];

// The next call overwrites the result, so two lists must not be arguments of the same print call.
// The text "3 7x -" shows node 3, node 7 over an edge in the x set, and an empty slot.
const char* format_edges(CfgNode* node, bool successors) {
  std::string text;
  CountedList<CfgNode>& sequence = successors ? node->get_successors() : node->get_predecessors();
  bool first = true;
  for (CfgNode* other : sequence) {
    if (!first) text += ' ';
    first = false;
    text += other ? std::to_string(other->get_number()) : std::string("-");
    // Flags are kept at the source of an edge, so for a predecessor they are looked up in the
    // other node.
    CfgNode* from = successors ? node : other;
    CfgNode* to = successors ? other : node;
    if (from && is_x_edge(from, to)) text += 'x';
    if (from && is_impossible_edge(from, to)) text += 'i';
  }
  // Strictly less, so that 8191 characters still fit together with the terminating zero.
  claim(text.size() < sizeof edge_buffer);
  std::memcpy(edge_buffer, text.c_str(), text.size() + 1);
  return edge_buffer;
}

// Each text is six characters wide, which keeps the printed columns aligned.
const char* cti_kind(Instr* cti) {
  if (!cti) return "      ";
  if (is_ubr(cti)) return "ubr   ";
  if (is_cbr(cti)) return "cbr   ";
  if (is_mbr(cti)) return "mbr   ";
  if (is_call(cti)) return "call  ";
  if (is_return(cti)) return "ret   ";
  return "CTI?  ";
}
} // namespace

void print_cfg_node(FILE* file, CfgNode* node, bool show_code) {
  std::fprintf(file, "**** Node #%2d: %s", node->get_number(), cti_kind(get_cti(node)));
  std::fprintf(file, "p %-12s", format_edges(node, false));
  std::fprintf(file, "\ts %-12s", format_edges(node, true));
  if (get_layout_succ(node)) std::fprintf(file, "\tl %d", get_layout_succ(node)->get_number());
  std::fputc('\n', file);
  if (show_code)
    for (Instr* instr : node->get_instructions_list()) fprint_instr(file, instr);
}
