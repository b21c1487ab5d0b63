/*
 * Generates the code that reads a signal's flags, time stamps and last values out of its
 * information blocks. descriptor_part_block turns a name into a block address by adding offsets
 * step by step; where things lie in a block depends on the requirement code, so descriptor_code
 * feeds the table lookups. For composite values, for_each_scalar_block reaches each scalar's
 * block, and the callers fold flags or stamps into one temporary. composite_last_value fills a
 * temporary instead, with last_value_base laying down current values before copy_last_value
 * overwrites some of them. Expressions passed in usually become part of the generated tree, so one
 * needed twice is pinned and cloned.
 */
#include "descriptor_attributes.h"

#include "expression_lowering.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "object_names.h"
#include "payload_access.h"
#include "processes.h"
#include "signal_descriptors.h"
#include "signal_parts.h"
#include "sinfo_layout.h"
#include "types.h"

namespace {

PointerType* byte_pointer(ExpressionLowerer& x) { return x.pointer_to(x.context().runtime().char_type()); }

Expression* error(ExpressionLowerer& x) {
  x.context().error("C0034 : Internal error: inner_sinfo");
  return nullptr;
}

// The requirement code the descriptor carries; a signal reached directly
// has its own, static one.
Expression* descriptor_code(ExpressionLowerer& x, symbol_t* signal) {
  // Without the descriptor flag the code is known while generating, and the table lookups get a
  // plain constant as index.
  if (!(signal->flags & kDescriptorSignal)) return x.int_value(requirement_code(signal));
  Expression* code = descriptor_field(x.context(), signal, "requirements");
  if (!code) return nullptr;
  // The mask keeps only the bits of the field that make up the code. The result is pinned because
  // callers clone it into several lookups.
  return x.pin(x.binary("bitwise_and", x.int_type(), x.convert(code, x.int_type()), x.int_value(kDescriptorCodeMask)));
}

// Entry `index` of a global int table.
Expression* table_entry(ExpressionLowerer& x, VariableSymbol* table, Expression* index) {
  LowerContext& cx = x.context();
  // The index counts ints, not bytes: entry 3 is read 12 bytes after the start of the table.
  Expression* at = x.binary("add", byte_pointer(x), x.convert(cx.builder().sym_addr(table), byte_pointer(x)),
                            x.multiply(index, x.int_value(4)));
  return cx.builder().load(x.convert(at, x.pointer_to(x.int_type())));
}

// Entry of one of the four tables indexed by requirement code.
Expression* code_table_entry(ExpressionLowerer& x, const char* table, Expression* code) {
  // Takes over the code expression: it ends up in the index, or is deleted when the table cannot
  // be found.
  LowerContext& cx = x.context();
  SymbolTable* globals = cx.design_file_block()->get_symbol_table();
  VariableSymbol* variable = lookup_var(globals, IdString(table));
  // The tables are emitted when generated code first indexes them.
  if (!variable) {
    init_sinfo_tables(cx);
    variable = lookup_var(globals, IdString(table));
  }
  if (!variable) {
    delete code;
    return error(x);
  }
  return table_entry(x, variable, code);
}

// The block has to be a byte pointer already, since only the offset is converted; the sum then
// counts bytes.
Expression* block_plus(ExpressionLowerer& x, Expression* block, Expression* offset) {
  return x.binary("add", byte_pointer(x), block, x.convert(offset, x.int_type()));
}

// The position of an element among the elements of a one- or
// multi-dimensional array, row by row: of static index ranges, or of the
// bounds of the prefix's value at run time.
Expression* element_position(ExpressionLowerer& x, symbol_t* array, symbol_t* name) {
  if (!x.is_static_array(array)) {
    // The bounds are read from the prefix's value. It is pinned and deleted after the call, so
    // run_time_position must not take it over.
    Expression* value = x.name_address(name_prefix(name));
    if (!value) return nullptr;
    value = x.pin(value);
    Expression* position = run_time_position(x.context(), x, value, array, name, nullptr);
    delete value;
    return position;
  }
  Expression* position = nullptr;
  int d = 0;
  for (auto* cell = reinterpret_cast<index_cell_t*>(indexed_indexes(name)); cell; cell = cell->next, ++d) {
    range_t* r = index_range(array, d);
    Expression* index = r ? x.lower_value(cell->expr) : nullptr;
    if (!index) {
      // Giving up on one index also drops the part of the sum built for earlier dimensions.
      delete position;
      return nullptr;
    }
    index = x.convert(index, x.int_type());
    // Distances are counted from the left bound, whichever way the range runs. For the ranges 1 to
    // 3 and 7 downto 0, element (2, 5) has the distances 1 and 2, and its position is 1 * 8 + 2 =
    // 10.
    Expression* left = x.int_value(range_left(r));
    Expression* p = range_ascending(r) ? x.binary("subtract", x.int_type(), index, left)
                                       : x.binary("subtract", x.int_type(), left, index);
    position = position ? x.add(x.multiply(position, x.int_value(range_length(r))), p) : p;
  }
  return position;
}

// The byte offset of the last value in a scalar's block: after the header,
// aligned as the value is.
Expression* last_value_slot(ExpressionLowerer& x, Expression* code, symbol_t* type) {
  Expression* header = code_table_entry(x, "_sinfo_size_table", code);
  QualifiedType* value = gen_suif_type(x.context(), type);
  int align = value ? byte_alignment(value) : 1;
  if (!header || align <= 1) return header;
  // Rounds the header size up to a multiple of the alignment, which must be a power of two for the
  // mask to work. A header of 13 bytes and an alignment of 8 give (13 + 7) & -8 = 16.
  return x.binary("bitwise_and", x.int_type(), x.add(header, x.int_value(align - 1)), x.int_value(-align));
}

// Copies the last values of every scalar of the block to the destination
// laid out as a value of the type; with `latest` (the address of a time,
// left to the caller) only of the scalars whose last event was then.
void copy_last_value(ExpressionLowerer& x, Expression* destination, Expression* block, symbol_t* type,
                     Expression* code, Expression* latest, Expression* count = nullptr) {
  // Recurses down to the scalars, emitting a loop for each array level. Destination and block are
  // used up, while code and latest are only cloned, because they serve all scalars and the caller
  // deletes them.
  LowerContext& cx = x.context();
  symbol_t* base = base_type_of(type);
  if (base && base->kind == SK_RECORD_TYPE) {
    destination = x.pin(destination);
    block = x.pin(block);
    const SinfoLayout& layout = sinfo_layout(cx, base);
    auto* record = static_cast<StructType*>(x.ir_data_type(base));
    int index = 0;
    for (auto* cell = record_elements(base); cell; cell = cell->next, ++index) {
      FieldSymbol* field = cx.builder().find_field(record, IdString(ident_name(cell->elem->name)));
      // Field offsets are kept in bits, and the copy needs bytes.
      int field_offset = field ? static_cast<int>(get_int_constant_value(field->get_bit_offset()).c_long_long() / 8) : 0;
      // The layout table of a record has a row of eight ints for each element, with the code as
      // the column: element 2 under code 5 is entry 21. The entry is the distance of the element's
      // block from the record's.
      Expression* element_block =
          table_entry(x, layout.table, x.add(x.int_value(index * 8), clone_expression(code)));
      // No count is handed down, so an array inside a record must have static bounds; otherwise
      // the array branch reports an error.
      copy_last_value(x, block_plus(x, clone_expression(destination), x.int_value(field_offset)),
                      block_plus(x, clone_expression(block), element_block), object_type(cell->elem), code, latest);
    }
    delete destination;
    delete block;
    return;
  }
  if (ExpressionLowerer::is_array(base)) {
    // An array of bounds known only at run time comes with its count.
    if (!count && !x.is_static_array(type)) {
      cx.error("C0034 : Internal error: last_value_copy");
      return;
    }
    if (!count) count = x.array_element_count(nullptr, type);
    const SinfoLayout& layout = sinfo_layout(cx, type);
    VariableSymbol* i = cx.new_tmp(cx.qualified(x.int_type()));
    cx.append_stmt(cx.builder().store_var(i, x.int_value(0)));
    cx.push_while(x.binary("is_less_than", x.int_type(), cx.load(i), x.convert(count, x.int_type())),
                  cx.new_label(), cx.new_label());
    symbol_t* element = array_element(type);
    Expression* into = block_plus(x, destination, x.multiply(cx.load(i), x.int_value(x.element_bytes(type))));
    // An array's table has two rows of eight: the first gives the distance between element blocks,
    // the second the offset of the first element. With a distance of 24 and a first offset of 16,
    // element 2 starts at 2 * 24 + 16 = 64.
    Expression* stride = table_entry(x, layout.table, clone_expression(code));
    Expression* first = table_entry(x, layout.table, x.add(x.int_value(8), clone_expression(code)));
    Expression* from = block_plus(x, block, x.add(x.multiply(cx.load(i), stride), first));
    copy_last_value(x, into, from, element, code, latest);
    cx.append_stmt(cx.builder().store_var(i, x.add(cx.load(i), x.int_value(1))));
    cx.pop_statement_list();
    return;
  }
  QualifiedType* value = gen_suif_type(cx, type);
  Expression* slot = last_value_slot(x, clone_expression(code), type);
  if (!slot) return;
  if (latest) {
    // The block is needed twice in this case, for the stamp and for the value slot.
    block = x.pin(block);
    Expression* stamp = code_table_entry(x, "_sinfo_last_event_table", clone_expression(code));
    // A scalar whose last event was earlier is skipped and keeps the current value that
    // last_value_base has put in the destination.
    cx.push_if(same_time(x, block_plus(x, clone_expression(block), stamp), clone_expression(latest)));
  }
  x.memcpy_stmt(destination, block_plus(x, block, slot), x.int_value(value ? byte_size(value) : 0));
  if (latest) cx.pop_if();
}

}  // namespace

