/*
 * Tests use this in two phases. Lowering creates global variables and small procedures in the
 * shared back-end state, and LoadedImage then assembles that state to a scratch file, maps the
 * bytes and patches their addresses. Hooks called during assembly record offsets in process-wide
 * lists, which the constructor applies once the base address is known. Lowering therefore has to
 * be finished before an image is constructed, and errors() is worth reading only afterwards.
 * Addresses are stored in 32-bit words, so image and kernel routines must lie within a 32-bit
 * address space.
 */
#pragma once
// Runs lowered expressions natively: procedures built with the expression
// lowering go through the whole back-end pipeline and the assembler into
// an image that is loaded here, with the kernel's arithmetic and array
// entries bound to its imports and kernel-table words, and called.
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "asmsuif_386/asm_state.h"
#include "composite_values.h"
#include "expression_lowering.h"
#include "ir_types.h"
#include "kernel_abi.h"
#include "kernel_memory.h"
#include "lower_world.h"
#include "objects.h"
#include "pipeline.h"
#include "scratch_dir.h"
#include "sim_time.h"
#include "suif_asmutl/asm_output.h"

namespace expr_run {

// One 4-byte field that refers to a symbol. When absolute is set the field holds an address,
// otherwise a distance counted from the end of the field.
struct Reloc {
  uint32_t offset;
  Symbol* symbol;
  bool absolute;
};
inline std::vector<Reloc>& relocs() {
  static std::vector<Reloc> list;
  return list;
}
// Offsets of words that hold an image offset and need the load address added.
inline std::vector<uint32_t>& rebases() {
  static std::vector<uint32_t> list;
  return list;
}
// Pairs of import kind and the offset of the field that refers to it.
inline std::vector<std::pair<int, uint32_t>>& imports() {
  static std::vector<std::pair<int, uint32_t>> list;
  return list;
}
inline std::vector<std::string>& errors() {
  static std::vector<std::string> list;
  return list;
}

// The kernel routine an import kind of generated code is bound to.
inline void* import_target(int kind) {
  // A kind without a routine gives null, which the loader turns into an entry in errors() and not
  // into a call to address 0.
  switch (kind) {
  case 17: return reinterpret_cast<void*>(&_array_cmp);
  case 19: return reinterpret_cast<void*>(&_tmul_r);
  case 20: return reinterpret_cast<void*>(&_tdiv_r);
  case 21: return reinterpret_cast<void*>(&_tdiv_t);
  case 22: return reinterpret_cast<void*>(&_exp_i);
  case 23: return reinterpret_cast<void*>(&_exp_f);
  default: return nullptr;
  }
}

// The image of everything lowered so far, loaded into executable memory.
class LoadedImage {
public:
  LoadedImage() {
    ScratchDir dir;
    std::string path = dir.at("image.bin");
    { std::ofstream touch(path); }
    asm386::FrontEndHooks hooks;
    // The lambdas capture nothing, so what they learn reaches the constructor through the static
    // lists above.
    hooks.fatal_error = [](const char* m) { errors().push_back(m); };
    hooks.fixup_reloc = [](uint32_t o) { rebases().push_back(o); };
    hooks.fixup_import = [](int k, uint32_t o) { imports().push_back({k, o}); };
    hooks.add_reloc = [](uint32_t o, Symbol* s, bool a) { relocs().push_back({o, s, a}); };
    asm386::set_front_end_hooks(hooks);
    asm386::set_debug_lines(false);
    asm386::asm_begin(path.c_str(), nullptr, rt.file_set);
    run_pipeline(nullptr);
    asm386::asm_end();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_ = bytes.size();
    // With no output there is nothing to map. base_ stays null, loaded() reports false and the
    // destructor has nothing to unmap.
    if (!size_) return;
    base_ = static_cast<uint8_t*>(
        mmap(nullptr, size_, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    memcpy(base_, bytes.data(), size_);
    for (const Reloc& r : relocs()) {
      uint32_t address = static_cast<uint32_t>(asm386::get_asm_addr(r.symbol));
      // An absolute field keeps its addend and gains the symbol's offset. A relative one is
      // replaced: for a symbol at 0x100 and a field at 0x20 it becomes 0x100 - 0x24 = 0xdc, which
      // holds at any load address.
      patch(r.offset, [&](uint32_t w) { return r.absolute ? w + address : address - (r.offset + 4); });
    }
    for (uint32_t offset : rebases()) patch(offset, [&](uint32_t w) { return w + at(0); });
    for (auto& import : imports()) {
      uint32_t target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(import_target(import.first)));
      if (!target) errors().push_back("unbound import kind " + std::to_string(import.first));
      // The routine lies outside the image, so the distance is taken from the real address just
      // after the field, and the load address does matter here.
      uint32_t next = at(import.second + 4);
      patch(import.second, [&](uint32_t w) { return w + (target - next); });
    }
    // The kernel-table words that generated code calls through.
    init_tmpmem();
    // Unlike the imports, these are data words that receive a full address, so no distance is
    // computed.
    bind("_tmpmem", reinterpret_cast<void*>(&_tmpmem));
    bind("_array_shift", reinterpret_cast<void*>(&array_shift));
    bind("_getmem", reinterpret_cast<void*>(&_getmem));
  }
  ~LoadedImage() {
    if (base_) munmap(base_, size_);
  }
  LoadedImage(const LoadedImage&) = delete;
  LoadedImage& operator=(const LoadedImage&) = delete;

  bool loaded() const { return base_ != nullptr; }
  void* address(Symbol* symbol) const { return base_ + asm386::get_asm_addr(symbol); }
  void run(ProcedureDefinition* procedure) const {
    // The procedure is called without arguments and its result is ignored. Results are read from
    // global variables through address().
    reinterpret_cast<void (*)()>(address(procedure->get_procedure_symbol()))();
  }

private:
  uint32_t at(uint32_t offset) const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base_)) + offset; }
  template <typename F>
  void patch(uint32_t offset, F change) {
    // The field is copied out and back, since an offset inside machine code need not be aligned to
    // four bytes.
    uint32_t word;
    memcpy(&word, base_ + offset, 4);
    word = change(word);
    memcpy(base_ + offset, &word, 4);
  }
  void bind(const char* entry, void* routine) {
    Symbol* word = runtime_entry(entry);
    auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(routine));
    memcpy(base_ + asm386::get_asm_addr(word), &value, 4);
  }

  uint8_t* base_ = nullptr;
  size_t size_ = 0;
};

