#include "process_code_sharing.h"

#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "factory.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "machine/note.h"
#include "runtime_view.h"
#include "shared_bodies.h"
#include "suif_asmutl/asm_output.h"

namespace {

// A variable the design defines outside every procedure: its address is a
// link-time constant that a data record can hold.
bool defined_at_file_level(const Symbol* symbol) {
  auto* variable = ir_cast<VariableSymbol>(symbol);
  if (!variable || !variable->get_definition()) return false;
  SymbolTable* table = variable->get_symbol_table();
  return table && (ir_cast<FileBlock>(table->get_parent()) || ir_cast<FileSetBlock>(table->get_parent()));
}

// An integer of a width a 32-bit record word holds, loaded from its low bytes.
bool word_sized(const DataType* type) {
  if (!type || !(ir_cast<IntegerType>(type) || ir_cast<BooleanType>(type) || ir_cast<PointerType>(type)))
    return false;
  IInteger bits = type->get_bit_size();
  return bits == IInteger(8L) || bits == IInteger(16L) || bits == IInteger(32L);
}

// The walk of two procedures side by side. They match when they have the
// same nodes in the same places, their own symbols correspond one to one,
// and they name the same outside objects, except at the places where the
// code reads an integer constant or names a file-level variable or a
// static local (a process's variables, values kept over a wait): those
// places may differ, and are kept as pairs (the first procedure's node,
// the other's). Each process keeps its own static locals, so the code may
// name them only at such places.
class Matcher {
public:
  std::vector<std::pair<AnnotableObject*, AnnotableObject*>> differences;

  bool procedures(ProcedureDefinition* a, ProcedureDefinition* b) {
    // Nested procedures would reach the frame of one process.
    for (ProcedureDefinition* p : {a, b}) {
      DefinitionBlock* block = p->get_definition_block();
      if (block && !block->m_procedure_definitions.empty()) return false;
      if (!p->m_formal_parameters.empty()) return false;
    }
    // The symbol tables and static locals first: the code's references to
    // them are known then.
    if (!node(a->get_symbol_table(), b->get_symbol_table())) return false;
    // Each keeps its static locals with their initial values.
    DefinitionBlock* x = a->get_definition_block();
    DefinitionBlock* y = b->get_definition_block();
    if (!x != !y || (x && x->m_variable_definitions.size() != y->m_variable_definitions.size())) return false;
    if (x)
      for (auto u = x->m_variable_definitions.begin(), v = y->m_variable_definitions.begin();
           u != x->m_variable_definitions.end(); ++u, ++v) {
        own_objects_[*v] = *u;
        reference((*u)->get_variable_symbol(), (*v)->get_variable_symbol());
      }
    in_code_ = true;
    bool matched = node(a->get_body(), b->get_body());
    in_code_ = false;
    if (!matched) return false;
    for (const Reference& r : references_) {
      auto own = own_objects_.find(r.other);
      if (own != own_objects_.end() ? own->second != r.model : r.model != r.other) return false;
      if (r.in_code && static_local(r.other)) return false;
    }
    return true;
  }

  bool node(AnnotableObject* a, AnnotableObject* b);
  void reference(const AnnotableObject* a, const AnnotableObject* b) {
    if (a != b) references_.push_back({a, b, in_code_});
  }

