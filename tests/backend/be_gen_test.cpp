// The pass "gen": the target library of a file block and the driving of
// the target's code generator, with a recording target made here.
#include <gtest/gtest.h>

#include <cstdlib>

#include "be_listing.h"
#include "be_recording_code_gen.h"
#include "be_world.h"
#include "gen/suif_pass.h"

namespace {

// The recording code generator, recording also the calls around the
// translation, and changing the frame facts as a target may.
class UnitRecordingCodeGen : public RecordingCodeGen {
public:
  void init(ProcedureDefinition* unit) override {
    // The base class still has to set itself up for the unit; the call is recorded after that has
    // succeeded.
    CodeGen::init(unit);
    calls.push_back("init");
  }
  void prepare_unit(ProcedureDefinition*) override { calls.push_back("prepare_unit"); }
  void finish(ProcedureDefinition* unit) override {
    // Must be set before CodeGen::finish, which carries it into the procedure's stack frame note.
    // The driving test reads the 12 back from there.
    max_arg_area_ = 12;
    CodeGen::finish(unit);
    calls.push_back("finish");
  }
};

// A target that borrows the SUIF virtual machine's context and replaces only its code generator.
class RecordingContext : public MachineContextSuifVm, public SuifVmContext {
public:
  CodeGen* target_code_gen() override {
    // Made on first request and then kept, so the generator a test fetches after the pass is the
    // one that recorded the calls.
    if (!code_gen_) code_gen_ = new UnitRecordingCodeGen();
    return code_gen_;
  }
};

Context* create_recording_context() { return new RecordingContext(); }

// Registers the pass and the "recording" target on every call, so a test can start with it in any
// order. Tests parse options through one call and run the pass through another, and so depend on
// getting the same pass object back.
GenSuifPass* gen() {
  init_gen(world().env);
  register_context_creator(IdString("recording"), create_recording_context);
  return static_cast<GenSuifPass*>(world().env->get_module_subsystem()->retrieve_module("gen"));
}

void parse(const char* command_line) {
  TokenStream tokens(command_line);
  // A failed ASSERT_TRUE returns from this helper only; the calling test goes on. Options stay
  // until the next parse, and parsing "gen" alone drops a target library named earlier.
  ASSERT_TRUE(gen()->parse_command_line(&tokens));
}

// A file block of its own whose "target_lib" note says `target_lib` (none
// when null), holding one procedure with an instruction list body.
struct GenFile {
  FileBlock* block;
  ProcedureDefinition* proc;

  explicit GenFile(const char* target_lib) {
    SuifEnv* env = world().env;
    // Counts over all tests, so the blocks and procedures added to the shared file set get
    // different names: gen1, gen2 and so on.
    static int serial = 0;
    std::string name = "gen" + std::to_string(++serial);
    block = create_file_block(env, (name + ".vhd").c_str(),
                              create_basic_symbol_table(env, world().file_set->get_file_set_symbol_table()),
                              create_definition_block(env));
    world().file_set->append_file_block(block);
    if (target_lib) set_note(block, k_target_lib, new OneNote<IdString>(IdString(target_lib)));
    auto* type = create_c_procedure_type(env, nullptr, false, false, 0, emptyIdString);
    world().file_set->get_external_symbol_table()->append_symbol_table_object(type);
    auto* symbol = create_procedure_symbol(env, type, name.c_str(), false, nullptr);
    block->get_symbol_table()->add_symbol(symbol);
    proc = create_procedure_definition(env, symbol, nullptr, create_basic_symbol_table(env, block->get_symbol_table()),
                                       create_definition_block(env));
    // Links the symbol to its definition; the line after puts the definition into the block. Each
    // is a separate step.
    symbol->set_definition(proc);
    block->get_definition_block()->append_procedure_definition(proc);
    InstrList* body = new_instr_list();
    append(body, marker_with_proc_entry());
    Instr* ldc = new_instr_alm(make_vr_opnd(type_s32()), vm::LDC, make_immed_int_opnd(1, type_s32()));
    // The only line note in the body. It lets a test follow where the translation moves a line
    // when it replaces the instruction.
    set_note(ldc, k_line, new LineNote(7, "gen.vhd"));
    append(body, ldc);
    append(body, new_instr_cti(vm::RET, nullptr, Opnd()));
    proc->set_body(body);
    set_note(proc, k_stack_frame_info, new StackFrameInfoNote());
  }
  // The pass moves the focus to this block. The destructor moves it back even when a failed
  // assertion leaves the test early.
  ~GenFile() { focus_file_block(world().file_block); }

