// Operands and the focus of the machine library.
#include "machine/opnd.h"

#include "factory.h"
#include "machine/contexts.h"
#include "machine/note.h"
#include "machine/substrate.h"

// Creates operands, classifies and reads them, and keeps the focus: the file block, procedure and
// symbol table being worked on. Every constructor passes through own, which hands the node to the
// current symbol table, so a focus call must come before the first operand is made. Focusing a
// procedure also loads its virtual register counter, which make_vr_opnd advances and
// defocus_procedure saves in a note. Address expressions keep their parts as numbered sources.
static const char* const assert_source = "machine/opnd";

Type* null_opnd_type = nullptr;

namespace {
FileBlock* current_file_block = nullptr;
ProcedureDefinition* current_proc_def = nullptr;
SymbolTable* current_symtab = nullptr;
// The number the next virtual register gets, and so also the count handed out by make_vr_opnd for
// the focused procedure.
int vr_count = 0;

// The current symbol table takes ownership of every new operand node.
Opnd own(IrOpnd* node) {
  claim(current_symtab != nullptr, "no unit in focus to own a new operand");
  current_symtab->append_symbol_table_object(node);
  return Opnd(node);
}

// Masks the class code down to its leading levels, so that the tests below compare the operand
// family rather than the exact class. The node must not be null.
uint32_t family(Opnd opnd) { return opnd.node()->get_class_code() & ir_level_mask(3); }

// The message names the calling accessor; it goes through "%s" so that it is not itself read as a
// format. Null operands fail the claim too.
OpndAddrExp* addr_exp_of(Opnd opnd, const char* message) {
  claim(is_addr_exp(opnd), "%s", message);
  return static_cast<OpndAddrExp*>(opnd.node());
}
} // namespace

// ---------------------------------------------------------------- construction
Opnd make_reg_opnd(int reg, Type* type, bool is_virtual) {
  // Virtual registers are stored as negative numbers and hard ones as zero or above. The minimum
  // is 1 for a virtual register because -0 would be hard register 0.
  claim(reg >= static_cast<int>(is_virtual), "Register number must be greater than %d", static_cast<int>(is_virtual));
  return own(create_opnd_reg(get_suif_env(), type, is_virtual ? -reg : reg, emptyIdString));
}

Opnd make_vr_opnd(Type* type) {
  int counter = vr_count++;
  // Counter 0 is stored as -1 and counter 4 as -5, which keeps the first virtual register apart
  // from hard register 0.
  return own(create_opnd_reg(get_suif_env(), type, -1 - counter, emptyIdString));
}

Opnd make_var_opnd(VariableSymbol* var) { return own(create_opnd_var(get_suif_env(), var, emptyIdString)); }

Opnd make_immed_int_opnd(long value, Type* type) { return make_immed_int_opnd(IInteger(value), type); }

Opnd make_immed_int_opnd(const IInteger& value, Type* type) {
  return own(create_opnd_immed_integer(get_suif_env(), type, value, emptyIdString));
}

Opnd make_immed_string_opnd(IdString text, Type* type) {
  return own(create_opnd_immed_string(get_suif_env(), type, text, emptyIdString));
}

Opnd make_addr_sym_opnd(Symbol* sym) { return own(create_opnd_addr_sym(get_suif_env(), sym, emptyIdString)); }

Opnd make_addr_exp_opnd(int kind, Type* deref_type) {
  return own(create_opnd_addr_exp(get_suif_env(), deref_type, kind, emptyIdString));
}

Opnd make_sym_disp_opnd(Opnd sym_addr, Opnd disp, Type* deref_type) {
  Opnd result = make_addr_exp_opnd(opnd_sym_disp, deref_type);
  // Source 0 is the symbol address and source 1 the displacement; readers of this kind depend on
  // that order.
  set_src(result, 0, sym_addr);
  set_src(result, 1, disp);
  return result;
}

Opnd make_base_disp_opnd(Opnd base, Opnd disp, Type* deref_type) {
  Opnd result = make_addr_exp_opnd(opnd_base_disp, deref_type);
  set_src(result, 0, base);
  set_src(result, 1, disp);
  return result;
}

Opnd make_index_scale_disp_opnd(Opnd index, Opnd scale, Opnd disp, Type* deref_type) {
  Opnd result = make_addr_exp_opnd(opnd_index_scale_disp, deref_type);
  set_src(result, 0, index);
  set_src(result, 1, scale);
  set_src(result, 2, disp);
  return result;
}

