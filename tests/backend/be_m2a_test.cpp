// The listing pass "m2a": the listing of a file set's procedures through
// the x86 printer, written under its own name only when complete.
#include <gtest/gtest.h>

#include <cerrno>

#include "be_world.h"
#include "m2a/listing_pass.h"
#include "machine/util.h"
#include "scratch_dir.h"
#include "x86/contexts.h"
#include "x86/opcodes.h"
#include "x86/registers.h"

namespace {

using namespace x86;

Opnd hard(int reg) { return make_reg_opnd(reg, type_s32()); }

class M2a : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    World& w = world();
    init_x86(w.env);
    init_m2a(w.env);
    delete take_note(w.file_block, k_target_lib);
    set_note(w.file_block, k_target_lib, new OneNote<IdString>("x86"));
    focus_file_block(w.file_block);
    // One procedure: a loop whose labels share a name with another label.
    ProcedureDefinition* proc = w.procedure("count_down");
    InstrList* body = new_instr_list();
    CodeLabelSymbol *top = w.label("top"), *again = w.label("top");
    append(body, new_instr_alm(kPush, hard(kEbp)));
    append(body, new_instr_alm(hard(kEbp), kMov, hard(kEsp)));
    append(body, new_instr_alm(hard(kEax), kMov, make_base_disp_opnd(hard(kEbp), make_immed_int_opnd(8, type_s32()), type_s32())));
    append(body, new_instr_label(top));
    append(body, new_instr_alm(hard(kEax), kSub, hard(kEax), make_immed_int_opnd(1, type_s32())));
    append(body, new_instr_cti(kJne, again));
    append(body, new_instr_label(again));
    append(body, new_instr_cti(kJmp, top));
    append(body, new_instr_alm(kLeave));
    append(body, new_instr_alm(kRet));
    set_body(proc, body);
    defocus_procedure(proc);
  }

  // Runs the pass with the given words after its name.
  void run(const std::string& words) {
    Module* pass = world().env->get_module_subsystem()->retrieve_module("m2a");
    ASSERT_NE(pass, nullptr);
    TokenStream tokens("m2a " + words);
    ASSERT_TRUE(pass->parse_command_line(&tokens));
    pass->execute();
  }
};

TEST_F(M2a, ListsEveryProcedureInAtAndTSyntax) {
  ScratchDir dir;
  run(dir.at("design.vo"));
  EXPECT_EQ(dir.read("design.vo"),
            "\t.file\t\"design.vhd\"\n"
            "\n\t.text\n\t.globl\tcount_down\ncount_down:\n"
            "\tpushl\t%ebp\n"
            "\tmovl\t%esp, %ebp\n"
            "\tmovl\t8(%ebp), %eax\n"
            "top:\n"
            "\tsubl\t$1, %eax\n"
            "\tjne\ttop.1\n"
            "top.1:\n"
            "\tjmp\ttop\n"
            "\tleave\n"
            "\tret\n");
  EXPECT_EQ(dir.files(), std::vector<std::string>{"design.vo"});
}

// A listing that cannot be created is noted with its cause for the program
// to report; the pass goes on and no temporary file stays behind.
TEST_F(M2a, UncreatableListingIsNotedWithItsCause) {
  ScratchDir dir;
  std::string path = dir.at("missing/design.vo");
  run(path);
  EXPECT_EQ(last_listing_failure().path, path);
  EXPECT_EQ(last_listing_failure().cause, ENOENT);
  EXPECT_TRUE(dir.files().empty());
  run(dir.at("design.vo"));
  EXPECT_EQ(last_listing_failure().path, "");
  EXPECT_EQ(dir.files(), std::vector<std::string>{"design.vo"});
}

} // namespace
