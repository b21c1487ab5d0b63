// Selected code allocated by the linear-scan allocator, run: procedures of
// the machine-independent set go through x86 selection, il2cfg, lsra,
// cfg2il, frame finalisation and the encoder, and are called as C
// functions; each result is compared with the same function in C++.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <functional>

#include "../backend/be_x86_select.h"
#include "asmsuif_386/asm_state.h"
#include "asmsuif_386/procedure.h"
#include "cfg/conversion_passes.h"
#include "fin/suif_pass.h"
#include "lsra/lsra.h"
#include "x86_reference_functions.h"

using namespace x86_select;
using namespace reference;
namespace vm = suifvm;

namespace {

using IntFunction = int (*)(int, int);

// The function-local static runs its lambda once, on the first call, so the three init calls on
// the shared environment come before the allocator is constructed and are not repeated. Later
// tests get the same object, which is why build() calls initialize() again for each procedure.
LsraAllocator& allocator() {
  static LsraAllocator* instance = [] {
    init_lsra(world().env);
    init_il2cfg(world().env);
    init_cfg2il(world().env);
    auto* a = new LsraAllocator();
    return a;
  }();
  return *instance;
}

class AllocatedExec : public X86Select {
protected:
  // The symbol goes into both the procedure's symbol table and its formal parameter list. The
  // order of calls to this helper sets the argument order, so it has to match the order in which
  // IntFunction is called.
  ParameterSymbol* parameter(const char* param_name) {
    auto* p = create_parameter_symbol(world().env, get_qualified_type_of(t_s32()), param_name, false);
    proc->get_symbol_table()->add_symbol(p);
    proc->append_formal_parameter(p);
    return p;
  }
  // Emits a load into a fresh virtual register. A body can then overwrite that register, as the
  // loops below do with their counters, without storing to the parameter itself.
  Opnd read(ParameterSymbol* param) {
    Opnd reg = vr(t_s32());
    add(new_instr_alm(reg, vm::LOD, make_addr_sym_opnd(param)));
    return reg;
  }
  // The load is emitted at the moment of the call. When constant() appears as an argument of
  // another add(), its LDC is therefore appended first and the value is ready for the instruction
  // that uses it.
  Opnd constant(long value) {
    Opnd reg = vr(t_s32());
    add(new_instr_alm(reg, vm::LDC, imm(value, t_s32())));
    return reg;
  }
  CodeLabelSymbol* label(const char* suffix) { return world().label((name + "_" + suffix).c_str()); }

  // Selects, allocates, finalises and encodes the body into executable
  // memory; returns the procedure's address.
  IntFunction build() {
    translate();
    prepend(body, marker_with_proc_entry());
    allocator().initialize();
    il2cfg_convert(proc, false, false, false);
    allocator().do_opt_unit(proc);
    cfg2il_convert(proc);
    // The body is fetched from the procedure again, because the trip through the flow graph and
    // back may leave a different list from the one `body` named before.
    body = ir_cast<InstrList>(get_body(proc));
    for (InstrHandle h = instrs_begin(body); h != instrs_end(body); ++h) {
      // The filter hands every operand back unchanged, so map_opnds serves purely as a walk over
      // the operands of each instruction.
      struct NoVirtual : OpndFilter {
        Opnd operator()(Opnd opnd, bool) override {
          EXPECT_FALSE(is_virtual_reg(opnd)) << "a virtual register survived allocation";
          return opnd;
        }
      } check;
      map_opnds(*h, check);
    }
    fin_unit(target_code_fin(), proc);
    // Starting from a fresh global state makes position count this procedure's bytes alone, so the
    // copy below starts at its first byte.
    asm386::g_asm = asm386::AsmState();
    asm386::asm_procedure_code(body, false, asm386::ProcedureListeners());
    size_t size = asm386::g_asm.position;
    EXPECT_LT(size, 4096u);
    // The bytes are copied as encoded, with no relocation step, and the start of the mapping is
    // taken as the entry point. Bodies built here therefore keep to parameters, registers and
    // their own labels.
    code = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    std::memcpy(code, asm386::g_asm.buffer.data(), size);
    return reinterpret_cast<IntFunction>(code);
  }
  void TearDown() override {
    // A test that never reached build() has a null pointer here and nothing to unmap. The length
    // matches the one given to mmap.
    if (code) munmap(code, 4096);
    X86Select::TearDown();
  }