// The element's place in the record's list selects its table row. A name that is not in the list
// leaves the code null, which ends in the error.
Expression* descriptor_record_element_offset(ExpressionLowerer& x, symbol_t* signal, symbol_t* record,
                                             int32_t element_name) {
  record = base_type_of(record);
  int index = 0;
  auto* cell = record_elements(record);
  for (; cell && cell->elem->name != element_name; cell = cell->next) ++index;
  Expression* code = cell ? descriptor_code(x, signal) : nullptr;
  if (!code) return error(x);
  const SinfoLayout& layout = sinfo_layout(x.context(), record);
  return table_entry(x, layout.table, x.add(x.int_value(index * 8), code));
}

// Takes over the position. With past_header the offset counts from the start of the array's block;
// without it, from the block of the first element, so only the distance between elements is
// multiplied in.
Expression* descriptor_array_element_offset(ExpressionLowerer& x, symbol_t* signal, symbol_t* array,
                                            Expression* position, bool past_header) {
  Expression* code = descriptor_code(x, signal);
  if (!code) {
    delete position;
    return nullptr;
  }
  const SinfoLayout& layout = sinfo_layout(x.context(), array);
  Expression* offset = x.multiply(x.convert(position, x.int_type()), table_entry(x, layout.table, clone_expression(code)));
  if (!past_header) {
    delete code;
    return offset;
  }
  // The second row of the table, from entry 8 on, holds the offset of the first element for each
  // code.
  return x.add(offset, table_entry(x, layout.table, x.add(x.int_value(8), code)));
}

