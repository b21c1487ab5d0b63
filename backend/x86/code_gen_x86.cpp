// The x86 instruction selection: its state per unit.
#include "x86/code_gen_x86.h"

#include "machine/substrate.h"
#include "machine/util.h"
#include "x86/code_gen_x86_util.h"

static const char* const assert_source = "x86/code_gen";

namespace x86 {

CodeGenX86::CodeGenX86() : fp_stack(8) {}

CodeGenX86::~CodeGenX86() {
  for (Instr* load : pending_loads) delete_ir_object(load);
}

void CodeGenX86::init(ProcedureDefinition* unit) {
  CodeGen::init(unit);
  fp_stack = FpStack(8);
  imported_routines.clear();
  fp_stack_safe = new_named_var(get_array_type(type_f64(), 0, 7), "_fp_stack_safe");
}

namespace {
// Integer immediates are encoded in 32 bits: a value outside the int range
// (an unsigned word such as 4294967295) is taken modulo 2^32.
class ImmediateReducer : public OpndFilter {
public:
  Opnd operator()(Opnd opnd, bool) override {
    if (!is_immed_integer(opnd)) return opnd;
    IInteger value = get_immed_int(opnd);
    if (value.is_c_int()) return opnd;
    return make_immed_int_opnd(reduce_to_width(value, 32, true), get_type(opnd));
  }
};
}  // namespace

void CodeGenX86::prepare_unit(ProcedureDefinition* unit) {
  auto* list = ir_cast<InstrList>(unit->get_body());
  if (!list) return;
  ImmediateReducer reducer;
  for (InstrHandle h = instrs_begin(list); h != instrs_end(list); ++h) map_opnds(*h, reducer);
}

void CodeGenX86::finish(ProcedureDefinition* unit) {
  claim_at(48, pending_loads.empty());
  claim(imported_routines.empty(), "address of an imported routine used other than by a call");
  CodeGen::finish(unit);
}

}  // namespace x86
