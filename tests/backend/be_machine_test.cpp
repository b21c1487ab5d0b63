// The machine library: reports, target contexts and their registry, the
// predefined machine types, type tests and the small IR utilities.
#include <gtest/gtest.h>

#include "be_world.h"
#include "scratch_dir.h"
#include "machine/util.h"
#include "opcode_names.h"

namespace {

// Runs the action under gtest's stderr capture and returns the text it wrote. Captures cannot
// nest, and an action that leaves by an exception would skip the second call and leave the capture
// switched on.
std::string stderr_of(const std::function<void()>& action) {
  testing::internal::CaptureStderr();
  action();
  return testing::internal::GetCapturedStderr();
}

// Reports print this string as the file name, as the next test shows with `tests/machine'. It has
// to be visible wherever claim is used in this file.
static const char* const assert_source = "tests/machine";

TEST(BeReports, AssertionReportText) {
  world();
  EXPECT_EQ(stderr_of([] { claim(true, "never shown"); }), "");
  std::string report;
  // The expected line number is taken as __LINE__ - 1 in the statement below, so the two must stay
  // on adjacent lines. Even a comment put between them would make the number wrong.
  EXPECT_EQ(failure_of([] { claim(1 + 1 == 3, "sum was %d", 2); }, &report), "sum was 2");
  int line = __LINE__ - 1;
  EXPECT_EQ(report, "\n        **** ASSERTION FAILURE ****\n    file `tests/machine', line " + std::to_string(line) +
                        "\nsum was 2\n");
  // Without a message the report stops after the line number: the first newline found after "line
  // " must also be the last character.
  EXPECT_EQ(failure_of([] { claim(false); }, &report), "");
  EXPECT_EQ(report.find("\n", report.find("line ")), report.size() - 1) << "no message line: " << report;
}

// The statement runs in a child process, so its death leaves the test program alive. The pattern
// is a regular expression, hence the escaped stars, and it leaves file and line open.
TEST(BeReportsDeathTest, AFailedCheckAborts) {
  world();
  EXPECT_DEATH(assertion_failure_message("gone %s", "now"), "ASSERTION FAILURE \\*\\*\\*\\*\n    file `.*', line [0-9]+\ngone now");
}

TEST(BeReportsDeathTest, AFailedCheckRemovesUnfinishedFilesAndExitsWithOne) {
  world();
  ScratchDir dir;
  dir.write("out.vx", "half");
  dir.write("code.tmp", "half");
  dir.write("kept.vx", "done");
  remove_on_failure(dir.at("out.vx"));
  remove_on_failure(dir.at("code.tmp"));
  // Registered and then forgotten again, the way a finished output is, so this file must outlive
  // the failure while the two unfinished ones go.
  remove_on_failure(dir.at("kept.vx"));
  forget_on_failure(dir.at("kept.vx"));
  EXPECT_EXIT(claim(false, "bad %d", 3), testing::ExitedWithCode(1), "line [0-9]+\nbad 3");
  EXPECT_EQ(dir.files(), std::vector<std::string>{"kept.vx"});
  // The failing claim ran in a child process: its deletions show on the shared disk, but the list
  // in this process still holds both names. They are dropped here so that a later failure does not
  // act on paths of a finished test.
  forget_on_failure(dir.at("out.vx"));
  forget_on_failure(dir.at("code.tmp"));
}

TEST(BeReports, DebugAndWarningLines) {
  // The level is global, so it is put back at the end. A message appears once the level reaches
  // its own number: level 2 is silent at 1 and printed at 2.
  int saved = debug_level;
  debug_level = 1;
  EXPECT_EQ(stderr_of([] { debug(2, "hidden %d", 1); }), "");
  debug_level = 2;
  EXPECT_EQ(stderr_of([] { debug(2, "shown %d", 1); }), "DEBUG (2): shown 1\n");
  EXPECT_EQ(stderr_of([] { warn("careful %s", "now"); }), "WARNING: careful now\n");
  debug_level = saved;
}

int counting_creations = 0;
// The count shows how often the registry really calls the creator. The kind of context returned
// does not matter here, only its identity.
Context* create_counting_context() {
  ++counting_creations;
  return new MachineContextSuifVm();
}

// Builds a new file block tagged with the given library, or with no tag when library is null,
// which provokes the missing-note failure. The block joins the shared file set and stays there
// after the test.
FileBlock* file_block_for(const char* library) {
  World& w = world();
  FileBlock* block = create_file_block(w.env, "other.vhd", create_basic_symbol_table(w.env, nullptr), create_definition_block(w.env));
  if (library) set_note(block, k_target_lib, new OneNote<IdString>(library));
  w.file_set->append_file_block(block);
  return block;
}

TEST(BeContexts, LookupAndCache) {
  world();
  register_context_creator("counting", create_counting_context);
  // Two different blocks naming one library must give the same context from a single creation, so
  // the cache goes by library and not by block.
  Context* first = find_context(file_block_for("counting"));
  Context* second = find_context(file_block_for("counting"));
  EXPECT_EQ(first, second);
  EXPECT_EQ(counting_creations, 1);
  EXPECT_EQ(find_context(world().file_block), find_context(file_block_for("suifvm")));
  EXPECT_NE(first, find_context(world().file_block));

  std::string report;
  // The report names `machine/contexts', the source string of the code that failed, not the one
  // set in this file.
  EXPECT_EQ(failure_of([] { find_context(file_block_for(nullptr)); }, &report), "expected target_lib annotation on file block");
  EXPECT_NE(report.find("file `machine/contexts'"), std::string::npos);
  EXPECT_EQ(failure_of([] { find_context(file_block_for("nowhere")); }), "Library `nowhere' didn't register a context creator");
}

TEST(BeGenericTypes, ExistingTypesAreKept) {
  World& w = world();
  // A fresh file set with empty tables makes the count predictable: the two types added below are
  // reused and twelve are created, giving 14.
  FileSetBlock* file_set = create_file_set_block(w.env, create_basic_symbol_table(w.env, nullptr), create_basic_symbol_table(w.env, nullptr));
  IntegerType* s32 = create_integer_type(w.env, IInteger(32), 32, true, "int");
  FloatingPointType* f64 = create_floating_point_type(w.env, IInteger(64), 64, "double");
  file_set->get_external_symbol_table()->append_symbol_table_object(s32);
  file_set->get_external_symbol_table()->append_symbol_table_object(f64);
  attach_generic_types(file_set);
  EXPECT_EQ(generic_types[slot_i32], s32);
  EXPECT_EQ(generic_types[slot_f64], f64);
  EXPECT_EQ(file_set->get_external_symbol_table()->get_symbol_table_object_count(), 14);
  auto* note = static_cast<ListNote<AnnotableObject*>*>(get_note(file_set, k_generic_types));
  ASSERT_NE(note, nullptr);
  ASSERT_EQ(note->values_size(), 14);
  // The order must match the slot numbers, since the loop uses one index for the note, the global
  // array and these names.
  const char* printed[] = {"void", "s8", "s16", "s32", "s64", "u8", "u16", "u32", "u64", "f32", "f64", "f128", "p32", "p64"};
  for (int slot = 0; slot < generic_type_count; ++slot) {
    EXPECT_EQ(note->get_value(slot), generic_types[slot]);
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    print_type(out, generic_types[slot]);
    // The memory stream settles buffer and size only on a flush or close, so the text is read
    // after this. The buffer then belongs to the caller and is freed below.
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, size), printed[slot]);
    std::free(buffer);
  }
  EXPECT_EQ(get_type(Opnd()), generic_types[slot_void]);
  EXPECT_EQ(get_referenced_type(generic_types[slot_p32]), generic_types[slot_void]);

  FileSetBlock* bare = create_file_set_block(w.env, nullptr, nullptr);
  EXPECT_EQ(failure_of([&] { load_generic_types(bare); }), "Missing k_generic_types note on FileSetBlock");
  // attach_generic_types pointed the global array at the temporary file set's types, so the shared
  // world's own types are loaded back for later tests.
  load_generic_types(w.file_set);
}