// Works from the outer name inwards until it reaches the signal, then adds one offset for each
// selection or index on the way back. Each level pins its sum, so the result can be cloned without
// repeating the address arithmetic.
Expression* descriptor_part_block(ExpressionLowerer& x, symbol_t* signal, symbol_t* name) {
  LowerContext& cx = x.context();
  // A null name is given the kind -1 and so ends in the error of the default case.
  switch (name ? name->kind : -1) {
  case SK_SIGNAL: {
    // The innermost prefix must be the very signal whose descriptor is read, since the offsets are
    // looked up with that signal's code.
    if (name != signal) return error(x);
    Expression* sinfo = descriptor_field(cx, signal, "sinfo");
    return sinfo ? x.pin(x.convert(sinfo, byte_pointer(x))) : error(x);
  }
  // An alias has no block of its own; the name it stands for is followed instead.
  case SK_ALIAS: return descriptor_part_block(x, signal, alias_name(name));
  case SK_SELECTED_NAME: {
    symbol_t* record = base_type_of(signal_name_type(name_prefix(name)));
    if (!record || record->kind != SK_RECORD_TYPE || !(name->flags & SF_NAME_SUFFIX)) return error(x);
    Expression* prefix = descriptor_part_block(x, signal, name_prefix(name));
    Expression* offset = prefix ? descriptor_record_element_offset(x, signal, record, selected_suffix(name)) : nullptr;
    if (!offset) {
      delete prefix;
      return nullptr;
    }
    return x.pin(block_plus(x, prefix, offset));
  }
  case SK_INDEXED_NAME: {
    symbol_t* prefix_name = name_prefix(name);
    symbol_t* array = signal_name_type(prefix_name);
    // A slice's block is its first element's, without the array header
    // that the element offsets count from.
    if (!prefix_name || prefix_name->kind == SK_SLICE_NAME) return error(x);
    Expression* prefix = descriptor_part_block(x, signal, prefix_name);
    Expression* position = prefix ? element_position(x, array, name) : nullptr;
    Expression* offset = position ? descriptor_array_element_offset(x, signal, array, position, true) : nullptr;
    if (!offset) {
      delete prefix;
      return nullptr;
    }
    return x.pin(block_plus(x, prefix, offset));
  }
  default: return error(x);
  }
}

