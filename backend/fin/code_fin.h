#pragma once
// The code finaliser: what a target decides when a procedure's frame is
// laid out (offsets of locals and parameters, registers to save, entry and
// exit code), and the two operand filters through which the "fin" driver
// hands operands to it.
#include <list>
#include <map>

#include "ir_nodes.h"
#include "machine/instr.h"

class CodeFin {
public:
  virtual ~CodeFin();
  // Records the unit and copies its frame facts; a target extends it and
  // calls it first.
  virtual void init(ProcedureDefinition* unit);
  virtual void note_operand(Opnd operand) = 0;
  virtual int assign_frame_offsets() = 0;
  virtual Opnd rewrite_operand(Opnd operand) = 0;
  virtual void build_entry_exit() = 0;

  // The entry and exit code made by build_entry_exit; the driver moves the
  // header into the body and inserts copies of the trailer.
  std::list<Instr*>& header() { return header_; }
  std::list<Instr*>& trailer() { return trailer_; }
  int frame_size() const { return frame_size_; }

protected:
  ProcedureDefinition* cur_unit_ = nullptr;
  bool is_leaf_ = false;
  bool is_varargs_ = false;
  int max_arg_area_ = 0;
  std::map<Symbol*, int> frame_map_;  // symbol -> offset from the frame pointer
  std::list<Instr*> header_;
  std::list<Instr*> trailer_;
  int frame_size_ = 0;
};

// Hands every operand, the parts of address expressions one by one, to
// note_operand of the finaliser.
class AnalyzeFilter : public OpndFilter {
public:
  explicit AnalyzeFilter(CodeFin* fin) : OpndFilter(true), fin_(fin) {}
  Opnd operator()(Opnd operand, bool is_dst) override;

private:
  CodeFin* fin_;
};

// Replaces every operand, address expressions whole, by rewrite_operand of
// the finaliser.
class ModifyFilter : public OpndFilter {
public:
  explicit ModifyFilter(CodeFin* fin) : OpndFilter(false), fin_(fin) {}
  Opnd operator()(Opnd operand, bool is_dst) override;

private:
  CodeFin* fin_;
};
