// The linear-scan register allocator on x86 instruction lists with virtual
// registers: each program is run by a small interpreter before allocation
// and after il2cfg, lsra and cfg2il, and both runs must give the same
// result; the allocated code must hold hard registers only. Further tests
// look at candidates, spill notes, spill-variable numbering, the debug
// output and the checks of the pass.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "be_world.h"
#include "cfg/conversion_passes.h"
#include "lsra/lsra.h"
#include "machine/util.h"
#include "x86/contexts.h"
#include "x86/opcodes.h"
#include "x86/registers.h"

namespace {

using namespace x86;

// Conditional jumps by number.
constexpr int kJg = 133, kJl = 135, kJle = 136;

void use_x86() {
  static bool done = false;
  if (done) return;
  done = true;
  World& w = world();
  init_x86(w.env);
  init_il2cfg(w.env);
  init_cfg2il(w.env);
  init_lsra(w.env);
  delete take_note(w.file_block, k_target_lib);
  set_note(w.file_block, k_target_lib, new OneNote<IdString>("x86"));
  focus_file_block(w.file_block);
}

Opnd imm(long value) { return make_immed_int_opnd(value, type_s32()); }
Opnd hard(int reg) { return make_reg_opnd(reg, type_s32()); }

NatSetNote* reg_note(std::initializer_list<int> regs) {
  auto* note = new NatSetNote();
  NatSetDense set;
  for (int r : regs) set.set_bit(r);
  note->set_set(set);
  return note;
}

// ---------------------------------------------------------------- interpreter
// Runs an instruction list of mov, add, sub, imul, cmp, conditional and
// unconditional jumps, calls and ret. A call leaves 1000 plus a count in
// eax and garbage in ecx and edx. Variables and their address operands
// share one memory keyed by symbol.
class Machine {
public:
  explicit Machine(InstrList* list) {
    for (Instr* instr : list->get_instructions_list()) code_.push_back(instr);
    for (size_t i = 0; i < code_.size(); ++i)
      if (is_label(code_[i])) labels_[get_label_sym(code_[i])] = i;
  }

  // The value in eax at ret; `virtual_seen` tells whether a virtual
  // register or a register variable was read or written.
  long run(std::map<Symbol*, long> memory = {}) {
    memory_ = std::move(memory);
    size_t pc = 0;
    for (int steps = 0; steps < 100000; ++steps) {
      if (pc >= code_.size()) ADD_FAILURE() << "ran off the end";
      if (pc >= code_.size()) return -1;
      Instr* instr = code_[pc++];
      int op = get_instr_opcode(instr);
      if (op == kNull || op == kLabel) continue;
      if (op == kRet) return regs_[kEax];
      if (op == kJmp) {
        pc = target(instr);
        continue;
      }
      if (is_conditional_jump(op)) {
        if (taken(op)) pc = target(instr);
        continue;
      }
      if (op == kCall) {
        regs_[kEax] = 1000 + ++calls_;
        regs_[kEcx] = regs_[kEdx] = -777777;
        continue;
      }
      if (op == kCmp) {
        flags_ = {read(get_src(instr, 0)), read(get_src(instr, 1))};
        continue;
      }
      long a = read(get_src(instr, 0));
      long value = a;
      // The machine's arithmetic wraps; so does the reference's.
      auto b = [&] { return static_cast<unsigned long>(read(get_src(instr, 1))); };
      if (op == kAdd) value = static_cast<long>(static_cast<unsigned long>(a) + b());
      if (op == kSub) value = static_cast<long>(static_cast<unsigned long>(a) - b());
      if (op == kImul) value = static_cast<long>(static_cast<unsigned long>(a) * b());
      write(get_dst(instr, 0), value);
    }
    ADD_FAILURE() << "endless loop";
    return -1;
  }

  bool virtual_seen = false;
  std::map<Symbol*, long> memory_;

private:
  size_t target(Instr* instr) {
    auto found = labels_.find(get_target(instr));
    EXPECT_NE(found, labels_.end());
    return found == labels_.end() ? code_.size() : found->second;
  }
  bool taken(int op) {
    long a = flags_.first, b = flags_.second;
    switch (op) {
      case kJe: case kJz: return a == b;
      case kJne: case 150: return a != b;
      case 133: case 146: return a > b;  // jg, jnle
      case 134: case 145: return a >= b; // jge, jnl
      case 135: case 144: return a < b;  // jl, jnge
      case 136: case 143: return a <= b; // jle, jng
      default: ADD_FAILURE() << "jump " << op; return false;
    }
  }
  long read(Opnd opnd) {
    if (is_immed_integer(opnd)) return get_immed_int(opnd).c_int();
    if (is_hard_reg(opnd)) return read_reg(get_reg(opnd));
    if (is_virtual_reg(opnd)) {
      virtual_seen = true;
      return vregs_[get_reg(opnd)];
    }
    if (is_var(opnd)) {
      VariableSymbol* var = get_var(opnd);
      if (!is_global(var) && !var->get_definition() && !is_addr_taken(var)) virtual_seen = true;
      return memory_[var];
    }
    if (is_addr_sym(opnd)) return memory_[get_sym(opnd)];
    ADD_FAILURE() << "operand kind " << get_kind(opnd);
    return 0;
  }
  void write(Opnd opnd, long value) {
    value = static_cast<int32_t>(value);
    if (is_hard_reg(opnd)) {
      write_reg(get_reg(opnd), value);
    } else if (is_virtual_reg(opnd)) {
      virtual_seen = true;
      vregs_[get_reg(opnd)] = value;
    } else if (is_var(opnd)) {
      VariableSymbol* var = get_var(opnd);
      if (!is_global(var) && !var->get_definition() && !is_addr_taken(var)) virtual_seen = true;
      memory_[var] = value;
    } else if (is_addr_sym(opnd)) {
      memory_[get_sym(opnd)] = value;
    } else {
      ADD_FAILURE() << "destination kind " << get_kind(opnd);
    }
  }

