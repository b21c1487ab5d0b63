// The names interned at program start: first the class names in factory
// slot order, then the operator and kind names. Both live in this one file
// so that their order of creation is fixed.
#include <array>

#include "ir_nodes.h"
#include "opcode_names.h"

namespace {

// Slots run from 1 to 109. Entry 0, and a slot that no class uses, keep a default IdString.
struct ClassNames {
  std::array<IdString, 110> by_slot;
  ClassNames() {
    // The outer loop runs over slots so that names are interned in ascending slot order, whatever
    // the order of the class table. If slot 7 is listed before slot 3, slot 3 is still interned
    // first.
    for (int slot = 1; slot < static_cast<int>(by_slot.size()); ++slot)
      for (const IrClassInfo& info : ir_class_table())
        if (info.slot == slot) by_slot[slot] = IdString(info.name);
  }
};

// The local static is built on the first call and only once, so a class name requested during
// another file's static initialisation also finds a filled table.
const ClassNames& class_names() {
  static const ClassNames names;
  return names;
}

// Forces the class names into the name table before the operator names.
const bool class_names_made = (class_names(), true);

} // namespace

// Each class entry expands to one get_class_name definition. The slot indexes the array without a
// range check, so it must stay below 110; raise the array size when adding slots beyond that.
#define IR_CLASS(N, B, code, slot, lower) \
  IdString N::get_class_name() { return class_names().by_slot[slot]; }
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"

// Objects in one file are initialised in the order they are defined, so these follow
// class_names_made, and a name put in the middle shifts the creation order of those after it. The
// extern declarations in opcode_names.h give these constants external linkage; without that
// include they would be private to this file.
const IdString k_add("add"), k_subtract("subtract"), k_multiply("multiply"), k_divide("divide"),
    k_remainder("remainder"), k_bitwise_and("bitwise_and"), k_bitwise_or("bitwise_or"),
    k_bitwise_nand("bitwise_nand"), k_bitwise_nor("bitwise_nor"), k_bitwise_xor("bitwise_xor"),
    k_left_shift("left_shift"), k_right_shift("right_shift"), k_rotate("rotate"), k_is_equal_to("is_equal_to"),
    k_is_not_equal_to("is_not_equal_to"), k_is_less_than("is_less_than"),
    k_is_less_than_or_equal_to("is_less_than_or_equal_to"), k_is_greater_than("is_greater_than"),
    k_is_greater_than_or_equal_to("is_greater_than_or_equal_to"), k_logical_and("logical_and"),
    k_logical_or("logical_or"), k_maximum("maximum"), k_minimum("minimum");
const IdString k_negate("negate"), k_invert("invert"), k_absolute_value("absolute_value"),
    k_bitwise_not("bitwise_not"), k_logical_not("logical_not"), k_convert("convert"), k_treat_as("treat_as"),
    k_copy("copy");
const IdString k_select("select"), k_array_reference("array_reference"), k_field_access("field_access"),
    k_extract_fields("extract_fields"), k_set_fields("set_fields"), k_extract_elements("extract_elements"),
    k_set_elements("set_elements"), k_bit_size_of("bit_size_of"), k_byte_size_of("byte_size_of"),
    k_bit_alignment_of("bit_alignment_of"), k_byte_alignment_of("byte_alignment_of"),
    k_bit_offset_of("bit_offset_of"), k_byte_offset_of("byte_offset_of"), k_va_start("va_start"),
    k_va_start_old("va_start_old"), k_va_arg("va_arg"), k_va_end("va_end"), k_sc_and("sc_and"), k_sc_or("sc_or"),
    k_sc_select("sc_select"), k_load("load");
const IdString k_const("const"), k_volatile("volatile");
const IdString k_branch_if_false("branch_if_false"), k_branch_if_true("branch_if_true");

// The order here must match the definitions above: index 0 is k_add and, after 23 binary
// operators, index 23 is k_negate. A new name needs opcode_name_count raised as well, since too
// many entries do not compile and too few leave null pointers at the end.
const IdString* const* opcode_name_list() {
  static const IdString* const names[opcode_name_count] = {
      &k_add, &k_subtract, &k_multiply, &k_divide, &k_remainder, &k_bitwise_and, &k_bitwise_or, &k_bitwise_nand,
      &k_bitwise_nor, &k_bitwise_xor, &k_left_shift, &k_right_shift, &k_rotate, &k_is_equal_to,
      &k_is_not_equal_to, &k_is_less_than, &k_is_less_than_or_equal_to, &k_is_greater_than,
      &k_is_greater_than_or_equal_to, &k_logical_and, &k_logical_or, &k_maximum, &k_minimum, &k_negate,
      &k_invert, &k_absolute_value, &k_bitwise_not, &k_logical_not, &k_convert, &k_treat_as, &k_copy, &k_select,
      &k_array_reference, &k_field_access, &k_extract_fields, &k_set_fields, &k_extract_elements,
      &k_set_elements, &k_bit_size_of, &k_byte_size_of, &k_bit_alignment_of, &k_byte_alignment_of,
      &k_bit_offset_of, &k_byte_offset_of, &k_va_start, &k_va_start_old, &k_va_arg, &k_va_end, &k_sc_and,
      &k_sc_or, &k_sc_select, &k_load, &k_const, &k_volatile, &k_branch_if_false, &k_branch_if_true};
  return names;
}
