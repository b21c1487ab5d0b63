/*
 * Keeps track of where lowered code goes and turns requests for statements, procedures, variables
 * and temporaries into IR nodes placed there. Beginning a procedure puts its body, symbol table
 * and definition block on parallel stacks. Loops and ifs then push their own lists, so a statement
 * lands in the innermost open list and a local in the innermost open procedure. Opens and closes
 * must therefore pair up in strict nesting order. Globals and finished procedures bypass the
 * stacks and join a single design file block, while small maps remember objects by id, declaration
 * paths, loop ranges and loop labels for later lookups.
 */
#include "lower_context.h"

#include <cstdio>
#include <list>

#include "asmsuif_386/asm_state.h"
#include "definitions.h"
#include "design_lowering.h"
#include "drivers.h"
#include "expression_lowering.h"
#include "factory.h"
#include "frontend_services.h"
#include "ident_table.h"
#include "implicit_signals.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "objects.h"
#include "shared_bodies.h"
#include "signal_descriptors.h"
#include "sinfo_layout.h"
#include "uplevel.h"
#include "suif_asmutl/asm_output.h"

namespace {
// An object with this identifier number counts as unnamed in name_of, yet the number's own text
// names the file block that design_file_block makes.
constexpr int32_t kAnonymousName = 126;
// The runtime declarations' file block; the design's definitions join it.
const char* const kRuntimeFileBlock = "_internals";
}  // namespace

// The context keeps env and runtime without owning them, so both must outlive it. The side tables
// start empty. A null make_expressions gives the ordinary ExpressionLowerer; otherwise the given
// maker is called with this context.
LowerContext::LowerContext(SuifEnv* env, RuntimeView& runtime, bool readable_names, ExpressionsMaker make_expressions)
    : env_(env), runtime_(runtime), readable_names_(readable_names), types_(get_type_builder(env)),
      builder_(new IrBuilder(env->get_file_set_block()->get_external_symbol_table())),
      object_table_(std::make_unique<ObjectTable>()), definitions_(std::make_unique<DefinitionTable>()),
      implicit_signals_(std::make_unique<ImplicitSignalTable>()),
      ir_types_(std::make_unique<IrTypeTable>()), sinfo_layouts_(std::make_unique<SinfoLayoutTable>()),
      drivers_(std::make_unique<DriverTable>()), descriptors_(std::make_unique<DescriptorTable>()),
      units_(std::make_unique<UnitTable>()), shared_(std::make_unique<SharedBodyState>()), frame_table_(std::make_unique<FrameTable>()),
      expressions_(make_expressions ? make_expressions(*this) : std::make_unique<ExpressionLowerer>(*this)) {
  report_ = [](const std::string& message) { printf("%s\n", message.c_str()); };
}

// Only the builder is held by a raw pointer and needs deleting. The destructor stands here because
// the unique_ptr members point to types the header merely declares, and destroying them needs the
// full definitions included above.
LowerContext::~LowerContext() {
  delete builder_;
}

// The count goes up even when an empty report function has been set, so error_count() still tells
// whether lowering failed.
void LowerContext::error(const std::string& message) {
  ++error_count_;
  if (report_) report_(message);
}

// The first call settles the block and later calls return the same one, so all definitions made
// through this context stay together. A block already named by kRuntimeFileBlock is preferred; a
// new one is made and appended only when the file set has none.
FileBlock* LowerContext::design_file_block() {
  if (design_block_) return design_block_;
  FileSetBlock* file_set = env_->get_file_set_block();
  for (FileBlock* block : file_set->get_file_block_iterator())
    if (block->get_source_file_name() == IdString(kRuntimeFileBlock)) return design_block_ = block;
  // The new block's table is given no enclosing table.
  BasicSymbolTable* table = create_basic_symbol_table(env_, nullptr);
  design_block_ = create_file_block(env_, IdString(ident_name(kAnonymousName)), table, create_definition_block(env_));
  file_set->append_file_block(design_block_);
  return design_block_;
}

