#pragma once
// A small world for back-end tests: one environment with a file set, a
// 32-bit target information block, one file block whose target library is
// the machine-independent instruction set, the predefined machine types,
// and helpers to make procedures, labels, variables and to catch failed
// checks.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "cfg/graph.h"
#include "factory.h"
#include "ir_fatal.h"
#include "machine/contexts.h"
#include "machine/instr.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "suif_env.h"
#include "suifvm/contexts.h"
#include "suifvm/opcodes.h"
#include "type_builder.h"
#include "bvd/liveness.h"

struct World {
  SuifEnv* env;
  FileSetBlock* file_set;
  FileBlock* file_block;
  TargetInformationBlock* target;

  World() {
    env = new SuifEnv();
    set_suif_env(env);
    init_syntax(env);
    file_set = create_file_set_block(env, create_basic_symbol_table(env, nullptr), create_basic_symbol_table(env, nullptr));
    env->set_file_set_block(file_set);
    target = create_target_information_block(env, "", "", "", "", "", "", "", false, IInteger(8), nullptr, nullptr, 0,
                                             false, IInteger(32), false, 0, false, 0, false, 0, false, 0, false);
    file_set->append_information_block(target);
    file_block = create_file_block(env, "design.vhd",
                                   create_basic_symbol_table(env, file_set->get_file_set_symbol_table()),
                                   create_definition_block(env));
    file_set->append_file_block(file_block);
    init_suifvm(env);
    init_bvd(env);
    set_note(file_block, k_target_lib, new OneNote<IdString>("suifvm"));
    attach_generic_types(file_set);
    focus_file_block(file_block);
  }

  // A procedure with its own symbol table, put in focus.
  ProcedureDefinition* procedure(const char* name, DataType* result_type = nullptr) {
    auto* type = create_c_procedure_type(env, result_type, false, false, 0, emptyIdString);
    file_set->get_external_symbol_table()->append_symbol_table_object(type);
    auto* symbol = create_procedure_symbol(env, type, name, false, nullptr);
    file_block->get_symbol_table()->add_symbol(symbol);
    auto* table = create_basic_symbol_table(env, file_block->get_symbol_table());
    auto* proc = create_procedure_definition(env, symbol, nullptr, table, create_definition_block(env));
    symbol->set_definition(proc);
    file_block->get_definition_block()->append_procedure_definition(proc);
    focus_procedure(proc);
    return proc;
  }

  CodeLabelSymbol* label(const char* name) {
    auto* label = create_code_label_symbol(env, create_label_type(env, emptyIdString), name, false);
    get_current_symtab()->add_symbol(label);
    return label;
  }

  VariableSymbol* variable(const char* name, Type* type = nullptr) {
    auto* qualified = get_qualified_type_of(type ? type : type_s32());
    auto* var = create_variable_symbol(env, qualified, name, false);
    get_current_symtab()->add_symbol(var);
    return var;
  }
};

inline World& world() {
  static World* instance = new World();
  return *instance;
}

// Failed checks of the back end and of the IR become exceptions, so that
// one table can look at many exact messages.
struct CheckFailed {
  std::string message;
  std::string report;
};

inline void throw_check(const std::string& message, const std::string& report) { throw CheckFailed{message, report}; }
inline void throw_ir(const std::string& message) { throw CheckFailed{message, message}; }

// The message of the failed check that `action` ends in, or "<no error>".
inline std::string failure_of(const std::function<void()>& action, std::string* report = nullptr) {
  AssertionHandler previous = set_assertion_handler(throw_check);
  IrFatalHandler previous_ir = set_ir_fatal_handler(throw_ir);
  std::string result = "<no error>";
  try {
    action();
  } catch (const CheckFailed& failed) {
    result = failed.message;
    if (report) *report = failed.report;
  }
  set_assertion_handler(previous);
  set_ir_fatal_handler(previous_ir);
  return result;
}

// Instructions of the machine-independent set.
namespace vm = suifvm;
inline Instr* marker_with_proc_entry() {
  Instr* instr = new_instr_alm(vm::null_op);
  set_note(instr, k_proc_entry, new Note());
  return instr;
}

// A fixture owning one procedure of the world, with registers and labels
// made on first use by name; label names get a prefix unique to each test,
// since labels live in the world's one file.
class BeProcedureTest : public ::testing::Test {
protected:
  BeProcedureTest(const char* procedure_name, const char* label_prefix)
      : procedure_name_(procedure_name), label_prefix_(label_prefix) {}
  void SetUp() override {
    static int serial = 0;
    proc = world().procedure(procedure_name_);
    prefix = label_prefix_ + std::to_string(++serial) + "_";
  }
  void TearDown() override { defocus_procedure(proc); }

  Opnd r(const char* name) {
    auto& slot = regs[name];
    if (is_null(slot)) slot = make_vr_opnd(type_s32());
    return slot;
  }
  CodeLabelSymbol* l(const char* name) {
    auto& slot = labels[name];
    if (!slot) slot = world().label((prefix + name).c_str());
    return slot;
  }

  ProcedureDefinition* proc = nullptr;
  std::string prefix;
  std::map<std::string, Opnd> regs;
  std::map<std::string, CodeLabelSymbol*> labels;

private:
  const char* procedure_name_;
  std::string label_prefix_;
};
