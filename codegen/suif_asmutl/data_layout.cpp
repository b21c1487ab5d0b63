/*
 * Lays out variables and built-in templates in the image and writes their bytes through
 * write_code. layout_globals starts at g_asm.location_counter, places the variables with
 * alloc_sym_table, pads to a page and hands the counter back for the templates and procedures.
 * Each variable is aligned, given its address and then written by dump_init_block, or as zeros
 * when it has no initial value. Offsets inside an initializer are in bits, while g_data_counter
 * and addresses are in bytes. The counter must advance exactly by what is written, since it is
 * compared with the file length after each variable.
 */
#include "suif_asmutl/data_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "asmsuif_386/asm_state.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "suif_asmutl/asm_output.h"
#include "x86/templates.h"

static const char* assert_source = "codegen/suif_asmutl";

namespace asm386 {

int g_data_counter = 256;
const int kCodePageSize = 4096;
int g_data_size = 0;

namespace {

// Image offset of the variable being written: data counter before it.
int g_variable_start = 0;

// Bytes go out low first and bits above the width are dropped: 0x1234 at width 16 is written 34
// 12.
void write_int(int width, long value) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
  claim(width == 8 || width == 16 || width == 32, "dump_init_int : unexpected size");
  write_code(bytes, width / 8);
}

void write_float(int width, const char* text) {
  claim(width == 32, "dump_init_float : unexpected size");
  float value = strtof(text, nullptr);
  write_code(&value, 4);
}

int width_of(Expression* e) {
  DataType* type = e->get_result_type();
  return type ? get_c_bit_size(type) : 32;
}

long int_value(IntConstant* c) {
  const IInteger& v = c->get_value();
  return v.is_c_int() ? v.c_int() : static_cast<long>(static_cast<uint32_t>(v.c_int()));
}

// An address in data: the word holds the byte offset; the image writer adds
// the symbol's address (also for symbols laid out later) and the loader
// rebases it.
void write_address(long bit_offset, Symbol* symbol, long byte_offset) {
  // For a variable at 512 and a field at bit 64 this gives 520. It relies on alloc_sym_table
  // having set g_variable_start before the dump.
  uint32_t at = static_cast<uint32_t>(g_variable_start + bit_offset / 8);
  const FrontEndHooks& hooks = front_end_hooks();
  if (hooks.add_reloc) hooks.add_reloc(at, symbol, true);
  if (hooks.fixup_reloc) hooks.fixup_reloc(at);
  write_int(32, byte_offset);
}

// Writes one leaf and returns the bit offset after it. Accepted are integer and float constants,
// an integer converted to a pointer, a symbol's address, and an address plus a constant; a
// conversion around an address is peeled off first.
long dump_expression(long offset, Expression* e) {
  claim(e != nullptr, "unexpected kind of expression block");
  if (auto* c = ir_cast<IntConstant>(e)) {
    int width = width_of(e);
    write_int(width, int_value(c));
    return offset + width;
  }
  if (auto* f = ir_cast<FloatConstant>(e)) {
    int width = width_of(e);
    write_float(width, f->get_value().c_str());
    return offset + width;
  }
  if (auto* u = ir_cast<UnaryExpression>(e)) {
    claim(u->get_opcode() == IdString("convert"), "unexpected unary expression in expression block");
    claim(is_pointer(u->get_result_type()), "unexpected target type when converting initializer");
    Expression* source = u->get_source();
    // A pointer made from a plain number names no symbol, so it is written without a relocation.
    if (auto* c = ir_cast<IntConstant>(source)) {
      write_int(32, int_value(c));
      return offset + 32;
    }
    e = source;
  }
  Symbol* symbol = nullptr;
  long byte_offset = 0;
  if (auto* b = ir_cast<BinaryExpression>(e)) {
    claim(b->get_opcode() == IdString("add"), "unexpected binary expression in expression block");
    // The address must be the left operand and the constant the right; the address of `a` plus 8
    // yields the word 8 and a relocation against `a`.
    auto* address = ir_cast<SymbolAddressExpression>(b->get_source1());
    auto* amount = ir_cast<IntConstant>(b->get_source2());
    claim(address != nullptr && amount != nullptr, "unexpected kind of expression block");
    symbol = address->get_symbol();
    byte_offset = int_value(amount);
  } else if (auto* a = ir_cast<SymbolAddressExpression>(e)) {
    symbol = a->get_symbol();
  } else {
    claim(false, "unexpected kind of expression block");
  }
  write_address(offset, symbol, byte_offset);
  return offset + 32;
}

// The same leaves written into memory: the bytes grow as written, gaps
// staying zero.
void put_bytes(std::vector<uint8_t>* bytes, long bit_offset, const void* from, size_t count) {
  size_t at = static_cast<size_t>(bit_offset / 8);
  // Only grows the vector, so earlier bytes stay: four bytes put at byte 4 of an empty vector give
  // size 8 with four leading zeros.
  if (bytes->size() < at + count) bytes->resize(at + count);
  memcpy(bytes->data() + at, from, count);
}

void cpy_init_int(int width, long value, long bit_offset, std::vector<uint8_t>* bytes) {
  claim(width == 8 || width == 16 || width == 32, "cpy_init_int : unexpected size");
  uint8_t little[4];
  for (int i = 0; i < 4; ++i) little[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
  put_bytes(bytes, bit_offset, little, static_cast<size_t>(width / 8));
}

void cpy_init_float(int width, const char* text, long bit_offset, std::vector<uint8_t>* bytes) {
  claim(width == 32, "cpy_init_float : unexpected size");
  float value = strtof(text, nullptr);
  put_bytes(bytes, bit_offset, &value, 4);
}

int block_bits(ValueBlock* block);

// A block of constants only (value_block_class below 2) written at bit
// `offset` of `bytes` as dump_init_block writes it; returns the bit
// offset after it.
long cpy_init_block(long offset, ValueBlock* block, std::vector<uint8_t>* bytes) {
  if (auto* x = ir_cast<ExpressionValueBlock>(block)) {
    Expression* e = x->get_expression();
    int width = width_of(e);
    if (auto* c = ir_cast<IntConstant>(e))
      cpy_init_int(width, int_value(c), offset, bytes);
    else if (auto* f = ir_cast<FloatConstant>(e))
      cpy_init_float(width, f->get_value().c_str(), offset, bytes);
    else
      claim(false, "cpy_init_block: unexpected kind of ValueBlock");
    return offset + width;
  }
  if (auto* m = ir_cast<MultiValueBlock>(block)) {
    long current = offset;
    for (const auto& entry : m->get_sub_block_iterator()) {
      long d = offset + entry.first.c_int();
      claim(d >= current);
      current = cpy_init_block(d, entry.second, bytes);
    }
    long end = offset + block_bits(m);
    if (current < end) current = end;
    if (bytes->size() < static_cast<size_t>(current / 8)) bytes->resize(static_cast<size_t>(current / 8));
    return current;
  }
  if (auto* r = ir_cast<RepeatValueBlock>(block)) {
    int count = r->get_repetition_count();
    if (count <= 0) return offset;
    // The first copy is made in place and then duplicated. For a 4-byte element at byte 8 with
    // count 3, the vector is resized to 20 and copies go to 12 and 16. The resize has to precede
    // memcpy, as it may move the storage.
    long end = cpy_init_block(offset, r->get_repeated_block(), bytes);
    size_t first = static_cast<size_t>(offset / 8), size = static_cast<size_t>((end - offset) / 8);
    bytes->resize(first + size * static_cast<size_t>(count));
    for (int i = 1; i < count; ++i) memcpy(bytes->data() + first + size * i, bytes->data() + first, size);
    return offset + (end - offset) * count;
  }
  claim(false, "cpy_init_block: unexpected kind of ValueBlock");
  return offset;
}

// Fewer copies than this are written one by one.
constexpr int kCopiedRepeat = 11;
// The bytes of a repeated block are written in pieces of about this size.
constexpr size_t kRepeatPiece = 64 * 1024;

// A repeated block of constants: its bytes are made once and written
// `count` times.
long dump_repeated_constants(long offset, ValueBlock* element, int count) {
  std::vector<uint8_t> bytes;
  long bits = cpy_init_block(0, element, &bytes);
  size_t size = static_cast<size_t>(bits / 8);
  bytes.resize(size);
  // An element without bytes writes nothing; returning here also keeps size from being a zero
  // divisor below.
  if (size == 0) return offset;
  // Several copies side by side, so that each write is of a fair size.
  size_t per_piece = std::max<size_t>(1, kRepeatPiece / size);
  // A 12-byte element repeated 10000 times gives pieces of 5461 copies, so one write of 5461 and
  // one of 4539.
  if (per_piece > static_cast<size_t>(count)) per_piece = static_cast<size_t>(count);
  std::vector<uint8_t> piece(size * per_piece);
  for (size_t i = 0; i < per_piece; ++i) memcpy(piece.data() + size * i, bytes.data(), size);
  for (size_t left = static_cast<size_t>(count); left > 0;) {
    size_t copies = left < per_piece ? left : per_piece;
    write_code(piece.data(), size * copies);
    left -= copies;
  }
  return offset + bits * count;
}

// 0 is an integer zero, 1 another constant, 2 the rest; a repeat has the class of its element.
// Addresses are 2 because each copy needs its own relocation, and a record is 2 whatever its
// fields hold.
int value_block_class(ValueBlock* block) {
  if (auto* r = ir_cast<RepeatValueBlock>(block)) return value_block_class(r->get_repeated_block());
  if (auto* x = ir_cast<ExpressionValueBlock>(block)) {
    if (auto* c = ir_cast<IntConstant>(x->get_expression())) return int_value(c) == 0 ? 0 : 1;
    if (ir_cast<FloatConstant>(x->get_expression())) return 1;
  }
  return 2;
}

int block_bits(ValueBlock* block) {
  if (auto* x = ir_cast<ExpressionValueBlock>(block)) return width_of(x->get_expression());
  if (auto* m = ir_cast<MultiValueBlock>(block)) return get_c_bit_size(m->get_type());
  if (auto* r = ir_cast<RepeatValueBlock>(block)) return get_c_bit_size(r->get_type());
  if (auto* u = ir_cast<UndefinedValueBlock>(block)) return get_c_bit_size(u->get_type());
  return 0;
}

}  // namespace

long dump_init_block(long offset, ValueBlock* block) {
  if (auto* x = ir_cast<ExpressionValueBlock>(block)) return dump_expression(offset, x->get_expression());
  if (auto* m = ir_cast<MultiValueBlock>(block)) {
    long current = offset;
    for (const auto& entry : m->get_sub_block_iterator()) {
      // Sub-blocks carry bit offsets relative to this block and must ascend without overlap, as
      // the file is only appended to. An 8-bit field at 0 followed by a 32-bit one at 32 leaves a
      // gap of 24 bits, written as three zero bytes.
      long d = offset + entry.first.c_int();
      claim(d >= current);
      write_zeros(static_cast<size_t>((d - current) / 8));
      current = dump_init_block(d, entry.second);
    }
    // A record's padding after its last field is part of its value.
    long end = offset + block_bits(m);
    if (current < end) {
      write_zeros(static_cast<size_t>((end - current) / 8));
      current = end;
    }
    return current;
  }
  if (auto* r = ir_cast<RepeatValueBlock>(block)) {
    ValueBlock* element = r->get_repeated_block();
    if (r->get_repetition_count() >= kCopiedRepeat && value_block_class(element) < 2)
      return dump_repeated_constants(offset, element, r->get_repetition_count());
    // Each copy is written in turn, so that the relocations of addresses
    // land in their own copy.
    long current = offset;
    for (int i = 0; i < r->get_repetition_count(); ++i) current = dump_init_block(current, element);
    return current;
  }
  if (auto* u = ir_cast<UndefinedValueBlock>(block)) {
    int bits = block_bits(u);
    write_zeros(static_cast<size_t>(bits / 8));
    return offset + bits;
  }
  claim(false, "dump_init_block: unexpected kind of ValueBlock");
  return offset;
}

// Gives one variable its address and storage at g_data_counter. With skip_if_laid_out, a variable
// that already has an address is left where it is, which lets alloc_sym_table_at revisit tables
// done by layout_globals.
void alloc_sym_table(VariableSymbol* v, bool skip_if_laid_out) {
  if (skip_if_laid_out && has_asm_addr(v)) return;
  VariableDefinition* definition = v->get_definition();
  SymbolTable* table = ir_cast<SymbolTable>(v->get_parent());
  FileSetBlock* file_set = table ? ir_cast<FileSetBlock>(table->get_parent()) : nullptr;
  if (file_set && table == file_set->get_external_symbol_table() && !definition) return;
  int size = get_c_bit_size(v->get_type()) >> 3;
  ValueBlock* init = definition ? definition->get_initial_value() : nullptr;
  // An undefined initial value is handled like a missing one: zeros, aligned by the type instead
  // of the definition.
  if (init && !ir_cast<UndefinedValueBlock>(init)) {
    int alignment = definition->get_bit_alignment();
    int padding = 0;
    switch (alignment) {
      case 8: break;
      case 16: padding = g_data_counter & 1; break;
      case 32: case 64: case 128: {
        // At 4102 with 32-bit alignment, a is 4 and the remainder 2, so the padding is 2 and the
        // variable starts at 4104. The outer remainder turns a padding of 4 into 0 when already
        // aligned.
        int a = alignment / 8;
        padding = (a - g_data_counter % a) % a;
        break;
      }
      default: claim(false, "bad alignment for %s", v->get_name().c_str());
    }
    write_zeros(padding);
    g_data_counter += padding;
    sym_address_back(v, g_data_counter);
    set_asm_addr(v, g_data_counter);
    // Set before the dump, since write_address computes relocation offsets from it.
    g_variable_start = g_data_counter;
    dump_init_block(0, init);
  } else {
    DataType* type = unqualify(v->get_type()) ? ir_cast<DataType>(unqualify(v->get_type())) : nullptr;
    int a = type && type->get_bit_alignment() >= 8 ? type->get_bit_alignment() / 8 : 1;
    if (g_data_counter % a != 0) {
      int padding = a - g_data_counter % a;
      write_zeros(padding);
      g_data_counter += padding;
    }
    sym_address_back(v, g_data_counter);
    set_asm_addr(v, g_data_counter);
    write_zeros(size);
  }
  // The counter moves by the type's size, not by what the initializer wrote, so the comparison
  // below catches an initializer of another length. With no file open the length is -1 and the
  // check is skipped.
  g_data_counter += size;
  if (code_file_length() >= 0 && code_file_length() != g_data_counter)
    report_error("C0034 : Internal error: alloc_sym_table");
}

void alloc_sym_table_all(SymbolTable* table) {
  if (!table) return;
  for (SymbolTableObject* object : table->get_symbol_table_object_iterator())
    if (auto* v = ir_cast<VariableSymbol>(object)) alloc_sym_table(v, false);
}

// Borrows g_data_counter to place a table's remaining variables at `offset`, restores it, and
// returns the bytes used including padding. With a file open, `offset` has to equal its current
// length, or alloc_sym_table reports an error for the variables it places.
int alloc_sym_table_at(int offset, SymbolTable* table) {
  int saved = g_data_counter;
  g_data_counter = offset;
  if (table)
    for (SymbolTableObject* object : table->get_symbol_table_object_iterator())
      if (auto* v = ir_cast<VariableSymbol>(object)) alloc_sym_table(v, true);
  int advanced = g_data_counter - offset;
  g_data_counter = saved;
  return advanced;
}

// A template is written even when no symbol names it. The filler keeps the next one on a 16-byte
// boundary: 35 bytes at 4096 end at 4131, and 13 zeros lead to 4144.
void emit_builtin(Symbol* entry, const unsigned char* bytes, int length) {
  if (entry) set_asm_addr(entry, g_asm.location_counter);
  write_code(bytes, length);
  int end = g_asm.location_counter + length;
  int filler = (16 - end % 16) % 16;
  write_zeros(filler);
  g_asm.location_counter = end + filler;
}

void layout_globals(FileBlock* file_block) {
  g_data_counter = g_asm.location_counter;
  g_asm.buffer.assign(1024, 0);
  auto* file_set = ir_cast<FileSetBlock>(file_block->get_parent());
  if (file_set) {
    alloc_sym_table_all(file_set->get_external_symbol_table());
    alloc_sym_table_all(file_set->get_file_set_symbol_table());
  }
  alloc_sym_table_all(file_block->get_symbol_table());
  DefinitionBlock* definitions = file_block->get_definition_block();
  if (definitions)
    for (ProcedureDefinition* p : definitions->get_procedure_definition_iterator())
      alloc_sym_table_all(p->get_symbol_table());
  // The code starts on a page of its own, so that the simulator can map the
  // data writable and the code executable, and a store to a design variable
  // never lands on a page that holds code.
  int padding = (kCodePageSize - g_data_counter % kCodePageSize) % kCodePageSize;
  // At 5000 the padding is 3192, which brings the counter to 8192; at a page boundary it is 0.
  write_zeros(padding);
  g_data_counter += padding;
  g_data_size = g_data_counter;
  g_asm.location_counter = g_data_counter;
  // The templates, each found by its entry name in the file set's tables.
  for (const auto& t : x86::kBuiltinTemplates) {
    Symbol* entry = nullptr;
    if (file_set) {
      for (SymbolTable* table : {file_set->get_external_symbol_table(), file_set->get_file_set_symbol_table()}) {
        IdString name(t.entry);
        // The external table is searched first and the first symbol found wins; with none, the
        // template goes out without an address being recorded.
        if (table && !entry && table->num_lookup_entries_with_key(name) > 0)
          entry = ir_cast<Symbol>(table->lookup(name));
      }
    }
    emit_builtin(entry, t.bytes, static_cast<int>(t.size));
  }
}

}  // namespace asm386
