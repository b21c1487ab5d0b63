/*
 * Turns the class catalogue into C++ by expanding it three times with different macro definitions.
 * The first pass declares the class names, the second defines the classes with their fields and
 * accessors, and the third supplies the bodies of the operations on owned children. Ownership is
 * the dividing line: owned fields go through helpers that keep the child's parent link in step
 * with the container, while reference fields just store a pointer. The class table declared at the
 * end exposes the same catalogue at run time.
 */
#pragma once
// Every IR node class, generated from the catalogue in ir_classes.def.
//
// Each class stores its own code in its constructor, so a node carries the
// code of its most derived class. Accessors follow one pattern: get_f and
// set_f for single fields (owned setters re-parent and return the previous
// child), append_e, get_e(i), get_e_count and get_e_iterator for lists and
// vectors, insert_e and remove_e where positions matter.
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "counted_string.h"
#include "id_string.h"
#include "machine_containers.h"
#include "node.h"
#include "support/bit_vector.h"
#include "support/iinteger.h"

// ---------------------------------------------------------------- forward declarations
#define IR_CLASS(N, B, code, slot, lower) class N;
// In this pass everything except the class name expands to nothing. With all names declared first,
// a field may point to a class that the catalogue defines later.
#define IR_END(N)
#define IR_VALUE(N, T, f)
#define IR_OWN(N, T, f)
#define IR_REF(N, T, f)
#define IR_OWN_LIST(N, T, f, e)
#define IR_OWN_LIST_NOAPPEND(N, T, f, e)
#define IR_REF_LIST(N, T, f, e)
#define IR_VALUE_LIST(N, T, f, e)
#define IR_OWN_VECTOR(N, T, f, e)
#define IR_REF_VECTOR(N, T, f, e)
#define IR_PAIR_LIST(N, K, V, f, e, kn, vn)
#define IR_OWN_PAIR_LIST(N, K, V, f, e, kn, vn)
#define IR_OPND_VECTOR(N, f, e)
#define IR_OWN_COUNTED_LIST(N, T, f, e)
#define IR_REF_COUNTED_LIST(N, T, f, e)
#define IR_BITS(N, f)
#define IR_DECL(...)
#include "ir_classes.def"
#include "ir_classes_undef.h"

