/*
 * Lets a pass hold its flags and file names in a helper object: add_to() builds the options and
 * keeps pointers to two of them, through which the getters read what parsing collected.
 */
#include "s2m/pass_options.h"

#include "ir_nodes.h"
#include "machine/substrate.h"
#include "machine/util.h"

void PassCommandLine::add_to(OptionList* command_line, bool with_target_lib) {
  auto* debug_group = new OptionList();
  debug_group->add(new OptionLiteral("-debug"));
  debug_group->add(new OptionInt("level", &debug_level, "set verbosity level for debugging messages"));
  auto* flags = new OptionSelection(debug_group);
  if (with_target_lib) {
    auto* target_group = new OptionList();
    target_group->add(new OptionLiteral("-target_lib"));
    target_lib_ = new OptionString("target library", "select target machine by giving its library name");
    target_group->add(target_lib_);
    flags->add(target_group);
  }
  command_line->add(new OptionLoop(flags, true));
  file_names_ = new OptionString("file name", "names of optional input and/or output files");
  command_line->add(new OptionLoop(file_names_, true));
}

// add_to() must have run first, since file_names_ is used without a null test; target_lib_ may
// stay null.
IdString PassCommandLine::output_file_name() const {
  debug(1, "Debug level is %d", debug_level);
  return pass_output_name(file_names_->values());
}

IdString PassCommandLine::target_lib() const {
  if (!target_lib_ || target_lib_->values().empty()) return emptyIdString;
  return IdString(target_lib_->values().front().c_str());
}

// An empty name passes with any number of file blocks; with a name given, a set of 0 or 2 blocks
// fails the claim.
void check_output_singleton(const char* assert_source, IdString output_file_name, FileSetBlock* file_set) {
  claim(output_file_name.is_empty() || file_set->get_file_block_count() == 1,
        "Command-line output file => file set must be a singleton");
}
