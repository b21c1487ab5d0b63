// The per-unit driver of "gen".
#include "gen/suif_pass.h"
#include "machine/substrate.h"
#include "machine/util.h"
#include "suifvm/code_gen.h"

// Checks that a procedure's body is an instruction list, then takes it through the target's code
// generator in a fixed order: set-up, preparation, translation and finish.
static const char* const assert_source = "gen/gen";

void gen_unit(CodeGen* code_gen, ProcedureDefinition* unit) {
  debug(3, "Processing unit %s", get_proc_name(unit).c_str());
  auto* body = ir_cast<InstrList>(unit->get_body());
  claim(body != nullptr, "Body is not an InstrList");
  code_gen->init(unit);
  code_gen->prepare_unit(unit);
  code_gen->translate_list(unit, body);
  code_gen->finish(unit);
}