// ---------------------------------------------------------------- class definitions
#define IR_CLASS(N, B, code, slot, lower)                                          \
  class N : public B {                                                             \
  public:                                                                          \
    static constexpr uint32_t CODE = code;                                         \
    static constexpr int SLOT = slot;                                              \
    static constexpr bool is_kind_of(uint32_t c) { return ir_is_kind_of(c, CODE); } \
    static IdString get_class_name();                                              \
    N() { m_class_code = CODE; }

// Closes the class opened by IR_CLASS; the field macros used between the two land inside its body.
// The members are public, so the generated functions in ir_nodes.cpp can reach each m_ field
// directly.
#define IR_END(N) };

// The braces value-initialize the field, so numbers and pointers start at zero rather than
// undefined.
#define IR_VALUE(N, T, f)                         \
  T m_##f{};                                      \
  T get_##f() const { return m_##f; }             \
  void set_##f(const T& value) { m_##f = value; }

// Assigning the m_ field directly would bypass the parent link; use the setter, whose body comes
// in the third pass.
#define IR_OWN(N, T, f)                 \
  T* m_##f = nullptr;                   \
  T* get_##f() const { return m_##f; } \
  T* set_##f(T* child);

// The target gets no parent link from this field and is not destroyed with the node, so it must
// outlive its use here.
#define IR_REF(N, T, f)                 \
  T* m_##f = nullptr;                   \
  T* get_##f() const { return m_##f; } \
  void set_##f(T* target) { m_##f = target; }

// A std::list has no random access, so get_e(i) has to walk to its element; a loop over all
// elements is cheaper through get_e_iterator. The f in get_f_list is the field name, not the
// element name. That accessor hands out the list itself, and changes made through it do not touch
// parent links.
#define IR_LIST_READERS(T, f, e)                                                  \
  std::list<T*> m_##f;                                                            \
  T* get_##e(int index) const { return *ir_list_at(m_##f, index); }              \
  int get_##e##_count() const { return static_cast<int>(m_##f.size()); }         \
  const std::list<T*>& get_##e##_iterator() const { return m_##f; }              \
  std::list<T*>& get_##f##_list() { return m_##f; }

// Offers reading and removal but generates no append or insert for the class.
#define IR_OWN_LIST_NOAPPEND(N, T, f, e) \
  IR_LIST_READERS(T, f, e)               \
  T* remove_##e(int index);

// Adds append and insert to the members of the variant above, so the two kinds differ only in how
// elements get in.
#define IR_OWN_LIST(N, T, f, e)       \
  IR_OWN_LIST_NOAPPEND(N, T, f, e)    \
  void append_##e(T* element);        \
  void insert_##e(int index, T* element);

// The same element may appear more than once, since nothing checks for duplicates and no parent
// link is involved.
#define IR_REF_LIST(N, T, f, e)                                \
  IR_LIST_READERS(T, f, e)                                     \
  void append_##e(T* element) { m_##f.push_back(element); }   \
  void insert_##e(int index, T* element) { ir_list_insert_ref<T>(m_##f, index, element); }

// Elements are held by value, and get_e returns a copy, so changing the result does not change the
// list.
#define IR_VALUE_LIST(N, T, f, e)                                               \
  std::list<T> m_##f;                                                           \
  void append_##e(const T& value) { m_##f.push_back(value); }                  \
  T get_##e(int index) const { return *ir_list_at(m_##f, index); }             \
  int get_##e##_count() const { return static_cast<int>(m_##f.size()); }       \
  const std::list<T>& get_##e##_iterator() const { return m_##f; }

#define IR_VECTOR_READERS(T, f, e)                                               \
  std::vector<T*> m_##f;                                                         \
  T* get_##e(int index) const { return ir_vector_get(m_##f, index); }           \
  int get_##e##_count() const { return static_cast<int>(m_##f.size()); }        \
  const std::vector<T*>& get_##e##_iterator() const { return m_##f; }

// Unlike the owned list there is no remove_e; a child leaves through ir_detach, which unlinks it
// from the vector.
#define IR_OWN_VECTOR(N, T, f, e) \
  IR_VECTOR_READERS(T, f, e)      \
  void append_##e(T* element);    \
  void insert_##e(int index, T* element);

#define IR_REF_VECTOR(N, T, f, e)                              \
  IR_VECTOR_READERS(T, f, e)                                   \
  void append_##e(T* element) { m_##f.push_back(element); }   \
  void insert_##e(int index, T* element) { ir_vector_insert_ref<T>(m_##f, index, element); }

// Pair lists check the index of get_e like every other list.
#define IR_PAIR_READERS(K, V, f, e)                                                        \
  std::list<std::pair<K, V>> m_##f;                                                        \
  std::pair<K, V> get_##e(int index) const { return *ir_list_at(m_##f, index); }          \
  int get_##e##_count() const { return static_cast<int>(m_##f.size()); }                  \
  const std::list<std::pair<K, V>>& get_##e##_iterator() const { return m_##f; }

// Appending does not look for an equal key, so duplicates are kept in the order they were added.
#define IR_PAIR_LIST(N, K, V, f, e, kn, vn) \
  IR_PAIR_READERS(K, V, f, e)               \
  void append_##e(const K& key, V value) { m_##f.emplace_back(key, value); }

// The value type V must be a pointer to a node, because the value is adopted on append and
// destroyed with the owner.
#define IR_OWN_PAIR_LIST(N, K, V, f, e, kn, vn) \
  IR_PAIR_READERS(K, V, f, e)                   \
  void append_##e(const K& key, V value);

// Index handling is left to OpndVector. Operands are passed on without ir_adopt, so this accessor
// sets no parent link.
#define IR_OPND_VECTOR(N, f, e)                                                   \
  OpndVector m_##f;                                                               \
  void append_##e(IrOpnd* operand) { m_##f.append(operand); }                    \
  IrOpnd* get_##e(int index) const { return m_##f.get(index); }                  \
  void set_##e(int index, IrOpnd* operand) { m_##f.set(index, operand); }        \
  int get_##e##_count() const { return m_##f.count(); }                          \
  const OpndVector& get_##f() const { return m_##f; }

// get_e is not a const member here, unlike in the other containers; code that holds a const node
// must go through the const get_f.
#define IR_COUNTED_READERS(T, f, e)                                  \
  CountedList<T> m_##f;                                              \
  T* get_##e(int index) { return m_##f.get(index); }                \
  int get_##e##_count() const { return m_##f.count(); }             \
  CountedList<T>& get_##f() { return m_##f; }                       \
  const CountedList<T>& get_##f() const { return m_##f; }

// Appending to the list returned by get_f skips the adoption that append_e performs.
#define IR_OWN_COUNTED_LIST(N, T, f, e) \
  IR_COUNTED_READERS(T, f, e)           \
  void append_##e(T* element);

#define IR_REF_COUNTED_LIST(N, T, f, e) \
  IR_COUNTED_READERS(T, f, e)           \
  void append_##e(T* element) { m_##f.push_back(element); }

// The non-const getter allows single bits to be changed in place; the setter replaces the whole
// vector.
#define IR_BITS(N, f)                                   \
  BitVector m_##f;                                      \
  BitVector& get_##f() { return m_##f; }                \
  const BitVector& get_##f() const { return m_##f; }    \
  void set_##f(const BitVector& bits) { m_##f = bits; }

// Variadic so that declarations containing commas, such as parameter lists, arrive in the class
// body unchanged.
#define IR_DECL(...) __VA_ARGS__

#include "ir_classes.def"
#include "ir_classes_undef.h"
#undef IR_LIST_READERS
#undef IR_VECTOR_READERS
#undef IR_PAIR_READERS
#undef IR_COUNTED_READERS

// ---------------------------------------------------------------- owned-field operations
// Defined here, after every class is complete, because they convert
// children to their header type.
#define IR_CLASS(N, B, code, slot, lower)
// This pass runs outside any class, so bodies are written with the N:: prefix, and inline because
// the header is included by several sources. Macros left empty here were finished inside the
// class.
#define IR_END(N)
#define IR_VALUE(N, T, f)
// The returned previous child is no longer held by this node, so the caller must place it
// elsewhere or delete it.
#define IR_OWN(N, T, f) \
  inline T* N::set_##f(T* child) { return ir_set_owned<T>(this, m_##f, child); }
#define IR_REF(N, T, f)
// Hands the removed child back to the caller instead of destroying it.
#define IR_OWN_LIST_NOAPPEND(N, T, f, e) \
  inline T* N::remove_##e(int index) { return ir_list_remove(m_##f, index); }
// The parent link set by ir_adopt is what ir_detach and delete_ir_object follow to find the owner.
// An element pushed without it could be freed while the list still held it.
#define IR_OWN_LIST(N, T, f, e)                                                                    \
  IR_OWN_LIST_NOAPPEND(N, T, f, e)                                                                 \
  inline void N::append_##e(T* element) {                                                          \
    ir_adopt(this, element);                                                                       \
    m_##f.push_back(element);                                                                      \
  }                                                                                                \
  inline void N::insert_##e(int index, T* element) { ir_list_insert_owned<T>(this, m_##f, index, element); }