// Lowers expressions into procedures of their own, each storing its value
// into a result variable.
class Lowering {
public:
  LowerWorld world;
  // Declared after world because it is built from world.cx, and members are initialised in the
  // order of their declaration.
  ExpressionLowerer x{world.cx};

  LowerContext& cx() { return world.cx; }

  // A VHDL variable held in a global with an initial value block.
  symbol_t* variable(symbol_t* type, ValueBlock* initial) {
    symbol_t* s = object(SK_VARIABLE, nullptr, type);
    // The counter goes up for the VHDL name and again for the global, so names stay distinct
    // within one Lowering.
    s->name = name_id(("v" + std::to_string(counter_++)).c_str());
    VariableSymbol* global = cx().new_global("_test_" + std::to_string(counter_++), gen_suif_type(cx(), type));
    cx().define_global(global, initial);
    cx().objects().set_variable(s, global);
    return s;
  }
  ValueBlock* int_block(DataType* type, long long v) {
    return create_expression_value_block(cx().env(), cx().typed_const(type, v));
  }
  symbol_t* int_variable(long long v, symbol_t* type = integer_type) {
    return variable(type, int_block(x.ir_data_type(type), v));
  }
  symbol_t* real_variable(double v) {
    return variable(real_type, create_expression_value_block(cx().env(), x.real_value(v)));
  }
  symbol_t* time_variable(int64_t fs) {
    MultiValueBlock* block = create_multi_value_block(cx().env(), cx().runtime().time_type());
    // The count is split through its unsigned form, low word first: 0x100000000 becomes 0 and 1,
    // and -1 becomes two words with all bits set.
    auto bits = static_cast<uint64_t>(fs);
    block->add_sub_block(IInteger(0L), int_block(x.int_type(), static_cast<int32_t>(bits & 0xffffffffu)));
    block->add_sub_block(IInteger(32L), int_block(x.int_type(), static_cast<int32_t>(bits >> 32)));
    return variable(time_type, block);
  }
  // A variable of an array type whose elements are the bytes given.
  symbol_t* byte_array_variable(symbol_t* type, const std::vector<int>& bytes) {
    DataType* t = unqualified_data_type(gen_suif_type(cx(), type));
    MultiValueBlock* block = create_multi_value_block(cx().env(), t);
    // Elements are one byte wide, so element i starts at bit 8 * i.
    for (size_t i = 0; i < bytes.size(); ++i)
      block->add_sub_block(IInteger(static_cast<long>(8 * i)), int_block(cx().runtime().char_type(), bytes[i]));
    return variable(type, block);
  }

  struct Case {
    ProcedureDefinition* procedure;
    VariableSymbol* result;
  };
  // A procedure that assigns the expression to a new variable of the type.
  Case assign(expr_t* e, symbol_t* type) {
    symbol_t* result = variable(type, nullptr);
    ProcedureDefinition* p = cx().new_procedure("_case_" + std::to_string(counter_++));
    cx().begin_procedure(p);
    x.assign_variable(result, e);
    cx().append_stmt(create_return_statement(cx().env(), nullptr));
    cx().end_procedure();
    return {p, cx().objects().variable(result)};
  }
  // Builds statements of a procedure of its own with the given body.
  template <typename F>
  ProcedureDefinition* procedure(F body) {
    ProcedureDefinition* p = cx().new_procedure("_body_" + std::to_string(counter_++));
    cx().begin_procedure(p);
    body();
    cx().append_stmt(create_return_statement(cx().env(), nullptr));
    cx().end_procedure();
    return p;
  }

private:
  int counter_ = 0;
};

inline expr_t* leaf_of(symbol_t* s) { return leaf(s); }
// Marks the given node itself and returns it, so the operand must not be shared with an expression
// that needs the plain value.
inline expr_t* negated(expr_t* e) {
  e->negated = 1;
  return e;
}
inline expr_t* unary_op(int32_t op, expr_t* operand) {
  expr_t* e = new_expr_node();
  e->op = op;
  e->left = operand;
  return e;
}

}  // namespace expr_run