// The block must be that of a single scalar, as the stamp offsets count from its start. The result
// is the address of the stamp, not its value, because a time takes two words.
Expression* descriptor_stamp_address(ExpressionLowerer& x, symbol_t* signal, Expression* block, bool last_event) {
  Expression* code = descriptor_code(x, signal);
  Expression* offset =
      code ? code_table_entry(x, last_event ? "_sinfo_last_event_table" : "_sinfo_last_active_table", code) : nullptr;
  if (!offset) {
    delete block;
    return nullptr;
  }
  return block_plus(x, block, offset);
}

Expression* descriptor_last_value(ExpressionLowerer& x, symbol_t* signal, symbol_t* name, symbol_t* type) {
  LowerContext& cx = x.context();
  Expression* block = descriptor_part_block(x, signal, name);
  if (!block) return nullptr;
  // TIME is kept out of the composite path: its two words are one value with a single slot.
  if (ExpressionLowerer::is_composite(type) && !ExpressionLowerer::is_time(type))
    return composite_last_value(x, signal, name, type, block);
  Expression* code = descriptor_code(x, signal);
  Expression* slot = code ? last_value_slot(x, code, type) : nullptr;
  if (!slot) {
    delete block;
    return nullptr;
  }
  Expression* at = block_plus(x, block, slot);
  // A TIME value is handed on as the address of its two words, so it is not loaded like other
  // scalars.
  if (ExpressionLowerer::is_time(type)) return at;
  return cx.builder().load(x.convert(at, x.pointer_to(x.ir_data_type(type))));
}

Expression* composite_last_value(ExpressionLowerer& x, symbol_t* signal, symbol_t* name, symbol_t* type,
                                 Expression* block) {
  LowerContext& cx = x.context();
  Expression* code = descriptor_code(x, signal);
  if (!code) {
    delete block;
    return nullptr;
  }
  // An array whose bounds come with the actual (an unconstrained formal):
  // a temporary of the current value's bounds, filled through its data.
  Expression* count = nullptr;
  Expression* current = nullptr;
  VariableSymbol* tmp = nullptr;
  if (ExpressionLowerer::is_array(type) && !x.is_static_array(type)) {
    current = x.name_address(name);
    if (!current) {
      delete block;
      delete code;
      return nullptr;
    }
    current = x.pin(current);
    tmp = x.tmp_like(clone_expression(current), type, type);
    count = x.pin(x.array_element_count(clone_expression(current), type));
  } else {
    tmp = x.setup_tmp(type);
  }
  // For a temporary with run-time bounds the copy goes to its element data, not to the variable
  // itself, which also carries the bounds.
  Expression* data = x.pin(x.convert(count ? x.array_data(cx.builder().sym_addr(tmp), type) : cx.builder().sym_addr(tmp),
                                     byte_pointer(x)));
  Expression* latest = nullptr;
  // Only with time stamps can the scalars that changed last be told apart. Without them latest
  // stays null, and copy_last_value takes the last value of every scalar.
  if (requirement_code(signal) & kernel_abi::kRequireTimestamps) {
    block = x.pin(block);
    // The block is cloned because it is read twice, once in the search for the latest stamp and
    // once in the copy. The current value passes to the callee for good.
    latest = last_value_base(x, signal, name, type, clone_expression(block), clone_expression(data),
                             count ? clone_expression(count) : nullptr, current);
  } else {
    delete current;
  }
  copy_last_value(x, data, block, type, code, latest, count);
  delete latest;
  delete code;
  return cx.builder().sym_addr(tmp);
}

// Both addresses are pinned, as each is read once for the low and once for the high word; the
// times are equal only if both words are.
Expression* same_time(ExpressionLowerer& x, Expression* a, Expression* b) {
  a = x.pin(a);
  b = x.pin(b);
  auto word_equal = [&](int word) {
    return x.binary("is_equal_to", x.int_type(), x.time_word(clone_expression(a), word),
                    x.time_word(clone_expression(b), word));
  };
  Expression* same = x.binary("logical_and", x.int_type(), word_equal(0), word_equal(1));
  delete a;
  delete b;
  return same;
}

