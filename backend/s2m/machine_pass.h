#pragma once
// The base of the machine passes "s2m", "gen" and "fin": their command
// line (any number of "-debug level" groups, all setting the back end's one
// debug level; for "gen" also "-target_lib name" groups; then at most one
// file name, the output file).
#include "id_string.h"
#include "machine/back_end_pass.h"
#include "support/options.h"

class MachinePass : public BackEndPass {
public:
  void initialize() override;
  // After the base parser: reports the debug level.
  bool parse_command_line(TokenStream* tokens) override;

protected:
  // `source` names the pass in the reports of its checks.
  MachinePass(SuifEnv* env, IdString name, bool with_target_lib, const char* source);
  // The first "-target_lib" value, or the empty name.
  IdString target_lib_option() const;

private:
  bool with_target_lib_;
  OptionString* target_lib_ = nullptr;  // owned by the command line
};
