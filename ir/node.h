#pragma once
// What every IR node shares: the header (class code, parent, annotations),
// class-code arithmetic and kind tests, and the container helpers that keep
// parent links right for owned children.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <utility>
#include <vector>

#include "id_string.h"
#include "ir_fatal.h"

// ---------------------------------------------------------------- class codes
// Five levels of 6 bits at bit positions 26, 20, 14, 8 and 2.
constexpr int ir_level_shift(int level) { return 32 - 6 * level; }
constexpr uint32_t ir_level_mask(int level) {
  return level <= 0 ? 0u : static_cast<uint32_t>(0xffffffffull << ir_level_shift(level));
}
// Level of a class code: the deepest level with a non-zero index.
constexpr int ir_code_level(uint32_t code) {
  for (int level = 5; level >= 1; --level)
    if ((code >> ir_level_shift(level)) & 0x3f) return level;
  return 0;
}
// True when `code` is the class `kind` or a class below it.
constexpr bool ir_is_kind_of(uint32_t code, uint32_t kind) {
  return (code & ir_level_mask(ir_code_level(kind))) == kind;
}

// ---------------------------------------------------------------- annotations
// A typed value hung on a node under a name. The back end's notes derive
// from it; an annotation record owns its value.
class AnnoteValue {
public:
  virtual ~AnnoteValue() = default;
  virtual AnnoteValue* clone() const = 0;
};

struct Annote {
  IdString name;
  AnnoteValue* value;
  Annote(IdString n, AnnoteValue* v) : name(n), value(v) {}
  ~Annote() { delete value; }
  Annote(const Annote&) = delete;
  Annote& operator=(const Annote&) = delete;
  // A new record with the same name and a copy of the value.
  Annote* clone() const { return new Annote(name, value ? value->clone() : nullptr); }
};

// ---------------------------------------------------------------- node header
class AnnotableObject {
public:
  static constexpr uint32_t CODE = 0;

  uint32_t get_class_code() const { return m_class_code; }
  AnnotableObject* get_parent() const { return m_parent; }
  // Stores the parent link only; moving a child between owners goes through
  // the owning setters and appends, which also unlink it from its old owner.
  void set_parent(AnnotableObject* parent) { m_parent = parent; }

  void append_annote(Annote* annote);
  Annote* peek_annote(IdString name) const;
  Annote* take_annote(IdString name); // the caller owns the record it gets
  int num_annotes() const;
  const std::list<Annote*>& get_annotes() const;

  AnnotableObject(const AnnotableObject&) = delete;
  AnnotableObject& operator=(const AnnotableObject&) = delete;

protected:
  AnnotableObject() = default;
  ~AnnotableObject(); // frees the annotation records
  uint32_t m_class_code = 0;

private:
  AnnotableObject* m_parent = nullptr;
  std::list<Annote*>* m_annotes = nullptr;
};

// Destroys a node and everything it owns; null does nothing.
void delete_ir_object(AnnotableObject* node);

// Calls `visit` on each owned child of `node` (not on the node, not deeper),
// in field order; null children are passed over.
void for_each_owned_child(AnnotableObject* node, const std::function<void(AnnotableObject*)>& visit);

// Unlinks a child from whichever field of its parent holds it and clears its
// parent link. Does nothing for a detached child.
void ir_detach(AnnotableObject* child);

// Checked conversion by class code: null when the node is not of kind T.
template <class T> T* ir_cast(AnnotableObject* node) {
  return node && T::is_kind_of(node->get_class_code()) ? static_cast<T*>(node) : nullptr;
}
template <class T> const T* ir_cast(const AnnotableObject* node) {
  return node && T::is_kind_of(node->get_class_code()) ? static_cast<const T*>(node) : nullptr;
}

// ---------------------------------------------------------------- ownership
// Makes `owner` the parent of `child`, first unlinking the child from a
// previous owner so that no child ever has two owners.
inline void ir_adopt(AnnotableObject* owner, AnnotableObject* child) {
  if (!child) return;
  if (child->get_parent()) ir_detach(child);
  child->set_parent(owner);
}

