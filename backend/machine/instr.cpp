// Machine instructions and instruction lists.
#include "machine/instr.h"

#include "factory.h"
#include "machine/contexts.h"
#include "machine/note.h"
#include "machine/substrate.h"

// Builds machine instructions, reads and changes their operands, edits instruction lists and runs
// a filter over operands. The constructors funnel into alm and cti, which fill a new node slot by
// slot. Operand accessors pick the node class by its class code through as_alm and as_dot: sources
// may sit on either class, destinations are reached only through InstrAlm. List positions are list
// iterators, and insertion and removal keep an instruction's parent in step with the raw list.
static const char* const assert_source = "machine/instr";

namespace {
SuifEnv* env() { return get_suif_env(); }

// Checks the class code before the cast and gives null for a null instruction or another class, so
// callers can branch on the result. Const is cast away so that readers and writers share one
// helper.
InstrAlm* as_alm(const Instr* instr) {
  return instr && InstrAlm::is_kind_of(instr->get_class_code()) ? const_cast<InstrAlm*>(static_cast<const InstrAlm*>(instr))
                                                                : nullptr;
}
InstrDot* as_dot(const Instr* instr) {
  return instr && InstrDot::is_kind_of(instr->get_class_code()) ? const_cast<InstrDot*>(static_cast<const InstrDot*>(instr))
                                                                : nullptr;
}

// The source vector of an instruction that has one.
const OpndVector& src_vector(const Instr* instr) {
  if (InstrAlm* alm = as_alm(instr)) return alm->get_srcs();
  InstrDot* dot = as_dot(instr);
  claim(dot != nullptr, "Instr has no srcs");
  return dot->get_srcs();
}

InstrAlm* dst_holder(const Instr* instr) {
  InstrAlm* alm = as_alm(instr);
  claim(alm != nullptr, "Instr has no dsts");
  return alm;
}

// A null Opnd still takes a slot, so the positions of later operands do not shift.
Instr* alm(int opcode, std::initializer_list<Opnd> dsts, std::initializer_list<Opnd> srcs) {
  InstrAlm* instr = create_instr_alm(env(), opcode);
  for (Opnd s : srcs) instr->append_src(s.node());
  for (Opnd d : dsts) instr->append_dst(d.node());
  return instr;
}

Instr* cti(int opcode, Symbol* target, std::initializer_list<Opnd> dsts, std::initializer_list<Opnd> srcs) {
  InstrCti* instr = create_instr_cti(env(), opcode, target);
  for (Opnd s : srcs) instr->append_src(s.node());
  for (Opnd d : dsts) instr->append_dst(d.node());
  return instr;
}
} // namespace

// An operand before the opcode becomes a destination, those after it sources: new_instr_alm(d, op,
// a, b) has one destination and two sources.
Instr* new_instr_alm(int opcode) { return alm(opcode, {}, {}); }
Instr* new_instr_alm(int opcode, Opnd src) { return alm(opcode, {}, {src}); }
Instr* new_instr_alm(int opcode, Opnd src1, Opnd src2) { return alm(opcode, {}, {src1, src2}); }
Instr* new_instr_alm(Opnd dst, int opcode) { return alm(opcode, {dst}, {}); }
Instr* new_instr_alm(Opnd dst, int opcode, Opnd src) { return alm(opcode, {dst}, {src}); }
Instr* new_instr_alm(Opnd dst, int opcode, Opnd src1, Opnd src2) { return alm(opcode, {dst}, {src1, src2}); }
Instr* new_instr_cti(int opcode, Symbol* target) { return cti(opcode, target, {}, {}); }
Instr* new_instr_cti(int opcode, Symbol* target, Opnd src) { return cti(opcode, target, {}, {src}); }
Instr* new_instr_cti(int opcode, Symbol* target, Opnd src1, Opnd src2) { return cti(opcode, target, {}, {src1, src2}); }
Instr* new_instr_cti(Opnd dst, int opcode, Symbol* target, Opnd src) { return cti(opcode, target, {dst}, {src}); }
// The fixed opcode is what lets is_label test the opcode alone.
Instr* new_instr_label(CodeLabelSymbol* label) { return create_instr_label(env(), opcode_label, label); }
Instr* new_instr_dot(int opcode) { return create_instr_dot(env(), opcode); }