// ---------------------------------------------------------------- identities

uint32_t LowerContext::object_id(symbol_t* object) {
  // Asking for an id also records the object, so object_of_id finds just the objects whose id, or
  // a name built from it, was requested before. Any other id gives null.
  uint32_t id = static_cast<uint32_t>(object->id);
  objects_[id] = object;
  return id;
}

symbol_t* LowerContext::object_of_id(uint32_t id) const {
  auto found = objects_.find(id);
  return found == objects_.end() ? nullptr : found->second;
}

std::string LowerContext::object_name(symbol_t* object, char letter, const std::string& name) {
  return design_object_name(object_id(object), letter, name.c_str());
}

std::string LowerContext::sinfo_name(symbol_t* signal, const std::string& name) {
  return signal_info_name(object_id(signal)) + name;
}

std::string LowerContext::name_of(const symbol_t* object) {
  if (!object || object->name == kAnonymousName) return std::string();
  return ident_name(object->name);
}

// ---------------------------------------------------------------- builder stacks

void LowerContext::append_stmt(Statement* statement) {
  // A statement needs an open list. Reaching here with none means a begin or push call is missing
  // or a pop came too early, which is a fatal internal error and not a user error.
  if (lists_.empty()) ir_fatal_error(nullptr, "C0034 : Internal error: append_stmt");
  lists_.back()->append_statement(statement);
}

StatementList* LowerContext::current_list() const { return lists_.empty() ? nullptr : lists_.back(); }

// Outside any procedure this falls back to the file set's external table, so new_local and
// new_label called there put their symbols in that table.
SymbolTable* LowerContext::current_symbol_table() const {
  return tables_.empty() ? env_->get_file_set_block()->get_external_symbol_table() : tables_.back();
}

// Outside any procedure the design file block answers, so design_file_block() must have run before
// this is called there.
DefinitionBlock* LowerContext::current_definition_block() const {
  return blocks_.empty() ? design_block_->get_definition_block() : blocks_.back();
}

// The reference is to the map's own slot: a missing key creates a null entry, which is filled once
// and found on later calls. The bound is inclusive, so upper 7 describes eight elements. Element
// types are matched by pointer, not by structure.
ArrayType* LowerContext::array_type(Type* element, long long upper) {
  ArrayType*& type = array_types_[{element, upper}];
  if (!type) type = types_->get_array_type_from_bounds(element, IInteger(0L), IInteger(static_cast<long>(upper)));
  return type;
}

CodeLabelSymbol* LowerContext::new_label() { return new_anonymous_label(current_symbol_table()); }

// A loop whose test is a constant true (a process's loop, a `loop` without
// scheme) is laid out without the test: its top label, its body and a jump
// back, then its break label, which only an exit reaches.
void LowerContext::push_while(Expression* condition, CodeLabelSymbol* continue_label, CodeLabelSymbol* break_label) {
  StatementList* body = create_statement_list(env_);
  auto* constant = ir_cast<IntConstant>(condition);
  if (constant && constant->get_value().c_long_long() != 0) {
    // The constant is not placed in any statement on this branch, so it is deleted here.
    delete_ir_object(condition);
    append_stmt(create_label_location_statement(env_, continue_label));
    append_stmt(body);
    // The jump can be appended before the body has any statements, because the body list already
    // holds its place between the label and the jump. Code lowered later fills that list.
    append_stmt(create_jump_statement(env_, continue_label));
    append_stmt(create_label_location_statement(env_, break_label));
  } else {
    append_stmt(create_while_statement(env_, decision(condition), body, break_label, continue_label));
  }
  // Pushed last, since the loop's own statements above belong to the enclosing list. The caller
  // ends the body with pop_statement_list().
  lists_.push_back(body);
}

void LowerContext::pop_statement_list() { lists_.pop_back(); }

