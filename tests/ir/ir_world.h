/*
 * Sets up a whole tree in one constructor, so that a test can ask for types, symbols and
 * statements with short calls, and prints statement trees as text for comparison. Types come from
 * the shared builder, and symbols go into the procedure's table at once. Expressions and
 * statements start out detached, and the test has to attach or delete them. The destructor deletes
 * the file set block and with it what was attached. The renderer is independent of the world and
 * walks a statement recursively, handing operands, labels and types to its other methods.
 */
#pragma once
// A small complete IR world for tests of the type builder, the IR builder,
// folding and lowering: an environment with the node factory, the type
// builder and the folding table, a file set block (optionally with a
// target information block: byte size 8, 32-bit signed word), one file
// block and one procedure whose body is an empty statement list. Also a
// compact text rendering of statements for golden comparisons, in which
// anonymous labels are named L1, L2, ... in order of first appearance.
#include <map>
#include <string>

#include "constant_folding.h"
#include "factory.h"
#include "ir_utils.h"
#include "type_builder.h"

struct IrWorld {
  // Declared first and held by value, so it outlives the destructor body, which still needs it
  // while the tree is deleted.
  SuifEnv env;
  FileSetBlock* file_set = nullptr;
  FileBlock* file = nullptr;
  ProcedureDefinition* proc = nullptr;
  TypeBuilder* types = nullptr;
  // Stays null when the world is made without a target block.
  TargetInformationBlock* target = nullptr;

  explicit IrWorld(bool with_target = true) {
    // Makes this environment the current one for functions that take none. There is one current
    // environment, so two live worlds share that setting and the later one wins.
    set_suif_env(&env);
    init_syntax(&env);
    init_typebuilder(&env);
    init_constant_folding(&env);
    file_set = create_file_set_block(&env, nullptr, nullptr);
    // Must come before the first type request. The builder finds the external table through this
    // block and stops with a fatal error when it isn't attached.
    env.set_file_set_block(file_set);
    types = get_type_builder(&env);
    if (with_target) {
      // Puts the signed 32-bit integer into the external table before any test code runs. Tests
      // that need a table without integer types have to pass false.
      IntegerType* word = types->get_integer_type(IInteger(32), 32, true);
      target = create_target_information_block(&env, IdString(), IdString(), IdString(), IdString(), IdString(),
                                               IdString(), IdString(), false, IInteger(8), word, nullptr, 0, false,
                                               IInteger(32), false, 0, false, 0, false, 0, false, 0, false);
      file_set->append_information_block(target);
    }
    file = create_file_block(&env, IdString("design"), nullptr, nullptr);
    file_set->append_file_block(file);
    ProcedureSymbol* symbol = create_procedure_symbol(&env, nullptr, IdString("p"), false, nullptr);
    // The symbol goes into the file's table, so a look-up of "p" from inside the procedure finds
    // it one level out.
    file->get_symbol_table()->add_symbol(symbol);
    proc = create_procedure_definition(&env, symbol, create_statement_list(&env), nullptr, nullptr);
    // Attaching the definition links the procedure's table to the file's table, which searches
    // through enclosing tables depend on.
    file->get_definition_block()->append_procedure_definition(proc);
  }
  ~IrWorld() {
    // The tree goes first, while its environment is still the current one.
    delete_ir_object(file_set);
    set_suif_env(nullptr);
  }

  // The cast is unchecked and holds as long as the body remains the statement list given to the
  // constructor.
  StatementList* body() { return static_cast<StatementList*>(proc->get_body()); }
  SymbolTable* proc_table() { return proc->get_symbol_table(); }

  // Can be called repeatedly within a test: the builder returns the same object each time, so
  // results may be compared by address.
  IntegerType* int32() { return types->get_integer_type(IInteger(32), 32, true); }
  IntegerType* uint8() { return types->get_integer_type(IInteger(8), 8, false); }
  IntegerType* int8() { return types->get_integer_type(IInteger(8), 8, true); }
  QualifiedType* q(Type* t) { return types->get_qualified_type(t); }

  // A variable of the procedure named `name` of type `type`.
  VariableSymbol* var(const char* name, DataType* type = nullptr) {
    // Without a type the variable is a signed 32-bit integer. The type is wrapped because symbols
    // hold qualified types.
    VariableSymbol* v = create_variable_symbol(&env, q(type ? type : int32()), IdString(name), false);
    proc_table()->add_symbol(v);
    return v;
  }
  Expression* load(VariableSymbol* v) {
    // The result type is the base type of the variable, with any qualifiers left out.
    return create_load_variable_expression(&env, v->get_type()->get_base_type(), v);
  }
  IntConstant* constant(long value, DataType* type = nullptr) {
    // Makes a new node on every call, as one node can't have two parents.
    return create_int_constant(&env, type ? type : int32(), IInteger(value));
  }
  // "eval x" for a variable named x: a recognisable simple statement.
  Statement* eval(const char* name) {
    EvalStatement* s = create_eval_statement(&env);
    // Adds a new variable on each call, so using the same name twice puts two symbols of that name
    // in the table.
    s->append_expression(load(var(name)));
    return s;
  }
  StatementList* list(std::initializer_list<Statement*> statements) {
    StatementList* l = create_statement_list(&env);
    for (Statement* s : statements) l->append_statement(s);
    return l;
  }
  CodeLabelSymbol* label(const char* name) {
    // Makes only the symbol. A test that needs the label at a position has to add a label location
    // statement itself.
    CodeLabelSymbol* l = create_code_label_symbol(&env, types->get_label_type(), IdString(name), false);
    proc_table()->add_symbol(l);
    return l;
  }
};

