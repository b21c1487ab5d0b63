/*
 * A LowerWorld starts the code generator's session, declares the runtime and owns the lowering
 * context, whose reports it gathers in messages. Tests create it first, then build symbols, ranges
 * and statements with the free functions and hand them to the lowering. These builders write
 * payload words by position, so each position has to agree with what the lowering reads there. The
 * resulting procedures go through render(), which gives text that can be compared between runs
 * because the identities in generated names are masked.
 */
#pragma once
// Test support for the lowering: the code generator set up as tavex sets
// itself up (runtime interface declared, STANDARD built), builders of VHDL
// symbols, expressions and statements as the design reader gives them, a
// text rendering of lowered statements and a small interpreter of the
// loop and branch statements the lowering makes.
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ir/ir_world.h"
#include "asmsuif_386/asm_state.h"
#include "cg_session.h"
#include "declared_runtime.h"
#include "folding.h"
#include "ident_table.h"
#include "lower_context.h"
#include "machine/note.h"
#include "object_names.h"
#include "payload_access.h"
#include "predefined.h"
#include "records.h"
#include "runtime_decls.h"
#include "scalar_expressions.h"
#include "scopes.h"
#include "statement_records.h"
#include "statements.h"
#include "static_values.h"
#include "suif_asmutl/asm_output.h"

// The code generator's start-up opens a scratch file; the test program
// removes it when it ends.
inline void lower_session() {
  cg_session();
  // Initialising a static local registers the clean-up once per program, however many worlds are
  // made; the comma drops the result of atexit.
  static const bool cleaned_at_exit = (atexit([] { cg_cleanup(); }), true);
  (void)cleaned_at_exit;
}

// The context's expression lowering is the scalar stand-in unless a world
// asks for the full one (`full_expressions`).
constexpr LowerContext::ExpressionsMaker full_expressions = nullptr;

// Members are built in declaration order, and cx takes runtime as an argument, so runtime has to
// stay above it.
struct LowerWorld {
  DeclaredRuntime runtime;
  LowerContext cx;
  std::vector<std::string> messages;

  // The comma in the initialiser of runtime runs lower_session() before the runtime is declared.
  // Passing full_expressions, a null maker, selects the full expression lowering.
  explicit LowerWorld(bool readable_names = false, LowerContext::ExpressionsMaker expressions = ScalarExpressions::make)
      : runtime((lower_session(), DeclaredRuntime())), cx(rt.env, runtime, readable_names, expressions) {
    // The callback holds the address of this world, so a copied world would still report into the
    // messages of the original. It is installed before the design file block, so reports from that
    // call are collected too.
    cx.set_report([this](const std::string& m) { messages.push_back(m); });
    cx.design_file_block();
  }
};

// ---------------------------------------------------------------- VHDL symbols

inline int32_t name_id(const char* text) { return intern_name_id(text); }

// A null name stores the id 126, by which the builders here mark a symbol as anonymous.
inline symbol_t* named(symbol_t* s, const char* name) {
  s->name = name ? name_id(name) : 126;
  return s;
}

// Builds a list in the order its elements are added.
struct ListBuilder {
  list_cell_t* head = nullptr;
  // tail points at the link to fill next: head itself while the list is empty, then the next field
  // of the last cell. So add() needs no case for the first element. A copied builder would still
  // append through the original's head.
  list_cell_t** tail = &head;
  void add(symbol_t* elem) {
    *tail = new_list_cell(elem, nullptr);
    tail = &(*tail)->next;
  }
};

inline list_cell_t* cells(std::initializer_list<symbol_t*> elems) {
  ListBuilder list;
  for (symbol_t* e : elems) list.add(e);
  return list.head;
}

// The type goes into payload word 1, and the flags are added to those new_symbol() may have set,
// not put in their place.
inline symbol_t* object(int32_t kind, const char* name, symbol_t* type, uint32_t flags = 0) {
  symbol_t* s = named(new_symbol(kind), name);
  set_word(s, 1, type);
  s->flags |= flags;
  return s;
}

