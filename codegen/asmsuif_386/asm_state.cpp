/*
 * Holds the one assembler state and the primitives that append code to its procedure buffer,
 * report fixups to the sink and keep addresses as notes on symbols. The emitters write at
 * g_asm.position and advance it, so calls must come in image order.
 */
#include "asmsuif_386/asm_state.h"

#include <cstring>

#include "machine/note.h"
#include "machine/substrate.h"

static const char* assert_source = "codegen/asmsuif_386";

namespace asm386 {

AsmState g_asm;

namespace {

// Grows to twice the need plus 256, so one byte at position 0 gives 258. The buffer's size is
// therefore room, not the count of encoded bytes; that is position.
void ensure_room(int count) {
  size_t needed = static_cast<size_t>(g_asm.position) + static_cast<size_t>(count);
  if (needed > g_asm.buffer.size()) g_asm.buffer.resize(needed * 2 + 256, 0);
}

}  // namespace

void emit_byte(int value) {
  ensure_room(1);
  g_asm.buffer[g_asm.position++] = static_cast<uint8_t>(value);
}

// Low byte first, as x86 expects: 0x1234 goes out as 34 12.
void emit_word16(int value) {
  emit_byte(value & 0xFF);
  emit_byte((value >> 8) & 0xFF);
}

void emit_word32(uint32_t value) {
  for (int i = 0; i < 4; ++i) emit_byte((value >> (8 * i)) & 0xFF);
}

void emit_bytes(const uint8_t* bytes, int count) {
  // A negative count would turn into a huge size_t in the copy below.
  if (count <= 0) return;
  ensure_room(count);
  std::memcpy(g_asm.buffer.data() + g_asm.position, bytes, static_cast<size_t>(count));
  g_asm.position += count;
}

void patch_byte(int position, int value) {
  claim(position >= 0 && position < static_cast<int>(g_asm.buffer.size()));
  g_asm.buffer[position] = static_cast<uint8_t>(value);
}

void record_fixup_reloc(uint32_t offset) {
  // Marked before the pass test, so passes 1 and 2 also learn that these bytes may change.
  mark_varies(kVariesBytes);
  if (g_asm.pass == 3 && g_asm.sink) g_asm.sink->fixup_reloc(offset);
}

void record_fixup_import(int kind, uint32_t offset) {
  mark_varies(kVariesBytes);
  if (g_asm.pass == 3 && g_asm.sink) g_asm.sink->fixup_import(kind, offset);
}

void record_reloc(uint32_t offset, Symbol* symbol, bool absolute) {
  mark_varies(kVariesBytes);
  if (g_asm.pass == 3 && g_asm.sink) g_asm.sink->add_reloc(offset, symbol, absolute);
}

IdString key_asm_addr() {
  static IdString key("asm_addr");
  return key;
}

IdString key_import_sym() {
  static IdString key("import_sym");
  return key;
}

IdString key_end_of_header() {
  static IdString key("end_of_header");
  return key;
}

int get_asm_addr(Symbol* symbol) {
  // The cast gives null for a missing note, which is an error here, whereas get_import_sym answers
  // -1.
  auto* note = dynamic_cast<OneNote<long>*>(get_note(symbol, key_asm_addr()));
  claim(note != nullptr, "symbol without an address");
  return static_cast<int>(note->get_value());
}

void set_asm_addr(Symbol* symbol, long address) {
  // Labels get an address in pass 1 and again in pass 2: update in place.
  if (auto* note = dynamic_cast<OneNote<long>*>(get_note(symbol, key_asm_addr())))
    note->set_value(address);
  else
    set_note(symbol, key_asm_addr(), new OneNote<long>(address));
}

bool has_asm_addr(Symbol* symbol) { return has_note(symbol, key_asm_addr()); }

int get_import_sym(Symbol* symbol) {
  auto* note = dynamic_cast<OneNote<long>*>(get_note(symbol, key_import_sym()));
  return note ? static_cast<int>(note->get_value()) : -1;
}

}  // namespace asm386
