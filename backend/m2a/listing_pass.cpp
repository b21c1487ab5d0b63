/*
 * Writes the machine code of a file set as one assembly listing and records why a listing could
 * not be produced. The file-set step opens the stream, the file-block and procedure steps append
 * to it, and finalize closes it and keeps the file. The steps share file_, where null means that
 * nothing is to be printed.
 */
#include "m2a/listing_pass.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "cfg/graph.h"
#include "machine/contexts.h"
#include "machine/instr.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "machine/util.h"
#include "suif_env.h"

static const char* const assert_source = "m2a/listing_pass";

// One record for the whole process: each file-set step resets it, so read it before the next run.
static listing_failure_t listing_failure;

const listing_failure_t& last_listing_failure() { return listing_failure; }

ListingSuifPass::ListingSuifPass(SuifEnv* env, const char* name) : BackEndPass(env, name, assert_source) {}

ListingSuifPass::~ListingSuifPass() { close(false); }

void ListingSuifPass::initialize() {
  BackEndPass::initialize();
  add_file_names();
}

// The listing covers every file block of the file set, so a named output
// file needs no single file block.
void ListingSuifPass::do_file_set_block(FileSetBlock* file_set_block) {
  // The base method is not called, since its singleton check would reject a named output with two
  // file blocks.
  load_generic_types(file_set_block);
  close(false);
  listing_failure = listing_failure_t();
  if (output_name().is_empty()) {
    // A non-null file_ lets the later steps print, and close flushes stdout without closing it.
    file_ = stdout;
    return;
  }
  std::string path = output_name().c_str();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    // file_ stays null here, so the later steps print nothing and the run goes on.
    listing_failure = {path, errno};
    return;
  }
  remove_on_failure(path);
}

void ListingSuifPass::do_file_block(FileBlock* file_block) {
  BackEndPass::do_file_block(file_block);
  if (file_) std::fprintf(file_, "\t.file\t\"%s\"\n", file_block->get_source_file_name().c_str());
}

void ListingSuifPass::do_procedure_definition(ProcedureDefinition* proc_def) {
  if (!file_) return;
  focus_procedure(proc_def);
  print_procedure_listing(file_, proc_def);
  defocus_procedure(proc_def);
}

void ListingSuifPass::finalize() { close(true); }

// Ends the listing: a kept file stays, any other is removed.
void ListingSuifPass::close(bool keep) {
  if (!file_) return;
  if (file_ == stdout) {
    std::fflush(stdout);
    file_ = nullptr;
    return;
  }
  bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  // errno is saved before fclose can change it. If the flush fails with ENOSPC, that value is the
  // one reported.
  int cause = written ? 0 : errno;
  // fclose stands first in the condition so that it runs even after a failed flush.
  written = std::fclose(file_) == 0 && written;
  if (!written && cause == 0) cause = errno;
  file_ = nullptr;
  std::string path = output_name().c_str();
  if (!keep || !written) unlink(path.c_str());
  forget_on_failure(path);
  // The cause (a full disk) is named with the file.
  if (keep && !written) listing_failure = {path, cause ? cause : EIO};
}

void print_procedure_listing(FILE* file, ProcedureDefinition* proc_def) {
  auto* body = ir_cast<InstrList>(get_body(proc_def));
  claim(body != nullptr, "expected a procedure body in InstrList form");
  Printer* printer = target_printer();
  claim(printer != nullptr, "the target has no printer");
  std::fprintf(file, "\n\t.text\n\t.globl\t%s\n%s:\n", get_proc_name(proc_def).c_str(), get_proc_name(proc_def).c_str());
  // The printer keeps its own stream, stdout by default, so it is set for each procedure before
  // any instruction is printed.
  printer->set_file(file);
  for (InstrHandle h = instrs_begin(body); h != instrs_end(body); ++h) fprint_instr(file, *h);
}

void init_m2a(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  done = true;
  env->get_module_subsystem()->register_module(new ListingSuifPass(env));
  init_machine(env);
}