  // Partial registers are the low 16 bits, the low byte or the second byte
  // of their full register, read as signed numbers.
  int shift_of(int reg) { return reg == kAh || reg == kCh || reg == kDh || reg == kBh ? 8 : 0; }
  long read_reg(int reg) {
    uint32_t full = static_cast<uint32_t>(regs_[widen_register(reg)]);
    switch (kRegisters[reg].width) {
      case 8: return static_cast<int8_t>(full >> shift_of(reg));
      case 16: return static_cast<int16_t>(full);
      default: return static_cast<int32_t>(full);
    }
  }
  void write_reg(int reg, long value) {
    uint32_t& full = reinterpret_cast<uint32_t&>(regs_[widen_register(reg)]);
    int width = kRegisters[reg].width;
    uint32_t mask = width == 32 ? 0xffffffffu : ((1u << width) - 1) << shift_of(reg);
    full = (full & ~mask) | ((static_cast<uint32_t>(value) << shift_of(reg)) & mask);
  }

  std::vector<Instr*> code_;
  std::map<Symbol*, size_t> labels_;
  std::map<int, int32_t> regs_;
  std::map<int, long> vregs_;
  std::pair<long, long> flags_;
  int calls_ = 0;
};

// ---------------------------------------------------------------- programs
// Builds x86 code with virtual registers named by text.
struct Builder {
  std::vector<Instr*> code;
  std::map<std::string, Opnd> vrs;
  std::map<std::string, CodeLabelSymbol*> labels;
  std::string prefix;

  Opnd v(const std::string& name) {
    auto& slot = vrs[name];
    if (is_null(slot)) slot = make_vr_opnd(type_s32());
    return slot;
  }
  CodeLabelSymbol* l(const std::string& name) {
    auto& slot = labels[name];
    if (!slot) slot = world().label((prefix + name).c_str());
    return slot;
  }
  void entry() {
    Instr* marker = new_instr_alm(kNull);
    set_note(marker, k_proc_entry, new Note());
    code.push_back(marker);
  }
  void mov(Opnd d, Opnd s) { code.push_back(new_instr_alm(d, kMov, s)); }
  void op(int opcode, Opnd d, Opnd s) { code.push_back(new_instr_alm(d, opcode, d, s)); }
  void cmp(Opnd a, Opnd b) { code.push_back(new_instr_alm(kCmp, a, b)); }
  void jump(int opcode, const std::string& label) { code.push_back(new_instr_cti(opcode, l(label))); }
  void label(const std::string& name) { code.push_back(new_instr_label(l(name))); }
  void call() {
    Instr* call = new_instr_cti(kCall, l("callee"));
    set_note(call, k_regs_defd, reg_note({kEax, kEcx, kEdx}));
    code.push_back(call);
  }
  void ret(Opnd value) {
    mov(hard(kEax), value);
    Instr* ret = new_instr_cti(kRet, nullptr);
    set_note(ret, k_regs_used, reg_note({kEax}));
    code.push_back(ret);
  }
};

using Program = std::function<void(Builder&, long)>;

// Eight values, all live across a conditional branch and used on both
// paths.
void pressure_across_branch(Builder& b, long x) {
  b.entry();
  for (int i = 1; i <= 8; ++i) b.mov(b.v("v" + std::to_string(i)), imm(i * 3 + 1));
  b.mov(b.v("x"), imm(x));
  b.cmp(b.v("x"), imm(5));
  b.jump(kJl, "small");
  b.mov(b.v("t"), b.v("v1"));
  for (int i = 2; i <= 8; ++i) b.op(kAdd, b.v("t"), b.v("v" + std::to_string(i)));
  b.op(kAdd, b.v("t"), b.v("x"));
  b.ret(b.v("t"));
  b.label("small");
  b.mov(b.v("t"), b.v("v8"));
  for (int i = 1; i <= 7; ++i) b.op(i % 2 ? kSub : kImul, b.v("t"), b.v("v" + std::to_string(i)));
  b.op(kSub, b.v("t"), b.v("x"));
  b.ret(b.v("t"));
}

// Eight values live across two calls, which destroy eax, ecx and edx.
void pressure_across_calls(Builder& b, long x) {
  b.entry();
  for (int i = 1; i <= 8; ++i) b.mov(b.v("v" + std::to_string(i)), imm(i * x + 2));
  b.call();
  b.mov(b.v("r"), hard(kEax));
  b.op(kAdd, b.v("v3"), b.v("r"));
  b.call();
  b.mov(b.v("s"), hard(kEax));
  b.mov(b.v("t"), b.v("s"));
  for (int i = 1; i <= 8; ++i) b.op(i == 5 ? kImul : kAdd, b.v("t"), b.v("v" + std::to_string(i)));
  b.ret(b.v("t"));
}

// Eight accumulators updated in a loop; each pass reads them all.
void pressure_in_loop(Builder& b, long n) {
  b.entry();
  for (int i = 1; i <= 8; ++i) b.mov(b.v("a" + std::to_string(i)), imm(i));
  b.mov(b.v("n"), imm(n));
  b.label("top");
  for (int i = 1; i <= 8; ++i) {
    std::string a = "a" + std::to_string(i), next = "a" + std::to_string(i % 8 + 1);
    b.op(kAdd, b.v(a), b.v(next));
  }
  b.cmp(b.v("a3"), imm(400));
  b.jump(kJg, "skip");
  b.op(kAdd, b.v("a1"), imm(7));
  b.label("skip");
  b.op(kSub, b.v("n"), imm(1));
  b.cmp(b.v("n"), imm(0));
  b.jump(kJg, "top");
  b.mov(b.v("t"), b.v("a1"));
  for (int i = 2; i <= 8; ++i) b.op(i % 3 ? kAdd : kSub, b.v("t"), b.v("a" + std::to_string(i)));
  b.ret(b.v("t"));
}

// Eight values used in a loop and not after it: the loop's latch is
// numbered before the loop body, so their registers are given out at the
// latch's jump, which is where the surplus is evicted.
void pressure_at_loop_latch(Builder& b, long n) {
  b.entry();
  for (int i = 1; i <= 8; ++i) b.mov(b.v("v" + std::to_string(i)), imm(i * 5));
  b.mov(b.v("s"), imm(0));
  b.mov(b.v("n"), imm(n));
  b.label("top");
  for (int i = 1; i <= 8; ++i) b.op(i % 4 ? kAdd : kSub, b.v("s"), b.v("v" + std::to_string(i)));
  b.cmp(b.v("s"), imm(1000000));
  b.jump(kJg, "latch");
  b.op(kAdd, b.v("v1"), imm(1));
  b.op(kImul, b.v("v8"), imm(2));
  b.label("latch");
  b.op(kSub, b.v("n"), imm(1));
  b.cmp(b.v("n"), imm(0));
  b.jump(kJg, "top");
  b.ret(b.v("s"));
}

void fibonacci(Builder& b, long n) {
  b.entry();
  b.mov(b.v("a"), imm(0));
  b.mov(b.v("b"), imm(1));
  b.mov(b.v("n"), imm(n));
  b.label("top");
  b.cmp(b.v("n"), imm(0));
  b.jump(kJle, "done");
  b.mov(b.v("t"), b.v("a"));
  b.op(kAdd, b.v("t"), b.v("b"));
  b.mov(b.v("a"), b.v("b"));
  b.mov(b.v("b"), b.v("t"));
  b.op(kSub, b.v("n"), imm(1));
  b.jump(kJmp, "top");
  b.label("done");
  b.ret(b.v("a"));
}

// Subtraction-only gcd with values live around a loop and a call in it.
void gcd_with_call(Builder& b, long a) {
  b.entry();
  b.mov(b.v("a"), imm(a));
  b.mov(b.v("b"), imm(84));
  b.mov(b.v("calls"), imm(0));
  b.label("top");
  b.cmp(b.v("a"), b.v("b"));
  b.jump(kJe, "done");
  b.call();
  b.op(kAdd, b.v("calls"), imm(1));
  b.cmp(b.v("a"), b.v("b"));
  b.jump(kJl, "less");
  b.op(kSub, b.v("a"), b.v("b"));
  b.jump(kJmp, "top");
  b.label("less");
  b.op(kSub, b.v("b"), b.v("a"));
  b.jump(kJmp, "top");
  b.label("done");
  b.op(kImul, b.v("a"), imm(1000));
  b.op(kAdd, b.v("a"), b.v("calls"));
  b.ret(b.v("a"));
}

// ---------------------------------------------------------------- driver
class Lsra : public ::testing::Test {
protected:
  void SetUp() override { use_x86(); }