  std::string target_lib() const {
    auto* note = dynamic_cast<OneNote<IdString>*>(get_note(block, k_target_lib));
    return note ? note->get_value().c_str() : "<none>";
  }
};

TEST(BeGen, DrivesTheTargetCodeGeneratorOverEachUnit) {
  world();
  GenFile file("suifvm");
  parse("gen -target_lib recording");
  gen()->do_file_block(file.block);
  // The library given on the command line has replaced the block's own "suifvm" in the note.
  EXPECT_EQ(file.target_lib(), "recording");
  gen()->do_procedure_definition(file.proc);
  // Asks the current context, which do_file_block chose, for its generator. The cast holds only
  // because that context is the recording one.
  auto* code_gen = static_cast<UnitRecordingCodeGen*>(target_code_gen());
  EXPECT_EQ(code_gen->calls, (std::vector<std::string>{"init", "prepare_unit", "null", "ldc", "ret", "finish"}));
  // The translation replaces the list in order; the line of the ldc goes
  // to what follows it.
  InstrList* body = ir_cast<InstrList>(file.proc->get_body());
  EXPECT_EQ(listing(body, vm_name), "null\nldc\nret\n");
  // Index 2 is the ret, after the null and the ldc.
  auto* last_line = dynamic_cast<LineNote*>(get_note(body->get_instr(2), k_line));
  ASSERT_NE(last_line, nullptr);
  EXPECT_EQ(last_line->get_line(), 7);
  auto* frame = dynamic_cast<StackFrameInfoNote*>(get_note(file.proc, k_stack_frame_info));
  EXPECT_EQ(frame->max_arg_area, 12);
}

TEST(BeGen, TargetLibraryFromTheEnvironment) {
  world();
  GenFile file("suifvm");
  parse("gen");
  // Set just for the one call and removed right after, since the environment belongs to the whole
  // process and would reach later tests.
  setenv("TARGET_LIB", "recording", 1);
  gen()->do_file_block(file.block);
  unsetenv("TARGET_LIB");
  EXPECT_EQ(file.target_lib(), "recording");
}

TEST(BeGen, FailedChecks) {
  world();
  // A value from outside would stand in for the missing option and hide the "No target_lib"
  // failure below.
  unsetenv("TARGET_LIB");
  {
    GenFile file("suifvm");
    parse("gen -target_lib recording");
    gen()->do_file_block(file.block);
    // A second run finds the file already translated.
    EXPECT_EQ(failure_of([&] { gen()->do_file_block(file.block); }), "");
    EXPECT_EQ(file.target_lib(), "recording");
  }
  {
    GenFile file(nullptr);
    EXPECT_EQ(failure_of([&] { gen()->do_file_block(file.block); }), "");
  }
  {
    GenFile file("suifvm");
    parse("gen");
    // The "suifvm" already noted on the block is not taken as the target; one has to come from the
    // command line or the environment.
    EXPECT_EQ(failure_of([&] { gen()->do_file_block(file.block); }), "No target_lib for code generation");
  }
  {
    GenFile file("suifvm");
    parse("gen -target_lib nosuch");
    EXPECT_EQ(failure_of([&] { gen()->do_file_block(file.block); }), "Library `nosuch' didn't register a context creator");
  }
  {
    GenFile file("suifvm");
    parse("gen -target_lib recording");
    gen()->do_file_block(file.block);
    // set_body hands back the list it replaces, which then belongs to the caller and is deleted
    // here.
    delete_ir_object(file.proc->set_body(create_statement_list(world().env)));
    EXPECT_EQ(failure_of([&] { gen()->do_procedure_definition(file.proc); }), "Body is not an InstrList");
    // The procedure step ended in a failure, so the test takes the procedure out of focus itself
    // before the block's destructor changes the focus.
    defocus_procedure(file.proc);
  }
  {
    parse("gen out.vx");
    GenFile second("suifvm");  // the file set now holds several file blocks
    EXPECT_EQ(failure_of([&] { gen()->do_file_set_block(world().file_set); }),
              "Command-line output file => file set must be a singleton");
  }
}

}  // namespace