// ---------------------------------------------------------------- tests
bool is_null(Opnd opnd) { return opnd.node() == nullptr; }
bool is_reg(Opnd opnd) { return !is_null(opnd) && family(opnd) == OpndReg::CODE; }
bool is_hard_reg(Opnd opnd) { return is_reg(opnd) && static_cast<OpndReg*>(opnd.node())->get_register_number() >= 0; }
bool is_virtual_reg(Opnd opnd) { return is_reg(opnd) && static_cast<OpndReg*>(opnd.node())->get_register_number() < 0; }
bool is_var(Opnd opnd) { return !is_null(opnd) && family(opnd) == OpndVar::CODE; }
bool is_immed(Opnd opnd) { return is_immed_integer(opnd) || is_immed_string(opnd); }
bool is_immed_integer(Opnd opnd) { return !is_null(opnd) && family(opnd) == OpndImmedInteger::CODE; }
bool is_immed_string(Opnd opnd) { return !is_null(opnd) && family(opnd) == OpndImmedString::CODE; }
bool is_addr(Opnd opnd) { return is_addr_sym(opnd) || is_addr_exp(opnd); }
bool is_addr_sym(Opnd opnd) { return !is_null(opnd) && family(opnd) == OpndAddrSym::CODE; }
bool is_addr_exp(Opnd opnd) { return !is_null(opnd) && family(opnd) == OpndAddrExp::CODE; }

// ---------------------------------------------------------------- accessors
int get_kind(Opnd opnd) {
  // Null has its own kind, so this can be called on an empty operand slot.
  if (is_null(opnd)) return opnd_null;
  switch (opnd.node()->get_class_code()) {
  case OpndVar::CODE: return opnd_var;
  case OpndReg::CODE:
    return static_cast<OpndReg*>(opnd.node())->get_register_number() < 0 ? opnd_reg_virtual : opnd_reg_hard;
  case OpndImmedInteger::CODE: return opnd_immed_integer;
  case OpndImmedString::CODE: return opnd_immed_string;
  case OpndAddrSym::CODE: return opnd_addr_sym;
  // An address expression carries its own kind, such as opnd_base_disp, given when it was made.
  case OpndAddrExp::CODE: return static_cast<OpndAddrExp*>(opnd.node())->get_kind();
  default: claim(false);
  }
  return opnd_null;
}

int get_reg(Opnd opnd) {
  claim(is_reg(opnd), "get_reg: not a register operand");
  int stored = static_cast<OpndReg*>(opnd.node())->get_register_number();
  // Undoes the mapping of make_vr_opnd: stored -5 gives -1 - (-5) = 4. Hard and virtual registers
  // can thus return the same number, so callers must tell them apart with is_hard_reg or
  // is_virtual_reg.
  return stored >= 0 ? stored : -1 - stored;
}

VariableSymbol* get_var(Opnd opnd) {
  claim(is_var(opnd), "get_var: not a variable operand");
  return static_cast<OpndVar*>(opnd.node())->get_variable();
}

IInteger get_immed_int(Opnd opnd) {
  claim(is_immed_integer(opnd), "get_immed_int: not an integer immediate operand");
  return static_cast<OpndImmedInteger*>(opnd.node())->get_value();
}

int get_immed_c_int(Opnd opnd) {
  IInteger value = get_immed_int(opnd);
  // The immediate may be wider than an int; such a value fails here instead of being cut short.
  claim(value.is_c_int());
  return value.c_int();
}

IdString get_immed_string(Opnd opnd) {
  claim(is_immed_string(opnd), "get_immed_string: not a string immediate operand");
  return static_cast<OpndImmedString*>(opnd.node())->get_value();
}

Symbol* get_sym(Opnd opnd) {
  claim(is_addr_sym(opnd), "get_sym: not an address-symbol operand");
  return static_cast<OpndAddrSym*>(opnd.node())->get_symbol();
}

Type* get_type(Opnd opnd) {
  if (is_null(opnd)) return null_opnd_type;
  return opnd.node()->get_type();
}

