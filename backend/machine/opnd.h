#pragma once
// Operands of machine instructions: a one-word handle on an operand node,
// the operand kinds, constructors, tests, accessors and address-expression
// views. New operand nodes belong to the current symbol table of the focus.
#include <cstdio>

#include "ir_nodes.h"

class Opnd {
public:
  Opnd() = default;
  explicit Opnd(IrOpnd* node) : node_(node) {}
  IrOpnd* node() const { return node_; }
  // Identity of the operand object (not operand equality: see opnd_equal).
  bool same_object(Opnd other) const { return node_ == other.node_; }

private:
  IrOpnd* node_ = nullptr;
};

enum OpndKind {
  opnd_null = 0,
  opnd_reg_hard = 1,
  opnd_reg_virtual = 2,
  opnd_var = 3,
  opnd_immed_integer = 4,
  opnd_immed_string = 5,
  opnd_addr_sym = 6,
  opnd_sym_disp = 7,
  opnd_index_sym_disp = 8,
  opnd_base_disp = 9,
  opnd_base_index_disp = 11,
  opnd_index_scale_disp = 12,
  opnd_base_index_scale_disp = 13,
};

// Construction.
Opnd make_reg_opnd(int reg, Type* type, bool is_virtual = false);
Opnd make_vr_opnd(Type* type);
Opnd make_var_opnd(VariableSymbol* var);
Opnd make_immed_int_opnd(long value, Type* type);
Opnd make_immed_int_opnd(const IInteger& value, Type* type);
Opnd make_immed_string_opnd(IdString text, Type* type);
Opnd make_addr_sym_opnd(Symbol* sym);
Opnd make_addr_exp_opnd(int kind, Type* deref_type);
Opnd make_sym_disp_opnd(Opnd sym_addr, Opnd disp, Type* deref_type);
Opnd make_base_disp_opnd(Opnd base, Opnd disp, Type* deref_type);
Opnd make_index_scale_disp_opnd(Opnd index, Opnd scale, Opnd disp, Type* deref_type);

// Tests.
bool is_null(Opnd opnd);
bool is_reg(Opnd opnd);
bool is_hard_reg(Opnd opnd);
bool is_virtual_reg(Opnd opnd);
bool is_var(Opnd opnd);
bool is_immed(Opnd opnd);
bool is_immed_integer(Opnd opnd);
bool is_immed_string(Opnd opnd);
bool is_addr(Opnd opnd);
bool is_addr_sym(Opnd opnd);
bool is_addr_exp(Opnd opnd);

// Accessors: each checks the operand's kind first.
int get_kind(Opnd opnd);
int get_reg(Opnd opnd);
VariableSymbol* get_var(Opnd opnd);
IInteger get_immed_int(Opnd opnd);
int get_immed_c_int(Opnd opnd);
IdString get_immed_string(Opnd opnd);
Symbol* get_sym(Opnd opnd);
Type* get_type(Opnd opnd);
Type* get_deref_type(Opnd opnd);

// Sources of an address expression. Reading past the end pads the
// expression with null operands; writing past it pads and then appends.
int srcs_size(Opnd addr_exp);
IrOpnd* const* srcs_begin(Opnd addr_exp);
IrOpnd* const* srcs_end(Opnd addr_exp);
Opnd get_src(Opnd addr_exp, int n);
void set_src(Opnd addr_exp, int n, Opnd src);

bool opnd_equal(Opnd a, Opnd b);

// A view of an address expression of one kind: it holds the operand when
// the kind matches and the null operand otherwise.
class AddrExpView {
public:
  AddrExpView(Opnd opnd, int kind);
  bool is_valid() const { return !is_null(opnd_); }
  Opnd opnd() const { return opnd_; }

protected:
  Opnd position(int n) const { return get_src(opnd_, n); }

private:
  Opnd opnd_;
};

struct SymDispOpnd : AddrExpView {
  explicit SymDispOpnd(Opnd o) : AddrExpView(o, opnd_sym_disp) {}
  Opnd get_sym_addr() const { return position(0); }
  Opnd get_disp() const { return position(1); }
};
struct IndexSymDispOpnd : AddrExpView {
  explicit IndexSymDispOpnd(Opnd o) : AddrExpView(o, opnd_index_sym_disp) {}
  Opnd get_index() const { return position(0); }
  Opnd get_sym_addr() const { return position(1); }
  Opnd get_disp() const { return position(2); }
};
struct BaseDispOpnd : AddrExpView {
  explicit BaseDispOpnd(Opnd o) : AddrExpView(o, opnd_base_disp) {}
  Opnd get_base() const { return position(0); }
  Opnd get_disp() const { return position(1); }
};
struct BaseIndexDispOpnd : AddrExpView {
  explicit BaseIndexDispOpnd(Opnd o) : AddrExpView(o, opnd_base_index_disp) {}
  Opnd get_base() const { return position(0); }
  Opnd get_index() const { return position(1); }
  Opnd get_disp() const { return position(2); }
};
struct IndexScaleDispOpnd : AddrExpView {
  explicit IndexScaleDispOpnd(Opnd o) : AddrExpView(o, opnd_index_scale_disp) {}
  Opnd get_index() const { return position(0); }
  Opnd get_scale() const { return position(1); }
  Opnd get_disp() const { return position(2); }
};
struct BaseIndexScaleDispOpnd : AddrExpView {
  explicit BaseIndexScaleDispOpnd(Opnd o) : AddrExpView(o, opnd_base_index_scale_disp) {}
  Opnd get_base() const { return position(0); }
  Opnd get_index() const { return position(1); }
  Opnd get_scale() const { return position(2); }
  Opnd get_disp() const { return position(3); }
};

// Hands the operand to the current target's printer.
void fprint_opnd(FILE* file, Opnd opnd);

// The focus of the machine library: the file block and procedure being
// worked on, the symbol table that receives new operands and the
// procedure's virtual-register counter.
void focus_file_block(FileBlock* file_block);
// Only the owner of new operands, for a target registered before any pass
// has put a file block in focus.
void focus_operand_owner(SymbolTable* table);
void focus_procedure(ProcedureDefinition* proc_def);
void defocus_procedure(ProcedureDefinition* proc_def);
FileBlock* get_current_file_block();
ProcedureDefinition* get_current_proc_def();
SymbolTable* get_current_symtab();
int get_vr_count();

// The type of the null operand (the predefined void type).
extern Type* null_opnd_type;