// Finds the time of the latest event and fills the destination with the current value. The caller
// then replaces just the scalars that had an event at that time, so an element that did not change
// then shows its present value.
Expression* last_value_base(ExpressionLowerer& x, symbol_t* signal, symbol_t* name, symbol_t* type, Expression* block,
                            Expression* destination, Expression* count, Expression* current) {
  // Noted now, because count is used up by either branch below.
  bool counted = count != nullptr;
  Expression* latest = nullptr;
  // Part of a port associated element by element: the port's last event.
  if (VariableSymbol* port_event = x.parts_last_event()) {
    delete block;
    delete count;
    latest = x.context().builder().sym_addr(port_event);
  } else {
    latest = scalars_latest_stamp(x, signal, block, type, count, true);
  }
  if (counted) {
    // Bounds known at run time: the elements' bytes, from the value's data.
    Expression* bytes = x.array_byte_size(clone_expression(current), type);
    x.memcpy_stmt(destination, x.array_data(current, type), bytes);
    return latest;
  }
  // Without a count the value is addressed afresh from the name, so callers may pass null for
  // current.
  delete current;
  current = x.name_address(name);
  QualifiedType* value = gen_suif_type(x.context(), type);
  if (current) x.memcpy_stmt(destination, current, x.int_value(value ? byte_size(value) : 0));
  else delete destination;
  return latest;
}

namespace {

// Calls `visit` with the block of every scalar of a value of the type laid
// out from `block` for the descriptor's code: record elements one by one,
// array elements in a loop at run time (`count` of them, or as many as the
// type has).
template <typename Visit>
void for_each_scalar_block(ExpressionLowerer& x, symbol_t* signal, Expression* block, symbol_t* type, Expression* count,
                           Visit&& visit) {
  LowerContext& cx = x.context();
  symbol_t* base = base_type_of(type);
  // TIME counts as a scalar here, having one block for its two words.
  if (!ExpressionLowerer::is_composite(type) || ExpressionLowerer::is_time(type)) {
    // A count describes only the outermost array, so a scalar or a record has no use for it.
    delete count;
    visit(block);
    return;
  }
  block = x.pin(block);
  if (base && base->kind == SK_RECORD_TYPE) {
    delete count;
    for (auto* cell = record_elements(base); cell; cell = cell->next) {
      Expression* offset = descriptor_record_element_offset(x, signal, base, cell->elem->name);
      // The failed lookup has already reported its error; the remaining elements are left out.
      if (!offset) break;
      for_each_scalar_block(x, signal, block_plus(x, clone_expression(block), offset), object_type(cell->elem), nullptr,
                            visit);
    }
    delete block;
    return;
  }
  if (!count) count = x.is_static_array(type) ? x.array_element_count(nullptr, type) : nullptr;
  if (!count) {
    delete block;
    cx.error("C0034 : Internal error: inner_sinfo");
    return;
  }
  VariableSymbol* i = cx.new_tmp(cx.qualified(x.int_type()));
  cx.append_stmt(cx.builder().store_var(i, x.int_value(0)));
  cx.push_while(x.binary("is_less_than", x.int_type(), cx.load(i), x.convert(count, x.int_type())), cx.new_label(),
                cx.new_label());
  Expression* offset = descriptor_array_element_offset(x, signal, type, cx.load(i), true);
  // The visitor runs once while generating, but the statements it appends land in the loop body
  // and so run for each element.
  if (offset) for_each_scalar_block(x, signal, block_plus(x, clone_expression(block), offset), array_element(base),
                                    nullptr, visit);
  cx.append_stmt(cx.builder().store_var(i, x.add(cx.load(i), x.int_value(1))));
  cx.pop_statement_list();
  delete block;
}

// The element count of the descriptor signal's value: its own bounds for a
// formal whose bounds come with its value.
Expression* descriptor_element_count(ExpressionLowerer& x, symbol_t* signal) {
  symbol_t* type = ident_type(signal);
  // Null tells for_each_scalar_block to take the count from the type, if the value is an array at
  // all.
  if (!ExpressionLowerer::is_array(type) || x.is_static_array(type)) return nullptr;
  Expression* value = x.context().expressions().signal_value_address(signal);
  return value ? x.array_element_count(value, type) : nullptr;
}

}  // namespace

Expression* descriptor_any_flag(ExpressionLowerer& x, symbol_t* signal, Expression* block, int bit) {
  return scalars_any_flag(x, signal, block, ident_type(signal), descriptor_element_count(x, signal), bit);
}