int get_instr_opcode(const Instr* instr) { return instr->get_opcode(); }
void set_instr_opcode(Instr* instr, int opcode) { instr->set_opcode(opcode); }

Symbol* get_target(const Instr* instr) {
  auto* cti = ir_cast<InstrCti>(instr);
  claim(cti != nullptr);
  return cti->get_target();
}

void set_target(Instr* instr, Symbol* target) {
  auto* cti = ir_cast<InstrCti>(instr);
  claim(cti != nullptr);
  cti->set_target(target);
}

CodeLabelSymbol* get_label_sym(const Instr* instr) {
  auto* label = ir_cast<InstrLabel>(instr);
  claim(label != nullptr);
  return label->get_label();
}

// ---------------------------------------------------------------- sources and destinations
int srcs_size(const Instr* instr) {
  if (InstrAlm* a = as_alm(instr)) return a->get_src_count();
  if (InstrDot* d = as_dot(instr)) return d->get_src_count();
  // Counts as zero here, whereas srcs_begin, get_src and set_src fail a claim on such an
  // instruction.
  return 0;
}

IrOpnd* const* srcs_begin(const Instr* instr) { return src_vector(instr).begin(); }
IrOpnd* const* srcs_end(const Instr* instr) { return src_vector(instr).end(); }

// Reading can grow the instruction: with one source, get_src(instr, 2) appends two null slots and
// returns a null operand.
Opnd get_src(Instr* instr, int n) {
  // Called only for its claim: past it, as_dot cannot be null when as_alm is.
  src_vector(instr);
  if (InstrAlm* a = as_alm(instr)) {
    while (a->get_src_count() <= n) a->append_src(nullptr);
    return Opnd(a->get_src(n));
  }
  InstrDot* d = as_dot(instr);
  while (d->get_src_count() <= n) d->append_src(nullptr);
  return Opnd(d->get_src(n));
}

// Pads with nulls until the count equals n, so that the append lands at n. With one source and n =
// 3, slots 1 and 2 become null and opnd goes to slot 3.
void set_src(Instr* instr, int n, Opnd opnd) {
  src_vector(instr);
  if (InstrAlm* a = as_alm(instr)) {
    if (n < a->get_src_count()) return a->set_src(n, opnd.node());
    while (a->get_src_count() < n) a->append_src(nullptr);
    return a->append_src(opnd.node());
  }
  InstrDot* d = as_dot(instr);
  if (n < d->get_src_count()) return d->set_src(n, opnd.node());
  while (d->get_src_count() < n) d->append_src(nullptr);
  d->append_src(opnd.node());
}

void append_src(Instr* instr, Opnd opnd) { set_src(instr, srcs_size(instr), opnd); }

int dsts_size(const Instr* instr) {
  InstrAlm* a = as_alm(instr);
  return a ? a->get_dst_count() : 0;
}

IrOpnd* const* dsts_begin(const Instr* instr) { return dst_holder(instr)->get_dsts().begin(); }
IrOpnd* const* dsts_end(const Instr* instr) { return dst_holder(instr)->get_dsts().end(); }

// Unlike get_src this does not pad; n is passed on as it is.
Opnd get_dst(Instr* instr, int n) { return Opnd(dst_holder(instr)->get_dst(n)); }

void set_dst(Instr* instr, Opnd opnd) { set_dst(instr, 0, opnd); }

void set_dst(Instr* instr, int n, Opnd opnd) {
  InstrAlm* a = dst_holder(instr);
  if (n < a->get_dst_count()) return a->set_dst(n, opnd.node());
  while (a->get_dst_count() < n) a->append_dst(nullptr);
  a->append_dst(opnd.node());
}

void append_dst(Instr* instr, Opnd opnd) { dst_holder(instr)->append_dst(opnd.node()); }

void fprint_instr(FILE* file, Instr* instr) {
  Printer* printer = target_printer();
  claim(printer != nullptr);
  printer->set_file(file);
  printer->print_instr(instr);
}

