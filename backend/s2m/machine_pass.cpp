#include "s2m/machine_pass.h"

#include "ir_nodes.h"
#include "machine/substrate.h"
#include "machine/util.h"

MachinePass::MachinePass(SuifEnv* env, IdString name, bool with_target_lib)
    : PipelinablePass(env, name), with_target_lib_(with_target_lib) {}

void MachinePass::initialize() {
  PipelinablePass::initialize();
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
  file_names_ = new OptionString("file name", "names of optional input and/or output files");
  command_line_->add(new OptionLoop(file_names_, true));
}

bool MachinePass::parse_command_line(TokenStream* tokens) {
  if (!PipelinablePass::parse_command_line(tokens)) return false;
  debug(1, "Debug level is %d", debug_level);
  output_file_name_ = pass_output_name(file_names_->values());
  return true;
}

IdString MachinePass::target_lib_option() const {
  if (!target_lib_ || target_lib_->values().empty()) return emptyIdString;
  return IdString(target_lib_->values().front().c_str());
}

void MachinePass::check_output_singleton(const char* assert_source, FileSetBlock* file_set) const {
  claim(output_file_name_.is_empty() || file_set->get_file_block_count() == 1,
        "Command-line output file => file set must be a singleton");
}
