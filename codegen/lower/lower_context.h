#pragma once
// The emission state of the lowering: the one file block that receives
// every definition, the builder stacks that say where the next statement,
// label and local go, temporaries and their per-statement reuse pool, the
// path stack, the identities printed into generated names, and the unit,
// process, subprogram and labels of what is being lowered. The side tables
// (objects' IR slots, drivers, frames, descriptors, units, ...) are objects
// of their own files, reached through the typed getters below.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ir_builder.h"
#include "ir_nodes.h"
#include "records.h"
#include "statement_records.h"
#include "runtime_view.h"
#include "suif_env.h"
#include "type_builder.h"

class DefinitionTable;
class DescriptorTable;
class DriverTable;
class ExpressionLowerer;
class FrameTable;
class ImplicitSignalTable;
class IrTypeTable;
class ObjectTable;
class SharedBodyState;
class SinfoLayoutTable;
class UnitTable;
struct SinfoLayout;
struct scope_t;

class LowerContext {
public:
  // Makes the expression lowering of a context; tests give one that stands
  // in for it.
  using ExpressionsMaker = std::unique_ptr<ExpressionLowerer> (*)(LowerContext&);
  LowerContext(SuifEnv* env, RuntimeView& runtime, bool readable_names = false,
               ExpressionsMaker make_expressions = nullptr);
  ~LowerContext();
  LowerContext(const LowerContext&) = delete;
  LowerContext& operator=(const LowerContext&) = delete;

  SuifEnv* env() const { return env_; }
  RuntimeView& runtime() const { return runtime_; }
  TypeBuilder* types() const { return types_; }
  // The array type of the elements indexed 0 to upper: asked of the type
  // builder once per element type and bound (processes, constants and
  // strings ask for the same few again and again).
  ArrayType* array_type(Type* element, long long upper);
  // The IR builder over the file set block's external symbol table.
  IrBuilder& builder() { return *builder_; }
  bool readable_names() const { return readable_names_; }
  // The lowering of expressions, names and calls over this context.
  ExpressionLowerer& expressions() { return *expressions_; }
  // The IR slots of design objects (objects.h).
  ObjectTable& objects() { return *object_table_; }
  const ObjectTable& objects() const { return *object_table_; }
  // Shared procedures and constant tables made once by name (definitions.h).
  DefinitionTable& definitions() { return *definitions_; }
  // The implicit signals and the GUARD signals that follow their
  // expressions (implicit_signals.h).
  ImplicitSignalTable& implicit_signals() { return *implicit_signals_; }
  // The drivers of signals and who drives what (drivers.h).
  DriverTable& drivers() { return *drivers_; }
  // The IR types made (ir_types.h) and the signal-information layouts
  // (sinfo_layout.h).
  IrTypeTable& ir_types() { return *ir_types_; }
  SinfoLayoutTable& sinfo_layouts() { return *sinfo_layouts_; }
  // Whether a shared instance body is being lowered (shared_bodies.h).
  SharedBodyState& shared() { return *shared_; }
  const SharedBodyState& shared() const { return *shared_; }
  // The units lowered and the processes made for initialisation
  // (design_lowering.h).
  UnitTable& units() { return *units_; }
  // The static signal descriptors (signal_descriptors.h).
  DescriptorTable& descriptors() { return *descriptors_; }
  // The nesting of subprograms and their frames (uplevel.h).
  FrameTable& frames() { return *frame_table_; }
  const FrameTable& frames() const { return *frame_table_; }

  // ---- errors: reported with the text as given and counted; the run goes on.
  void error(const std::string& message);
  int error_count() const { return error_count_; }
  // Where errors go; by default they are printed, one a line.
  void set_report(std::function<void(const std::string&)> report) { report_ = std::move(report); }

  // ---- the design file block: the one registered under the anonymous name,
  // else one made, named by that name's text and appended to the file set.
  FileBlock* design_file_block();

  // ---- identities. Generated names carry the object id of a design object
  // (never a host address); the id maps back to the object.
  uint32_t object_id(symbol_t* object);
  symbol_t* object_of_id(uint32_t id) const;
  // "_0x%08x" + letter + "_" (+ the name): the generated name of an object.
  std::string object_name(symbol_t* object, char letter, const std::string& name);
  std::string sinfo_name(symbol_t* signal, const std::string& name);
  // The object's identifier text, or "" when it is anonymous.
  static std::string name_of(const symbol_t* object);