bool is_null_instr(const Instr* instr) { return instr->get_opcode() == opcode_null; }
bool is_label(const Instr* instr) { return instr->get_opcode() == opcode_label; }
bool is_cti(const Instr* instr) { return InstrCti::is_kind_of(instr->get_class_code()); }
// The note decides this, not the class or opcode, so taking the note off ends the instruction's
// status as a multiway branch.
bool is_mbr(const Instr* instr) { return has_note(instr, k_instr_mbr_tgts); }

// ---------------------------------------------------------------- instruction lists
InstrList* new_instr_list() { return create_instr_list(env()); }
int instr_count(InstrList* list) { return list->get_instr_count(); }
InstrHandle instrs_begin(InstrList* list) { return list->get_instructions_list().begin(); }
InstrHandle instrs_end(InstrList* list) { return list->get_instructions_list().end(); }

void append(InstrList* list, Instr* instr) { list->append_instr(instr); }
void prepend(InstrList* list, Instr* instr) { list->insert_instr(0, instr); }

// The raw list knows nothing of parents, so ir_adopt ties the instruction to the list first. The
// result is the new instruction's handle; other handles stay valid.
InstrHandle insert_before(InstrList* list, InstrHandle pos, Instr* instr) {
  ir_adopt(list, instr);
  return list->get_instructions_list().insert(pos, instr);
}

// The position must not be the end, which has no successor. To insert several in order, pass each
// returned handle to the next call.
InstrHandle insert_after(InstrList* list, InstrHandle pos, Instr* instr) {
  return insert_before(list, std::next(pos), instr);
}

// Erasing invalidates pos, so the instruction is read first, and a loop must step past pos before
// calling this. The cleared parent leaves the instruction free to join another list.
Instr* remove(InstrList* list, InstrHandle pos) {
  claim(pos != instrs_end(list), "Invalid list handle");
  Instr* instr = *pos;
  list->get_instructions_list().erase(pos);
  instr->set_parent(nullptr);
  return instr;
}

// Drains the list from the front, which keeps the order and leaves the old list empty but still
// existing.
InstrList* move_instr_list(InstrList* list) {
  InstrList* result = new_instr_list();
  while (instr_count(list) > 0) append(result, remove(list, instrs_begin(list)));
  return result;
}

InstrList* to_instr_list(AnyBody* body) { return body->to_instr_list(); }

// ---------------------------------------------------------------- operand mapper
// The mapper runs over every operand of every instruction in several
// passes, so it reads and writes the operand vectors directly, and stores
// back only an operand the filter replaced. The counts are read again at
// each step: a filter may be handed the instruction's own vectors.
namespace {
// Declared ahead because map_srcs and map_one call each other for nested addresses.
Opnd map_one(Opnd opnd, bool is_dst, OpndFilter& filter);

template <class Node> void map_srcs(Node* node, OpndFilter& filter) {
  for (int i = 0; i < node->get_src_count(); ++i) {
    IrOpnd* before = node->get_src(i);
    IrOpnd* after = map_one(Opnd(before), false, filter).node();
    if (after != before) node->set_src(i, after);
  }
}

// When the filter goes through addresses, it gets the parts and not the address itself. Parts are
// replaced inside the address node, so the same node comes back and the caller stores nothing;
// another holder of that node sees the change too. Null slots do reach the filter.
Opnd map_one(Opnd opnd, bool is_dst, OpndFilter& filter) {
  if (filter.thru_addr_exps() && is_addr_exp(opnd)) {
    // An address is read wherever it stands, so its parts are sources.
    map_srcs(static_cast<OpndAddrExp*>(opnd.node()), filter);
    return opnd;
  }
  return filter(opnd, is_dst);
}
} // namespace

// Sources go before destinations. For destination r1 and source address (r2, 8), a filter that
// goes through addresses sees r2, 8, then r1, with is_dst true only for r1. Instructions of
// neither class are passed over without a claim.
void map_opnds(Instr* instr, OpndFilter& filter) {
  if (InstrAlm* a = as_alm(instr)) {
    map_srcs(a, filter);
    for (int i = 0; i < a->get_dst_count(); ++i) {
      IrOpnd* before = a->get_dst(i);
      IrOpnd* after = map_one(Opnd(before), true, filter).node();
      if (after != before) a->set_dst(i, after);
    }
  } else if (InstrDot* d = as_dot(instr)) {
    map_srcs(d, filter);
  }
}