// Owned single field: returns the previous child, now detached and the
// caller's. Storing the child the field already holds changes nothing and
// returns null, so the caller never gets a child that is still attached.
template <class T> T* ir_set_owned(AnnotableObject* owner, T*& slot, T* child) {
  if (child == slot) return nullptr;
  if (child && child->get_parent()) ir_detach(child);
  T* old = slot;
  if (old) old->set_parent(nullptr);
  slot = child;
  if (child) child->set_parent(owner);
  return old;
}

// ---------------------------------------------------------------- lists
// Index checks shared by every list: negative is "Invalid index value", at
// or past the count "Index too large".
template <class L> typename L::const_iterator ir_list_at(const L& list, int index) {
  if (index < 0) ir_fatal_error(nullptr, msg_invalid_index);
  if (static_cast<size_t>(index) >= list.size()) ir_fatal_error(nullptr, msg_index_too_large);
  auto it = list.begin();
  std::advance(it, index);
  return it;
}
template <class L> typename L::iterator ir_list_at(L& list, int index) {
  if (index < 0) ir_fatal_error(nullptr, msg_invalid_index);
  if (static_cast<size_t>(index) >= list.size()) ir_fatal_error(nullptr, msg_index_too_large);
  auto it = list.begin();
  std::advance(it, index);
  return it;
}

// Insertion before position `index`; index = count appends. A negative
// position is "Invalid index value", one past the count "Index %d too largen".
inline void ir_check_list_insert(int index, size_t count) {
  if (index < 0) ir_fatal_error(nullptr, msg_invalid_index);
  if (static_cast<size_t>(index) > count) ir_fatal_error(nullptr, msg_insert_index_too_large(index));
}
template <class T> void ir_list_insert_ref(std::list<T*>& list, int index, T* element) {
  ir_check_list_insert(index, list.size());
  list.insert(std::next(list.begin(), index), element);
}
template <class T> void ir_list_insert_owned(AnnotableObject* owner, std::list<T*>& list, int index, T* element) {
  ir_check_list_insert(index, list.size());
  // The insertion point is fixed before the element leaves its old place,
  // which may be this very list.
  auto position = std::next(list.begin(), index);
  if (position != list.end() && *position == element) ++position;
  ir_adopt(owner, element);
  list.insert(position, element);
}

template <class T> T* ir_list_remove(std::list<T*>& list, int index) {
  auto it = ir_list_at(list, index);
  T* element = *it;
  list.erase(it);
  if (element) element->set_parent(nullptr);
  return element;
}

// Removes `child` from an owned list when it is there.
template <class T> bool ir_list_unlink(std::list<T*>& list, AnnotableObject* child) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (static_cast<AnnotableObject*>(*it) == child) {
      list.erase(it);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- vectors
// Vector indexes compare unsigned, so a negative index counts as too large.
template <class T> T* ir_vector_get(const std::vector<T*>& vector, int index) {
  if (static_cast<unsigned>(index) >= vector.size()) ir_fatal_error(nullptr, msg_index_too_large);
  return vector[static_cast<unsigned>(index)];
}

inline void ir_check_vector_insert(int index, size_t count) {
  if (static_cast<unsigned>(index) > count) ir_fatal_error(nullptr, msg_insert_index_too_large(index));
}
template <class T> void ir_vector_insert_ref(std::vector<T*>& vector, int index, T* element) {
  ir_check_vector_insert(index, vector.size());
  vector.insert(vector.begin() + index, element);
}
template <class T> void ir_vector_insert_owned(AnnotableObject* owner, std::vector<T*>& vector, int index, T* element) {
  ir_check_vector_insert(index, vector.size());
  // An element that moves within this vector from before the insertion
  // point shifts that point down by one.
  if (element && element->get_parent() == owner)
    for (int i = 0; i < index; ++i)
      if (vector[i] == element) {
        --index;
        break;
      }
  ir_adopt(owner, element);
  vector.insert(vector.begin() + index, element);
}

template <class T> bool ir_vector_unlink(std::vector<T*>& vector, AnnotableObject* child) {
  for (auto it = vector.begin(); it != vector.end(); ++it)
    if (static_cast<AnnotableObject*>(*it) == child) {
      vector.erase(it);
      return true;
    }
  return false;
}
