// The x86 instruction selection: loads, stores and aggregate moves.
// Aggregates never live in a register as a whole: the load of one is held
// back until the instruction that consumes it, and the pair becomes a
// block copy.
#include "machine/substrate.h"
#include "machine/util.h"
#include "suifvm/opcodes.h"
#include "x86/code_gen_x86.h"
#include "x86/code_gen_x86_util.h"

// Selects code for each load and store by the type of its value: a plain move, an x87 push or pop,
// or part of an aggregate copy. For aggregates, translate_lod queues the load in pending_loads and
// translate_str takes it out again by its register, so the load must be translated before the
// store that uses it. A memcpy makes its own load and store and enters the same paths directly.
// translate_struct_move chooses between one move, a run of chunk moves and a repeated string move,
// and Do_struct_move_tail copies the bytes that fill no whole chunk.
static const char* const assert_source = "x86/translate_ldst";

namespace x86 {

namespace {
// The x87 stack model loads and stores variables by their variable operand.
Opnd fp_memory(Opnd address) {
  if (is_addr_sym(address))
    if (auto* var = ir_cast<VariableSymbol>(get_sym(address))) return make_var_opnd(var);
  // Computed addresses, and symbols that are not variables, pass through unchanged.
  return address;
}

// Builds an instruction with the null opcode whose only content is the comment note.
Instr* comment(const char* text) {
  Instr* instr = new_instr_alm(opcode_null);
  set_note(instr, k_comment, new ListNote<IdString>({IdString(text)}));
  return instr;
}

Type* chunk_type(int alignment_bits) {
  switch (alignment_bits) {
    case 8: return type_u8();
    case 16: return type_u16();
    case 32: return type_u32();
    default: return nullptr;
  }
}
}  // namespace

// Matches on the destination operand and removes the entry, so a held load is consumed once and
// then belongs to the caller. The result is null when nothing matches.
Instr* CodeGenX86::take_pending_load(Opnd value) {
  for (auto it = pending_loads.begin(); it != pending_loads.end(); ++it) {
    if (opnd_equal(get_dst(*it, 0), value)) {
      Instr* load = *it;
      pending_loads.erase(it);
      return load;
    }
  }
  return nullptr;
}

void CodeGenX86::translate_lod(Instr* instr) {
  Opnd dst = get_dst(instr, 0);
  Type* type = get_type(dst);
  if (!is_scalar(type)) {
    pending_loads.push_back(instr);
    return;
  }
  if (is_floating_point(type)) {
    // The push is emitted first. settle_top then either renames the stack top to the destination
    // register or emits a pop into a variable, and the notes go to the instruction it returns.
    Instr* last = settle_top(dst, emit_if(fp_stack.push(fp_memory(get_src(instr, 0)))));
    copy_notes(instr, last);
    delete_ir_object(instr);
    return;
  }
  set_instr_opcode(instr, kMov);
  emit(instr);
}

void CodeGenX86::translate_str(Instr* instr) {
  Opnd src = get_src(instr, 0);
  Type* type = get_type(src);
  if (!is_scalar(type)) {
    Instr* load = take_pending_load(src);
    claim_at(74, load != nullptr);
    translate_struct_move(load, instr);
    return;
  }
  if (is_floating_point(type)) {
    // Has to precede the pop, which stores whatever value is on top of the stack.
    place_on_top(src);
    Instr* store = fp_stack.pop(fp_memory(get_dst(instr, 0)));
    copy_notes(instr, store);
    emit(store);
    delete_ir_object(instr);
    return;
  }
  set_instr_opcode(instr, kMov);
  emit(instr);
}

void CodeGenX86::translate_memcpy(Instr* instr) {
  Opnd dst_address = get_dst(instr, 0);
  Opnd src_address = get_src(instr, 0);
  claim_at(107, is_addr(dst_address) && is_addr(src_address));
  Type* type = get_deref_type(src_address);
  claim_at(110, !is_void(type));
  Opnd value = make_vr_opnd(type);
  if (is_scalar(type)) {
    // The scalar copy goes through a fresh virtual register. The original instruction is turned
    // into the store, so it keeps its notes, and translate_str disposes of it; only the aggregate
    // path below deletes it here.
    translate_lod(new_instr_alm(value, suifvm::LOD, src_address));
    set_instr_opcode(instr, suifvm::STR);
    set_src(instr, 0, value);
    translate_str(instr);
    return;
  }
  claim_at(130, is_array(type) || is_record(type), "unexpected type for memcpy instr");
  Instr* load = new_instr_alm(value, suifvm::LOD, src_address);
  Instr* store = new_instr_alm(dst_address, suifvm::STR, value);
  copy_notes(instr, store);
  translate_struct_move(load, store);
  delete_ir_object(instr);
}

void CodeGenX86::translate_struct_move(Instr* load, Instr* store) {
  Opnd value = get_dst(load, 0);
  claim_at(202, is_virtual_reg(value));
  claim_at(203, is_reg(get_src(store, 0)) && get_reg(get_src(store, 0)) == get_reg(value));
  Type* type = get_type(value);
  int size = get_c_bit_size(type);
  int align = get_bit_alignment(type);
  // Chunks are at most 32 bits wide, and an alignment of 0 is treated as byte alignment.
  if (align > 32) align = 32;
  if (align == 0) align = 8;
  claim_at(214, align == 8 || align == 16 || align == 32);

  // One register can carry the whole value only if the alignment covers it. A 32-bit record
  // aligned to 16 bits fails the test and is copied as two 16-bit chunks.
  if ((size == 8 || size == 16 || size == 32) && align >= size) {
    set_instr_opcode(load, kMov);
    set_instr_opcode(store, kMov);
    emit(load);
    emit(store);
    return;
  }
  Instr* begin = comment("BEGIN structure move");
  // The load and the store are rewritten into address computations, so the notes of both are kept
  // on the opening marker.
  copy_notes(load, begin);
  copy_notes(store, begin);
  emit(begin);
  // Sizes are in bits: up to 128 bytes is copied by separate moves, which is at most 32 pairs at
  // 32-bit alignment.
  if (size > 1024)
    Do_big_struct_move(load, store, align, size);
  else
    Do_small_struct_move(load, store, align, size);
  emit(comment("END structure move"));
}

void CodeGenX86::Do_small_struct_move(Instr* load, Instr* store, int alignment_bits, int size_bits) {
  Type* chunk = chunk_type(alignment_bits);
  claim_at(287, chunk != nullptr);
  int chunk_bytes = alignment_bits / 8;
  // Whole chunks only. For 11 bytes at 32-bit alignment count is 2, covering bytes 0 to 7, and the
  // tail gets 3 bytes at offset 8.
  int count = (size_bits / 8) / chunk_bytes;

  Opnd source = make_vr_opnd(type_addr());
  set_instr_opcode(load, kLea);
  set_dst(load, 0, source);
  emit(load);

  Opnd destination = make_vr_opnd(type_addr());
  set_instr_opcode(store, kLea);
  // The address must be copied to the source place before the next line overwrites the
  // destination.
  set_src(store, 0, get_dst(store, 0));
  set_dst(store, 0, destination);
  emit(store);

  for (int i = 0; i < count; ++i) {
    int offset = i * chunk_bytes;
    Opnd t = make_vr_opnd(chunk);
    emit(new_instr_alm(t, kMov, base_disp(source, offset, chunk)));
    emit(new_instr_alm(base_disp(destination, offset, chunk), kMov, t));
  }
  Do_struct_move_tail(size_bits / 8 - count * chunk_bytes, source, destination, count * chunk_bytes);
}

namespace {
// Loads `reg` with an address: a move of the base when the address is
// [base + 0], else the address itself.
void load_address_register(Instr* instr, Opnd reg, Opnd address) {
  BaseDispOpnd view(is_addr_exp(address) ? address : Opnd());
  // An address of another form gives a null displacement here and so falls to the lea.
  Opnd disp = view.is_valid() ? view.get_disp() : Opnd();
  if (is_immed_integer(disp) && get_immed_int(disp) == IInteger(0)) {
    set_instr_opcode(instr, kMov);
    set_src(instr, 0, view.get_base());
  } else {
    set_instr_opcode(instr, kLea);
    set_src(instr, 0, address);
  }
  set_dst(instr, 0, reg);
}
}  // namespace

void CodeGenX86::Do_big_struct_move(Instr* load, Instr* store, int alignment_bits, int size_bits) {
  // The string move works on these fixed registers: source in esi, destination in edi, count in
  // ecx.
  Opnd esi = hard_reg(kEsi, type_addr());
  Opnd edi = hard_reg(kEdi, type_addr());
  Opnd ecx = hard_reg(kEcx, type_u32());
  load_address_register(load, esi, get_src(load, 0));
  emit(load);
  load_address_register(store, edi, get_dst(store, 0));
  emit(store);
  // Clears the direction flag so that the copy runs upward; the tail relies on both pointers
  // ending past the copied part.
  emit(new_instr_alm(kCld));

  int chunk_bytes = alignment_bits / 8;
  // For 131 bytes at 32-bit alignment this gives 32 chunks, and 3 bytes remain for the tail.
  int count = (size_bits / 8) / chunk_bytes;
  emit(new_instr_alm(ecx, kMov, make_immed_int_opnd(count, type_u32())));

  int opcode = alignment_bits == 8 ? kMovsb : alignment_bits == 16 ? kMovsw : alignment_bits == 32 ? kMovsl : -1;
  claim_at(406, opcode >= 0, "Do_big_struct_move() -- unexpected number of bits_in_chunk %d", alignment_bits);
  Instr* move = new_instr_alm(edi, opcode, base_disp(esi, 0, chunk_type(alignment_bits)), ecx);
  // The repeated move advances esi as well as edi and counts ecx down, so these are listed as
  // results too. The flags are a source because the direction flag is read.
  append_dst(move, esi);
  append_dst(move, ecx);
  append_src(move, opnd_reg_eflags());
  set_note(move, k_instr_opcode_exts, new ListNote<long>({kPrefixRep}));
  emit(move);
  // The string move leaves esi and edi just past the copied part.
  Do_struct_move_tail(size_bits / 8 - count * chunk_bytes, esi, edi, 0);
}

// Handles 0 to 3 remaining bytes, all that chunks of at most 4 bytes can leave: 3 bytes at offset
// 8 become a 16-bit move at 8 and a byte move at 10.
void CodeGenX86::Do_struct_move_tail(int remaining_bytes, Opnd source_base, Opnd destination_base, int offset) {
  if (remaining_bytes >= 2) {
    Opnd t = make_vr_opnd(type_u16());
    emit(new_instr_alm(t, kMov, base_disp(source_base, offset, type_u16())));
    emit(new_instr_alm(base_disp(destination_base, offset, type_u16()), kMov, t));
    remaining_bytes -= 2;
    offset += 2;
  }
  if (remaining_bytes == 1) {
    Opnd t = make_vr_opnd(type_u8());
    emit(new_instr_alm(t, kMov, base_disp(source_base, offset, type_u8())));
    emit(new_instr_alm(base_disp(destination_base, offset, type_u8()), kMov, t));
    remaining_bytes = 0;
  }
  claim_at(477, remaining_bytes == 0);
}

}  // namespace x86
