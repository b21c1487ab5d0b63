/*
 * Gives a test two ways to judge translated code: as text, or by the numbers it computes. A test
 * fills the fixture's body through add and calls translate, which rewrites that body and hands it
 * to listing; from there instr_text builds a line out of opnd_text and notes_text, which in turn
 * use type_name and regs_text. run_x87 takes the instruction list itself and executes its
 * floating-point part. The fixture makes one shared x86 context current for the length of a test
 * and then puts back the context of the World's file block.
 */
#pragma once
// Tests of the x86 instruction selection: a fixture that translates a
// procedure of the machine-independent set through the x86 context and
// prints the result as a listing over virtual registers, one instruction a
// line, so that a test compares it with a golden listing.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "be_world.h"
#include "machine/util.h"
#include "x86/code_gen_x86.h"
#include "x86/contexts.h"
#include "x86/opcodes.h"
#include "x86/registers.h"

namespace x86_select {

inline Type* t_s8() { return generic_types[slot_i8]; }
inline Type* t_s16() { return generic_types[slot_i16]; }
inline Type* t_s32() { return generic_types[slot_i32]; }
inline Type* t_u8() { return generic_types[slot_u8]; }
inline Type* t_u16() { return generic_types[slot_u16]; }
inline Type* t_u32() { return generic_types[slot_u32]; }
inline Type* t_f32() { return generic_types[slot_f32]; }
inline Type* t_f64() { return generic_types[slot_f64]; }
inline Type* t_f128() { return generic_types[slot_f128]; }
inline Type* t_p32() { return generic_types[slot_p32]; }

// A record type of `bytes` bytes aligned to `align_bits`.
inline Type* record_type(int bytes, int align_bits) {
  // The struct size is given in bits, so record_type(12, 32) makes a type of 96 bits.
  auto* type = create_struct_type(world().env, IInteger(bytes * 8), align_bits, emptyIdString, true, nullptr);
  world().file_set->get_external_symbol_table()->append_symbol_table_object(type);
  return type;
}

// A kind letter followed by the width in bits, such as s32 or f64. The first test that holds picks
// the letter, and what is left over gets "m", so a 12-byte record prints as m96. Null and void are
// handled first, before a size is asked for.
inline std::string type_name(Type* type) {
  if (!type || is_void(type)) return "v";
  int bits = get_c_bit_size(type);
  std::string b = std::to_string(bits);
  if (is_integral(type)) return (is_signed(type) ? "s" : "u") + b;
  if (is_floating_point(type)) return "f" + b;
  if (is_pointer(type)) return "p" + b;
  if (is_boolean(type)) return "b" + b;
  return "m" + b;
}

// Simple operands are recognised first; the address forms come last and call this function again
// for their parts. With base register 5 of type p32, displacement 0 and a dereferenced type s32,
// the result is "[$vr5.p32+0].s32". A displacement of -8 prints as "+-8".
inline std::string opnd_text(Opnd opnd) {
  if (is_null(opnd)) return "-";
  if (is_virtual_reg(opnd)) return "$vr" + std::to_string(get_reg(opnd)) + "." + type_name(get_type(opnd));
  if (is_hard_reg(opnd)) return std::string("%") + x86::kRegisters[get_reg(opnd)].name + "." + type_name(get_type(opnd));
  // A variable prints as its bare name, so a golden listing does not show the type it is accessed
  // with.
  if (is_var(opnd)) return get_var(opnd)->get_name().c_str();
  if (is_immed_integer(opnd)) return "$" + get_immed_int(opnd).to_string() + "." + type_name(get_type(opnd));
  if (is_immed_string(opnd)) return std::string("$\"") + get_immed_string(opnd).c_str() + "\"." + type_name(get_type(opnd));
  if (is_addr_sym(opnd)) return std::string("&") + get_sym(opnd)->get_name().c_str();
  // Stays empty when the address has no dereferenced type, and the closing bracket then ends the
  // text.
  std::string deref = get_deref_type(opnd) ? "." + type_name(get_deref_type(opnd)) : "";
  if (BaseDispOpnd view{opnd}; view.is_valid())
    return "[" + opnd_text(view.get_base()) + "+" + get_immed_int(view.get_disp()).to_string() + "]" + deref;
  if (SymDispOpnd view{opnd}; view.is_valid())
    return "[" + opnd_text(view.get_sym_addr()) + "+" + get_immed_int(view.get_disp()).to_string() + "]" + deref;
  // The displacement is itself an operand here, so it prints with its own prefix or type, unlike
  // the bare number in the two forms above.
  if (IndexScaleDispOpnd view{opnd}; view.is_valid())
    return "[" + opnd_text(view.get_index()) + "*" + get_immed_int(view.get_scale()).to_string() + "+" +
           opnd_text(view.get_disp()) + "]" + deref;
  // An operand of another kind does not stop the listing; it shows up as a mismatch with the
  // golden text.
  return "?";
}

// Walks the registers by number, so the text does not depend on the order in which they were put
// into the set.
inline std::string regs_text(const NatSetDense& set) {
  std::string out;
  for (int r = 0; r < x86::kRegisterCount; ++r)
    if (set.get_bit(r)) out += std::string(out.empty() ? "" : " ") + x86::kRegisters[r].name;
  return out;
}

// The notes a listing shows, in a fixed order.
inline std::string notes_text(Instr* instr) {
  std::string out;
  // Prints the first value of the comment note and no further ones.
  if (auto* c = static_cast<ListNote<IdString>*>(get_note(instr, k_comment))) out += " # " + std::string(c->get_value(0).c_str());
  // For this note and the two after it the listing shows that the note is there, not what it
  // holds.
  if (has_note(instr, k_instr_opcode_exts)) out += " {rep}";
  if (has_note(instr, k_mbr_index_def)) out += " {mbr_index_def}";
  if (has_note(instr, k_instr_mbr_tgts)) out += " {mbr}";
  if (auto* d = static_cast<NatSetNote*>(get_note(instr, k_regs_defd))) out += " {defd " + regs_text(d->get_set()) + "}";
  if (auto* u = static_cast<NatSetNote*>(get_note(instr, k_regs_used))) out += " {used " + regs_text(u->get_set()) + "}";
  // Lists the types held in the note, for example "{ret s32}"; an empty list still prints "{ret}".
  if (auto* r = static_cast<ListNote<AnnotableObject*>*>(get_note(instr, k_instr_ret))) {
    out += " {ret";
    for (AnnotableObject* t : r->values()) out += " " + type_name(static_cast<Type*>(t));
    out += "}";
  }
  if (has_note(instr, k_incomplete_proc_exit)) out += " {exit}";
  if (has_note(instr, k_proc_entry)) out += " {entry}";
  return out;
}

inline std::string instr_text(Instr* instr) {
  int opcode = get_instr_opcode(instr);
  // A label returns early, so notes attached to it do not appear in the listing.
  if (is_label(instr)) return std::string(get_label_sym(instr)->get_name().c_str()) + ":";
  std::string out = opcode == 0 ? "null" : x86::kOpcodeNames[opcode];
  std::string dsts, srcs;
  for (int i = 0; i < dsts_size(instr); ++i) dsts += (i ? ", " : "") + opnd_text(get_dst(instr, i));
  for (int i = 0; i < srcs_size(instr); ++i) srcs += (i ? ", " : "") + opnd_text(get_src(instr, i));
  if (!dsts.empty()) out += " " + dsts;
  // The arrow needs both sides: an instruction with sources but no destination prints them right
  // after its name.
  if (!dsts.empty() && !srcs.empty()) out += " <-";
  if (!srcs.empty()) out += " " + srcs;
  // A control transfer may have no target, as a return built with a null one, so the pointer is
  // tested before its name is read.
  if (is_cti(instr) && get_target(instr)) out += std::string(" -> ") + get_target(instr)->get_name().c_str();
  return out + notes_text(instr);
}

inline std::string listing(InstrList* list) {
  std::string out;
  for (InstrHandle h = instrs_begin(list); h != instrs_end(list); ++h) out += instr_text(*h) + "\n";
  return out;
}

// Ends each line with a newline just as listing does, so the two strings compare directly and an
// empty vector matches an empty list.
inline std::string lines(const std::vector<std::string>& golden) {
  std::string out;
  for (const std::string& line : golden) out += line + "\n";
  return out;
}

// Runs the x87 instructions of a listing on doubles, skipping the others:
// variables are read from and written to `memory`.
// A call whose registers changed include st returns memory["result"].
inline void run_x87(InstrList* list, std::map<std::string, double>& memory) {
  // A push inserts at the front and a pop erases there, so st(i) is index i. Access through at()
  // throws on a stack that is too shallow instead of reading past its end.
  std::vector<double> st;  // st[0] is the top
  auto depth = [](Opnd o) { return get_reg(o) - x86::kSt0; };
  // Drops the "&" of a symbol address, so x and &x share the entry "x". Other memory operands are
  // keyed by their listing text.
  auto key = [](Opnd o) { return is_addr_sym(o) ? std::string(get_sym(o)->get_name().c_str()) : opnd_text(o); };
  // Runs straight through in list order: labels are skipped and branches are not followed.
  for (InstrHandle h = instrs_begin(list); h != instrs_end(list); ++h) {
    Instr* i = *h;
    int op = get_instr_opcode(i);
    if (op == x86::kFld) {
      Opnd s = get_src(i, 0);
      // A register source is read at its depth before the push moves it. A name the test did not
      // put into memory throws.
      st.insert(st.begin(), is_reg(s) ? st.at(depth(s)) : memory.at(key(s)));
    } else if (op == x86::kFldz || op == x86::kFld1) {
      st.insert(st.begin(), op == x86::kFldz ? 0.0 : 1.0);
    } else if (op == x86::kFxch) {
      std::swap(st.at(0), st.at(depth(get_src(i, 0))));
    } else if (op == x86::kFaddp || op == x86::kFsubrp || op == x86::kFmulp || op == x86::kFdivrp) {
      // The result goes into st(i) before the top is popped, so it ends up one place higher. With
      // 2 on top of 10, fsubrp on st(1) computes 10 - 2 and leaves 8.
      double& d = st.at(depth(get_dst(i, 0)));
      d = op == x86::kFaddp ? d + st[0] : op == x86::kFsubrp ? d - st[0] : op == x86::kFmulp ? d * st[0] : d / st[0];
      st.erase(st.begin());
    } else if (op == x86::kFsubp || op == x86::kFdivp) {
      // The reversed forms: st(i) := st op st(i).
      double& d = st.at(depth(get_dst(i, 0)));
      // With the same 2 on top of 10, fsubp on st(1) computes 2 - 10 and leaves -8.
      d = op == x86::kFsubp ? st[0] - d : st[0] / d;
      st.erase(st.begin());
    } else if (op == x86::kFchs) {
      st.at(0) = -st.at(0);
    } else if (op == x86::kFabs) {
      st.at(0) = std::fabs(st.at(0));
    } else if (op == x86::kFcompp) {
      // Records what was compared: st(1), the first operand, with st.
      memory["compared0"] = st.at(1);
      // With 3 on top of 5, compared0 becomes 5 and compared1 becomes 3, and both values are
      // popped.
      memory["compared1"] = st.at(0);
      st.erase(st.begin(), st.begin() + 2);
    } else if (op == x86::kFstp) {
      memory[key(get_dst(i, 0))] = st.at(0);
      st.erase(st.begin());
    } else if (op == x86::kFfree) {
      st.erase(st.begin() + depth(get_src(i, 0)));
    } else if (op == x86::kCall) {
      auto* defined = static_cast<NatSetNote*>(get_note(i, k_regs_defd));
      // A call without the note, or whose set lacks st, leaves the stack as it is.
      if (defined && defined->get_set().get_bit(x86::kSt0)) st.insert(st.begin(), memory.at("result"));
    }
  }
  // Reports a missing pop in the calling test without ending it.
  EXPECT_TRUE(st.empty()) << "values left on the x87 stack";
}

// The initialiser runs once, on the first call, and builds the World before the x86 part is set up
// in its environment. Tests share the resulting context.
inline x86::SuifVmContextX86& x86_context() {
  static x86::SuifVmContextX86* context = [] {
    world();
    x86::init_x86(world().env);
    return dynamic_cast<x86::SuifVmContextX86*>(x86::create_x86_context());
  }();
  return *context;
}

// One procedure per test, translated through the x86 context.
class X86Select : public ::testing::Test {
protected:
  void SetUp() override {
    static int serial = 0;
    x86_context();
    // Has to come before target_code_gen below, which gets its generator from the current context.
    set_current_context(&x86_context());
    name = "proc" + std::to_string(++serial);
    proc = world().procedure(name.c_str());
    auto* frame = new StackFrameInfoNote();
    frame->is_leaf = true;
    // init fails its check on a procedure without this note.
    set_note(proc, k_stack_frame_info, frame);
    body = new_instr_list();
    set_body(proc, body);
    cg = static_cast<x86::CodeGenX86*>(target_code_gen());
  }
  void TearDown() override {
    defocus_procedure(proc);
    // The file block names suifvm as its target library, so tests that run later in the same
    // process find the machine-independent context again.
    set_current_context(find_context(world().file_block));
  }