// ---------------------------------------------------------------- rendering
class IrRenderer {
public:
  // Returns whole lines, each ending in a newline and indented by two spaces per level, so that
  // nested results can simply be joined.
  std::string statement(const Statement* s, int depth = 0) {
    std::string pad(static_cast<size_t>(depth) * 2, ' ');
    if (!s) return pad + "null\n";
    switch (s->get_class_code()) {
    case StatementList::CODE: {
      std::string text = pad + "{\n";
      for (Statement* each : static_cast<const StatementList*>(s)->get_statement_iterator())
        text += statement(each, depth + 1);
      return text + pad + "}\n";
    }
    case EvalStatement::CODE: {
      std::string text = pad + "eval";
      for (Expression* e : static_cast<const EvalStatement*>(s)->get_expression_iterator()) text += " " + expr(e);
      return text + "\n";
    }
    case BranchStatement::CODE: {
      auto* b = static_cast<const BranchStatement*>(s);
      return pad + "branch " + expr(b->get_condition()) + " " + label(b->get_target()) + "\n";
    }
    case JumpStatement::CODE: return pad + "jump " + label(static_cast<const JumpStatement*>(s)->get_target()) + "\n";
    case LabelLocationStatement::CODE:
      return pad + "label " + label(static_cast<const LabelLocationStatement*>(s)->get_label()) + "\n";
    case StoreStatement::CODE: {
      auto* st = static_cast<const StoreStatement*>(s);
      return pad + "store " + expr(st->get_destination_address()) + " " + expr(st->get_value()) + "\n";
    }
    case IfStatement::CODE: {
      auto* i = static_cast<const IfStatement*>(s);
      // Both parts are always printed, a missing one as "null". Without that line, an if with only
      // an else part would look like one with only a then part.
      return pad + "if " + expr(i->get_condition()) + "\n" + statement(i->get_then_part(), depth + 1) +
             statement(i->get_else_part(), depth + 1);
    }
    // Other statements show just their class name. Their operands and nested statements don't
    // appear, so a golden text won't notice changes there.
    default: return pad + ir_class_name(s->get_class_code()) + "\n";
    }
  }

  std::string expr(const Expression* e) {
    if (!e) return "null";
    switch (e->get_class_code()) {
    case IntConstant::CODE: return static_cast<const IntConstant*>(e)->get_value().to_string();
    case LoadVariableExpression::CODE:
      return static_cast<const LoadVariableExpression*>(e)->get_source()->get_name().c_str();
    case SymbolAddressExpression::CODE:
      return std::string("&") + static_cast<const SymbolAddressExpression*>(e)->get_symbol()->get_name().c_str();
    case UnaryExpression::CODE: {
      auto* u = static_cast<const UnaryExpression*>(e);
      // The result type is part of the text, so an operation on 5 with an unsigned 8-bit result
      // reads "(op:u8 5)". Two trees that differ only in such a type therefore render differently.
      return "(" + std::string(u->get_opcode().c_str()) + ":" + type(u->get_result_type()) + " " +
             expr(u->get_source()) + ")";
    }
    case BinaryExpression::CODE: {
      auto* b = static_cast<const BinaryExpression*>(e);
      return "(" + std::string(b->get_opcode().c_str()) + ":" + type(b->get_result_type()) + " " +
             expr(b->get_source1()) + " " + expr(b->get_source2()) + ")";
    }
    case FieldAccessExpression::CODE: {
      auto* f = static_cast<const FieldAccessExpression*>(e);
      return "(field " + std::string(f->get_field()->get_name().c_str()) + " " + expr(f->get_base_address()) + ")";
    }
    case LoadExpression::CODE: return "(load " + expr(static_cast<const LoadExpression*>(e)->get_source_address()) + ")";
    default: return ir_class_name(e->get_class_code());
    }
  }

  // Named labels by name, anonymous ones L1, L2, ... by first appearance.
  std::string label(const CodeLabelSymbol* l) {
    if (!l) return "<no label>";
    if (!l->get_name().is_empty()) return l->get_name().c_str();
    auto found = anonymous_.find(l);
    if (found != anonymous_.end()) return found->second;
    // Only anonymous labels are counted: after two of them the next is L3, however many named ones
    // were printed in between.
    std::string name = "L" + std::to_string(anonymous_.size() + 1);
    anonymous_[l] = name;
    return name;
  }

  static std::string type(const DataType* t) {
    if (!t) return "?";
    switch (t->get_class_code()) {
    case IntegerType::CODE:
      // Signed 32 bits gives "i32", unsigned 8 bits "u8". Alignment and type name are left out, so
      // types that differ only in those look alike.
      return (static_cast<const IntegerType*>(t)->get_is_signed() ? "i" : "u") + t->get_bit_size().to_string();
    case BooleanType::CODE: return "b" + t->get_bit_size().to_string();
    case PointerType::CODE: return "ptr";
    default: return ir_class_name(t->get_class_code());
    }
  }

private:
  // Keyed by address and kept for the life of the renderer. Several calls share one numbering, and
  // a new renderer starts again at L1. Entries are not removed when a label is deleted, so a
  // renderer should not be carried over to another world.
  std::map<const CodeLabelSymbol*, std::string> anonymous_;
};
