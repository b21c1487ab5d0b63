#pragma once
// The base of the machine passes "s2m", "gen" and "fin": their command
// line (any number of "-debug level" groups, all setting the back end's one
// debug level; for "gen" also "-target_lib name" groups; then at most one
// file name, the output file) and the check that goes with an output file.
#include "id_string.h"
#include "passes.h"
#include "support/options.h"

class MachinePass : public PipelinablePass {
public:
  void initialize() override;
  // After the base parser: reports the debug level and takes the output
  // file name.
  bool parse_command_line(TokenStream* tokens) override;

protected:
  MachinePass(SuifEnv* env, IdString name, bool with_target_lib);
  // A pass given an output file must see a file set of one file block;
  // `assert_source` names the pass in the report.
  void check_output_singleton(const char* assert_source, FileSetBlock* file_set) const;
  // The first "-target_lib" value, or the empty name.
  IdString target_lib_option() const;

  IdString output_file_name_;

private:
  bool with_target_lib_;
  OptionString* target_lib_ = nullptr;  // owned by the command line
  OptionString* file_names_ = nullptr;  // owned by the command line
};
