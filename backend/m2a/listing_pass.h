#pragma once
// The listing pass "m2a": writes the machine code of every procedure as an
// assembly listing in the notation of the file block's target printer
// (AT&T syntax for x86), one file for the whole file set, into the file
// named on the command line (the program that runs the pass gives it a
// temporary file and puts it in place with its other outputs); without a
// name the listing goes to standard output. A listing that cannot be
// created or written (a full disk) is not a failed check: the pass notes
// it for the program to report, and removes what it wrote.
#include <cstdio>
#include <string>

#include "cfg/conversion_passes.h"

class ListingSuifPass : public BackEndPass {
public:
  ListingSuifPass(SuifEnv* env, const char* name = "m2a");
  ~ListingSuifPass() override;
  void initialize() override;
  void do_file_set_block(FileSetBlock* file_set_block) override;
  void do_file_block(FileBlock* file_block) override;
  void do_procedure_definition(ProcedureDefinition* proc_def) override;
  void finalize() override;

private:
  void close(bool keep);
  FILE* file_ = nullptr;
};

// The listing of the last run of the pass that could not be created or
// written, and the cause (an errno value); an empty path when there is none.
struct listing_failure_t {
  std::string path;
  int cause = 0;
};
const listing_failure_t& last_listing_failure();

// Registers the pass "m2a" once per process.
void init_m2a(SuifEnv* env);

// Prints one procedure whose body is an instruction list: its name as a
// global label, then its instructions, through the current target printer.
void print_procedure_listing(FILE* file, ProcedureDefinition* proc_def);