  void* code = nullptr;
};

// Euclid by subtraction, with both values updated in place across the back edges. For 84 and 120:
// b becomes 36, a 48 then 12, b 24 then 12, and the equal pair leaves with 12. Inputs must be
// positive, since subtracting zero would never bring the two together.
TEST_F(AllocatedExec, GcdLoop) {
  Opnd a = read(parameter("a")), b = read(parameter("b"));
  CodeLabelSymbol *top = label("top"), *less = label("less"), *done = label("done");
  add(new_instr_label(top));
  add(new_instr_cti(vm::BEQ, done, a, b));
  add(new_instr_cti(vm::BLT, less, a, b));
  add(new_instr_alm(a, vm::SUB, a, b));
  add(new_instr_cti(vm::JMP, top));
  add(new_instr_label(less));
  add(new_instr_alm(b, vm::SUB, b, a));
  add(new_instr_cti(vm::JMP, top));
  add(new_instr_label(done));
  add(new_instr_cti(vm::RET, nullptr, a));
  IntFunction f = build();
  for (auto p : {std::make_pair(84, 120), std::make_pair(17, 5), std::make_pair(9, 9), std::make_pair(1071, 462)})
    EXPECT_EQ(f(p.first, p.second), gcd_ref(p.first, p.second)) << p.first << ", " << p.second;
}

TEST_F(AllocatedExec, FibonacciLoop) {
  Opnd n = read(parameter("n"));
  // This parameter is never read. It gives the procedure the two-argument shape of IntFunction,
  // and the calls below pass 0 for it.
  parameter("unused");
  Opnd a = constant(0), b = constant(1), one = constant(1), zero = constant(0), t = vr(t_s32());
  CodeLabelSymbol *top = label("top"), *done = label("done");
  add(new_instr_label(top));
  // Testing before the first step makes n = 0 return the initial a, which is 0. Each pass moves
  // the pair on by one, so n = 10 leaves with a = 55.
  add(new_instr_cti(vm::BLE, done, n, zero));
  // The sum needs a register of its own, because a must still receive the old b before b is
  // replaced.
  add(new_instr_alm(t, vm::ADD, a, b));
  add(new_instr_alm(a, vm::MOV, b));
  add(new_instr_alm(b, vm::MOV, t));
  add(new_instr_alm(n, vm::SUB, n, one));
  add(new_instr_cti(vm::JMP, top));
  add(new_instr_label(done));
  add(new_instr_cti(vm::RET, nullptr, a));
  IntFunction f = build();
  for (int k : {0, 1, 2, 10, 30}) EXPECT_EQ(f(k, 0), fib_ref(k)) << k;
}

// All ten products stay live across the branch, more than the eight general registers of 32-bit
// x86 can hold, so some have to live in memory. For x = 2 and y = 7 they run 9, 11, up to 27.
TEST_F(AllocatedExec, TenValuesAcrossABranch) {
  Opnd x = read(parameter("x")), y = read(parameter("y"));
  std::vector<Opnd> v;
  for (int i = 0; i < 10; ++i) {
    Opnd r = vr(t_s32());
    add(new_instr_alm(r, vm::MUL, x, constant(i + 1)));
    add(new_instr_alm(r, vm::ADD, r, y));
    v.push_back(r);
  }
  CodeLabelSymbol* other = label("other");
  // Zeroed ahead of the branch so that both arms start from the same value. The pairs (2, 7) and
  // (11, 40) fall through, while (7, 2) and (-3, -3) jump.
  Opnd t = constant(0);
  add(new_instr_cti(vm::BGE, other, x, y));
  for (int i = 0; i < 10; ++i) {
    add(new_instr_alm(t, vm::MUL, t, constant(3)));
    add(new_instr_alm(t, vm::ADD, t, v[i]));
  }
  add(new_instr_cti(vm::RET, nullptr, t));
  add(new_instr_label(other));
  // This arm uses the values in the opposite order from the other, with a different multiplier and
  // a subtraction, so a value fetched from the wrong place changes the result.
  for (int i = 9; i >= 0; --i) {
    add(new_instr_alm(t, vm::MUL, t, constant(5)));
    add(new_instr_alm(t, vm::SUB, t, v[i]));
  }
  add(new_instr_cti(vm::RET, nullptr, t));
  IntFunction f = build();
  for (auto p : {std::make_pair(2, 7), std::make_pair(7, 2), std::make_pair(-3, -3), std::make_pair(11, 40)})
    EXPECT_EQ(f(p.first, p.second), pressure_ref(p.first, p.second)) << p.first << ", " << p.second;
}

// Eight accumulators carried around a loop whose latch is its own node.
int loop_reference(int n, int seed) {
  int a[8];
  for (int i = 0; i < 8; ++i) a[i] = seed + i;
  int s = 0;
  // The test is at the bottom, so the body runs once even for n = 1. With seed 3 that single pass
  // adds 3 through 10 and returns 52.
  do {
    for (int i = 0; i < 8; ++i) s += a[i];
    if (s <= 100000) a[0] += 1;
    a[7] -= 2;
    n -= 1;
  } while (n > 0);
  return s;
}

TEST_F(AllocatedExec, EightValuesAroundALoop) {
  Opnd n = read(parameter("n")), seed = read(parameter("seed"));
  std::vector<Opnd> a;
  for (int i = 0; i < 8; ++i) {
    Opnd r = vr(t_s32());
    add(new_instr_alm(r, vm::ADD, seed, constant(i)));
    a.push_back(r);
  }
  // With these five, the counter and the eight accumulators, fourteen values are live around the
  // loop.
  Opnd s = constant(0), limit = constant(100000), one = constant(1), two = constant(2), zero = constant(0);
  CodeLabelSymbol *top = label("top"), *latch = label("latch");
  add(new_instr_label(top));
  for (int i = 0; i < 8; ++i) add(new_instr_alm(s, vm::ADD, s, a[i]));
  // Taking this branch skips only the increment of a[0], so the latch is reached by two paths that
  // must agree on where each value is kept. With n = 40 and seed 1000 the sum passes 100000 in the
  // thirteenth round, so that case uses both paths; the other two never jump here.
  add(new_instr_cti(vm::BGT, latch, s, limit));
  add(new_instr_alm(a[0], vm::ADD, a[0], one));
  add(new_instr_label(latch));
  add(new_instr_alm(a[7], vm::SUB, a[7], two));
  add(new_instr_alm(n, vm::SUB, n, one));
  add(new_instr_cti(vm::BGT, top, n, zero));
  add(new_instr_cti(vm::RET, nullptr, s));
  IntFunction f = build();
  for (auto p : {std::make_pair(1, 3), std::make_pair(5, -4), std::make_pair(40, 1000)})
    EXPECT_EQ(f(p.first, p.second), loop_reference(p.first, p.second)) << p.first << ", " << p.second;
}

} // namespace