  // ---- builder stacks
  void append_stmt(Statement* statement);
  StatementList* current_list() const;
  SymbolTable* current_symbol_table() const;
  DefinitionBlock* current_definition_block() const;
  CodeLabelSymbol* new_label();
  void push_while(Expression* condition, CodeLabelSymbol* continue_label, CodeLabelSymbol* break_label);
  void pop_statement_list();
  void push_if(Expression* condition);
  // A condition in the form the back end branches on: a comparison, or its
  // negation; any other combination (and, or) is compared with 0.
  Expression* decision(Expression* condition);
  void push_else();
  void pop_if();
  bool in_procedure() const { return !lists_.empty(); }
  void begin_procedure(ProcedureDefinition* procedure);
  void begin_nested_procedure(ProcedureDefinition* procedure);
  void end_procedure();
  // A procedure without parameters or result, named as given, with its own
  // body, local table (inside the design file block's) and definition block,
  // appended to the design file block. Not begun.
  ProcedureDefinition* new_procedure(const std::string& name);
  // The same with parameters of these types, in order (named as given).
  ProcedureDefinition* new_procedure(const std::string& name,
                                     const std::vector<std::pair<std::string, QualifiedType*>>& parameters);
  // A mark statement carrying a source-line note.
  void sloc_mark(int line, int kind, int file);

  // ---- variables
  VariableSymbol* new_global(const std::string& name, QualifiedType* type);
  VariableDefinition* define_global(VariableSymbol* variable, ValueBlock* initial_value);
  VariableSymbol* new_local(const std::string& name, QualifiedType* type);
  VariableSymbol* new_tmp(QualifiedType* type);
  QualifiedType* qualified(Type* type) { return types_->get_qualified_type(type); }
  IntConstant* int_const(int value);
  IntConstant* typed_const(DataType* type, long long value);
  Expression* load(VariableSymbol* variable);
  // A call statement of a runtime entry with the arguments in order.
  CallStatement* call_entry(const char* entry, std::vector<Expression*> arguments);

  // ---- temporary pool: array temporaries reused within one statement level
  void push_level();
  void pop_level();
  VariableSymbol* get_array_tmp(symbol_t* type);
  int pool_depth() const { return static_cast<int>(levels_.size()); }

  // ---- path stack (a null entry stands for an unlabelled loop)
  void push_path(symbol_t* symbol) { path_.push_back(symbol); }
  symbol_t* pop_path();
  const std::vector<symbol_t*>& path() const { return path_; }
  // Records where on the path a declaration stands: the innermost entry
  // and the path's size there.
  void note_declared_path(symbol_t* declaration);
  symbol_t* declared_path_word(symbol_t* declaration) const;
  bool declared_path_depth(symbol_t* declaration, size_t* depth) const;

  // ---- loops: the range of each for loop's parameter (index checks leave
  // out an index that runs over its array's own range), and the continue
  // and break labels of the loop a loop label names while it is lowered.
  void set_loop_range(const symbol_t* parameter, range_t* range);
  const range_t* loop_range(const symbol_t* parameter) const;
  void open_loop_label(symbol_t* label, CodeLabelSymbol* continue_label, CodeLabelSymbol* break_label);
  void close_loop_label(symbol_t* label);
  bool loop_label_targets(symbol_t* label, CodeLabelSymbol** continue_label, CodeLabelSymbol** break_label) const;