  // A procedure whose body is the program; not left in focus.
  ProcedureDefinition* make_procedure(const Program& program, long argument, Builder* out = nullptr) {
    static int serial = 0;
    std::string name = "lsra_proc" + std::to_string(++serial);
    ProcedureDefinition* proc = world().procedure(name.c_str());
    set_note(proc, k_stack_frame_info, new StackFrameInfoNote());
    Builder local;
    Builder& b = out ? *out : local;
    b.prefix = name + "_";
    program(b, argument);
    InstrList* list = new_instr_list();
    for (Instr* instr : b.code) append(list, instr);
    proc->set_body(list);
    defocus_procedure(proc);
    return proc;
  }

  LsraSuifPass* new_pass(const char* command) {
    auto* pass = new LsraSuifPass(world().env);
    pass->initialize();
    TokenStream tokens{std::string(command)};
    EXPECT_TRUE(pass->parse_command_line(&tokens));
    pass->do_file_set_block(world().file_set);
    pass->do_file_block(world().file_block);
    return pass;
  }

  void allocate(ProcedureDefinition* proc, LsraSuifPass* pass) {
    focus_procedure(proc);
    il2cfg_convert(proc, false, false, false);
    defocus_procedure(proc);
    pass->do_procedure_definition(proc);
    focus_procedure(proc);
    cfg2il_convert(proc);
    defocus_procedure(proc);
  }

