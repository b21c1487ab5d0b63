// The per-unit driver of "fin": analysis of every operand, frame layout,
// then the header after the entry marker and a copy of the trailer before
// every exit.
#include "fin/code_fin.h"
#include "fin/suif_pass.h"
#include "machine/note.h"
#include "machine/substrate.h"
#include "machine/util.h"

static const char* const assert_source = "fin/fin";

namespace {

// Removes the entry and exit code that an earlier run of the pass left.
void remove_header_trailer(InstrList* body) {
  for (InstrHandle it = instrs_begin(body); it != instrs_end(body);) {
    InstrHandle next = std::next(it);
    if (has_note(*it, k_header_trailer)) delete_ir_object(remove(body, it));
    it = next;
  }
}

void print_when_verbose(Instr* instr) {
  if (debug_level > 5) fprint_instr(stderr, instr);
}

}  // namespace

void fin_unit(CodeFin* code_fin, ProcedureDefinition* unit) {
  debug(3, "Processing procedure %s", get_proc_name(unit).c_str());
  code_fin->init(unit);

  debug(3, "Processing unit %s", get_proc_name(unit).c_str());
  auto* body = ir_cast<InstrList>(unit->get_body());
  claim(body != nullptr, "Body is not an InstrList");
  remove_header_trailer(body);

  AnalyzeFilter analyze(code_fin);
  for (InstrHandle it = instrs_begin(body); it != instrs_end(body); ++it) {
    print_when_verbose(*it);
    map_opnds(*it, analyze);
  }

  code_fin->assign_frame_offsets();
  code_fin->build_entry_exit();

  std::list<Instr*>& header = code_fin->header();
  std::list<Instr*>& trailer = code_fin->trailer();
  ModifyFilter modify(code_fin);
  for (InstrHandle it = instrs_begin(body); it != instrs_end(body); ++it) {
    Instr* instr = *it;
    print_when_verbose(instr);
    if (has_note(instr, k_proc_entry)) {
      // A second entry marker finds the header already used up.
      claim(!header.empty());
      while (!header.empty()) {
        Instr* entry = header.front();
        header.pop_front();
        set_note(entry, k_header_trailer, new Note());
        insert_after(body, it, entry);
      }
    }
    map_opnds(instr, modify);
    if (has_note(instr, k_incomplete_proc_exit)) {
      for (Instr* exit : trailer) {
        Instr* copy = exit->clone();
        set_note(copy, k_header_trailer, new Note());
        insert_before(body, it, copy);
      }
    }
  }

  for (Instr* exit : trailer) delete_ir_object(exit);
  trailer.clear();
  claim(header.empty(), "Missing unit entry point");
}