TEST(BeTypeTests, SizesAndKinds) {
  World& w = world();
  EXPECT_EQ(get_c_bit_size(type_v0()), 0);
  EXPECT_EQ(get_c_bit_size(type_s32()), 32);
  // Labels, procedures and a null type have no size and give -1, which keeps them apart from void
  // with its size of 0.
  EXPECT_EQ(get_c_bit_size(create_label_type(w.env, emptyIdString)), -1);
  EXPECT_EQ(get_c_bit_size(create_c_procedure_type(w.env, nullptr, false, false, 0, emptyIdString)), -1);
  EXPECT_EQ(get_c_bit_size(nullptr), -1);
  // The tests on types must look through the qualifier to the unsigned type beneath.
  QualifiedType* qualified = get_qualified_type_of(type_u32());
  EXPECT_TRUE(is_integral(qualified));
  EXPECT_FALSE(is_signed(qualified));
  EXPECT_TRUE(is_scalar(type_p32()));
  EXPECT_FALSE(is_scalar(type_v0()));
  EXPECT_FALSE(is_void(nullptr));
  EXPECT_EQ(failure_of([] { is_signed(type_p32()); }), "");
}

TEST(BeUtilities, FileNamesOfPasses) {
  world();
  // No name gives an empty string and one name is returned as is, but a second is an error.
  // option_file_name instead picks by index and gives an empty string past the end.
  EXPECT_STREQ(pass_output_name({}).c_str(), "");
  EXPECT_STREQ(pass_output_name({"out.txt"}).c_str(), "out.txt");
  EXPECT_EQ(failure_of([] { pass_output_name({"a", "b"}); }), "Too many file names: already have input");
  EXPECT_STREQ(option_file_name({"a", "b"}, 1).c_str(), "b");
  EXPECT_STREQ(option_file_name({"a"}, 1).c_str(), "");
}

