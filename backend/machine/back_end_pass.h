#pragma once
// The base of the back end's passes: at most one trailing output file
// name, and with one a file set of exactly one file block; the predefined
// machine types are loaded from the file set; each file block must name
// its target library and becomes the focus. Checks report under the
// source name that the pass gives.
#include "ir_nodes.h"
#include "passes.h"
#include "support/options.h"

class SuifEnv;

class BackEndPass : public PipelinablePass {
public:
  BackEndPass(SuifEnv* env, IdString name, const char* source);
  bool parse_command_line(TokenStream* tokens) override;
  void do_file_set_block(FileSetBlock* file_set_block) override;
  void do_file_block(FileBlock* file_block) override;
  IdString output_name() const { return output_name_; }

protected:
  // Ends the grammar with the file-name loop; called last by initialize.
  void add_file_names(const char* description = "");
  // Copies the parsed option values; called before the file names are read.
  virtual void take_options() {}
  // "Command-line output file => file set must be a singleton".
  void check_output_singleton(FileSetBlock* file_set_block) const;

private:
  const char* source_;
  OptionString* file_names_ = nullptr;
  IdString output_name_;
};