// Looks through at most one logical_not to find a binary operation. A comparison such as a < b, or
// not (a < b), comes back unchanged, and so does a condition with no binary operation, such as a
// plain load. For a and b, or not (a and b), the whole condition is wrapped as condition /= 0,
// with the zero in the condition's own type.
Expression* LowerContext::decision(Expression* condition) {
  static const char* const comparisons[] = {"is_equal_to",     "is_not_equal_to",         "is_less_than",
                                            "is_greater_than", "is_less_than_or_equal_to", "is_greater_than_or_equal_to"};
  Expression* tested = condition;
  if (auto* negation = ir_cast<UnaryExpression>(tested))
    if (negation->get_opcode() == IdString("logical_not")) tested = negation->get_source();
  auto* binary = ir_cast<BinaryExpression>(tested);
  if (!binary) return condition;
  for (const char* comparison : comparisons)
    if (binary->get_opcode() == IdString(comparison)) return condition;
  DataType* type = condition->get_result_type();
  return create_binary_expression(env_, type, IdString("is_not_equal_to"), condition, typed_const(type, 0));
}

void LowerContext::push_if(Expression* condition) {
  StatementList* then_part = create_statement_list(env_);
  // The if statement gets an empty else list from the start, so push_else has a list to switch to
  // and an if without an else needs no special case.
  IfStatement* statement = create_if_statement(env_, decision(condition), then_part, create_statement_list(env_));
  append_stmt(statement);
  ifs_.push_back(statement);
  lists_.push_back(then_part);
}

void LowerContext::push_else() {
  // The then list is replaced by the else list, not stacked under it. One list per open if stays
  // on the stack, which is why pop_if removes a single list whether or not push_else was called.
  lists_.pop_back();
  lists_.push_back(static_cast<StatementList*>(ifs_.back()->get_else_part()));
}

void LowerContext::pop_if() {
  lists_.pop_back();
  ifs_.pop_back();
}

// Drops whatever was still open, including outer procedures. Use begin_nested_procedure when an
// enclosing procedure must be resumed afterwards.
void LowerContext::begin_procedure(ProcedureDefinition* procedure) {
  lists_.clear();
  tables_.clear();
  blocks_.clear();
  ifs_.clear();
  frames_.clear();
  begin_nested_procedure(procedure);
}

void LowerContext::begin_nested_procedure(ProcedureDefinition* procedure) {
  // The sizes are taken before the pushes below, so they describe the enclosing procedure's state.
  // With 3 lists, 1 table, 1 block and 1 if open, the nested procedure starts at 4, 2, 2 and 1,
  // and end_procedure cuts back to 3, 1, 1 and 1.
  frames_.push_back(Frame{lists_.size(), tables_.size(), blocks_.size(), ifs_.size()});
  tables_.push_back(procedure->get_symbol_table());
  blocks_.push_back(procedure->get_definition_block());
  lists_.push_back(static_cast<StatementList*>(procedure->get_body()));
}

// Must match an earlier begin call. Cutting the stacks to the saved sizes also closes loops and
// ifs left open in the ended procedure. After begin_procedure the saved sizes are all 0, so
// in_procedure() becomes false.
void LowerContext::end_procedure() {
  Frame frame = frames_.back();
  frames_.pop_back();
  lists_.resize(frame.lists);
  tables_.resize(frame.tables);
  blocks_.resize(frame.blocks);
  ifs_.resize(frame.ifs);
}

ProcedureDefinition* LowerContext::new_procedure(const std::string& name) { return new_procedure(name, {}); }

