// The passes il2cfg and cfg2il: body conversion both ways, annotations
// carried across, bodies already in form left alone, and the checks that
// the back-end passes share for file sets and file blocks.
#include <gtest/gtest.h>

#include "be_world.h"
#include "cfg/conversion_passes.h"
#include "lsra/lsra.h"
#include "machine/util.h"

namespace {

// Converts a six-instruction procedure body between list and graph form and checks the notes, node
// counts and object identity of the result, then runs the file-set and file-block steps of three
// passes on made-up file sets. Tests put the body on proc with set_body, convert it in place and
// read it back with get_body. The environment behind world() is shared, so a test that moves the
// focus or the generic types has to put them back.
class CfgPasses : public BeProcedureTest {
protected:
  CfgPasses() : BeProcedureTest("cfg_passes", "P") {}
  void SetUp() override {
    init_il2cfg(world().env);
    init_cfg2il(world().env);
    init_lsra(world().env);
    BeProcedureTest::SetUp();
  }
  // entry; x := 1; if c goto skip; x := 2; skip: return x
  InstrList* program() {
    InstrList* list = new_instr_list();
    for (Instr* instr : {marker_with_proc_entry(), new_instr_alm(r("x"), vm::LDC, make_immed_int_opnd(1, type_s32())),
                         new_instr_cti(vm::BTRUE, l("skip"), r("c")),
                         new_instr_alm(r("x"), vm::LDC, make_immed_int_opnd(2, type_s32())),
                         new_instr_label(l("skip")), new_instr_cti(vm::RET, nullptr, r("x"))})
      append(list, instr);
    return list;
  }
  // Operands are left out, so two lists compare equal when their instructions have the same
  // opcodes in the same order.
  std::vector<int> opcodes(InstrList* list) {
    std::vector<int> result;
    for (Instr* instr : list->get_instructions_list()) result.push_back(get_instr_opcode(instr));
    return result;
  }
};

TEST_F(CfgPasses, RoundTripCarriesTheBodyNotes) {
  IdString key("cfg_pass_test_note");
  InstrList* list = program();
  std::vector<int> before = opcodes(list);
  // Two notes under one key: get_note returns the first, 41, so the checks below need both the
  // count of 2 and this value to show that nothing was lost or reordered.
  set_note(list, key, new OneNote<long>(41));
  set_note(list, key, new OneNote<long>(42));
  proc->set_body(list);
  set_note(proc, key, new OneNote<long>(7));

  il2cfg_convert(proc, false, false, false);
  Cfg* cfg = ir_cast<Cfg>(get_body(proc));
  ASSERT_NE(cfg, nullptr);
  EXPECT_EQ(num_nodes(cfg), 5); // entry, three blocks, exit
  EXPECT_EQ(cfg->num_annotes(), 2);
  EXPECT_EQ(static_cast<OneNote<long>*>(get_note(cfg, key))->get_value(), 41);

  cfg2il_convert(proc);
  InstrList* back = ir_cast<InstrList>(get_body(proc));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(opcodes(back), before);
  EXPECT_EQ(back->num_annotes(), 2);
  EXPECT_EQ(static_cast<OneNote<long>*>(get_note(back, key))->get_value(), 41);
  EXPECT_EQ(proc->num_annotes(), 1); // the procedure's own notes are not touched
}

TEST_F(CfgPasses, BodiesAlreadyInFormAreKeptOrReshaped) {
  proc->set_body(program());
  il2cfg_convert(proc, false, false, false);
  Cfg* cfg = ir_cast<Cfg>(get_body(proc));
  int nodes = num_nodes(cfg);
  il2cfg_convert(proc, false, false, false);
  EXPECT_EQ(get_body(proc), cfg);
  EXPECT_EQ(num_nodes(cfg), nodes);
  // Changed flags reshape the existing graph instead of building another one. The six instructions
  // get a node each, and with entry and exit that makes 8, against 5 in block mode.
  il2cfg_convert(proc, false, false, true); // one node per instruction
  EXPECT_EQ(get_body(proc), cfg);
  EXPECT_TRUE(cfg->get_break_at_instr());
  EXPECT_EQ(num_nodes(cfg), 8);

  cfg2il_convert(proc);
  AnyBody* list = get_body(proc);
  cfg2il_convert(proc);
  EXPECT_EQ(get_body(proc), list);
}

TEST_F(CfgPasses, BodiesOfAnotherFormAreRefused) {
  proc->set_body(create_statement_list(world().env));
  // failure_of returns the message text; the report also holds the source location, which is
  // checked separately.
  std::string report;
  EXPECT_EQ(failure_of([&] { il2cfg_convert(proc, false, false, false); }, &report),
            "expected OptUnit body in InstrList form");
  EXPECT_NE(report.find("file `cfg/il2cfg/il2cfg'"), std::string::npos) << report;
  EXPECT_EQ(failure_of([&] { cfg2il_convert(proc); }), "expected OptUnit body in Cfg form");
}

TEST_F(CfgPasses, Il2cfgOptionsReachTheGraph) {
  Il2cfgSuifPass pass(world().env);
  pass.initialize();
  TokenStream tokens{std::string("il2cfg -break_at_instr -keep_layout")};
  ASSERT_TRUE(pass.parse_command_line(&tokens));
  proc->set_body(program());
  // The pass is started with proc out of focus; the focus is set again before the body is
  // examined.
  defocus_procedure(proc);
  pass.do_procedure_definition(proc);
  focus_procedure(proc);
  Cfg* cfg = ir_cast<Cfg>(get_body(proc));
  ASSERT_NE(cfg, nullptr);
  EXPECT_TRUE(cfg->get_break_at_instr());
  EXPECT_TRUE(cfg->get_keep_layout());
  EXPECT_FALSE(cfg->get_break_at_call());
}

// The file-set and file-block steps of the three passes.
struct PassCase {
  const char* command;
  int file_blocks;
  bool generic_types;
  const char* failure;
};

// A name other than il2cfg or cfg2il gives the lsra pass. The caller owns the result, which is
// already initialized and ready for parse_command_line.
PipelinablePass* make_pass(const std::string& name) {
  PipelinablePass* pass;
  if (name == "il2cfg")
    pass = new Il2cfgSuifPass(world().env);
  else if (name == "cfg2il")
    pass = new Cfg2ilSuifPass(world().env);
  else
    pass = new LsraSuifPass(world().env);
  pass->initialize();
  return pass;
}

// Without with_types the file set lacks the k_generic_types note, which is what the last PassCase
// needs. The caller deletes the file set.
FileSetBlock* file_set_of(int file_blocks, bool with_types) {
  SuifEnv* env = world().env;
  FileSetBlock* file_set =
      create_file_set_block(env, create_basic_symbol_table(env, nullptr), create_basic_symbol_table(env, nullptr));
  for (int i = 0; i < file_blocks; ++i)
    file_set->append_file_block(create_file_block(
        env, "f.vhd", create_basic_symbol_table(env, file_set->get_file_set_symbol_table()), create_definition_block(env)));
  if (with_types) {
    auto* types = new ListNote<AnnotableObject*>();
    for (Type* type : generic_types) types->append(type);
    set_note(file_set, k_generic_types, types);
  }
  return file_set;
}

// The three passes must give the same messages. A named output file allows a single file block, so
// out.x with 2 blocks fails while an empty name with 2 passes. The file blocks carry no target_lib
// note, so do_file_block fails in each case, even where the file-set step succeeded.
TEST_F(CfgPasses, SharedFileSetAndFileBlockChecks) {
  const std::vector<PassCase> cases = {
      {"out.x", 2, true, "Command-line output file => file set must be a singleton"},
      {"out.x", 1, true, "<no error>"},
      {"", 2, true, "<no error>"},
      {"out.x", 1, false, "Missing k_generic_types note on FileSetBlock"},
  };
  for (const char* name : {"il2cfg", "cfg2il", "lsra"}) {
    for (const PassCase& c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.command + " with " + std::to_string(c.file_blocks) + " file blocks");
      std::unique_ptr<PipelinablePass> pass(make_pass(name));
      TokenStream tokens{std::string(name) + " " + c.command};
      ASSERT_TRUE(pass->parse_command_line(&tokens));
      FileSetBlock* file_set = file_set_of(c.file_blocks, c.generic_types);
      EXPECT_EQ(failure_of([&] { pass->do_file_set_block(file_set); }), c.failure);
      EXPECT_EQ(failure_of([&] { pass->do_file_block(file_set->get_file_block(0)); }),
                "expected target_lib annotation on file block");
      delete_ir_object(file_set);
    }
    std::unique_ptr<PipelinablePass> pass(make_pass(name));
    TokenStream two_names{std::string(name) + " a b"};
    EXPECT_EQ(failure_of([&] { pass->parse_command_line(&two_names); }), "Too many file names: already have input");
  }
  // The passes ran on file sets that are now deleted, so generic types and focus are pointed back
  // at the shared world before the fixture is torn down.
  load_generic_types(world().file_set);
  focus_file_block(world().file_block);
  focus_procedure(proc);
}

} // namespace