Expression* scalars_any_flag(ExpressionLowerer& x, symbol_t* signal, Expression* block, symbol_t* type,
                             Expression* count, int bit) {
  LowerContext& cx = x.context();
  DataType* byte = cx.runtime().char_type();
  VariableSymbol* any = cx.new_tmp(cx.qualified(x.int_type()));
  // Cleared ahead of the loops, since the visits only ever add bits to it.
  cx.append_stmt(cx.builder().store_var(any, x.int_value(0)));
  // The flags byte leads every block.
  for_each_scalar_block(x, signal, block, type, count,
                        [&](Expression* scalar) {
                          Expression* flags = cx.builder().load(x.convert(scalar, x.pointer_to(byte)));
                          Expression* set = x.binary("bitwise_and", byte, flags, cx.typed_const(byte, bit));
                          cx.append_stmt(cx.builder().store_var(
                              any, x.binary("bitwise_or", x.int_type(), cx.load(any), x.convert(set, x.int_type()))));
                        });
  // The temporary holds the bit itself, and the comparison turns it into 0 or 1: for bit 4, a
  // stored 4 gives 1.
  return x.binary("is_not_equal_to", x.int_type(), cx.load(any), x.int_value(0));
}

Expression* descriptor_latest_stamp(ExpressionLowerer& x, symbol_t* signal, Expression* block, bool last_event) {
  return scalars_latest_stamp(x, signal, block, ident_type(signal), descriptor_element_count(x, signal), last_event);
}

// Both words at -1 make the 64-bit value -1, which is below every time from 0 up. The first such
// stamp therefore replaces it, even a stamp of 0, whose high word 0 is greater than -1.
VariableSymbol* no_stamp_yet(ExpressionLowerer& x) {
  LowerContext& cx = x.context();
  VariableSymbol* latest = cx.new_tmp(cx.qualified(cx.runtime().time_type()));
  Expression* latest_words = x.convert(cx.builder().sym_addr(latest), x.pointer_to(x.int_type()));
  cx.append_stmt(cx.builder().store(clone_expression(latest_words), x.int_value(-1)));
  // The high word follows the low one at four bytes.
  cx.append_stmt(cx.builder().store(x.add(latest_words, x.int_value(4)), x.int_value(-1)));
  return latest;
}

void keep_later_stamp(ExpressionLowerer& x, VariableSymbol* latest, Expression* stamp) {
  LowerContext& cx = x.context();
  stamp = x.pin(stamp);
  auto high = [&](Expression* at) { return x.time_word(clone_expression(at), 1); };
  // The low words compared without sign.
  auto low = [&](Expression* at) {
    // Flipping the top bit makes a signed comparison order the words as unsigned ones. 0xffffffff
    // becomes 0x7fffffff and 1 becomes 0x80000001, which is negative, so the first is rightly the
    // greater.
    return x.binary("bitwise_xor", x.int_type(), x.time_word(clone_expression(at), 0),
                    x.int_value(static_cast<int32_t>(0x80000000u)));
  };
  Expression* now_latest = cx.builder().sym_addr(latest);
  // The high words decide, and the low words count only when those are equal. An equal stamp is
  // not later and causes no copy.
  Expression* later =
      x.binary("logical_or", x.int_type(), x.binary("is_greater_than", x.int_type(), high(stamp), high(now_latest)),
               x.binary("logical_and", x.int_type(),
                        x.binary("is_equal_to", x.int_type(), high(stamp), high(now_latest)),
                        x.binary("is_greater_than", x.int_type(), low(stamp), low(now_latest))));
  delete now_latest;
  cx.push_if(later);
  // Eight bytes are the two words of a time.
  x.memcpy_stmt(cx.builder().sym_addr(latest), clone_expression(stamp), x.int_value(8));
  cx.pop_if();
  delete stamp;
}

Expression* scalars_latest_stamp(ExpressionLowerer& x, symbol_t* signal, Expression* block, symbol_t* type,
                                 Expression* count, bool last_event) {
  // Set before any visit, so that the loops share one running maximum. If no scalar is visited, as
  // in an array of no elements, the result still holds -1 in both words.
  VariableSymbol* latest = no_stamp_yet(x);
  for_each_scalar_block(x, signal, block, type, count, [&](Expression* scalar) {
    if (Expression* stamp = descriptor_stamp_address(x, signal, scalar, last_event)) keep_later_stamp(x, latest, stamp);
  });
  return x.context().builder().sym_addr(latest);
}