ProcedureDefinition* LowerContext::new_procedure(const std::string& name,
                                                 const std::vector<std::pair<std::string, QualifiedType*>>& parameters) {
  FileBlock* block = design_file_block();
  std::list<QualifiedType*> argument_types;
  for (const auto& parameter : parameters) argument_types.push_back(parameter.second);
  CProcedureType* type = types_->get_c_procedure_type(types_->get_void_type(), argument_types, false, false, 32);
  ProcedureSymbol* symbol = create_procedure_symbol(env_, type, IdString(name.c_str()), true, nullptr);
  // The procedure's symbol goes into the file set's external table, while its definition goes into
  // the design file block.
  env_->get_file_set_block()->get_external_symbol_table()->add_symbol(symbol);
  ProcedureDefinition* definition =
      create_procedure_definition(env_, symbol, create_statement_list(env_),
                                  create_basic_symbol_table(env_, block->get_symbol_table()),
                                  create_definition_block(env_));
  // Formals are appended in the same order as argument_types was built, so the procedure type and
  // the formal list agree position by position.
  for (const auto& parameter : parameters) {
    ParameterSymbol* formal = create_parameter_symbol(env_, parameter.second, IdString(parameter.first.c_str()), false);
    definition->get_symbol_table()->add_symbol(formal);
    definition->append_formal_parameter(formal);
  }
  symbol->set_definition(definition);
  block->get_definition_block()->append_procedure_definition(definition);
  return definition;
}

void LowerContext::sloc_mark(int line, int kind, int file) {
  Statement* mark = create_mark_statement(env_);
  asm386::set_sloc(mark, line, kind, file);
  append_stmt(mark);
}

// ---------------------------------------------------------------- variables

VariableSymbol* LowerContext::new_global(const std::string& name, QualifiedType* type) {
  VariableSymbol* variable = create_variable_symbol(env_, type, IdString(name.c_str()), true);
  design_file_block()->get_symbol_table()->add_symbol(variable);
  return variable;
}

VariableDefinition* LowerContext::define_global(VariableSymbol* variable, ValueBlock* initial_value) {
  // The alignment comes from the data type beneath the qualifiers.
  DataType* data = unqualified_data_type(variable->get_type());
  VariableDefinition* definition = create_variable_definition(env_, variable, data->get_bit_alignment(), initial_value,
                                                              false);
  variable->set_definition(definition);
  design_file_block()->get_definition_block()->append_variable_definition(definition);
  return definition;
}

VariableSymbol* LowerContext::new_local(const std::string& name, QualifiedType* type) {
  VariableSymbol* variable = create_variable_symbol(env_, type, IdString(name.c_str()), false);
  current_symbol_table()->add_symbol(variable);
  return variable;
}

VariableSymbol* LowerContext::new_tmp(QualifiedType* type) {
  // The counter runs through the whole context and is not reset per procedure, so the names go
  // _tmp0, _tmp1 and so on without repeating.
  return new_local("_tmp" + std::to_string(tmp_counter_++), type);
}

IntConstant* LowerContext::int_const(int value) { return typed_const(runtime_.int_type(), value); }

IntConstant* LowerContext::typed_const(DataType* type, long long value) {
  return create_int_constant(env_, type, IInteger(static_cast<long>(value)));
}

Expression* LowerContext::load(VariableSymbol* variable) {
  return create_load_variable_expression(env_, unqualified_data_type(variable->get_type()), variable);
}

CallStatement* LowerContext::call_entry(const char* entry, std::vector<Expression*> arguments) {
  CallStatement* call = create_call_statement(env_, nullptr, runtime_.callee(entry));
  for (Expression* argument : arguments) call->append_argument(argument);
  return call;
}

// ---------------------------------------------------------------- temporary pool

void LowerContext::push_level() { levels_.emplace_back(); }

void LowerContext::pop_level() {
  if (levels_.empty()) return;
  // Level 0 marks a record as free. Open levels are numbered from 1, so a record in use never
  // looks free.
  for (auto& taken : levels_.back()) pool_[taken.first][taken.second].level = 0;
  levels_.pop_back();
  // The outermost level closed: no temporary is kept for a later statement
  // sequence, which may belong to another procedure.
  if (levels_.empty()) pool_.clear();
}