TEST(BeUtilities, NewEntitiesAndJumpTables) {
  World& w = world();
  ProcedureDefinition* proc = w.procedure("jump_tables");
  // Both variables ask for the name "t"; a number from 0 upwards is appended to keep them apart.
  // They are made while the procedure is in focus and so are local to it.
  VariableSymbol* a = new_named_var(type_s32(), "t");
  VariableSymbol* b = new_named_var(type_s32(), "t");
  EXPECT_STREQ(a->get_name().c_str(), "t0");
  EXPECT_STREQ(b->get_name().c_str(), "t1");
  EXPECT_FALSE(is_global(a));
  EXPECT_TRUE(is_auto(a));
  EXPECT_TRUE(is_private(proc->get_procedure_symbol()));
  EXPECT_TRUE(is_defined(proc->get_procedure_symbol()));
  CodeLabelSymbol* label = new_named_label("_label");
  EXPECT_STREQ(label->get_name().c_str(), "_label0");

  VariableSymbol* constant = new_const_var(make_immed_int_opnd(42, type_s32()), "k");
  ASSERT_NE(constant->get_definition(), nullptr);
  auto* block = ir_cast<ExpressionValueBlock>(constant->get_definition()->get_initial_value());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ir_cast<IntConstant>(block->get_expression())->get_value(), IInteger(42));

  // The table covers the whole range from the lowest to the highest case. Cases 3 and 5 give
  // bounds 3 to 5, so three entries of 32 bits, 96 in all, and the gap at 4 goes to the default
  // label.
  MbrNote note;
  note.default_label = w.label("L_default");
  note.case_values = {3, 5};
  note.case_targets = {w.label("L_three"), w.label("L_five")};
  VariableSymbol* table = build_mbr_table(&note);
  EXPECT_EQ(note.table, table);
  auto* array = ir_cast<ArrayType>(table->get_type()->get_base_type());
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->get_bit_size(), IInteger(96));
  EXPECT_EQ(ir_cast<IntConstant>(array->get_lower_bound())->get_value(), IInteger(3));
  EXPECT_EQ(ir_cast<IntConstant>(array->get_upper_bound())->get_value(), IInteger(5));
  auto* entries = ir_cast<MultiValueBlock>(table->get_definition()->get_initial_value());
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->get_sub_block_count(), 3);
  std::vector<std::string> targets;
  std::vector<long long> offsets;
  for (auto& entry : entries->get_sub_block_iterator()) {
    // The offsets are in bits, not bytes, so successive entries lie 32 apart.
    offsets.push_back(entry.first.c_long_long());
    auto* address = ir_cast<SymbolAddressExpression>(ir_cast<ExpressionValueBlock>(entry.second)->get_expression());
    targets.push_back(address->get_symbol()->get_name().c_str());
  }
  EXPECT_EQ(targets, (std::vector<std::string>{"L_three", "L_default", "L_five"}));
  EXPECT_EQ(offsets, (std::vector<long long>{0, 32, 64}));
  defocus_procedure(proc);
}

TEST(BeUtilities, OperandsOfDataInitialisers) {
  World& w = world();
  ProcedureDefinition* proc = w.procedure("initialisers");
  VariableSymbol* v = w.variable("table_base");
  auto* pointer = ir_cast<DataType>(get_pointer_type_to(type_s32()));
  // Each call makes a new address node, so no two expression trees share one.
  auto address_of_v = [&] { return create_symbol_address_expression(w.env, pointer, v); };
  auto value_of = [&](Expression* e) { return create_expression_value_block(w.env, e); };

  Opnd plain = opnd_of_value_block(value_of(create_int_constant(w.env, ir_cast<DataType>(type_s32()), IInteger(9))));
  EXPECT_EQ(get_kind(plain), opnd_immed_integer);
  // A conversion around "address plus constant" is looked through and gives a symbol with
  // displacement. The 8 arrives unchanged, not scaled by the size of the pointed-to type.
  Opnd shifted = opnd_of_value_block(value_of(create_unary_expression(
      w.env, pointer, k_convert,
      create_binary_expression(w.env, pointer, k_add, address_of_v(), create_int_constant(w.env, ir_cast<DataType>(type_s32()), IInteger(8))))));
  SymDispOpnd view(shifted);
  ASSERT_TRUE(view.is_valid());
  EXPECT_EQ(get_sym(view.get_sym_addr()), v);
  EXPECT_EQ(get_immed_c_int(view.get_disp()), 8);
  // With a displacement of 0 the same shape reduces to a plain symbol address, so code that
  // handles the result must expect both kinds.
  Opnd bare = opnd_of_value_block(value_of(create_unary_expression(
      w.env, pointer, k_convert,
      create_binary_expression(w.env, pointer, k_add, address_of_v(), create_int_constant(w.env, ir_cast<DataType>(type_s32()), IInteger(0))))));
  EXPECT_EQ(get_kind(bare), opnd_addr_sym);
  // Conversion is accepted as a unary operator above, whereas negating an address is refused with
  // a failure.
  EXPECT_EQ(failure_of([&] {
              opnd_of_value_block(value_of(create_unary_expression(w.env, pointer, k_negate, address_of_v())));
            }),
            "unexpected unary expression in expression block");
  defocus_procedure(proc);
}

} // namespace
