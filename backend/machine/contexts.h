#pragma once
// Target contexts: what a target library answers about its machine. A
// target library registers a creator under its name; the context of a file
// block is found from the block's "target_lib" note and cached. Passes reach
// the current context through the dispatch functions below.
#include <cstdio>
#include <vector>

#include "ir_nodes.h"
#include "machine/note.h"

class SuifEnv;
class Opnd;

// The printer of a target: operands and instructions in its assembly
// notation.
class Printer {
public:
  virtual ~Printer() = default;
  void set_file(FILE* file) { file_ = file; }
  virtual void print_opnd(Opnd opnd) = 0;
  virtual void print_instr(Instr* instr) = 0;

protected:
  FILE* file_ = stdout;
};

// A target's code finaliser (frame layout), declared in fin/code_fin.h.
class CodeFin;

class Context {
public:
  virtual ~Context() = default;
};

class MachineContext {
public:
  virtual ~MachineContext();
  virtual Type* type_addr() = 0;
  virtual const std::vector<const char*>* reg_name_table();
  virtual const std::vector<int>* reg_width_table();
  virtual const std::vector<NatSetDense>* reg_part_table();
  virtual const NatSetDense* reg_allocables(bool full_only);
  virtual const NatSetDense* reg_caller_saves(bool full_only);
  virtual const NatSetDense* reg_callee_saves(bool full_only);
  virtual int reg_maximal(int reg) { return reg; }
  virtual int reg_kind_from_flags(int flags);
  virtual void reg_classify(Instr* instr, void* catalog, void* class_map);
  virtual int reg_choice(const NatSetDense* pool, int class_mask, const NatSetDense* conflicts, int width,
                         bool rotate);
  virtual Printer* target_printer() = 0;
  virtual Printer* target_c_printer() = 0;
  virtual CodeFin* target_code_fin() = 0;
  virtual bool is_ldc(Instr* instr) = 0;
  virtual bool is_move(Instr* instr) = 0;
  virtual bool is_cmove(Instr* instr) = 0;
  virtual bool is_line(Instr* instr) = 0;
  virtual bool is_ubr(Instr* instr) = 0;
  virtual bool is_cbr(Instr* instr) = 0;
  virtual bool is_call(Instr* instr) = 0;
  virtual bool is_return(Instr* instr) = 0;
  virtual bool is_binary_exp(Instr* instr) = 0;
  virtual bool is_unary_exp(Instr* instr) = 0;
  virtual bool is_commutative(Instr* instr) = 0;
  virtual bool is_two_opnd(Instr* instr) = 0;
  virtual bool reads_memory(Instr* instr) = 0;
  virtual bool writes_memory(Instr* instr) = 0;
  virtual bool is_builtin(Instr* instr) = 0;
  virtual int opcode_line() = 0;
  virtual int opcode_ubr() = 0;
  virtual int opcode_move(Type* type) = 0;
  virtual int opcode_load(Type* type) = 0;
  virtual int opcode_store(Type* type) = 0;
  virtual int opcode_cbr_inverse(int opcode) = 0;
  virtual bool target_implements(int opcode) = 0;
  virtual const char* opcode_name(int opcode) = 0;

protected:
  Printer* printer_ = nullptr;
  Printer* c_printer_ = nullptr;
  CodeFin* code_fin_ = nullptr;
};

using ContextCreator = Context* (*)();

// Once per process: interns the note keys and installs the services that
// the machine-level IR nodes take from this library.
void init_machine(SuifEnv* env);

// Stores the creator under the library name, replacing an earlier one.
void register_context_creator(IdString library, ContextCreator creator);
// The context of a file block, created on first request.
Context* find_context(FileBlock* file_block);
Context* get_current_context();
void set_current_context(Context* context);

// Dispatch to the current context's machine-level part.
MachineContext* current_machine_context();
Type* type_addr();
const std::vector<const char*>* reg_name_table();
const std::vector<int>* reg_width_table();
const std::vector<NatSetDense>* reg_part_table();
const NatSetDense* reg_allocables(bool full_only = false);
const NatSetDense* reg_caller_saves(bool full_only = false);
const NatSetDense* reg_callee_saves(bool full_only = false);
int reg_maximal(int reg);
void reg_classify(Instr* instr, void* catalog, void* class_map);
int reg_choice(const NatSetDense* pool, int class_mask, const NatSetDense* conflicts, int width, bool rotate);
Printer* target_printer();
CodeFin* target_code_fin();
bool is_line(Instr* instr);
bool is_move(Instr* instr);
bool is_ubr(Instr* instr);
bool is_cbr(Instr* instr);
bool is_call(Instr* instr);
bool is_return(Instr* instr);
bool reads_memory(Instr* instr);
bool writes_memory(Instr* instr);
int opcode_line();
int opcode_ubr();
int opcode_load(Type* type);
int opcode_store(Type* type);
int opcode_cbr_inverse(int opcode);
