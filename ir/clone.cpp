// Deep copy: a new node of the same class with copies of every owned child
// and the same references. The copy is detached and has no annotations.
//
// Two copies differ from a plain field-by-field copy so that a copy never
// leaves anything pointing the wrong way:
// - a copied symbol table's lookup entries name the copied objects, not the
//   source table's (which may be deleted while the copy lives on);
// - copying a definition block leaves the symbols' definition links on the
//   source definitions.
#include <map>
#include <type_traits>

#include "clone.h"

namespace {

template <class T> T* copy_of(const T* node) { return static_cast<T*>(ir_clone(node)); }

void clone_fields_AnnotableObject(const AnnotableObject*, AnnotableObject*) {}

#define IR_CLASS(N, B, code, slot, lower)              \
  void clone_fields_##N(const N* from, N* to) {        \
    clone_fields_##B(from, to);
#define IR_END(N) }
#define IR_VALUE(N, T, f) to->m_##f = from->m_##f;
#define IR_OWN(N, T, f) to->set_##f(copy_of(from->m_##f));
#define IR_REF(N, T, f) to->m_##f = from->m_##f;
#define IR_OWN_LIST(N, T, f, e)          \
  for (T* child : from->m_##f) {         \
    T* copy = copy_of(child);            \
    ir_adopt(to, copy);                  \
    to->m_##f.push_back(copy);           \
  }
#define IR_OWN_LIST_NOAPPEND(N, T, f, e) IR_OWN_LIST(N, T, f, e)
#define IR_REF_LIST(N, T, f, e) to->m_##f = from->m_##f;
#define IR_VALUE_LIST(N, T, f, e) to->m_##f = from->m_##f;
#define IR_OWN_VECTOR(N, T, f, e)        \
  for (T* child : from->m_##f) {         \
    T* copy = copy_of(child);            \
    ir_adopt(to, copy);                  \
    to->m_##f.push_back(copy);           \
  }
#define IR_REF_VECTOR(N, T, f, e) to->m_##f = from->m_##f;
#define IR_PAIR_LIST(N, K, V, f, e, kn, vn) to->m_##f = from->m_##f;
#define IR_OWN_PAIR_LIST(N, K, V, f, e, kn, vn) \
  for (const auto& pair : from->m_##f) to->append_##e(pair.first, copy_of(pair.second));
#define IR_OPND_VECTOR(N, f, e) \
  for (IrOpnd* operand : from->m_##f) to->m_##f.append(operand);
#define IR_OWN_COUNTED_LIST(N, T, f, e) \
  for (T* child : from->m_##f) to->append_##e(copy_of(child));
#define IR_REF_COUNTED_LIST(N, T, f, e) \
  for (T* other : from->m_##f) to->m_##f.push_back(other);
#define IR_BITS(N, f) to->m_##f = from->m_##f;
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"

// Points the copied table's lookup entries at the copies of the objects
// they named.
void remap_lookup_entries(const BasicSymbolTable* from, BasicSymbolTable* to) {
  std::map<const SymbolTableObject*, SymbolTableObject*> copies;
  auto copy = to->m_objects.begin();
  for (const SymbolTableObject* object : from->m_objects) copies[object] = *copy++;
  for (auto& entry : to->m_lookup_entries) {
    auto found = copies.find(entry.second);
    if (found != copies.end()) entry.second = found->second;
  }
}

template <class N> void after_copy(const N* from, N* to) {
  if constexpr (std::is_base_of<BasicSymbolTable, N>::value) remap_lookup_entries(from, to);
}

// The class a code is copied as: its own, or for a code that is no class,
// the nearest class above it.
uint32_t copy_class(uint32_t code) {
  for (int level = 5; level >= 1; --level) {
    uint32_t candidate = code & ir_level_mask(level);
    if (ir_class_info(candidate)) return candidate;
  }
  return 0;
}

} // namespace

AnnotableObject* ir_clone(const AnnotableObject* node) {
  if (!node) return nullptr;
  switch (copy_class(node->get_class_code())) {
#define IR_CLASS(N, B, code, slot, lower)                       \
  case N::CODE: {                                               \
    N* copy = new N();                                          \
    clone_fields_##N(static_cast<const N*>(node), copy);        \
    after_copy(static_cast<const N*>(node), copy);              \
    return copy;                                                \
  }
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"
  default:
    return nullptr;
  }
}

#define IR_CLONE_ENTRY(N) \
  N* N::clone() const { return static_cast<N*>(ir_clone(this)); }
IR_CLONE_ENTRY(SymbolTableObject)
IR_CLONE_ENTRY(ExecutionObject)
IR_CLONE_ENTRY(Statement)
IR_CLONE_ENTRY(Expression)
IR_CLONE_ENTRY(ValueBlock)
IR_CLONE_ENTRY(VariableDefinition)
IR_CLONE_ENTRY(ProcedureDefinition)
IR_CLONE_ENTRY(DefinitionBlock)
IR_CLONE_ENTRY(SymbolTable)
IR_CLONE_ENTRY(Instr)
IR_CLONE_ENTRY(IrOpnd)
IR_CLONE_ENTRY(CfgNode)
#undef IR_CLONE_ENTRY