  Opnd vr(Type* type) { return make_vr_opnd(type); }
  VariableSymbol* var(const char* var_name, Type* type) { return world().variable(var_name, type); }
  // Makes a new variable symbol on each call. To use one variable twice, a test keeps the operand
  // or the symbol instead of passing the name again.
  Opnd v(const char* var_name, Type* type) { return make_var_opnd(var(var_name, type)); }
  Opnd imm(long value, Type* type) { return make_immed_int_opnd(value, type); }
  Opnd mem(Opnd base, Type* type) { return make_base_disp_opnd(base, imm(0, t_s32()), type); }
  void add(Instr* instr) { append(body, instr); }

  // Translates the body and returns the listing of the result.
  std::string translate() {
    // The steps work on the same procedure in this order. The result replaces the content of body,
    // so a second call would start from x86 instructions.
    cg->init(proc);
    cg->prepare_unit(proc);
    cg->translate_list(proc, body);
    cg->finish(proc);
    return listing(body);
  }
  // The check that translating fails: its message, then " @" and the
  // source and line that its report names.
  std::string failing_check() {
    std::string report;
    std::string message = failure_of([&] { translate(); }, &report);
    size_t file = report.find("file `");
    // Covers the case where nothing failed, which leaves the report empty and the message "<no
    // error>", and reports that name no source.
    if (file == std::string::npos) return message;
    size_t quote = report.find('\'', file);
    size_t line = report.find(", line ", quote);
    size_t end = report.find_first_not_of("0123456789", line + 7);
    return message + " @" + report.substr(file + 6, quote - file - 6) + ":" + report.substr(line + 7, end - line - 7);
  }
  // Looks the note up again on each call, so after translate it shows what finish left on the
  // procedure.
  StackFrameInfoNote* frame() { return static_cast<StackFrameInfoNote*>(get_note(proc, k_stack_frame_info)); }

  std::string name;
  ProcedureDefinition* proc = nullptr;
  InstrList* body = nullptr;
  x86::CodeGenX86* cg = nullptr;
};

}  // namespace x86_select
