/*
 * Turns an IR tree into S-expression text by a recursive walk that appends to one string.
 * Including ir_classes.def under field macros generates one field-printing function per class, and
 * including it again builds the switch that picks the function by class code. Owned children
 * recurse through Printer::node, while references go through Printer::ref, which stops at a short
 * name unless the target is an operand. Nested calls raise the shared indentation depth and
 * restore it.
 */
#include "ir_print.h"

#include <type_traits>

#include "ir_nodes.h"

namespace {

class Printer {
public:
  explicit Printer(const IrPrintOptions& options) : options_(options) {}

  std::string text;

  void node(const AnnotableObject* n);

  // Starts one field. At depth 1 the multiline form is a newline, two spaces and ":name "; the
  // one-line form is " :name ". The trailing space lets callers append the value directly.
  void field(const char* name) {
    if (options_.multiline) {
      text += '\n';
      text.append(static_cast<size_t>(depth_) * 2, ' ');
    } else {
      text += ' ';
    }
    text += ':';
    text += name;
    text += ' ';
  }

  // Puts a backslash before quotes and backslashes so that the closing quote stays recognizable.
  // Other characters, newlines included, pass through unchanged. The pointer must not be null, as
  // the loop reads it at once.
  void quoted(const char* s) {
    text += '"';
    for (const char* p = s; *p; ++p) {
      if (*p == '"' || *p == '\\') text += '\\';
      text += *p;
    }
    text += '"';
  }

  void atom(IdString v) { quoted(v.c_str()); }
  void atom(const String& v) { quoted(v.c_str()); }
  void atom(const IInteger& v) { text += v.to_string(); }
  void atom(bool v) { text += v ? "true" : "false"; }
  template <class T> std::enable_if_t<std::is_integral<T>::value> atom(T v) { text += std::to_string(v); }
  // Pointers to node classes land here rather than on the bool overload, because C++ ranks
  // pointer-to-bool below a conversion to a base pointer. So atoms and pairs can print references
  // without a cast.
  void atom(const AnnotableObject* reference) { ref(reference); }

  template <class T> void value(const char* name, const T& v) {
    field(name);
    atom(v);
  }

  void own(const char* name, const AnnotableObject* child) {
    field(name);
    node(child);
  }

  void reference(const char* name, const AnnotableObject* target) {
    field(name);
    ref(target);
  }

  // Children sit one level deeper than the field. With the field at depth 1, each child starts on
  // its own line after four spaces, and its fields get six because node raises the depth again. An
  // empty sequence prints as ().
  template <class C> void owned_sequence(const char* name, const C& children) {
    field(name);
    text += '(';
    ++depth_;
    bool first = true;
    for (const auto* child : children) {
      if (options_.multiline) {
        text += '\n';
        text.append(static_cast<size_t>(depth_) * 2, ' ');
      } else if (!first) {
        text += ' ';
      }
      first = false;
      node(child);
    }
    --depth_;
    text += ')';
  }

  template <class C> void atoms(const char* name, const C& values) {
    field(name);
    text += '(';
    bool first = true;
    for (const auto& v : values) {
      if (!first) text += ' ';
      first = false;
      atom(v);
    }
    text += ')';
  }

  template <class C> void pairs(const char* name, const C& values) {
    field(name);
    text += '(';
    bool first = true;
    for (const auto& v : values) {
      if (!first) text += ' ';
      first = false;
      text += '(';
      atom(v.first);
      text += ' ';
      atom(v.second);
      text += ')';
    }
    text += ')';
  }

  template <class C> void owned_pairs(const char* name, const C& values) {
    field(name);
    text += '(';
    ++depth_;
    bool first = true;
    for (const auto& v : values) {
      if (options_.multiline) {
        text += '\n';
        text.append(static_cast<size_t>(depth_) * 2, ' ');
      } else if (!first) {
        text += ' ';
      }
      first = false;
      text += '(';
      atom(v.first);
      text += ' ';
      node(v.second);
      text += ')';
    }
    --depth_;
    text += ')';
  }

  void bits(const char* name, const BitVector& v) {
    field(name);
    text += '{';
    bool first = true;
    for (size_t bit : v.bits_below(4096)) {
      if (!first) text += ' ';
      first = false;
      text += std::to_string(bit);
    }
    text += '}';
  }

private:
  const IrPrintOptions& options_;
  int depth_ = 0;

