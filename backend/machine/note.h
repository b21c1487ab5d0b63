#pragma once
// Notes: the typed values that passes hang on IR nodes under a key, and the
// note keys that the whole back end shares.
#include <ostream>
#include <vector>

#include "ir_nodes.h"
#include "support/bit_vector.h"

// A set of natural numbers that may also be "every natural" (the
// complement of the empty set).
using NatSetDense = BitVector;

class Note : public AnnoteValue {
public:
  virtual void print(std::ostream& out) const {}
  Note* clone() const override { return new Note(); }
};

template <class T> class OneNote : public Note {
public:
  explicit OneNote(T value = T()) : value_(value) {}
  T get_value() const { return value_; }
  void set_value(T value) { value_ = value; }
  void print(std::ostream& out) const override;
  OneNote* clone() const override { return new OneNote(value_); }

private:
  T value_;
};

template <> inline void OneNote<long>::print(std::ostream& out) const { out << value_; }
template <> inline void OneNote<IdString>::print(std::ostream& out) const { out << value_.c_str(); }
template <> inline void OneNote<AnnotableObject*>::print(std::ostream& out) const {
  out << "class#" << static_cast<int>(value_ ? value_->get_class_code() : 0);
}

template <class T> class ListNote : public Note {
public:
  ListNote() = default;
  explicit ListNote(std::vector<T> values) : values_(std::move(values)) {}
  int values_size() const { return static_cast<int>(values_.size()); }
  T get_value(int index) const { return values_.at(index); }
  void set_value(int index, T value) { values_.at(index) = value; }
  void append(T value) { values_.push_back(value); }
  const std::vector<T>& values() const { return values_; }
  ListNote* clone() const override { return new ListNote(values_); }

private:
  std::vector<T> values_;
};

class NatSetNote : public Note {
public:
  explicit NatSetNote(bool flag = false) : flag_(flag) {}
  bool get_flag() const { return flag_; }
  const NatSetDense& get_set() const { return set_; }
  void set_set(const NatSetDense& set) { set_ = set; }
  NatSetNote* clone() const override {
    auto* copy = new NatSetNote(flag_);
    copy->set_ = set_;
    return copy;
  }

private:
  bool flag_;
  NatSetDense set_;
};

// A source position: line number and source file name.
class LineNote : public Note {
public:
  LineNote(int line = 0, IdString file = IdString()) : line_(line), file_(file) {}
  int get_line() const { return line_; }
  IdString get_file() const { return file_; }
  LineNote* clone() const override { return new LineNote(line_, file_); }

private:
  int line_;
  IdString file_;
};

// The cases of a multiway branch: case values with one target label each
// and the default label.
class MbrNote : public Note {
public:
  int number = 0;
  CodeLabelSymbol* default_label = nullptr;
  std::vector<int> case_values;
  std::vector<CodeLabelSymbol*> case_targets;
  VariableSymbol* table = nullptr; // the jump table, once built
  int get_case_count() const { return static_cast<int>(case_targets.size()); }
  MbrNote* clone() const override { return new MbrNote(*this); }
};

// Frame facts of a procedure, carried from the translation to the
// finaliser.
class StackFrameInfoNote : public Note {
public:
  bool is_leaf = false;
  bool is_varargs = false;
  int frame_word1 = 0;
  int frame_word2 = 0;
  int max_arg_area = 0;
  StackFrameInfoNote* clone() const override { return new StackFrameInfoNote(*this); }
};

// Note keys, interned by init_machine in this order; empty until then.
extern IdString k_target_lib, k_generic_types, k_stack_frame_info, k_enable_exceptions, k_empty,
    k_history, k_line, k_comment, k_mbr_index_def, k_instr_mbr_tgts, k_instr_opcode,
    k_instr_opcode_exts, k_proc_entry, k_regs_used, k_regs_defd, k_instr_ret, k_incomplete_proc_exit,
    k_header_trailer, k_builtin_args, k_param_reg, k_vr_count, k_stdarg_offset, k_dense,
    k_dense_inverse, k_sparse, k_sparse_inverse, k_const_note,
    // On an add, sub or multiply: its result is 1 when the signed operation
    // overflows, else 0.
    k_overflow_flag;
// The keys that the listing printers leave out.
extern std::vector<IdString> nonprinting_notes;
void intern_note_keys();

// Note access on any IR node.
Note* get_note(const AnnotableObject* object, IdString key);
bool has_note(const AnnotableObject* object, IdString key);
bool has_notes(const AnnotableObject* object);
// Whether the object carries no note but its source line: one that may be
// dropped or merged without losing what another note says.
bool has_only_a_line_note(const AnnotableObject* object);
// Appends a record; an earlier note of the same key stays first.
void set_note(AnnotableObject* object, IdString key, Note* note);
// Removes the first record of the key; the caller owns the note.
Note* take_note(AnnotableObject* object, IdString key);
inline bool is_null_note(const Note* note) { return note == nullptr; }
// Appends a clone of every annotation of `from` to `to`, in order.
void copy_notes(const AnnotableObject* from, AnnotableObject* to);