  // ---- lowering state shared by the statement, process and design lowering
  stmt_t* current_statement = nullptr;
  // The statement that holds a process's or block's declarations: a
  // failing initial value names its line, declarations having none.
  void note_region_statement(symbol_t* region, stmt_t* statement);
  stmt_t* region_statement(symbol_t* region) const;
  // While a waveform of a port that drives its resolved actual through a
  // driver of the actual's type is lowered: the port's own subtype, which
  // the values are checked against too; else null.
  symbol_t* driving_port_subtype() const { return driving_port_subtype_; }
  void set_driving_port_subtype(symbol_t* subtype) { driving_port_subtype_ = subtype; }
  bool in_process = false;
  symbol_t* current_process = nullptr;
  bool in_subprogram = false;
  // While a subprogram body is lowered: the subprogram, its result variable
  // "_ret" (functions only) and the label every return jumps to.
  symbol_t* current_subprogram = nullptr;
  VariableSymbol* return_variable = nullptr;
  CodeLabelSymbol* return_label = nullptr;
  CodeLabelSymbol* resume_label = nullptr;
  CodeLabelSymbol* continue_label = nullptr;
  CodeLabelSymbol* break_label = nullptr;
  int block_counter = 1;
  // The guard signal of the innermost guarded block, and whether a path
  // attribute was lowered in the block being lowered.
  symbol_t* current_guard = nullptr;
  bool path_attribute_used = false;
  // Declarations of the packages the design uses (the global package's).
  std::unordered_set<const symbol_t*> package_items;
  symbol_t* current_unit = nullptr;
  // The constant STRING value of each place name handed to the kernel by
  // messages and run-time checks, made once per text and shared by them.
  std::unordered_map<std::string, VariableSymbol*> place_name_constants;
  // In ports that are signals of their own and start from their actual's
  // value (an expression, a converted actual): the port's own initial
  // value (its default; null for its type's leftmost value), the value it
  // had before the actual gave it one, from which its last value starts.
  std::unordered_map<const symbol_t*, expr_t*> port_own_initial_values;
  // The procedures of the processes that may share their code with others
  // made from the same statement (process_code_sharing.h), in the order made.
  struct ProcessProcedure {
    symbol_t* process;
    ProcedureDefinition* procedure;
    int32_t file;
    int line;
  };
  std::vector<ProcessProcedure> process_procedures;

private:
  struct Frame {
    size_t lists, tables, blocks, ifs;
  };
  struct PoolRecord {
    int level;
    VariableSymbol* tmp;
  };

  SuifEnv* env_;
  RuntimeView& runtime_;
  bool readable_names_;
  TypeBuilder* types_;
  IrBuilder* builder_;
  FileBlock* design_block_ = nullptr;
  int error_count_ = 0;
  std::function<void(const std::string&)> report_;
  int tmp_counter_ = 0;

  std::unordered_map<uint32_t, symbol_t*> objects_;  // the objects named so far
  std::map<std::pair<Type*, long long>, ArrayType*> array_types_;

  std::vector<StatementList*> lists_;
  std::vector<SymbolTable*> tables_;
  std::vector<DefinitionBlock*> blocks_;
  std::vector<IfStatement*> ifs_;
  std::vector<Frame> frames_;

  std::unordered_map<symbol_t*, std::vector<PoolRecord>> pool_;
  // Per open level, the (type, record index) pairs taken in it.
  std::vector<std::vector<std::pair<symbol_t*, size_t>>> levels_;

  std::vector<symbol_t*> path_;
  std::unordered_map<symbol_t*, std::pair<symbol_t*, size_t>> declared_path_;
  std::unordered_map<const symbol_t*, range_t*> loop_range_;
  std::unordered_map<symbol_t*, std::pair<CodeLabelSymbol*, CodeLabelSymbol*>> loop_labels_;
  std::unordered_map<symbol_t*, stmt_t*> region_statement_;
  symbol_t* driving_port_subtype_ = nullptr;

  std::unique_ptr<ObjectTable> object_table_;
  std::unique_ptr<DefinitionTable> definitions_;
  std::unique_ptr<ImplicitSignalTable> implicit_signals_;
  std::unique_ptr<IrTypeTable> ir_types_;
  std::unique_ptr<SinfoLayoutTable> sinfo_layouts_;
  std::unique_ptr<DriverTable> drivers_;
  std::unique_ptr<DescriptorTable> descriptors_;
  std::unique_ptr<UnitTable> units_;
  std::unique_ptr<SharedBodyState> shared_;
  std::unique_ptr<FrameTable> frame_table_;
  // Made last: it holds this context.
  std::unique_ptr<ExpressionLowerer> expressions_;
};