  void ref(const AnnotableObject* target);
};

// Ends the chain of base-class calls that the macros below generate.
void print_fields_AnnotableObject(Printer&, const AnnotableObject*) {}

// Opens a function that prints the base class's fields first; the field macros fill its body and
// IR_END closes it. Each function calls its base's, so a base class must precede its derived
// classes in ir_classes.def.
#define IR_CLASS(N, B, code, slot, lower)               \
  void print_fields_##N(Printer& p, const N* n) {       \
    print_fields_##B(p, n);
#define IR_END(N) }
#define IR_VALUE(N, T, f) p.value(#f, n->m_##f);
#define IR_OWN(N, T, f) p.own(#f, n->m_##f);
#define IR_REF(N, T, f) p.reference(#f, n->m_##f);
#define IR_OWN_LIST(N, T, f, e) p.owned_sequence(#f, n->m_##f);
#define IR_OWN_LIST_NOAPPEND(N, T, f, e) p.owned_sequence(#f, n->m_##f);
#define IR_REF_LIST(N, T, f, e) p.atoms(#f, n->m_##f);
#define IR_VALUE_LIST(N, T, f, e) p.atoms(#f, n->m_##f);
#define IR_OWN_VECTOR(N, T, f, e) p.owned_sequence(#f, n->m_##f);
#define IR_REF_VECTOR(N, T, f, e) p.atoms(#f, n->m_##f);
#define IR_PAIR_LIST(N, K, V, f, e, kn, vn) p.pairs(#f, n->m_##f);
#define IR_OWN_PAIR_LIST(N, K, V, f, e, kn, vn) p.owned_pairs(#f, n->m_##f);
#define IR_OPND_VECTOR(N, f, e) p.atoms(#f, n->m_##f);
#define IR_OWN_COUNTED_LIST(N, T, f, e) p.owned_sequence(#f, n->m_##f);
#define IR_REF_COUNTED_LIST(N, T, f, e) p.atoms(#f, n->m_##f);
#define IR_BITS(N, f) p.bits(#f, n->m_##f);
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"

void Printer::node(const AnnotableObject* n) {
  if (!n) {
    text += "nil";
    return;
  }
  text += '(';
  text += ir_class_name(n->get_class_code());
  ++depth_;
  if (options_.annotations && n->num_annotes() > 0) {
    field("annotes");
    text += '(';
    bool first = true;
    for (const Annote* annote : n->get_annotes()) {
      if (!first) text += ' ';
      first = false;
      quoted(annote->name.c_str());
    }
    text += ')';
  }
  // Cases match the exact class code, so the static_cast names the object's own class and the
  // generated function covers inherited fields too. A code outside the class list is printed as a
  // number.
  switch (n->get_class_code()) {
#define IR_CLASS(N, B, code, slot, lower)                   \
  case N::CODE:                                             \
    print_fields_##N(*this, static_cast<const N*>(n));      \
    break;
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"
  default:
    text += " :code ";
    text += std::to_string(n->get_class_code());
  }
  --depth_;
  text += ')';
}

// A reference names its target instead of printing it: symbol-table objects
// by class and name, flow-graph nodes by number, definitions by the name of
// the symbol they define. Operands are small and shared, so they print whole.
void Printer::ref(const AnnotableObject* target) {
  if (!target) {
    text += "nil";
    return;
  }
  uint32_t code = target->get_class_code();
  // The operand gets a fresh Printer with multiline off, so it stays on the line of its field even
  // in an indented tree. The copied options keep the annotations setting and leave the caller's
  // options unchanged.
  if (IrOpnd::is_kind_of(code)) {
    IrPrintOptions one_line = options_;
    one_line.multiline = false;
    Printer inner(one_line);
    inner.node(target);
    text += inner.text;
    return;
  }
  text += "(ref ";
  text += ir_class_name(code);
  if (auto* object = ir_cast<SymbolTableObject>(target)) {
    text += ' ';
    quoted(object->get_name().c_str());
  } else if (auto* cfg_node = ir_cast<CfgNode>(target)) {
    text += ' ' + std::to_string(cfg_node->get_number());
  } else if (auto* variable = ir_cast<VariableDefinition>(target)) {
    // Without a symbol, only the class is printed.
    if (variable->get_variable_symbol()) {
      text += ' ';
      quoted(variable->get_variable_symbol()->get_name().c_str());
    }
  } else if (auto* procedure = ir_cast<ProcedureDefinition>(target)) {
    if (procedure->get_procedure_symbol()) {
      text += ' ';
      quoted(procedure->get_procedure_symbol()->get_name().c_str());
    }
  }
  text += ')';
}

} // namespace

std::string ir_to_sexpr(const AnnotableObject* node, const IrPrintOptions& options) {
  Printer printer(options);
  printer.node(node);
  return printer.text;
}
