#pragma once
// The assembler's state shared by the procedure assembler, the encoders,
// the data layout and the templates: where the current procedure starts in
// the image, the growable procedure buffer, the pass number, and where the
// fixups and relocations go.
#include <cstdint>
#include <vector>

#include "ir_nodes.h"

namespace asm386 {

// Receiver of what the loader and the image writer must patch. The pass
// hands these to the front end; tests capture them.
class FixupSink {
 public:
  virtual ~FixupSink() = default;
  // The 4 bytes at `offset` hold an image address that the loader rebases.
  virtual void fixup_reloc(uint32_t offset) = 0;
  // The 4 bytes at `offset` are bound by the loader to import `kind`.
  virtual void fixup_import(int kind, uint32_t offset) = 0;
  // The image writer patches the word at `offset` with `symbol`'s address:
  // added to it when absolute, as a rel32 (address - (offset + 4)) otherwise.
  virtual void add_reloc(uint32_t offset, Symbol* symbol, bool absolute) = 0;
};

struct AsmState {
  int location_counter = 0;         // image offset of the current procedure
  int pass = 0;                     // 1 estimate, 2 sizes, 3 emit
  int pass1_estimate = 0;           // pass-1 offset of the instruction being encoded
  int resume_header_size = 0;       // bytes of the resume header, 0 until known
  int resume_header_estimate = 0;   // the same as pass 1 measured it
  int frame_size = -1;              // recorded by frame finalisation; -1 when not
  int varies = 0;                   // kVaries* bits of the instruction being encoded
  std::vector<uint8_t> buffer;      // bytes of the current procedure; grows as needed
  int position = 0;                 // bytes encoded so far in this pass
  FixupSink* sink = nullptr;
};

extern AsmState g_asm;

// What may make an instruction's encoding differ from one pass to the next;
// the encoders mark the instruction being encoded. Its size: a jump's form
// follows the distance, the resume header's length is known from pass 2 on.
// Its bytes: symbol addresses (labels move), fixups and relocations
// (recorded in pass 3 only). Everything else encodes the same in every pass.
constexpr int kVariesSize = 1;
constexpr int kVariesBytes = 2;
inline void mark_varies(int what) { g_asm.varies |= what; }

// Image offset of the next byte.
inline int here() { return g_asm.location_counter + g_asm.position; }

// Buffer writes at the current position; the buffer grows so a write never
// lands outside it.
void emit_byte(int value);
void emit_word16(int value);
void emit_word32(uint32_t value);
void emit_bytes(const uint8_t* bytes, int count);
// Overwrites a byte already written.
void patch_byte(int position, int value);

// Fixups, recorded only in pass 3.
void record_fixup_reloc(uint32_t offset);
void record_fixup_import(int kind, uint32_t offset);
void record_reloc(uint32_t offset, Symbol* symbol, bool absolute);

// Symbol notes that the assembler reads and writes.
IdString key_asm_addr();
IdString key_import_sym();
IdString key_end_of_header();
// The symbol's image offset ("asm_addr"); the symbol must have one.
int get_asm_addr(Symbol* symbol);
void set_asm_addr(Symbol* symbol, long address);
bool has_asm_addr(Symbol* symbol);
// The symbol's import kind ("import_sym"), or -1.
int get_import_sym(Symbol* symbol);

}  // namespace asm386