VariableSymbol* LowerContext::get_array_tmp(symbol_t* type) {
  QualifiedType* ir_type = gen_suif_type(*this, type);
  bool array = type && (type->kind == SK_CONSTRAINED_ARRAY || type->kind == SK_UNCONSTRAINED_ARRAY);
  // Without an open level nothing would release the temporary, and only arrays are pooled, so
  // these cases get a fresh local that is not reused.
  if (levels_.empty() || !array) return new_tmp(ir_type);
  int depth = static_cast<int>(levels_.size());
  std::vector<PoolRecord>& records = pool_[type];
  // A free temporary of another procedure (one lowered while this
  // procedure's enclosing level was open) is no storage of this one.
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].level == 0 && records[i].tmp->get_symbol_table() == current_symbol_table()) {
      records[i].level = depth;
      levels_.back().emplace_back(type, i);
      return records[i].tmp;
    }
  records.push_back(PoolRecord{depth, new_tmp(ir_type)});
  // The index is kept instead of a pointer because growing the vector may move its records. It
  // stays valid while a level is open: records are only appended, and the pool is cleared when the
  // last level closes. As an example, two requests for one type in the same level take records 0
  // and 1; once that level closes inside an outer one, the next request gets record 0 again.
  levels_.back().emplace_back(type, records.size() - 1);
  return records.back().tmp;
}

symbol_t* LowerContext::pop_path() {
  // Null is returned for an empty path and also for the null entry of an unlabelled loop, so
  // callers that must tell them apart check path() first.
  if (path_.empty()) return nullptr;
  symbol_t* top = path_.back();
  path_.pop_back();
  return top;
}

void LowerContext::note_declared_path(symbol_t* declaration) {
  // With two entries on the path this stores the second entry and depth 2; on an empty path it
  // stores null and 0. Noting the same declaration again replaces the earlier record.
  declared_path_[declaration] = {path_.empty() ? nullptr : path_.back(), path_.size()};
}

symbol_t* LowerContext::declared_path_word(symbol_t* declaration) const {
  auto found = declared_path_.find(declaration);
  // Null covers three cases: a declaration never noted, one noted on an empty path, and one whose
  // innermost entry is an unlabelled loop. declared_path_depth separates the first from the others
  // by returning false.
  return found != declared_path_.end() ? found->second.first : nullptr;
}

bool LowerContext::declared_path_depth(symbol_t* declaration, size_t* depth) const {
  auto found = declared_path_.find(declaration);
  // The caller's depth is left untouched when the declaration was never noted.
  if (found == declared_path_.end()) return false;
  *depth = found->second.second;
  return true;
}

// ---------------------------------------------------------------- loops

const range_t* LowerContext::loop_range(const symbol_t* parameter) const {
  auto found = loop_range_.find(parameter);
  return found != loop_range_.end() ? found->second : nullptr;
}

bool LowerContext::loop_label_targets(symbol_t* label, CodeLabelSymbol** continue_label,
                                      CodeLabelSymbol** break_label) const {
  auto found = loop_labels_.find(label);
  // Both outputs stay as they were when the label names no loop being lowered.
  if (found == loop_labels_.end()) return false;
  *continue_label = found->second.first;
  *break_label = found->second.second;
  return true;
}

void LowerContext::set_loop_range(const symbol_t* parameter, range_t* range) { loop_range_[parameter] = range; }

void LowerContext::open_loop_label(symbol_t* label, CodeLabelSymbol* continue_label, CodeLabelSymbol* break_label) {
  loop_labels_[label] = {continue_label, break_label};
}

// After this loop_label_targets no longer finds the label, so the loop's jump targets cannot be
// picked up by code lowered after it.
void LowerContext::close_loop_label(symbol_t* label) { loop_labels_.erase(label); }

void LowerContext::note_region_statement(symbol_t* region, stmt_t* statement) { region_statement_[region] = statement; }

stmt_t* LowerContext::region_statement(symbol_t* region) const {
  auto found = region_statement_.find(region);
  return found == region_statement_.end() ? nullptr : found->second;
}
