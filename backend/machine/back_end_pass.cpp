/*
 * Implements the steps that back-end passes share: parsing takes the options and then the output
 * name, the file-set step checks and loads types, and the file-block step sets the focus.
 */
#include "machine/back_end_pass.h"

#include "machine/contexts.h"
#include "machine/note.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "machine/util.h"

BackEndPass::BackEndPass(SuifEnv* env, IdString name, const char* source)
    : PipelinablePass(env, name), source_(source) {}

void BackEndPass::add_file_names(const char* description) {
  file_names_ = new OptionString("file name", description);
  command_line_->add(new OptionLoop(file_names_));
  output_name_ = emptyIdString;
}

bool BackEndPass::parse_command_line(TokenStream* tokens) {
  // A failed parse leaves the options and the output name untouched.
  if (!PipelinablePass::parse_command_line(tokens)) return false;
  take_options();
  output_name_ = pass_output_name(file_names_->values());
  return true;
}

void BackEndPass::check_output_singleton(FileSetBlock* file_set_block) const {
  // The local assert_source gives claim the name of the derived pass to report under, here and in
  // do_file_block.
  const char* assert_source = source_;
  claim(output_name_.is_empty() || file_set_block->get_file_block_count() == 1,
        "Command-line output file => file set must be a singleton");
}

void BackEndPass::do_file_set_block(FileSetBlock* file_set_block) {
  check_output_singleton(file_set_block);
  load_generic_types(file_set_block);
}

void BackEndPass::do_file_block(FileBlock* file_block) {
  const char* assert_source = source_;
  claim(has_note(file_block, k_target_lib), "expected target_lib annotation on file block");
  focus_file_block(file_block);
}
