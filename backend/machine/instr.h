#pragma once
// Machine instructions: constructors by shape, opcode, source, destination
// and target access, instruction-list editing and the operand mapper.
#include <cstdio>
#include <list>

#include "ir_nodes.h"
#include "machine/opnd.h"

// InstrAlm: arithmetic, logic and memory instructions.
Instr* new_instr_alm(int opcode);
Instr* new_instr_alm(int opcode, Opnd src);
Instr* new_instr_alm(int opcode, Opnd src1, Opnd src2);
Instr* new_instr_alm(Opnd dst, int opcode);
Instr* new_instr_alm(Opnd dst, int opcode, Opnd src);
Instr* new_instr_alm(Opnd dst, int opcode, Opnd src1, Opnd src2);
// InstrCti: control transfers.
Instr* new_instr_cti(int opcode, Symbol* target);
Instr* new_instr_cti(int opcode, Symbol* target, Opnd src);
Instr* new_instr_cti(int opcode, Symbol* target, Opnd src1, Opnd src2);
Instr* new_instr_cti(Opnd dst, int opcode, Symbol* target, Opnd src);
Instr* new_instr_label(CodeLabelSymbol* label);
Instr* new_instr_dot(int opcode);

constexpr int opcode_null = 0;
constexpr int opcode_label = 1;

int get_instr_opcode(const Instr* instr);
void set_instr_opcode(Instr* instr, int opcode);
Symbol* get_target(const Instr* instr);
void set_target(Instr* instr, Symbol* target);
CodeLabelSymbol* get_label_sym(const Instr* instr);

int srcs_size(const Instr* instr);
IrOpnd* const* srcs_begin(const Instr* instr);
IrOpnd* const* srcs_end(const Instr* instr);
Opnd get_src(Instr* instr, int n);
void set_src(Instr* instr, int n, Opnd opnd);
void append_src(Instr* instr, Opnd opnd);
int dsts_size(const Instr* instr);
IrOpnd* const* dsts_begin(const Instr* instr);
IrOpnd* const* dsts_end(const Instr* instr);
Opnd get_dst(Instr* instr, int n = 0);
void set_dst(Instr* instr, Opnd opnd);
void set_dst(Instr* instr, int n, Opnd opnd);
void append_dst(Instr* instr, Opnd opnd);

void fprint_instr(FILE* file, Instr* instr);

bool is_null_instr(const Instr* instr);
bool is_label(const Instr* instr);
bool is_cti(const Instr* instr);
bool is_mbr(const Instr* instr);

// Instruction lists; positions are list iterators.
using InstrHandle = std::list<Instr*>::iterator;
InstrList* new_instr_list();
int instr_count(InstrList* list);
InstrHandle instrs_begin(InstrList* list);
InstrHandle instrs_end(InstrList* list);
void append(InstrList* list, Instr* instr);
void prepend(InstrList* list, Instr* instr);
InstrHandle insert_before(InstrList* list, InstrHandle pos, Instr* instr);
InstrHandle insert_after(InstrList* list, InstrHandle pos, Instr* instr);
Instr* remove(InstrList* list, InstrHandle pos);
InstrList* move_instr_list(InstrList* list);
InstrList* to_instr_list(AnyBody* body);

// The operand mapper: a filter sees every operand slot of an instruction
// and may replace it.
class OpndFilter {
public:
  explicit OpndFilter(bool thru_addr_exps = true) : thru_addr_exps_(thru_addr_exps) {}
  virtual ~OpndFilter() = default;
  virtual Opnd operator()(Opnd opnd, bool is_dst) = 0;
  bool thru_addr_exps() const { return thru_addr_exps_; }

private:
  bool thru_addr_exps_;
};

void map_opnds(Instr* instr, OpndFilter& filter);

// Calls visit(holder, index, is_dst) for each operand that map_opnds with
// a filter that goes through addresses would hand over, in the same order,
// naming the operand vector and position that hold it: a pass can keep
// where its operands stand and replace one later without a second walk.
template <class Visit> void for_each_opnd_place(OpndVector& holder, int index, bool is_dst, Visit& visit) {
  IrOpnd* opnd = holder.get(index);
  if (is_addr_exp(Opnd(opnd))) {
    // An address is read wherever it stands, so its parts are sources.
    OpndVector& parts = static_cast<OpndAddrExp*>(opnd)->m_srcs;
    for (int i = 0; i < parts.count(); ++i) for_each_opnd_place(parts, i, false, visit);
    return;
  }
  visit(holder, index, is_dst);
}

template <class Visit> void for_each_opnd_place(Instr* instr, Visit&& visit) {
  if (InstrAlm::is_kind_of(instr->get_class_code())) {
    auto* alm = static_cast<InstrAlm*>(instr);
    for (int i = 0; i < alm->m_srcs.count(); ++i) for_each_opnd_place(alm->m_srcs, i, false, visit);
    for (int i = 0; i < alm->m_dsts.count(); ++i) for_each_opnd_place(alm->m_dsts, i, true, visit);
  } else if (InstrDot::is_kind_of(instr->get_class_code())) {
    auto* dot = static_cast<InstrDot*>(instr);
    for (int i = 0; i < dot->m_srcs.count(); ++i) for_each_opnd_place(dot->m_srcs, i, false, visit);
  }
}
