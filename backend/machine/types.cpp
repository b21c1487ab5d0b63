// The predefined machine types and the type tests.
#include "machine/types.h"

#include "factory.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "machine/substrate.h"

// Keeps the table of predefined machine types and answers questions about types. Attaching scans
// the external symbol table for types that fit a slot, makes the missing ones, records the set in
// a note on the file set and then loads the global table from that note. Where the note already
// exists, loading alone is enough. The slot order of the enum ties the table, the note and the
// size list together, so all of them must change in step.
static const char* const assert_source = "machine/types";

// The entries are null until load_generic_types has run, and so are the results of type_s32() and
// its siblings.
Type* generic_types[generic_type_count] = {};

namespace {
// The slot a type fits, or -1.
int slot_of(Type* type) {
  // Qualifiers are not stripped from the type itself, so a qualified integer fits no slot and
  // cannot become a predefined type.
  if (ir_cast<VoidType>(type)) return slot_void;
  if (auto* integer = ir_cast<IntegerType>(type)) {
    // The signed and unsigned slots run in the same order of sizes, so one offset serves both: an
    // unsigned 32-bit type gives slot_u8 + 2, which is slot_u32.
    int base = integer->get_is_signed() ? slot_i8 : slot_u8;
    switch (get_c_bit_size(type)) {
    case 8: return base;
    case 16: return base + 1;
    case 32: return base + 2;
    case 64: return base + 3;
    default: return -1;
    }
  }
  if (ir_cast<FloatingPointType>(type)) {
    switch (get_c_bit_size(type)) {
    case 32: return slot_f32;
    case 64: return slot_f64;
    case 128: return slot_f128;
    default: return -1;
    }
  }
  if (auto* pointer = ir_cast<PointerType>(type)) {
    // Only pointers to void fit a pointer slot. is_void looks through qualifiers, so a pointer to
    // a qualified void fits too.
    if (!is_void(pointer->get_target_type())) return -1;
    switch (get_c_bit_size(type)) {
    case 32: return slot_p32;
    case 64: return slot_p64;
    default: return -1;
    }
  }
  return -1;
}

Type* make_slot_type(int slot, Type* void_type) {
  SuifEnv* env = get_suif_env();
  // Indexed by GenericTypeSlot: slot_u32 is 7 and finds 32, slot_f128 is 11 and finds 128.
  static const int bits[generic_type_count] = {0, 8, 16, 32, 64, 8, 16, 32, 64, 32, 64, 128, 32, 64};
  int size = bits[slot];
  if (slot == slot_void) return create_void_type(env, IInteger(0), 0, emptyIdString);
  if (slot >= slot_i8 && slot <= slot_u64) return create_integer_type(env, IInteger(size), size, slot <= slot_i64, emptyIdString);
  if (slot >= slot_f32 && slot <= slot_f128) return create_floating_point_type(env, IInteger(size), size, emptyIdString);
  if (slot == slot_p32 || slot == slot_p64) return create_pointer_type(env, IInteger(size), size, void_type, emptyIdString);
  claim(false, "no type for this generic type slot");
  return nullptr;
}
} // namespace

void attach_generic_types(FileSetBlock* file_set) {
  Type* slots[generic_type_count] = {};
  BasicSymbolTable* external = file_set->get_external_symbol_table();
  for (SymbolTableObject* object : external->get_symbol_table_object_iterator()) {
    auto* type = ir_cast<Type>(object);
    if (!type) continue;
    int slot = slot_of(type);
    if (slot >= 0) slots[slot] = type; // the last fitting type wins
  }
  // slot_void is 0, so the void type exists before the pointer slots, which come last, need it as
  // their target.
  for (int slot = 0; slot < generic_type_count; ++slot) {
    if (slots[slot]) continue;
    slots[slot] = make_slot_type(slot, slots[slot_void]);
    external->append_symbol_table_object(slots[slot]);
  }
  null_opnd_type = slots[slot_void];
  auto* note = new ListNote<AnnotableObject*>();
  // The note holds the types in slot order without naming the slots; load_generic_types relies on
  // that position.
  for (Type* type : slots) note->append(type);
  set_note(file_set, k_generic_types, note);
  load_generic_types(file_set);
}

void load_generic_types(FileSetBlock* file_set) {
  auto* note = static_cast<ListNote<AnnotableObject*>*>(get_note(file_set, k_generic_types));
  claim(note != nullptr, "Missing k_generic_types note on FileSetBlock");
  // A note with fewer values than slots leaves the remaining globals as they were.
  for (int slot = 0; slot < generic_type_count && slot < note->values_size(); ++slot)
    generic_types[slot] = static_cast<Type*>(note->get_value(slot));
  null_opnd_type = generic_types[slot_void];
}

// ---------------------------------------------------------------- type tests
Type* unqualify(Type* type) {
  while (auto* qualified = ir_cast<QualifiedType>(type)) type = qualified->get_base_type();
  return type;
}

bool is_void(Type* type) { return ir_cast<VoidType>(unqualify(type)) != nullptr; }
bool is_integral(Type* type) { return ir_cast<IntegerType>(unqualify(type)) != nullptr; }
bool is_boolean(Type* type) { return ir_cast<BooleanType>(unqualify(type)) != nullptr; }
bool is_floating_point(Type* type) { return ir_cast<FloatingPointType>(unqualify(type)) != nullptr; }
bool is_pointer(Type* type) { return ir_cast<PointerType>(unqualify(type)) != nullptr; }
bool is_enum(Type* type) { return ir_cast<EnumeratedType>(unqualify(type)) != nullptr; }
bool is_record(Type* type) { return ir_cast<GroupType>(unqualify(type)) != nullptr; }
bool is_struct(Type* type) { return ir_cast<StructType>(unqualify(type)) != nullptr; }
bool is_array(Type* type) { return ir_cast<ArrayType>(unqualify(type)) != nullptr; }
bool is_scalar(Type* type) { return is_integral(type) || is_pointer(type) || is_boolean(type) || is_floating_point(type); }

// Unlike the tests above, this one ends the program for anything but an integer type, so callers
// ask is_integral first, as print_type does.
bool is_signed(Type* type) {
  auto* integer = ir_cast<IntegerType>(unqualify(type));
  claim(integer != nullptr);
  return integer->get_is_signed();
}

int get_c_bit_size(Type* type) {
  auto* data = ir_cast<DataType>(unqualify(type));
  if (!data) return -1;
  IInteger size = data->get_bit_size();
  // slot_of has no case for -1, so a type of unusable size falls to its default and gets no slot.
  return size.is_c_int() ? size.c_int() : -1;
}

// Writes a kind letter and the bit size, such as s32, u8, f64 or p32. Other types print their
// address in memory, which can differ from run to run.
void print_type(FILE* file, Type* type) {
  if (is_void(type))
    std::fputs("void", file);
  else if (is_integral(type))
    std::fprintf(file, "%c%d", is_signed(type) ? 's' : 'u', get_c_bit_size(type));
  else if (is_floating_point(type))
    std::fprintf(file, "f%d", get_c_bit_size(type));
  else if (is_pointer(type))
    std::fprintf(file, "p%d", get_c_bit_size(type));
  else
    std::fprintf(file, "unhandled_type:%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(type)));
}
