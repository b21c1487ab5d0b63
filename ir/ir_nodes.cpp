// Operations generated from the catalogue: the class table, the structural
// checks of the class codes, deletion and detaching of owned children.
#include "ir_nodes.h"

#include <algorithm>
#include <unordered_map>

// ---------------------------------------------------------------- code checks
// A class sits one level below its base, and its code extends the base's.
#define IR_CLASS(N, B, code, slot, lower)                                                   \
  static_assert(ir_code_level(N::CODE) == ir_code_level(B::CODE) + 1, #N ": level");         \
  static_assert((N::CODE & ir_level_mask(ir_code_level(B::CODE))) == B::CODE, #N ": base");  \
  static_assert((N::CODE & 3u) == 0, #N ": low bits");
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"

// ---------------------------------------------------------------- class table
const std::vector<IrClassInfo>& ir_class_table() {
  // Built on the first call from one row per catalogue entry and constant afterwards, so pointers
  // to its rows stay valid.
  static const std::vector<IrClassInfo> table = {
#define IR_CLASS(N, B, code, slot, lower) {#N, code, #B, slot, #lower},
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"
  };
  return table;
}

// The index is filled once and points into the class table's rows. Only exact codes are found; a
// code is not traced back to its base class.
const IrClassInfo* ir_class_info(uint32_t code) {
  static const std::unordered_map<uint32_t, const IrClassInfo*> by_code = [] {
    std::unordered_map<uint32_t, const IrClassInfo*> map;
    for (const IrClassInfo& info : ir_class_table()) map[info.code] = &info;
    return map;
  }();
  auto found = by_code.find(code);
  return found == by_code.end() ? nullptr : found->second;
}

const char* ir_class_name(uint32_t code) {
  const IrClassInfo* info = ir_class_info(code);
  return info ? info->name : "";
}

// ---------------------------------------------------------------- deletion
namespace {

// Declared early because destruction is recursive: destroy_child calls this, and this reaches
// destroy_child again through the generated field functions.
void destroy_node(AnnotableObject* node);

// Owned children are destroyed with their parent link already cleared, so
// destroying them never reaches back into the parent being destroyed.
void destroy_child(AnnotableObject* child) {
  if (!child) return;
  child->set_parent(nullptr);
  destroy_node(child);
}

// Ends the chain of base calls for the level-1 classes.
void delete_fields_AnnotableObject(AnnotableObject*) {}

// Each class gets a function that first handles its base's fields, then its own. The brace opened
// here is closed by IR_END. A base must come before its derived classes in the catalogue, or the
// call would name an undeclared function. Reference and value fields expand to nothing, so their
// targets survive.
#define IR_CLASS(N, B, code, slot, lower) \
  void delete_fields_##N(N* n) {          \
    delete_fields_##B(n);
#define IR_END(N) }
#define IR_OWN(N, T, f)   \
  destroy_child(n->m_##f); \
  n->m_##f = nullptr;
// The loop can walk the list directly because a child with a cleared parent link does not unlink
// itself from it.
#define IR_OWN_LIST(N, T, f, e)          \
  for (T* child : n->m_##f) destroy_child(child); \
  n->m_##f.clear();
#define IR_OWN_LIST_NOAPPEND(N, T, f, e) IR_OWN_LIST(N, T, f, e)
#define IR_OWN_VECTOR(N, T, f, e)        \
  for (T* child : n->m_##f) destroy_child(child); \
  n->m_##f.clear();
// Only the second half of a pair is an owned node; the key goes away with the list entry.
#define IR_OWN_PAIR_LIST(N, K, V, f, e, kn, vn)             \
  for (auto& pair : n->m_##f) destroy_child(pair.second); \
  n->m_##f.clear();
// The list is not cleared here, unlike the other containers, so its pointers are stale until the
// node itself is deleted and must not be followed.
#define IR_OWN_COUNTED_LIST(N, T, f, e) \
  for (T* child : n->m_##f) destroy_child(child);
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"

// Switches on the exact code, which the constructor of the most derived class set last, so the
// cast and the delete use the node's real type. The children go first, while the node's containers
// still exist.
void destroy_node(AnnotableObject* node) {
  switch (node->get_class_code()) {
#define IR_CLASS(N, B, code, slot, lower) \
  case N::CODE: {                         \
    N* n = static_cast<N*>(node);         \
    delete_fields_##N(n);                 \
    delete n;                             \
    return;                               \
  }
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"
  default:
    return; // a code that is no class: left untouched
  }
}

} // namespace

void delete_ir_object(AnnotableObject* node) {
  if (!node) return;
  // A node deleted while still attached leaves its owner first, so the owner
  // never holds a freed child.
  if (node->get_parent()) ir_detach(node);
  destroy_node(node);
}

// ---------------------------------------------------------------- owned children
namespace {

using ChildVisit = const std::function<void(AnnotableObject*)>&;

// Empty slots are filtered out here, so a visitor is not handed null.
void visit_child(AnnotableObject* child, ChildVisit visit) {
  if (child) visit(child);
}

void visit_fields_AnnotableObject(AnnotableObject*, ChildVisit) {}

// Same chain as for deletion: the base's children are visited first, then the class's own in
// catalogue order.
#define IR_CLASS(N, B, code, slot, lower)          \
  void visit_fields_##N(N* n, ChildVisit visit) { \
    visit_fields_##B(n, visit);
#define IR_END(N) }
#define IR_OWN(N, T, f) visit_child(n->m_##f, visit);
#define IR_OWN_LIST(N, T, f, e) \
  for (T* child : n->m_##f) visit_child(child, visit);
#define IR_OWN_LIST_NOAPPEND(N, T, f, e) IR_OWN_LIST(N, T, f, e)
#define IR_OWN_VECTOR(N, T, f, e) IR_OWN_LIST(N, T, f, e)
#define IR_OWN_PAIR_LIST(N, K, V, f, e, kn, vn) \
  for (auto& pair : n->m_##f) visit_child(pair.second, visit);
#define IR_OWN_COUNTED_LIST(N, T, f, e) IR_OWN_LIST(N, T, f, e)
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"

}  // namespace

// Visits direct children only; a visitor that wants the whole tree must recurse itself. It must
// not detach or delete the child it is given, since that would erase the list or vector element
// the loop is standing on.
void for_each_owned_child(AnnotableObject* node, const std::function<void(AnnotableObject*)>& visit) {
  if (!node) return;
  switch (node->get_class_code()) {
#define IR_CLASS(N, B, code, slot, lower)              \
  case N::CODE:                                        \
    visit_fields_##N(static_cast<N*>(node), visit);   \
    return;
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"
  default:
    return;
  }
}

// ---------------------------------------------------------------- detaching
namespace {

// Taking both sides as AnnotableObject pointers lets a field of a derived type be compared with
// the untyped child.
bool same(const AnnotableObject* a, const AnnotableObject* b) { return a == b; }

// Ends the chain with "not found", so the search moves on to the fields of the derived class.
bool remove_child_AnnotableObject(AnnotableObject*, AnnotableObject*) { return false; }

// Searches the base's owned fields before the class's own and stops at the first match, so one
// call removes at most one entry.
#define IR_CLASS(N, B, code, slot, lower)                 \
  bool remove_child_##N(N* n, AnnotableObject* child) { \
    if (remove_child_##B(n, child)) return true;
#define IR_END(N) \
  return false;   \
  }
#define IR_OWN(N, T, f)                        \
  if (n->m_##f && same(n->m_##f, child)) {     \
    n->m_##f = nullptr;                        \
    return true;                               \
  }
#define IR_OWN_LIST(N, T, f, e) \
  if (ir_list_unlink(n->m_##f, child)) return true;
#define IR_OWN_LIST_NOAPPEND(N, T, f, e) IR_OWN_LIST(N, T, f, e)
#define IR_OWN_VECTOR(N, T, f, e) \
  if (ir_vector_unlink(n->m_##f, child)) return true;
// Key and value leave together. The return directly after erase matters, because the iterator is
// no longer valid.
#define IR_OWN_PAIR_LIST(N, K, V, f, e, kn, vn)                     \
  for (auto it = n->m_##f.begin(); it != n->m_##f.end(); ++it)      \
    if (it->second && same(it->second, child)) {                    \
      n->m_##f.erase(it);                                           \
      return true;                                                  \
    }
#define IR_OWN_COUNTED_LIST(N, T, f, e) \
  if (n->m_##f.unlink(child)) return true;
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"

} // namespace

// Takes the child out of its owner without destroying it; from then on the caller is responsible
// for it. A child without a parent is left as it is.
void ir_detach(AnnotableObject* child) {
  if (!child) return;
  AnnotableObject* parent = child->get_parent();
  if (!parent) return;
  switch (parent->get_class_code()) {
#define IR_CLASS(N, B, code, slot, lower)                   \
  case N::CODE:                                             \
    remove_child_##N(static_cast<N*>(parent), child);       \
    break;
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"
  default:
    break;
  }
  // Cleared even when the parent's fields did not contain the child or the parent's code is no
  // class, so the child ends up without a parent in either case.
  child->set_parent(nullptr);
}