// Positions count from 0 and each literal points back to its type, so enum_type(name, 9) gives the
// positions 0 to 8. The literals get no names.
inline symbol_t* enum_type(const char* name, int literals) {
  symbol_t* t = named(new_symbol(SK_ENUM_TYPE), name);
  ListBuilder list;
  for (int i = 0; i < literals; ++i) {
    symbol_t* lit = new_symbol(SK_ENUM_LITERAL);
    auto* v = reinterpret_cast<value_t*>(lit->payload);
    v->kind = VK_DISCRETE;
    v->number = i;
    v->type = t;
    list.add(lit);
  }
  set_word(t, 1, list.head);
  return t;
}

// The walk has no end check: position must be below the number of literals. The type must be the
// enumeration itself, because a subtype keeps its parent in word 1 and not a literal list.
inline symbol_t* enum_literal(symbol_t* type, int position) {
  auto* cell = reinterpret_cast<list_cell_t*>(type->payload[1]);
  for (int i = 0; i < position; ++i) cell = cell->next;
  return cell->elem;
}

// The direction is an expression, not a flag. The bounds are stored as given: int_range(7, 0,
// false) is 7 downto 0, and int_range(1, 0) is a null range.
inline range_t* int_range(int left, int right, bool ascending = true) {
  range_t* r = new_range();
  r->kind = RK_INTEGER;
  r->left = left;
  r->right = right;
  r->direction = ascending ? one_expr : zero_expr;
  return r;
}

// A null range leaves word 2 empty, which makes a plain renaming of the parent.
inline symbol_t* subtype(const char* name, symbol_t* parent, range_t* range) {
  symbol_t* s = named(new_symbol(SK_SUBTYPE), name);
  set_word(s, 1, parent);
  set_word(s, 2, range);
  return s;
}

// A constrained array; anonymous when name is null (then `base` is its
// unconstrained base, or null).
inline symbol_t* array_of(const char* name, symbol_t* element, std::initializer_list<range_t*> ranges,
                          symbol_t* base = nullptr) {
  // Word 1 counts the dimensions and word 4 lists one anonymous integer subtype for each, so the
  // two must agree. With no ranges they are 0 and null; a caller wanting another index type fills
  // in both afterwards.
  symbol_t* a = named(new_symbol(SK_CONSTRAINED_ARRAY), name);
  a->payload[1] = static_cast<word_t>(ranges.size());
  set_word(a, 2, element);
  set_word(a, 3, base);
  ListBuilder list;
  for (range_t* r : ranges) list.add(subtype(nullptr, integer_type, r));
  set_word(a, 4, list.head);
  return a;
}

inline symbol_t* unconstrained_of(const char* name, symbol_t* element) {
  symbol_t* a = named(new_symbol(SK_UNCONSTRAINED_ARRAY), name);
  a->payload[1] = 1;
  set_word(a, 2, element);
  return a;
}

// The elements keep the order of the vector, and this order decides offsets and padding in the
// lowered record.
inline symbol_t* record_of(const char* name, std::vector<std::pair<const char*, symbol_t*>> elements) {
  symbol_t* r = named(new_symbol(SK_RECORD_TYPE), name);
  ListBuilder list;
  for (auto& e : elements) list.add(object(SK_RECORD_ELEMENT, e.first, e.second));
  set_word(r, 1, list.head);
  return r;
}

// The code starts at bit 17, so code 3 becomes 0x60000 and leaves the lower flag bits free to be
// combined with it.
inline uint32_t requirement_flags(int code) { return static_cast<uint32_t>(code) << 17; }

// The attribute name prefix'PATH_NAME.
inline symbol_t* path_name_of(symbol_t* prefix) {
  symbol_t* attribute = named(new_symbol(SK_ATTRIBUTE), "path_name");
  // The fixed id replaces the one interned from the text, so the attribute is known by 358
  // whatever number the name table gave.
  attribute->name = 358;
  symbol_t* node = new_symbol(SK_ATTRIBUTE_NAME);
  set_word(node, 0, prefix);
  set_word(node, 1, attribute);
  return node;
}

inline symbol_t* standard(const char* name) {
  // Names are compared by interned id and the first match wins. Links without a symbol are
  // skipped, and an unknown name gives null.
  for (decl_link_t* l = ident_scope(standard_package)->first; l; l = l->next)
    if (l->symbol && l->symbol->name == name_id(name)) return l->symbol;
  return nullptr;
}

// ---------------------------------------------------------------- expressions and statements