#define IR_REF_LIST(N, T, f, e)
#define IR_VALUE_LIST(N, T, f, e)
#define IR_OWN_VECTOR(N, T, f, e)                                                                     \
  inline void N::append_##e(T* element) {                                                             \
    ir_adopt(this, element);                                                                          \
    m_##f.push_back(element);                                                                         \
  }                                                                                                   \
  inline void N::insert_##e(int index, T* element) { ir_vector_insert_owned<T>(this, m_##f, index, element); }
#define IR_REF_VECTOR(N, T, f, e)
#define IR_PAIR_LIST(N, K, V, f, e, kn, vn)
// Only the value is adopted; the key is stored as plain data.
#define IR_OWN_PAIR_LIST(N, K, V, f, e, kn, vn) \
  inline void N::append_##e(const K& key, V value) { \
    ir_adopt(this, value);                           \
    m_##f.emplace_back(key, value);                  \
  }
#define IR_OPND_VECTOR(N, f, e)
#define IR_OWN_COUNTED_LIST(N, T, f, e) \
  inline void N::append_##e(T* element) { \
    ir_adopt(this, element);             \
    m_##f.push_back(element);            \
  }
#define IR_REF_COUNTED_LIST(N, T, f, e)
#define IR_BITS(N, f)
// Methods declared through IR_DECL get no generated body in this pass.
#define IR_DECL(...)
#include "ir_classes.def"
#include "ir_classes_undef.h"

// ---------------------------------------------------------------- the class table
struct IrClassInfo {
  // The rows are filled by position from the IR_CLASS expansion in ir_nodes.cpp, so the order of
  // these fields must match it. The strings are literals made from the macro arguments and need no
  // freeing.
  const char* name;
  uint32_t code;
  const char* base; // "AnnotableObject" for the level-1 classes
  int slot;         // the node factory's create slot
  const char* lower_name;
};

// Every class, in the order of the catalogue (ascending codes within each
// family).
const std::vector<IrClassInfo>& ir_class_table();
// The class of an exact code, or null when no class has it.
const IrClassInfo* ir_class_info(uint32_t code);
// The class name of a node's exact code ("" for a code that is no class).
const char* ir_class_name(uint32_t code);