  InstrList* body(ProcedureDefinition* proc) { return ir_cast<InstrList>(get_body(proc)); }
};

// The operands of an instruction, address-expression parts included.
std::vector<Opnd> operands_of_one(Instr* instr) {
  struct Collect : OpndFilter {
    std::vector<Opnd> seen;
    Opnd operator()(Opnd opnd, bool) override {
      seen.push_back(opnd);
      return opnd;
    }
  } collect;
  map_opnds(instr, collect);
  return collect.seen;
}

// A plain listing for failure messages: opcode, destinations, sources.
std::string listing(InstrList* list) {
  std::string text;
  auto name = [](Opnd o) -> std::string {
    if (is_hard_reg(o)) return kRegisters[get_reg(o)].name;
    if (is_virtual_reg(o)) return "$vr" + std::to_string(get_reg(o));
    if (is_immed_integer(o)) return "$" + std::to_string(get_immed_int(o).c_int());
    if (is_addr_sym(o)) return std::string("[") + get_sym(o)->get_name().c_str() + "]";
    if (is_var(o)) return get_var(o)->get_name().c_str();
    return "?";
  };
  for (Instr* instr : list->get_instructions_list()) {
    if (is_label(instr)) {
      text += std::string(get_label_sym(instr)->get_name().c_str()) + ":\n";
      continue;
    }
    text += std::string("  ") + kOpcodeNames[get_instr_opcode(instr)];
    for (int i = 0; i < dsts_size(instr); ++i) text += " " + name(get_dst(instr, i));
    text += " <-";
    for (int i = 0; i < srcs_size(instr); ++i) text += " " + name(get_src(instr, i));
    if (is_cti(instr) && get_target(instr)) text += std::string(" ") + get_target(instr)->get_name().c_str();
    text += "\n";
  }
  return text;
}

std::vector<Opnd> operands_of(InstrList* list) {
  std::vector<Opnd> all;
  for (Instr* instr : list->get_instructions_list())
    for (Opnd opnd : operands_of_one(instr)) all.push_back(opnd);
  return all;
}

struct RunCase {
  const char* name;
  Program program;
  std::vector<long> arguments;
};

TEST_F(Lsra, AllocatedCodeComputesWhatTheVirtualCodeDoes) {
  const std::vector<RunCase> cases = {
      {"8 values across a branch", pressure_across_branch, {2, 9}},
      {"8 values across calls", pressure_across_calls, {1, 5}},
      {"8 accumulators in a loop", pressure_in_loop, {1, 3, 10}},
      {"8 values live at a loop's latch", pressure_at_loop_latch, {1, 4}},
      {"fibonacci", fibonacci, {0, 1, 10}},
      {"gcd with a call in the loop", gcd_with_call, {84, 120, 35}},
  };
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  for (const RunCase& c : cases) {
    for (long argument : c.arguments) {
      SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(argument));
      ProcedureDefinition* proc = make_procedure(c.program, argument);
      Machine before(body(proc));
      long expected = before.run();
      EXPECT_TRUE(before.virtual_seen);
      allocate(proc, pass.get());
      Machine after(body(proc));
      EXPECT_EQ(after.run(), expected) << listing(body(proc));
      EXPECT_FALSE(after.virtual_seen) << "a virtual register survived allocation";
    }
  }
}

TEST_F(Lsra, NothingFollowsTheJumpThatEndsANode) {
  // The eight values live at the latch outnumber the six allocatable
  // registers, so values are evicted at its jump; no spill code may land
  // after the jump, where it would run on one path only.
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  ProcedureDefinition* proc = make_procedure(pressure_at_loop_latch, 3);
  long expected = Machine(body(proc)).run();
  focus_procedure(proc);
  il2cfg_convert(proc, false, false, false);
  defocus_procedure(proc);
  pass->do_procedure_definition(proc);
  EXPECT_GT(pass->allocator().spill_loads() + pass->allocator().spill_stores(), 0);
  Cfg* cfg = ir_cast<Cfg>(get_body(proc));
  ASSERT_NE(cfg, nullptr);
  for (int n = 0; n < num_nodes(cfg); ++n) {
    CfgNode* node = node_at(cfg, n);
    if (get_cti(node)) {
      EXPECT_EQ(node_last_instr(node), get_cti(node)) << "node " << n;
    }
  }
  focus_procedure(proc);
  cfg2il_convert(proc);
  defocus_procedure(proc);
  Machine after(body(proc));
  EXPECT_EQ(after.run(), expected) << listing(body(proc));
}

TEST_F(Lsra, VariablesThatCannotLiveInRegistersGoThroughMemory) {
  Builder b;
  VariableSymbol *global = nullptr, *taken = nullptr, *local = nullptr;
  ProcedureDefinition* proc = make_procedure(
      [&](Builder& code, long) {
        global = create_variable_symbol(world().env, get_qualified_type_of(type_s32()), "lsra_global", false);
        world().file_block->get_symbol_table()->add_symbol(global);
        taken = world().variable("lsra_taken");
        set_addr_taken(taken, true);
        local = world().variable("lsra_local");
        code.entry();
        code.mov(make_var_opnd(local), imm(5));
        code.mov(make_var_opnd(taken), imm(6));
        code.mov(make_var_opnd(global), make_var_opnd(local));
        code.op(kAdd, make_var_opnd(global), make_var_opnd(taken));
        code.ret(make_var_opnd(global));
      },
      0, &b);
  Machine before(body(proc));
  long expected = before.run();
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  allocate(proc, pass.get());
  Machine after(body(proc));
  EXPECT_EQ(expected, 11);
  EXPECT_EQ(after.run(), 11);
  EXPECT_EQ(after.memory_[global], 11);
  int var_operands = 0, global_addresses = 0, taken_addresses = 0;
  for (Opnd opnd : operands_of(body(proc))) {
    if (is_var(opnd)) ++var_operands;
    if (is_addr_sym(opnd) && get_sym(opnd) == global) ++global_addresses;
    if (is_addr_sym(opnd) && get_sym(opnd) == taken) ++taken_addresses;
  }
  EXPECT_EQ(var_operands, 0);
  // The global: written by a store after the first mov, loaded and stored
  // around the add, loaded for the return.
  EXPECT_EQ(global_addresses, 4);
  EXPECT_EQ(taken_addresses, 2);
  // The local lived in a register: no spill loads or stores counted.
  EXPECT_EQ(pass->allocator().spill_loads(), 0);
  EXPECT_EQ(pass->allocator().spill_stores(), 0);
}

