#include "asmsuif_386/procedure.h"

#include <vector>

#include "asmsuif_386/encoder.h"
#include "kernel_abi.h"
#include "machine/note.h"
#include "machine/substrate.h"

static const char* assert_source = "codegen/asmsuif_386";

namespace asm386 {

void asm_resume_tail() {
  int slot = here();
  emit_word32(0);  // the kernel's resume slot
  emit_resume_header();
  emit_bytes(kernel_abi::kResumeLoadSlot, sizeof kernel_abi::kResumeLoadSlot);
  record_fixup_reloc(here());
  emit_word32(static_cast<uint32_t>(slot));
  emit_byte(kernel_abi::kResumeCall);
  record_fixup_import(kernel_abi::kImportResume, here());
  emit_word32(0);
}

namespace {

// One instruction as pass 1 encoded it.
struct FirstPass {
  int at;      // position of its bytes in pass 1
  int size;    // its pass-1 size, an upper bound of the final one
  int varies;  // kVaries* bits
};

}  // namespace

void asm_procedure_code(InstrList* list, bool is_process, const ProcedureListeners& listeners) {
  AsmState& st = g_asm;
  std::vector<FirstPass> first;

  // Pass 1: every instruction at its largest form, so that the sizes are
  // upper bounds and label addresses never lie below their final values.
  st.pass = 1;
  st.position = 0;
  st.resume_header_size = 0;
  st.resume_header_estimate = 0;
  for (auto it = instrs_begin(list); it != instrs_end(list); ++it) {
    Instr* instr = *it;
    int before = st.position;
    st.varies = 0;
    if (is_label(instr)) {
      set_asm_addr(get_label_sym(instr), here());
    } else {
      asm_instr(instr);
    }
    first.push_back(FirstPass{before, st.position - before, st.varies});
    if (is_process && st.resume_header_estimate == 0 && has_note(instr, key_end_of_header()))
      st.resume_header_estimate = st.position;
  }
  // The bytes of the instructions that encode the same in every pass are
  // copied from here in pass 3 instead of being encoded again.
  std::vector<uint8_t> first_bytes(st.buffer.begin(), st.buffer.begin() + st.position);

  // Pass 2: final label addresses and the form of each jump. Only what may
  // change size is encoded; the rest keeps its pass-1 size.
  st.pass = 2;
  st.position = 0;
  st.pass1_estimate = st.location_counter;
  size_t index = 0;
  std::vector<int> final_sizes;  // pass-2 size of each instruction
  final_sizes.reserve(first.size());
  for (auto it = instrs_begin(list); it != instrs_end(list); ++it, ++index) {
    Instr* instr = *it;
    int before = st.position;
    if (is_label(instr)) {
      set_asm_addr(get_label_sym(instr), here());
      if (listeners.address) listeners.address(get_label_sym(instr), here());
    } else if (first[index].varies & kVariesSize) {
      asm_instr(instr);
    } else {
      st.position += first[index].size;
    }
    if (listeners.line) listeners.line(instr, here());
    if (is_process && st.resume_header_size == 0 && has_note(instr, key_end_of_header()))
      st.resume_header_size = st.position;
    final_sizes.push_back(st.position - before);
    if (!is_label(instr)) st.pass1_estimate += first[index].size;
  }

  // Pass 3: the same forms again, now with the final jump distances, the
  // fixups and the relocations. Every instruction keeps its pass-2 size.
  st.pass = 3;
  st.position = 0;
  index = 0;
  for (auto it = instrs_begin(list); it != instrs_end(list); ++it, ++index) {
    int before = st.position;
    if (first[index].varies)
      asm_instr(*it);
    else
      emit_bytes(first_bytes.data() + first[index].at, first[index].size);
    claim(st.position - before == final_sizes[index], "instruction size changed in pass 3");
  }

  if (is_process) asm_resume_tail();
  while (here() % 16 != 0) emit_byte(0);
}

}  // namespace asm386