Type* get_deref_type(Opnd opnd) {
  if (is_addr_sym(opnd)) {
    Symbol* sym = get_sym(opnd);
    // A code label has no type to dereference, so callers must be ready for null.
    if (ir_cast<CodeLabelSymbol>(sym)) return nullptr;
    claim(ir_cast<VariableSymbol>(sym) || ir_cast<ProcedureSymbol>(sym));
    return sym->get_type();
  }
  claim(is_addr_exp(opnd));
  return static_cast<OpndAddrExp*>(opnd.node())->get_dereferenced_type();
}

int srcs_size(Opnd addr_exp) { return addr_exp_of(addr_exp, "srcs_size: not an address expression")->get_src_count(); }

IrOpnd* const* srcs_begin(Opnd addr_exp) {
  return addr_exp_of(addr_exp, "srcs_begin: not an address expression")->get_srcs().begin();
}

IrOpnd* const* srcs_end(Opnd addr_exp) {
  return addr_exp_of(addr_exp, "srcs_end: not an address expression")->get_srcs().end();
}

// Reading past the end appends null sources up to and including n, so it can change a node that
// other holders share.
Opnd get_src(Opnd addr_exp, int n) {
  OpndAddrExp* node = addr_exp_of(addr_exp, "get_src: not an address expression");
  while (node->get_src_count() <= n) node->append_src(nullptr);
  return Opnd(node->get_src(n));
}

// Slots skipped on the way to n are filled with null: with no sources yet, n = 2 leaves slots 0
// and 1 null.
void set_src(Opnd addr_exp, int n, Opnd src) {
  OpndAddrExp* node = addr_exp_of(addr_exp, "set_src: not an address expression");
  if (n < node->get_src_count()) {
    node->set_src(n, src.node());
    return;
  }
  while (node->get_src_count() < n) node->append_src(nullptr);
  node->append_src(src.node());
}

// Two null operands are equal through the first test. Different nodes must have the same exact
// class code before is_equal compares their contents.
bool opnd_equal(Opnd a, Opnd b) {
  if (a.node() == b.node()) return true;
  if (is_null(a) || is_null(b)) return false;
  if (a.node()->get_class_code() != b.node()->get_class_code()) return false;
  return a.node()->is_equal(b.node());
}

// An address of another kind leaves the view's operand unset, as null does, while a non-null
// operand that is no address expression fails the claim.
AddrExpView::AddrExpView(Opnd opnd, int kind) {
  claim(is_null(opnd) || is_addr_exp(opnd));
  if (is_addr_exp(opnd) && get_kind(opnd) == kind) opnd_ = opnd;
}

void fprint_opnd(FILE* file, Opnd opnd) {
  Printer* printer = target_printer();
  claim(printer != nullptr);
  printer->set_file(file);
  printer->print_opnd(opnd);
}

// ---------------------------------------------------------------- focus
void focus_file_block(FileBlock* file_block) {
  current_file_block = file_block;
  current_symtab = file_block->get_symbol_table();
  // The context is switched along with the file block, so the two must not be set separately.
  set_current_context(find_context(file_block));
}

// Redirects only the ownership of new operands; the focused procedure and its register counter
// stay as they are.
void focus_operand_owner(SymbolTable* table) { current_symtab = table; }

void focus_procedure(ProcedureDefinition* proc_def) {
  current_proc_def = proc_def;
  current_symtab = proc_def->get_symbol_table();
  // Resumes numbering where the last focus ended: if three registers were made before, the note
  // holds 3 and the next is number 3. Without a note, counting starts at 0.
  auto* note = static_cast<OneNote<long>*>(get_note(proc_def, k_vr_count));
  vr_count = note ? static_cast<int>(note->get_value()) : 0;
}

// Must be paired with focus_procedure on the same procedure, or the counter would be saved to the
// wrong one.
void defocus_procedure(ProcedureDefinition* proc_def) {
  claim(proc_def == current_proc_def);
  auto* note = static_cast<OneNote<long>*>(get_note(proc_def, k_vr_count));
  if (note)
    note->set_value(vr_count);
  else
    set_note(proc_def, k_vr_count, new OneNote<long>(vr_count));
  vr_count = 0;
  current_proc_def = nullptr;
  // The file block's table is not put back, so a new focus call is needed before another operand
  // can be made.
  current_symtab = nullptr;
}

FileBlock* get_current_file_block() { return current_file_block; }
ProcedureDefinition* get_current_proc_def() { return current_proc_def; }
SymbolTable* get_current_symtab() { return current_symtab; }
int get_vr_count() { return vr_count; }