TEST_F(Lsra, SpillNotesAndSpillVariableNumbering) {
  for (bool noted : {false, true}) {
    SCOPED_TRACE(noted ? "-note_spills" : "no option");
    std::unique_ptr<LsraSuifPass> pass(new_pass(noted ? "lsra -note_spills" : "lsra"));
    int first = next_spill_number();
    ProcedureDefinition* one = make_procedure(pressure_in_loop, 2);
    allocate(one, pass.get());
    int second = next_spill_number();
    ProcedureDefinition* two = make_procedure(pressure_in_loop, 2);
    allocate(two, pass.get());
    EXPECT_GT(second, first);
    EXPECT_GT(next_spill_number(), second);
    // Spill variables are named on from where the last procedure stopped.
    std::vector<std::string> names;
    for (SymbolTableObject* object : get_proc_symtab(two)->get_symbol_table_object_iterator())
      if (std::string(object->get_name().c_str()).rfind("_spill", 0) == 0) names.push_back(object->get_name().c_str());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "_spill" + std::to_string(second));
    int spills = 0, flagged = 0;
    for (Instr* instr : body(two)->get_instructions_list()) {
      bool spill = false;
      for (Opnd opnd : operands_of_one(instr))
        spill = spill || (is_addr_sym(opnd) && std::string(get_sym(opnd)->get_name().c_str()).rfind("_spill", 0) == 0);
      spills += spill;
      flagged += has_note(instr, k_empty);
    }
    EXPECT_GT(spills, 0);
    EXPECT_EQ(flagged, noted ? spills : 0);
  }
}

} // namespace

namespace {

void tiny_sum(Builder& b, long) {
  b.entry();
  b.mov(b.v("a"), imm(1));
  b.mov(b.v("b"), imm(2));
  b.op(kAdd, b.v("a"), b.v("b"));
  b.ret(b.v("a"));
}

TEST_F(Lsra, IntervalsAndFixedRangesAtDebugLevelThree) {
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra -debug 3"));
  ProcedureDefinition* proc = make_procedure(tiny_sum, 0);
  focus_procedure(proc);
  il2cfg_convert(proc, false, false, false);
  defocus_procedure(proc);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  pass->do_procedure_definition(proc);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  debug_level = 0;
  // Numbered from the return backwards: the return reads eax (0), the
  // move into eax ends its range (1), the add (2) and the two moves (3, 4).
  EXPECT_EQ(out, "$vr0: 1 -> 4\n$vr1: 2 -> 3\neax: 0 -> 1\n");
  std::string name = get_proc_name(proc).c_str();
  EXPECT_EQ(err, "DEBUG (2): Translating procedure \"" + name + "\"\nDEBUG (2): Spills: 0 loads and 0 stores\n");
}

TEST_F(Lsra, DebugProcRaisesTheLevelForTheNamedProcedureOnly) {
  debug_level = 0;
  ProcedureDefinition* quiet = make_procedure(tiny_sum, 0);
  ProcedureDefinition* traced = make_procedure(tiny_sum, 0);
  std::string traced_name = get_proc_name(traced).c_str();
  std::unique_ptr<LsraSuifPass> pass(new_pass(("lsra -debug 2 -debug_proc " + traced_name).c_str()));
  EXPECT_EQ(debug_level, 0);
  for (ProcedureDefinition* proc : {quiet, traced}) {
    focus_procedure(proc);
    il2cfg_convert(proc, false, false, false);
    defocus_procedure(proc);
    testing::internal::CaptureStderr();
    pass->do_procedure_definition(proc);
    std::string err = testing::internal::GetCapturedStderr();
    if (proc == quiet)
      EXPECT_EQ(err, "");
    else
      EXPECT_EQ(err, "DEBUG (2): Translating procedure \"" + traced_name + "\"\nDEBUG (2): Spills: 0 loads and 0 stores\n");
    EXPECT_EQ(debug_level, 0);
  }
}

TEST_F(Lsra, ProcedureChecks) {
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  ProcedureDefinition* list_body = make_procedure(tiny_sum, 0);
  ProcedureDefinition* no_frame = make_procedure(tiny_sum, 0);
  delete take_note(no_frame, k_stack_frame_info);
  focus_procedure(no_frame);
  il2cfg_convert(no_frame, false, false, false);
  defocus_procedure(no_frame);
  EXPECT_EQ(failure_of([&] { pass->allocator().do_opt_unit(list_body); }), "Body is not in CFG form");
  EXPECT_EQ(failure_of([&] { pass->allocator().do_opt_unit(no_frame); }), "Missing stack_frame_info");
}

} // namespace

