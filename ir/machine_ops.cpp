// Operations of the machine-level classes: instruction lists, body
// conversion, operand types and operand equality.
#include "machine_ops.h"

#include "ir_nodes.h"

namespace {
// Both hooks are plain pointers that start null and are tested at each use. Installing again
// replaces the earlier hook, and installing null brings back the internal error.
AddressTypeSource address_type_source = nullptr;
CfgToInstrList cfg_to_instr_list = nullptr;
} // namespace

void set_address_type_source(AddressTypeSource source) { address_type_source = source; }
void set_cfg_to_instr_list(CfgToInstrList convert) { cfg_to_instr_list = convert; }

// Adoption comes before the push, so an instruction that already sits in a list, this one
// included, is unlinked first and moves to the end. A null instruction is stored as a null entry.
void InstrList::append_instr(Instr* instr) {
  ir_adopt(this, instr);
  m_instructions.push_back(instr);
}

// The position refers to the list as it is before the instruction leaves its old place. Inserting
// a at 2 into a, b, c gives b, a, c.
void InstrList::insert_instr(int position, Instr* instr) {
  if (position < 0) ir_fatal_error(nullptr, msg_invalid_index);
  // This list's own message has no position in it.
  if (static_cast<size_t>(position) > m_instructions.size()) ir_fatal_error(nullptr, "Index too largen");
  auto before = std::next(m_instructions.begin(), position);
  // Adoption may unlink the instruction from this very list, so the insertion point must not rest
  // on it. Inserting b at 1 into a, b, c steps on to c, and b goes back in front of c.
  if (before != m_instructions.end() && *before == instr) ++before;
  ir_adopt(this, instr);
  m_instructions.insert(before, instr);
}

InstrList* AnyBody::to_instr_list() {
  // The mask keeps the upper four class levels, so a class at level 5 is handled as its level 4
  // ancestor.
  switch (get_class_code() & ir_level_mask(4)) {
  case InstrList::CODE: {
    auto* self = static_cast<InstrList*>(this);
    auto* result = new InstrList();
    // Move every instruction over in order, leaving this list empty.
    for (Instr* instr : self->m_instructions) {
      // Only the parent link is changed here. Going through ir_adopt would unlink the instruction
      // from the list this loop is walking.
      if (instr) instr->set_parent(result);
      result->m_instructions.push_back(instr);
    }
    self->m_instructions.clear();
    return result;
  }
  case Cfg::CODE:
    if (!cfg_to_instr_list) ir_fatal_error(nullptr, msg_assertion_failed);
    return cfg_to_instr_list(static_cast<Cfg*>(this));
  default: ir_fatal_error(nullptr, msg_assertion_failed);
  }
}

Type* IrOpnd::get_type() const {
  // With three levels kept, classes at levels 4 and 5 share the case of their level 3 ancestor.
  switch (get_class_code() & ir_level_mask(3)) {
  case OpndVar::CODE: {
    VariableSymbol* variable = static_cast<const OpndVar*>(this)->get_variable();
    return variable ? variable->get_type() : nullptr;
  }
  case OpndReg::CODE: return static_cast<const OpndReg*>(this)->get_type();
  case OpndImmedInteger::CODE: return static_cast<const OpndImmedInteger*>(this)->get_type();
  case OpndImmedString::CODE: return static_cast<const OpndImmedString*>(this)->get_type();
  case OpndAddrSym::CODE:
  case OpndAddrExp::CODE:
    if (!address_type_source) ir_fatal_error(nullptr, msg_assertion_failed);
    return address_type_source();
  default: ir_fatal_error(nullptr, msg_no_virtual_field);
  }
}

// The other operand must not be null. Class codes are compared whole, without a mask, and a class
// with no case below is unequal even to itself.
bool IrOpnd::is_equal(const IrOpnd* other) const {
  if (other->get_class_code() != get_class_code()) {
    // Address expressions of different classes are an inconsistency; any
    // other pair of different classes simply differs.
    if (get_class_code() == OpndAddrExp::CODE) ir_fatal_error(nullptr, msg_assertion_failed);
    return false;
  }
  switch (get_class_code()) {
  case IrOpnd::CODE: return true;
  case OpndVar::CODE: return static_cast<const OpndVar*>(this)->get_variable() == static_cast<const OpndVar*>(other)->get_variable();
  case OpndAddrSym::CODE:
    return static_cast<const OpndAddrSym*>(this)->get_symbol() == static_cast<const OpndAddrSym*>(other)->get_symbol();
  case OpndReg::CODE:
    return static_cast<const OpndReg*>(this)->get_register_number() ==
           static_cast<const OpndReg*>(other)->get_register_number();
  // Only the value counts; the types of the two immediates are not compared.
  case OpndImmedInteger::CODE:
    return static_cast<const OpndImmedInteger*>(this)->get_value() ==
           static_cast<const OpndImmedInteger*>(other)->get_value();
  case OpndImmedString::CODE:
    return static_cast<const OpndImmedString*>(this)->get_value() ==
           static_cast<const OpndImmedString*>(other)->get_value();
  case OpndAddrExp::CODE: {
    auto* a = static_cast<const OpndAddrExp*>(this);
    auto* b = static_cast<const OpndAddrExp*>(other);
    if (a->get_kind() != b->get_kind()) return false;
    // The kind is compared first because differing kinds just mean unequal, while one kind with
    // two source counts is an internal error.
    if (a->get_src_count() != b->get_src_count()) ir_fatal_error(nullptr, msg_assertion_failed);
    // Sources are compared in order with plain !=, not through is_equal.
    for (int i = 0; i < a->get_src_count(); ++i)
      if (a->get_src(i) != b->get_src(i)) return false;
    return true;
  }
  default: return false;
  }
}
