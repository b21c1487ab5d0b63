/*
 * Extends the back end's command line with the flags of a machine pass and reads the results back.
 * initialize() has to run before parse_command_line(), because it creates the option objects that
 * parsing fills and that target_lib_option() queries afterwards.
 */
#include "s2m/machine_pass.h"

#include "ir_nodes.h"
#include "machine/substrate.h"
#include "machine/util.h"

MachinePass::MachinePass(SuifEnv* env, IdString name, bool with_target_lib, const char* source)
    : BackEndPass(env, name, source), with_target_lib_(with_target_lib) {}

void MachinePass::initialize() {
  BackEndPass::initialize();
  auto* debug_group = new OptionList();
  debug_group->add(new OptionLiteral("-debug"));
  debug_group->add(new OptionInt("level", &debug_level, "set verbosity level for debugging messages"));
  auto* flags = new OptionSelection(debug_group);
  if (with_target_lib_) {
    auto* target_group = new OptionList();
    target_group->add(new OptionLiteral("-target_lib"));
    target_lib_ = new OptionString("target library", "select target machine by giving its library name");
    target_group->add(target_lib_);
    flags->add(target_group);
  }
  command_line_->add(new OptionLoop(flags, true));
  add_file_names("names of optional input and/or output files");
}

bool MachinePass::parse_command_line(TokenStream* tokens) {
  if (!BackEndPass::parse_command_line(tokens)) return false;
  debug(1, "Debug level is %d", debug_level);
  return true;
}

IdString MachinePass::target_lib_option() const {
  // The pointer stays null when the pass was built without the target option, so it is tested
  // before values() is read.
  if (!target_lib_ || target_lib_->values().empty()) return emptyIdString;
  return IdString(target_lib_->values().front().c_str());
}