namespace {

// Registers that replaced operands of `type_bits` bits.
std::vector<int> registers_of_width(InstrList* list, int type_bits) {
  std::vector<int> regs;
  for (Opnd opnd : operands_of(list))
    if (is_hard_reg(opnd) && get_c_bit_size(get_type(opnd)) == type_bits) regs.push_back(get_reg(opnd));
  return regs;
}

TEST_F(Lsra, ValuesLiveAcrossACallGoToCalleeSavedRegisters) {
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  ProcedureDefinition* proc = make_procedure(
      [](Builder& b, long) {
        b.entry();
        b.mov(b.v("x"), imm(3));
        b.mov(b.v("y"), imm(4));
        b.call();
        b.mov(b.v("r"), hard(kEax));
        b.op(kAdd, b.v("r"), b.v("x"));
        b.op(kImul, b.v("r"), b.v("y"));
        b.ret(b.v("r"));
      },
      0);
  long expected = Machine(body(proc)).run();
  allocate(proc, pass.get());
  EXPECT_EQ(Machine(body(proc)).run(), expected);
  EXPECT_EQ(pass->allocator().spill_loads(), 0);
  EXPECT_EQ(pass->allocator().spill_stores(), 0);
  // x and y are the first two moves' destinations.
  auto it = body(proc)->get_instructions_list().begin();
  std::vector<int> homes;
  for (++it; homes.size() < 2; ++it) homes.push_back(get_reg(get_dst(*it, 0)));
  for (int reg : homes) EXPECT_TRUE(reg == kEbx || reg == kEsi || reg == kEdi) << kRegisters[reg].name;
}

// A value copied into another at its last use takes the other's register,
// and the copy of a register to itself is dropped; a copy whose source
// lives on keeps two registers and its move. The move of the result into
// eax for the return stays in both.
TEST_F(Lsra, ACopyAtTheSourcesLastUseSharesItsRegister) {
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  auto register_moves = [](InstrList* list) {
    int count = 0;
    for (Instr* instr : list->get_instructions_list())
      if (get_instr_opcode(instr) == kMov && is_hard_reg(get_src(instr, 0)) && is_hard_reg(get_dst(instr, 0))) {
        EXPECT_NE(get_reg(get_src(instr, 0)), get_reg(get_dst(instr, 0)));
        ++count;
      }
    return count;
  };
  ProcedureDefinition* chain = make_procedure(
      [](Builder& b, long) {
        b.entry();
        b.mov(b.v("a"), imm(5));
        b.mov(b.v("b"), b.v("a"));
        b.op(kAdd, b.v("b"), imm(2));
        b.mov(b.v("c"), b.v("b"));
        b.mov(b.v("d"), b.v("c"));
        b.op(kImul, b.v("d"), imm(3));
        b.ret(b.v("d"));
      },
      0);
  allocate(chain, pass.get());
  EXPECT_EQ(Machine(body(chain)).run(), 21);
  EXPECT_EQ(register_moves(body(chain)), 1) << listing(body(chain));

  ProcedureDefinition* kept = make_procedure(
      [](Builder& b, long) {
        b.entry();
        b.mov(b.v("a"), imm(5));
        b.mov(b.v("b"), b.v("a"));
        b.op(kAdd, b.v("b"), imm(2));
        b.op(kImul, b.v("b"), b.v("a"));
        b.ret(b.v("b"));
      },
      0);
  allocate(kept, pass.get());
  EXPECT_EQ(Machine(body(kept)).run(), 35);
  EXPECT_EQ(register_moves(body(kept)), 2) << listing(body(kept));
}

// Eight words keep the registers busy, so byte values compete with them.
TEST_F(Lsra, ByteValuesGetByteRegisters) {
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  Type* byte = generic_types[slot_i8];
  ProcedureDefinition* proc = make_procedure(
      [byte](Builder& b, long) {
        b.entry();
        for (int i = 1; i <= 8; ++i) b.mov(b.v("w" + std::to_string(i)), imm(i));
        Opnd c1 = make_vr_opnd(byte), c2 = make_vr_opnd(byte);
        b.mov(c1, make_immed_int_opnd(5, byte));
        b.mov(c2, make_immed_int_opnd(6, byte));
        b.op(kAdd, c1, c2);
        b.mov(b.v("t"), b.v("w1"));
        for (int i = 2; i <= 8; ++i) b.op(kAdd, b.v("t"), b.v("w" + std::to_string(i)));
        b.op(kAdd, b.v("t"), c1);
        b.ret(b.v("t"));
      },
      0);
  long expected = Machine(body(proc)).run();
  allocate(proc, pass.get());
  EXPECT_EQ(Machine(body(proc)).run(), expected);
  EXPECT_GT(pass->allocator().spill_loads(), 0);
  std::vector<int> bytes = registers_of_width(body(proc), 8);
  EXPECT_FALSE(bytes.empty());
  for (int reg : bytes) EXPECT_EQ(kRegisters[reg].width, 8) << kRegisters[reg].name;
}

} // namespace

namespace {

// Random structured programs over ten values: arithmetic, if-else
// diamonds, counted loops and calls, nested two deep. Values 0 to 6 are
// virtual registers, 7 and 8 local variables that can live in registers,
// 9 a file-level variable that cannot.
class RandomProgram {
public:
  // With `exits`, statements inside loops may also leave a loop early, go
  // on with an enclosing loop's next pass (VHDL's exit and next) or return
  // from the middle of the loop (as a process does at a wait).
  RandomProgram(Builder& b, unsigned seed, bool exits = false) : b_(b), random_(seed), exits_(exits) {}

  void generate() {
    static int serial = 0;
    std::string suffix = std::to_string(++serial);
    locals_[0] = world().variable(("rand_local_a" + suffix).c_str());
    locals_[1] = world().variable(("rand_local_b" + suffix).c_str());
    global_ = create_variable_symbol(world().env, get_qualified_type_of(type_s32()), ("rand_global" + suffix).c_str(), false);
    world().file_block->get_symbol_table()->add_symbol(global_);
    b_.entry();
    for (int i = 0; i < kValues; ++i) b_.mov(value(i), imm(pick(-50, 50)));
    Opnd t = b_.v("t");
    if (exits_) {
      // The return that loops jump to comes first, so that the walk from
      // the exit enters the loops through it.
      b_.jump(kJmp, "start");
      b_.label("bail");
      b_.mov(t, value(1));
      b_.op(kSub, t, value(2));
      b_.ret(t);
      b_.label("start");
    }
    statements(0);
    b_.mov(t, value(0));
    for (int i = 1; i < kValues; ++i) b_.op(i % 2 ? kAdd : kSub, t, value(i));
    b_.ret(t);
  }

private:
  static constexpr int kValues = 10;
  Opnd value(int i) {
    if (i == 7 || i == 8) return make_var_opnd(locals_[i - 7]);
    if (i == 9) return make_var_opnd(global_);
    return b_.v("v" + std::to_string(i));
  }
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::string fresh(const char* base) { return base + std::to_string(++labels_); }