inline expr_t* leaf(symbol_t* s) {
  expr_t* e = new_expr_node();
  e->leaf = s;
  return e;
}
inline expr_t* binary(int32_t op, expr_t* l, expr_t* r) {
  expr_t* e = new_expr_node();
  e->op = op;
  e->left = l;
  e->right = r;
  return e;
}
inline symbol_t* constant_of(symbol_t* type, int32_t kind, int number, double real) {
  symbol_t* c = new_symbol(SK_CONSTANT);
  auto* v = reinterpret_cast<value_t*>(c->payload);
  v->kind = kind;
  v->number = number;
  // The kind decides which of physical and real is written. A plain cast of a double outside the
  // 64-bit range would be undefined in C++, so the value goes through saturate_to_int64().
  if (kind == VK_PHYSICAL)
    v->physical = saturate_to_int64(real);
  else
    v->real = real;
  v->type = type;
  return c;
}
inline symbol_t* int_constant(int value) { return constant_of(integer_type, VK_DISCRETE, value, 0.0); }
// The value is stored as given, without scaling by any unit.
inline symbol_t* time_constant(double fs) { return constant_of(time_type, VK_PHYSICAL, 0, fs); }

// How often the needle stands in the text.
inline size_t occurrences(const std::string& text, const std::string& needle) {
  size_t n = 0;
  // The search moves on by one character, so overlapping matches count: "aa" stands twice in
  // "aaa".
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

inline stmt_t* statement(int32_t kind, int line, std::initializer_list<const void*> words) {
  stmt_t* s = new_stmt(kind, name_id("/src/design.vhd"), line);
  int n = 0;
  // The words fill the payload from index 0 in the order given, without a bound check. A null
  // keeps its place as a zero word, so an unused position before a used one must be passed as
  // null.
  for (const void* w : words) s->payload[n++] = reinterpret_cast<word_t>(w);
  return s;
}
inline stmt_t* statements(std::initializer_list<stmt_t*> list) {
  // The head is a list node of its own with the statements linked behind it, so an empty list is
  // still a valid head. Linking overwrites next, so a statement can belong to one list only.
  stmt_t* head = new_stmt_list();
  stmt_t* tail = head;
  for (stmt_t* s : list) {
    tail->next = s;
    tail = s;
  }
  return head;
}
// Lowers the statements into a procedure of their own, as a process body.
inline ProcedureDefinition* lower_as_process(LowerContext& cx, std::initializer_list<stmt_t*> body) {
  ProcedureDefinition* procedure = cx.new_procedure("_0x00000001P_t");
  cx.begin_procedure(procedure);
  cx.in_process = true;
  gen_statement_part(cx, statements(body));
  cx.end_procedure();
  return procedure;
}
// Chains are built from the end, since a link takes its already made successor as the last
// argument.
inline stmt_chain_t* chain(void* first, void* second, stmt_chain_t* next = nullptr) {
  auto* c = new stmt_chain_t{first, second, next};
  return c;
}

// ---------------------------------------------------------------- rendering

class LowerRenderer {
public:
  std::string list(const Statement* s, int depth = 0) {
    std::string text;
    // A nested list adds neither a line nor indentation, so the way the lowering groups its
    // statements does not show in the text.
    if (auto* l = ir_cast<StatementList>(s)) {
      for (Statement* each : l->get_statement_iterator()) text += list(each, depth);
      return text;
    }
    std::string pad(static_cast<size_t>(depth) * 2, ' ');
    switch (s->get_class_code()) {
    case CallStatement::CODE: {
      auto* c = static_cast<const CallStatement*>(s);
      text = pad + "call " + expr(c->get_callee_address()) + "(";
      for (int i = 0; i < c->get_argument_count(); ++i) text += (i ? ", " : "") + expr(c->get_argument(i));
      text += ")";
      if (has_note(c, asm386::key_end_of_header())) text += " end_of_header";
      return text + sloc(s) + "\n";
    }
    case MarkStatement::CODE: return pad + "mark" + sloc(s) + "\n";
    case ReturnStatement::CODE: return pad + "return\n";
    case LabelLocationStatement::CODE:
      return pad + "label " + base_.label(static_cast<const LabelLocationStatement*>(s)->get_label()) + "\n";
    case StoreStatement::CODE: {
      auto* st = static_cast<const StoreStatement*>(s);
      return pad + "*" + expr(st->get_destination_address()) + " := " + expr(st->get_value()) + "\n";
    }
    case BranchStatement::CODE: {
      auto* b = static_cast<const BranchStatement*>(s);
      return pad + "branch " + expr(b->get_condition()) + " " + base_.label(b->get_target()) + "\n";
    }
    case StoreVariableStatement::CODE: {
      auto* st = static_cast<const StoreVariableStatement*>(s);
      return pad + name(st->get_destination()) + " := " + expr(st->get_value()) + "\n";
    }
    case WhileStatement::CODE: {
      auto* w = static_cast<const WhileStatement*>(s);
      text = pad + "while " + expr(w->get_condition()) + " continue " + base_.label(w->get_continue_label()) +
             " break " + base_.label(w->get_break_label()) + "\n";
      return text + list(w->get_body(), depth + 1) + pad + "end while\n";
    }
    case IfStatement::CODE: {
      auto* i = static_cast<const IfStatement*>(s);
      text = pad + "if " + expr(i->get_condition()) + "\n" + list(i->get_then_part(), depth + 1);
      // An empty else part renders to an empty string and its else line is left out.
      std::string otherwise = list(i->get_else_part(), depth + 1);
      if (!otherwise.empty()) text += pad + "else\n" + otherwise;
      return text + pad + "end if\n";
    }
    // Other kinds print in the form of base_, which does not call back into this class: names
    // inside them are not masked.
    default: return base_.statement(s, depth);
    }
  }

  std::string expr(const Expression* e) {
    if (auto* s = ir_cast<SelectExpression>(e))
      return "(select " + expr(s->get_selector()) + " " + expr(s->get_selection1()) + " " + expr(s->get_selection2()) +
             ")";
    // A variable's value prints as its bare name and its address as &name, so a load through the
    // address of a reads *&a.
    if (auto* v = ir_cast<LoadVariableExpression>(e)) return name(v->get_source());
    if (auto* a = ir_cast<SymbolAddressExpression>(e)) {
      if (auto* l = ir_cast<CodeLabelSymbol>(a->get_symbol())) return "&" + base_.label(l);
      return "&" + name(a->get_symbol());
    }
    if (auto* u = ir_cast<UnaryExpression>(e))
      return "(" + std::string(u->get_opcode().c_str()) + " " + expr(u->get_source()) + ")";
    if (auto* b = ir_cast<BinaryExpression>(e))
      return "(" + std::string(b->get_opcode().c_str()) + " " + expr(b->get_source1()) + " " + expr(b->get_source2()) +
             ")";
    // This is the address of the field, not its content: reading field data of local prints as
    // *&local->data, where the star comes from the load.
    if (auto* f = ir_cast<FieldAccessExpression>(e))
      return expr(f->get_base_address()) + "->" + f->get_field()->get_name().c_str();
    if (auto* l = ir_cast<LoadExpression>(e)) return "*" + expr(l->get_source_address());
    if (auto* c = ir_cast<CallExpression>(e)) {
      std::string text = "call " + expr(c->get_callee_address()) + "(";
      for (int i = 0; i < c->get_argument_count(); ++i) text += (i ? ", " : "") + expr(c->get_argument(i));
      return text + ")";
    }
    return base_.expr(e);
  }

  // Generated names with their identity replaced by "#": stable texts.
  static std::string name(const Symbol* s) {
    // The prefix _0x and eight more characters, 11 in all, give way to _#: _0x00000001P_t becomes
    // _#P_t. Two symbols that differ only in these digits therefore print alike.
    std::string n = s->get_name().c_str();
    if (n.compare(0, 3, "_0x") == 0 && n.size() >= 11) n = "_#" + n.substr(11);
    return n;
  }

  static std::string sloc(const AnnotableObject* o) {
    int line, kind, file;
    if (!asm386::get_sloc(o, &line, &kind, &file)) return "";
    return " @" + std::to_string(line) + ":" + std::to_string(kind);
  }

  std::string label(const CodeLabelSymbol* l) { return base_.label(l); }

private:
  IrRenderer base_;
};

// The body of a lowered procedure, rendered.
inline std::string render(const ProcedureDefinition* p) {
  // Each call uses a fresh renderer, so no state of base_ carries over from one procedure's text
  // to the next.
  return LowerRenderer().list(static_cast<const Statement*>(p->get_body()));
}