  bool in_code_ = false;
  // The other procedure's own symbols and the first's that they stand for.
  std::unordered_map<const AnnotableObject*, const AnnotableObject*> own_objects_;

private:
  struct Reference {
    const AnnotableObject* model;
    const AnnotableObject* other;
    bool in_code;
  };
  bool same_annotations(const AnnotableObject* a, const AnnotableObject* b);
  bool difference(AnnotableObject* a, AnnotableObject* b, bool* matched);
  bool static_local(const AnnotableObject* symbol) const {
    auto* variable = ir_cast<VariableSymbol>(symbol);
    return variable && variable->get_definition() && own_objects_.count(symbol);
  }
  // Two variables a place may name differently: both file-level, or both
  // static locals that stand for each other.
  bool variables_differ(Symbol* model, Symbol* other) const {
    if (own_objects_.count(other)) return static_local(other) && own_objects_.at(other) == model;
    return defined_at_file_level(model) && defined_at_file_level(other);
  }
  std::vector<Reference> references_;
};

template <class T> bool same_item(Matcher&, const T& a, const T& b) { return a == b; }
template <class T> bool same_item(Matcher& m, T* a, T* b) {
  m.reference(a, b);
  return true;
}

bool same_fields_AnnotableObject(Matcher&, AnnotableObject*, AnnotableObject*) { return true; }

#define IR_CLASS(N, B, code, slot, lower)                   \
  bool same_fields_##N(Matcher& m, N* a, N* b) {            \
    if (!same_fields_##B(m, a, b)) return false;
#define IR_END(N) \
  return true;    \
  }
// Names of the procedures' own symbols mean nothing to the code.
#define IR_VALUE(N, T, f) \
  if (!std::is_same<N, SymbolTableObject>::value && !(a->m_##f == b->m_##f)) return false;
#define IR_OWN(N, T, f) \
  if (!m.node(a->m_##f, b->m_##f)) return false;
#define IR_REF(N, T, f) m.reference(a->m_##f, b->m_##f);
#define IR_OWN_LIST(N, T, f, e)                                                        \
  if (a->m_##f.size() != b->m_##f.size()) return false;                                \
  for (auto x = a->m_##f.begin(), y = b->m_##f.begin(); x != a->m_##f.end(); ++x, ++y) \
    if (!m.node(*x, *y)) return false;
#define IR_OWN_LIST_NOAPPEND(N, T, f, e) IR_OWN_LIST(N, T, f, e)
#define IR_OWN_VECTOR(N, T, f, e) IR_OWN_LIST(N, T, f, e)
#define IR_REF_LIST(N, T, f, e)                                                        \
  if (a->m_##f.size() != b->m_##f.size()) return false;                                \
  for (auto x = a->m_##f.begin(), y = b->m_##f.begin(); x != a->m_##f.end(); ++x, ++y) \
    m.reference(*x, *y);
#define IR_REF_VECTOR(N, T, f, e) IR_REF_LIST(N, T, f, e)
#define IR_VALUE_LIST(N, T, f, e) \
  if (!(a->m_##f == b->m_##f)) return false;
#define IR_PAIR_LIST(N, K, V, f, e, kn, vn)                                            \
  if (a->m_##f.size() != b->m_##f.size()) return false;                                \
  for (auto x = a->m_##f.begin(), y = b->m_##f.begin(); x != a->m_##f.end(); ++x, ++y) \
    if (!(std::is_same<N, SymbolTable>::value || x->first == y->first) || !same_item(m, x->second, y->second)) \
      return false;
#define IR_OWN_PAIR_LIST(N, K, V, f, e, kn, vn)                                        \
  if (a->m_##f.size() != b->m_##f.size()) return false;                                \
  for (auto x = a->m_##f.begin(), y = b->m_##f.begin(); x != a->m_##f.end(); ++x, ++y) \
    if (!(x->first == y->first) || !m.node(x->second, y->second)) return false;
// Machine code is not compared: the lowering makes none.
#define IR_OPND_VECTOR(N, f, e) \
  if (a->m_##f.count() || b->m_##f.count()) return false;
#define IR_OWN_COUNTED_LIST(N, T, f, e) IR_OPND_VECTOR(N, f, e)
#define IR_REF_COUNTED_LIST(N, T, f, e) IR_OPND_VECTOR(N, f, e)
#define IR_BITS(N, f) return false;
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"

bool Matcher::same_annotations(const AnnotableObject* a, const AnnotableObject* b) {
  if (a->num_annotes() != b->num_annotes()) return false;
  if (!a->num_annotes()) return true;
  auto x = a->get_annotes().begin();
  for (auto y = b->get_annotes().begin(); y != b->get_annotes().end(); ++x, ++y) {
    if (!((*x)->name == (*y)->name)) return false;
    AnnoteValue* u = (*x)->value;
    AnnoteValue* v = (*y)->value;
    if (!u || !v) {
      if (u != v) return false;
      continue;
    }
    if (typeid(*u) != typeid(*v)) return false;
    if (typeid(*u) == typeid(Note)) continue;
    // A source position: the other kind of note the lowering hangs.
    int line[2], kind[2], file[2];
    if (std::string((*x)->name.c_str()) != "sloc" || !asm386::get_sloc(a, &line[0], &kind[0], &file[0]) ||
        !asm386::get_sloc(b, &line[1], &kind[1], &file[1]) || line[0] != line[1] || kind[0] != kind[1] || file[0] != file[1])
      return false;
  }
  return true;
}

// A place where the two may differ: true when it is one, with `matched`
// saying whether the rest of the two nodes matches.
bool Matcher::difference(AnnotableObject* a, AnnotableObject* b, bool* matched) {
  // The procedures' own symbols other than static locals are matched as
  // references.
  auto plain_own = [this](const AnnotableObject* symbol) {
    return own_objects_.count(symbol) != 0 && !static_local(symbol);
  };
  if (auto* x = ir_cast<IntConstant>(a)) {
    auto* y = static_cast<IntConstant*>(b);
    if (x->get_value() == y->get_value() || x->get_result_type() != y->get_result_type()) return false;
    *matched = word_sized(x->get_result_type());
  } else if (auto* x = ir_cast<SymbolAddressExpression>(a)) {
    auto* y = static_cast<SymbolAddressExpression*>(b);
    if (x->get_symbol() == y->get_symbol() || plain_own(y->get_symbol())) return false;
    *matched = x->get_result_type() == y->get_result_type() && variables_differ(x->get_symbol(), y->get_symbol());
  } else if (auto* x = ir_cast<LoadVariableExpression>(a)) {
    auto* y = static_cast<LoadVariableExpression*>(b);
    if (x->get_source() == y->get_source() || plain_own(y->get_source())) return false;
    *matched = x->get_result_type() == y->get_result_type() && x->get_source()->get_type() == y->get_source()->get_type() &&
               variables_differ(x->get_source(), y->get_source());
  } else if (auto* x = ir_cast<StoreVariableStatement>(a)) {
    auto* y = static_cast<StoreVariableStatement*>(b);
    if (x->get_destination() == y->get_destination() || plain_own(y->get_destination())) return false;
    *matched = x->get_destination()->get_type() == y->get_destination()->get_type() &&
               variables_differ(x->get_destination(), y->get_destination()) && node(x->get_value(), y->get_value());
  } else {
    return false;
  }
  if (*matched) differences.push_back({a, b});
  return true;
}

bool Matcher::node(AnnotableObject* a, AnnotableObject* b) {
  if (!a || !b) return a == b;
  if (a->get_class_code() != b->get_class_code() || !same_annotations(a, b)) return false;
  bool matched = false;
  if (in_code_ && difference(a, b, &matched)) return matched;
  own_objects_[b] = a;
  // Constants of types and data are no code: they must be the same.
  bool in_code = in_code_;
  if (ir_cast<SymbolTableObject>(a) || ir_cast<ValueBlock>(a) || ir_cast<SymbolTable>(a)) in_code_ = false;
  switch (a->get_class_code()) {
#define IR_CLASS(N, B, code, slot, lower)                                   \
  case N::CODE:                                                             \
    matched = same_fields_##N(*this, static_cast<N*>(a), static_cast<N*>(b)); \
    break;
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"
  default:
    matched = false;
    break;
  }
  in_code_ = in_code;
  return matched;
}

// Puts `replacement` in the place of `child` among its parent's fields.
bool replace_in_AnnotableObject(AnnotableObject*, AnnotableObject*, AnnotableObject*) { return false; }

#define IR_CLASS(N, B, code, slot, lower)                                                 \
  bool replace_in_##N(N* n, AnnotableObject* child, AnnotableObject* replacement) {       \
    if (replace_in_##B(n, child, replacement)) return true;
#define IR_END(N) \
  return false;   \
  }
#define IR_OWN(N, T, f)                                \
  if (n->m_##f == child) {                             \
    n->m_##f = static_cast<T*>(replacement);           \
    return true;                                       \
  }
#define IR_OWN_LIST(N, T, f, e)                        \
  for (auto& element : n->m_##f)                       \
    if (element == child) {                            \
      element = static_cast<T*>(replacement);          \
      return true;                                     \
    }
#define IR_OWN_LIST_NOAPPEND(N, T, f, e) IR_OWN_LIST(N, T, f, e)
#define IR_OWN_VECTOR(N, T, f, e) IR_OWN_LIST(N, T, f, e)
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"

void replace_node(AnnotableObject* child, AnnotableObject* replacement) {
  AnnotableObject* parent = child->get_parent();
  bool replaced = false;
  switch (parent ? parent->get_class_code() : 0) {
#define IR_CLASS(N, B, code, slot, lower)                                      \
  case N::CODE:                                                                \
    replaced = replace_in_##N(static_cast<N*>(parent), child, replacement);   \
    break;
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"
  default:
    break;
  }
  if (!replaced) return;
  child->set_parent(nullptr);
  replacement->set_parent(parent);
}

// The value one process gives a place of the shared procedure: an integer
// or the address of a file-level variable.
struct SlotValue {
  long long number = 0;
  Symbol* address = nullptr;
};

SlotValue value_at(AnnotableObject* place) {
  if (auto* c = ir_cast<IntConstant>(place)) return {c->get_value().c_long_long(), nullptr};
  if (auto* a = ir_cast<SymbolAddressExpression>(place)) return {0, a->get_symbol()};
  if (auto* l = ir_cast<LoadVariableExpression>(place)) return {0, l->get_source()};
  return {0, static_cast<StoreVariableStatement*>(place)->get_destination()};
}

// The address of word `slot` of the running process's record, as a pointer
// to `type`.
Expression* slot_address(LowerContext& cx, int slot, DataType* type) {
  PointerType* bytes = cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type()));
  Expression* record = convert_if_needed(cx.load(running_context(cx)), bytes);
  Expression* word = create_binary_expression(cx.env(), bytes, IdString("add"), record, cx.int_const(4 * slot));
  return convert_if_needed(word, cx.types()->get_pointer_type(cx.qualified(type)));
}

// The place of the shared procedure now reads its record's word.
void read_from_record(LowerContext& cx, AnnotableObject* place, int slot) {
  AnnotableObject* replacement;
  if (auto* e = ir_cast<Expression>(place)) {
    if (ir_cast<IntConstant>(place)) {
      replacement = create_load_expression(cx.env(), e->get_result_type(), slot_address(cx, slot, e->get_result_type()));
    } else if (auto* a = ir_cast<SymbolAddressExpression>(place)) {
      auto* pointer = ir_cast<PointerType>(a->get_result_type());
      replacement = create_load_expression(cx.env(), pointer, slot_address(cx, slot, pointer));
    } else {
      auto* load = static_cast<LoadVariableExpression*>(place);
      DataType* type = unqualified_data_type(load->get_source()->get_type());
      PointerType* pointer = cx.types()->get_pointer_type(cx.qualified(type));
      Expression* address = create_load_expression(cx.env(), pointer, slot_address(cx, slot, pointer));
      replacement = create_load_expression(cx.env(), e->get_result_type(), address);
    }
  } else {
    auto* store = static_cast<StoreVariableStatement*>(place);
    DataType* type = unqualified_data_type(store->get_destination()->get_type());
    PointerType* pointer = cx.types()->get_pointer_type(cx.qualified(type));
    Expression* address = create_load_expression(cx.env(), pointer, slot_address(cx, slot, pointer));
    Expression* value = store->get_value();
    ir_detach(value);
    replacement = create_store_statement(cx.env(), value, address);
  }
  replace_node(place, replacement);
}

// Whether the value of a place of the shared procedure can be written at
// the address of a record word: an address is, and so is an integer of a
// word-sized type.
bool fits_record(AnnotableObject* place) {
  if (auto* a = ir_cast<SymbolAddressExpression>(place)) return ir_cast<PointerType>(a->get_result_type()) != nullptr;
  return true;
}

VariableSymbol* make_record(LowerContext& cx, const std::string& name, const std::vector<SlotValue>& values) {
  DataType* word = cx.runtime().int_type();
  ArrayType* type = cx.array_type(cx.qualified(word), static_cast<long long>(values.size()) - 1);
  MultiValueBlock* block = create_multi_value_block(cx.env(), type);
  for (size_t i = 0; i < values.size(); ++i) {
    Expression* value = values[i].address
                            ? static_cast<Expression*>(convert_if_needed(cx.builder().sym_addr(values[i].address),
                                                                         cx.runtime().void_pointer_type()))
                            : cx.typed_const(word, static_cast<int32_t>(values[i].number));
    block->add_sub_block(IInteger(static_cast<long>(32 * i)), create_expression_value_block(cx.env(), value));
  }
  VariableSymbol* record = cx.new_global(name, cx.qualified(type));
  cx.define_global(record, block);
  return record;
}

// The procedure's static locals become file-level variables: the records
// name them, and they outlive a dropped procedure.
void hoist_static_locals(LowerContext& cx, ProcedureDefinition* procedure) {
  DefinitionBlock* block = procedure->get_definition_block();
  if (!block) return;
  FileBlock* file = cx.design_file_block();
  std::vector<VariableDefinition*> definitions(block->m_variable_definitions.begin(), block->m_variable_definitions.end());
  for (VariableDefinition* definition : definitions) {
    ir_detach(definition);
    file->get_definition_block()->append_variable_definition(definition);
    VariableSymbol* variable = definition->get_variable_symbol();
    auto* table = variable ? ir_cast<SymbolTable>(variable->get_parent()) : nullptr;
    if (!table) continue;
    ir_detach(variable);
    table->m_lookup_entries.remove_if([variable](const auto& entry) { return entry.second == variable; });
    file->get_symbol_table()->add_symbol(variable);
  }
}

// Drops the procedures. Those of one definition block leave its list in
// one pass: detaching them one by one would search the block's lists (all
// the design's variables and procedures) once for each.
void drop_procedures(const std::vector<ProcedureDefinition*>& procedures) {
  std::unordered_map<DefinitionBlock*, std::unordered_set<ProcedureDefinition*>> by_block;
  for (ProcedureDefinition* procedure : procedures)
    if (auto* block = ir_cast<DefinitionBlock>(procedure->get_parent())) by_block[block].insert(procedure);
  for (auto& [block, gone] : by_block)
    block->m_procedure_definitions.remove_if([&gone](ProcedureDefinition* procedure) {
      if (!gone.count(procedure)) return false;
      procedure->set_parent(nullptr);
      return true;
    });
  for (ProcedureDefinition* procedure : procedures) {
    if (ProcedureSymbol* symbol = procedure->get_procedure_symbol()) symbol->set_definition(nullptr);
    delete_ir_object(procedure);
  }
}

// A procedure that runs other processes too: the places where they differ
// from it, each a word of the records, and the processes with what they
// have at those places.
struct Model {
  const LowerContext::ProcessProcedure* process;
  struct Copy {
    const LowerContext::ProcessProcedure* process;
    std::vector<std::pair<AnnotableObject*, AnnotableObject*>> differences;
  };
  std::vector<Copy> copies;
  std::map<AnnotableObject*, int> slots;
  std::vector<AnnotableObject*> places;

  bool take(const LowerContext::ProcessProcedure& other) {
    Matcher matcher;
    if (!matcher.procedures(process->procedure, other.procedure)) return false;
    for (const auto& d : matcher.differences)
      if (!fits_record(d.first) || !fits_record(d.second)) return false;
    for (const auto& d : matcher.differences)
      if (slots.emplace(d.first, static_cast<int>(places.size())).second) places.push_back(d.first);
    copies.push_back({&other, std::move(matcher.differences)});
    return true;
  }
};

// The model's procedure, once it reads the places where the others differ
// from their records, runs them all.
void share_model(LowerContext& cx, Model& model, std::vector<lowered_design_t::shared_code_t>* shared,
                 std::vector<ProcedureDefinition*>* dropped) {
  std::vector<SlotValue> own;
  for (AnnotableObject* place : model.places) own.push_back(value_at(place));
  // An empty record still needs a word to be addressed.
  if (own.empty()) own.push_back(SlotValue{});
  symbol_t* process = model.process->process;
  std::string stem = std::string("_data_") + model.process->procedure->get_procedure_symbol()->get_name().c_str();
  shared->push_back({process, process, make_record(cx, stem + "_0", own)});
  for (size_t i = 0; i < model.copies.size(); ++i) {
    std::vector<SlotValue> values = own;
    for (const auto& d : model.copies[i].differences) values[model.slots[d.first]] = value_at(d.second);
    VariableSymbol* record = make_record(cx, stem + "_" + std::to_string(i + 1), values);
    shared->push_back({model.copies[i].process->process, process, record});
  }
  for (size_t slot = 0; slot < model.places.size(); ++slot)
    read_from_record(cx, model.places[slot], static_cast<int>(slot));
  hoist_static_locals(cx, model.process->procedure);
  for (const Model::Copy& copy : model.copies) {
    hoist_static_locals(cx, copy.process->procedure);
    dropped->push_back(copy.process->procedure);
  }
}

// Constants folded differently (an addition of 0 left out, a check that
// only some values need) give the processes of one statement a few shapes:
// each shape gets a model, up to this many.
constexpr size_t kModelsPerStatement = 4;

void share_group(LowerContext& cx, const std::vector<LowerContext::ProcessProcedure>& group,
                 std::vector<lowered_design_t::shared_code_t>* shared, std::vector<ProcedureDefinition*>* dropped) {
  std::vector<Model> models;
  for (const LowerContext::ProcessProcedure& p : group) {
    bool taken = false;
    for (Model& model : models)
      if ((taken = model.take(p))) break;
    if (!taken && models.size() < kModelsPerStatement) models.push_back(Model{&p, {}, {}, {}});
  }
  for (Model& model : models)
    if (!model.copies.empty()) share_model(cx, model, shared, dropped);
}

}  // namespace

void share_process_code(LowerContext& cx, std::vector<lowered_design_t::shared_code_t>* shared) {
  // Each process keeps its own code where the line table maps code to lines.
  if (cg.line_table) return;
  std::map<std::pair<int32_t, int>, std::vector<LowerContext::ProcessProcedure>> groups;
  for (const LowerContext::ProcessProcedure& p : cx.process_procedures) groups[{p.file, p.line}].push_back(p);
  std::vector<ProcedureDefinition*> dropped;
  for (const auto& group : groups)
    if (group.second.size() > 1) share_group(cx, group.second, shared, &dropped);
  drop_procedures(dropped);
  cx.process_procedures.clear();
}