  void statements(int depth) {
    int count = pick(2, 6);
    for (int k = 0; k < count; ++k) {
      if (exits_ && !loops_.empty() && pick(0, 3) == 0) {
        // A conditional jump to the end of a loop, to its counter's
        // decrement, from any depth of loops inside it, or to a return.
        const auto& loop = loops_[pick(0, static_cast<int>(loops_.size()) - 1)];
        const std::string targets[] = {loop.first, loop.second, "bail"};
        b_.cmp(value(pick(0, kValues - 1)), value(pick(0, kValues - 1)));
        b_.jump(kJl, targets[pick(0, 2)]);
        continue;
      }
      int kind = pick(0, depth < 2 ? 9 : 5);
      if (kind <= 4) {
        static const int ops[] = {kAdd, kSub, kImul};
        int op = ops[pick(0, 2)];
        Opnd source = pick(0, 3) == 0 ? imm(pick(-9, 9)) : value(pick(0, kValues - 1));
        b_.op(op, value(pick(0, kValues - 1)), source);
      } else if (kind == 5) {
        b_.call();
        if (pick(0, 1)) b_.mov(value(pick(0, kValues - 1)), hard(kEax));
      } else if (kind <= 7) {
        std::string other = fresh("else"), end = fresh("end");
        b_.cmp(value(pick(0, kValues - 1)), value(pick(0, kValues - 1)));
        b_.jump(kJl, other);
        statements(depth + 1);
        b_.jump(kJmp, end);
        b_.label(other);
        statements(depth + 1);
        b_.label(end);
      } else {
        std::string top = fresh("top");
        Opnd counter = b_.v(fresh("count"));
        b_.mov(counter, imm(pick(1, 4)));
        b_.label(top);
        std::string latch = exits_ ? fresh("latch") : "", end = exits_ ? fresh("out") : "";
        if (exits_) loops_.emplace_back(latch, end);
        statements(depth + 1);
        if (exits_) {
          loops_.pop_back();
          b_.label(latch);
        }
        b_.op(kSub, counter, imm(1));
        b_.cmp(counter, imm(0));
        b_.jump(kJg, top);
        if (exits_) b_.label(end);
      }
    }
  }

  Builder& b_;
  VariableSymbol* locals_[2] = {};
  VariableSymbol* global_ = nullptr;
  std::mt19937 random_;
  bool exits_;
  std::vector<std::pair<std::string, std::string>> loops_; // (latch, end) of the enclosing loops
  int labels_ = 0;
};

TEST_F(Lsra, RandomProgramsComputeTheSameAfterAllocation) {
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ProcedureDefinition* proc = make_procedure([seed](Builder& b, long) { RandomProgram(b, seed).generate(); }, 0);
    Machine before(body(proc));
    long expected = before.run();
    allocate(proc, pass.get());
    Machine after(body(proc));
    EXPECT_EQ(after.run(), expected) << listing(body(proc));
    EXPECT_FALSE(after.virtual_seen);
  }
}

// Branches out of loops and returns from their middle: the walk from the
// exit then meets parts of a loop in other orders.
TEST_F(Lsra, RandomProgramsWithExitsAndReturnsComputeTheSame) {
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ProcedureDefinition* proc = make_procedure([seed](Builder& b, long) { RandomProgram(b, seed, true).generate(); }, 0);
    Machine before(body(proc));
    long expected = before.run();
    std::string report;
    ASSERT_EQ(failure_of([&] { allocate(proc, pass.get()); }, &report), "<no error>") << report;
    Machine after(body(proc));
    EXPECT_EQ(after.run(), expected) << listing(body(proc));
    EXPECT_FALSE(after.virtual_seen);
  }
}

} // namespace

namespace {

// Five words live at once take five of the six allocatable registers, esi
// or edi among them.
void five_words(Builder& b, long) {
  b.entry();
  for (int i = 1; i <= 5; ++i) b.mov(b.v("w" + std::to_string(i)), imm(i));
  b.mov(b.v("t"), b.v("w1"));
  for (int i = 2; i <= 5; ++i) b.op(kAdd, b.v("t"), b.v("w" + std::to_string(i)));
  b.ret(b.v("t"));
}

// Byte values at the first catalog slots restrict those slots to the
// byte-addressable registers for that procedure only.
void eight_bytes(Builder& b, long) {
  Type* byte = generic_types[slot_i8];
  b.entry();
  std::vector<Opnd> c;
  for (int i = 0; i < 8; ++i) {
    c.push_back(make_vr_opnd(byte));
    b.mov(c.back(), make_immed_int_opnd(i, byte));
  }
  for (int i = 1; i < 8; ++i) b.op(kAdd, c[0], c[i]);
  b.mov(b.v("t"), imm(0));
  b.ret(b.v("t"));
}

// The register classes found in one procedure do not carry over to the
// next one that reuses the same catalog slots.
TEST_F(Lsra, RegisterClassesAreFoundAgainForEachProcedure) {
  std::unique_ptr<LsraSuifPass> fresh(new_pass("lsra"));
  ProcedureDefinition* alone = make_procedure(five_words, 0);
  allocate(alone, fresh.get());
  EXPECT_EQ(fresh->allocator().spill_loads(), 0) << listing(body(alone));

  std::unique_ptr<LsraSuifPass> reused(new_pass("lsra"));
  allocate(make_procedure(eight_bytes, 0), reused.get());
  ProcedureDefinition* after = make_procedure(five_words, 0);
  long expected = Machine(body(after)).run();
  allocate(after, reused.get());
  EXPECT_EQ(Machine(body(after)).run(), expected);
  EXPECT_EQ(reused->allocator().spill_loads(), 0) << listing(body(after));
  EXPECT_EQ(listing(body(after)), listing(body(alone)));
}

} // namespace

