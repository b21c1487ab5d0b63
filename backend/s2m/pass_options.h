#pragma once
// The command-line pieces that the machine passes share: any number of
// "-debug level" groups (all writing the back end's one debug level), an
// optional "-target_lib name" alternative, and the trailing file names of
// which at most one, the output file, may be given.
#include <string>

#include "id_string.h"
#include "support/options.h"

class FileSetBlock;

class PassCommandLine {
public:
  // Adds the flag groups and the file-name loop to `command_line`, which
  // owns them from then on. With `with_target_lib` the groups may also be
  // "-target_lib" followed by a library name.
  void add_to(OptionList* command_line, bool with_target_lib);
  // After a successful parse: reports the debug level and returns the
  // output file name (empty when none was given).
  IdString output_file_name() const;
  // The first "-target_lib" value, or the empty name.
  IdString target_lib() const;

private:
  OptionString* target_lib_ = nullptr;  // owned by the command line
  OptionString* file_names_ = nullptr;  // owned by the command line
};

// The check of a pass that was given an output file: its file set must
// hold exactly one file block. `assert_source` names the calling pass in
// the report.
void check_output_singleton(const char* assert_source, IdString output_file_name, FileSetBlock* file_set);