namespace {

// A byte value that is set and never read, while seven words are live:
// it can only take a byte register, so the word evicted for it must hold
// one. Each rotation of the words' order puts another word in the
// register that is given up first, esi or edi among them.
TEST_F(Lsra, AByteValueSetWhileSevenWordsAreLiveTakesAByteRegister) {
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  Type* byte = generic_types[slot_i8];
  for (int rotation = 0; rotation < 7; ++rotation) {
    SCOPED_TRACE("rotation " + std::to_string(rotation));
    ProcedureDefinition* proc = make_procedure(
        [byte, rotation](Builder& b, long) {
          b.entry();
          for (int i = 0; i < 7; ++i) b.mov(b.v("w" + std::to_string((i + rotation) % 7)), imm(i + 1));
          b.mov(make_vr_opnd(byte), make_immed_int_opnd(7, byte));
          for (int i = 1; i < 7; ++i) b.op(i % 2 ? kAdd : kImul, b.v("w0"), b.v("w" + std::to_string(i)));
          b.ret(b.v("w0"));
        },
        0);
    long expected = Machine(body(proc)).run();
    std::string report;
    ASSERT_EQ(failure_of([&] { allocate(proc, pass.get()); }, &report), "<no error>") << report;
    EXPECT_EQ(Machine(body(proc)).run(), expected) << listing(body(proc));
    for (int reg : registers_of_width(body(proc), 8)) EXPECT_EQ(kRegisters[reg].width, 8) << kRegisters[reg].name;
  }
}

} // namespace

namespace {

// A loop whose body returns from its middle (as a process loop does at a
// wait): the walk from the exit meets that return first and numbers the
// loop's header, which defines x, before the rest of the body, which reads
// x. Values made and used after the read compete for its register.
void return_in_loop_body(Builder& b, long n, bool return_first) {
  b.entry();
  b.mov(b.v("n"), imm(n));
  b.mov(b.v("s"), imm(0));
  b.label("top");
  b.mov(b.v("x"), b.v("n"));
  b.op(kImul, b.v("x"), imm(7));
  b.cmp(b.v("n"), imm(100));
  b.jump(kJg, "leave");
  for (int i = 1; i <= 4; ++i) {
    b.mov(b.v("y" + std::to_string(i)), b.v("s"));
    b.op(kAdd, b.v("y" + std::to_string(i)), imm(i));
  }
  b.op(kAdd, b.v("s"), b.v("x"));
  for (int i = 1; i <= 4; ++i) b.op(kAdd, b.v("s"), b.v("y" + std::to_string(i)));
  b.op(kSub, b.v("n"), imm(1));
  b.cmp(b.v("n"), imm(0));
  if (return_first) {
    b.jump(kJle, "done");
    b.jump(kJmp, "top");
    b.label("leave");
    b.ret(b.v("x"));
    b.label("done");
    b.ret(b.v("s"));
  } else {
    b.jump(kJg, "top");
    b.ret(b.v("s"));
    b.label("leave");
    b.ret(b.v("x"));
  }
}

TEST_F(Lsra, AValueReadInALoopBodyNumberedAfterItsDefinition) {
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  for (bool return_first : {true, false}) {
    for (long n : {1, 3, 200}) {
      SCOPED_TRACE(std::string(return_first ? "return first" : "return last") + " with " + std::to_string(n));
      ProcedureDefinition* proc =
          make_procedure([return_first](Builder& b, long n) { return_in_loop_body(b, n, return_first); }, n);
      long expected = Machine(body(proc)).run();
      std::string report;
      ASSERT_EQ(failure_of([&] { allocate(proc, pass.get()); }, &report), "<no error>") << report;
      EXPECT_EQ(Machine(body(proc)).run(), expected) << listing(body(proc));
    }
  }
}

} // namespace

namespace {

// More than a thousand candidates in one procedure (an ordinary size for
// a process): every one is classified where it first appears, and the
// run prints nothing.
TEST_F(Lsra, AThousandCandidatesAllocateWithoutWarnings) {
  std::unique_ptr<LsraSuifPass> pass(new_pass("lsra"));
  ProcedureDefinition* proc = make_procedure(
      [](Builder& b, long) {
        b.entry();
        b.mov(b.v("t"), imm(0));
        for (int i = 0; i < 1100; ++i) {
          b.mov(b.v("v" + std::to_string(i)), imm(i % 7));
          b.op(kAdd, b.v("t"), b.v("v" + std::to_string(i)));
        }
        b.ret(b.v("t"));
      },
      0);
  long expected = Machine(body(proc)).run();
  testing::internal::CaptureStderr();
  allocate(proc, pass.get());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Machine(body(proc)).run(), expected);
}

} // namespace
