#pragma once
// The full lowering of VHDL expressions: every operator of every type,
// static values, ranges and array bounds, names of every form and function
// calls with their actuals. Scalars are IR values; TIME values, records and
// arrays are addresses (a statically constrained array: the address of its
// first element; any other array: the address of its `_uvect_t` record).
//
// The methods are spread over files by concern: operators here and in
// expression_lowering.cpp, array operators in array_operators.cpp, bounds in
// array_bounds.cpp, static values in constants.cpp, names in names.cpp,
// calls and actuals in calls.cpp, temporaries in temporaries.cpp.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "expressions.h"
#include "kernel_abi.h"
#include "object_names.h"
#include "ir_nodes.h"
#include "records.h"
#include "static_values.h"

class LowerContext;

// What a value of a type is made of, for the choice of its lowering.
enum ValueClass {
  kScalarClass = 0,     // integers, enumerations, physical types other than TIME, access values
  kTimeClass = 1,       // TIME and its subtypes: two 32-bit words, low word first
  kRealClass = 2,       // floating point
  kStringLiteralClass = 3,
  kRealArrayClass = 4,
  kArrayClass = 5,
  kTimeArrayClass = 6,
  kRecordClass = 9
};

class ExpressionLowerer {
public:
  explicit ExpressionLowerer(LowerContext& context);
  virtual ~ExpressionLowerer() = default;

  // ---- what statements and processes take (tests of the statement
  // lowering stand in for these with scalar-only ones)
  // The value of a scalar expression of the VHDL type.
  virtual Expression* value(expr_t* e, symbol_t* type);
  // The value of a scalar expression given to an object of the subtype
  // (assigned or initial), checked against the subtype's range.
  virtual Expression* assigned_value(expr_t* e, symbol_t* type);
  // A condition: a BOOLEAN expression as an IR value (0 false).
  virtual Expression* condition(expr_t* e);
  // The address of the value of the signal (or signal part) a name denotes;
  // null when the name denotes no signal.
  virtual Expression* signal_value_address(symbol_t* name);
  // The address of a TIME value (a wait's timeout).
  virtual Expression* time_address(expr_t* e);
  // A variable assignment of the value to the target name.
  virtual void assign_variable(symbol_t* target, expr_t* value);
  // A STRING argument of a kernel entry from an expression (a report text).
  virtual Expression* string_argument(expr_t* e);
  // The instance-name string of the current place.
  virtual Expression* instance_name();

  // ---- expressions
  // The IR expression of the node. With a target address a composite or
  // TIME result is built into it and a scalar leaf copied into it; the
  // VHDL type of the result goes to `type_out`. Mode 2 lets an array-valued
  // logical operator return null (with its type), for an element loop.
  Expression* lower(Expression* target, expr_t* e, symbol_t** type_out = nullptr, int mode = 1);
  Expression* lower_value(expr_t* e) { return lower(nullptr, e); }
  // The address of the node's value (scalars are stored into a temporary).
  Expression* lower_address(expr_t* e);
  // A condition: the value compared with 0, typed as the 32-bit integer.
  Expression* lower_condition(expr_t* e);

  // ---- ranges (null after an internal error)
  Expression* range_left(range_t* r);
  Expression* range_right(range_t* r);
  Expression* range_low(range_t* r);
  Expression* range_high(range_t* r);
  Expression* range_length(range_t* r);
  Expression* range_length(range_t* r, Expression* left, Expression* right);
  Expression* range_direction(range_t* r);  // 8-bit: 1 ascending

  // ---- array values (V the value expression, T its VHDL type, n from 1)
  bool is_static_array(symbol_t* type);
  Expression* array_data(Expression* v, symbol_t* type);
  Expression* array_direction(Expression* v, symbol_t* type, int n);
  Expression* array_left(Expression* v, symbol_t* type, int n);
  Expression* array_right(Expression* v, symbol_t* type, int n);
  Expression* array_length(Expression* v, symbol_t* type, int n);
  Expression* array_low(Expression* v, symbol_t* type, int n);
  Expression* array_high(Expression* v, symbol_t* type, int n);
  // The number of elements of the array over its first `dims` dimensions
  // (0: all of them).
  Expression* array_element_count(Expression* v, symbol_t* type, int dims = 0);
  Expression* array_byte_size(Expression* v, symbol_t* type);
  // Bytes of one element of the array type.
  int element_bytes(symbol_t* array);
  // The address as a pointer to the type itself (pointer types) or to the
  // innermost element type of an array type.
  Expression* element_pointer(Expression* address, symbol_t* type);

  // ---- static values
  // The IR expression of a static value; with a target a scalar is stored
  // into it as well and the target returned. A target given to any method
  // here stays the caller's: statements get copies of it.
  Expression* constant(Expression* target, value_t* v, symbol_t* symbol = nullptr);
  ValueBlock* constant_block(value_t* v, symbol_t* type = nullptr);
  void store_constant(Expression* address, value_t* v);
  // A one-dimensional array type with static bounds for a value of the
  // type with `count` elements: the type itself when it has static bounds.
  symbol_t* counted_array_type(symbol_t* type, long long count);
  // A "_constvar%d" variable initialised with the block.
  VariableSymbol* make_constvar(QualifiedType* type, ValueBlock* block);
  void memcpy_stmt(Expression* destination, Expression* source, Expression* bytes);
  // Stores the element data pointer into the `_uvect_t` at the record.
  void store_data(Expression* record, Expression* data);
  // Stores the bounds of dimension n (from 1) into the `_uvect_t` at the
  // record address: each field a whole word, so that the filler bytes
  // after the direction are zero for readers of the bounds as words.
  void store_bounds(Expression* record, int n, Expression* direction, Expression* left, Expression* right,
                    Expression* length);
  // Stores the bounds of every dimension of a constrained array subtype,
  // from its index constraints, into the `_uvect_t` at the record address.
  void store_subtype_bounds(Expression* record, symbol_t* type);

  // ---- names
  Expression* ident(Expression* target, symbol_t* leaf, symbol_t** type_out);
  Expression* name_address(symbol_t* name);
  Expression* attribute_address(symbol_t* name);

  // ---- calls
  Expression* call(Expression* target, symbol_t* subprogram, list_cell_t* associations);
  // The actual of the next formal of the innermost call being lowered, or
  // null when the formals are done; procedure calls use these too.
  void push_actuals(list_cell_t* formals, list_cell_t* associations);
  Expression* next_actual(symbol_t** type_out = nullptr);
  void pop_actuals();
  // An `_uvect_t` view of a statically constrained array value, made in
  // the calling frame (a local record per call, so that recursive and
  // suspended calls each keep their own view); a value at a link-time
  // address takes its static view instead.
  Expression* to_uvect(Expression* v, symbol_t* actual_type, symbol_t* formal_type);
  // The one view in initialised data of the value at a link-time address,
  // shared by every reader of that value as that view type: its address
  // and bounds never change.
  Expression* static_view(Expression* v, symbol_t* actual_type, symbol_t* view_type);
  symbol_t* formal_value_type(symbol_t* formal);
  Expression* fit_to_formal(Expression* v, symbol_t* type, symbol_t* formal_type);
  Expression* pin_call_result(Expression* e);
  Expression* pin_array_pointer(Expression* v, symbol_t* type);

  // ---- attributes (attributes.cpp): the value of an attribute name
  Expression* attribute(Expression* target, symbol_t* node, symbol_t** type_out);
  // The address of the information block of a signal or of a part of it.
  Expression* sinfo_block(symbol_t* signal, symbol_t* name);
  // Sets the last value of a signal that keeps one to its present value.
  void init_last_value(symbol_t* signal);
  // While the last value of a port associated element by element is
  // built: the time of the port's last event (the latest of its actuals'),
  // before which each actual's value is taken; else null.
  VariableSymbol* parts_last_event() const { return parts_last_event_; }

  // ---- temporaries
  VariableSymbol* tmp_of(symbol_t* type);
  // A temporary of the type; a constrained array without static layout
  // gets its bounds and run-time element storage.
  VariableSymbol* setup_tmp(symbol_t* type);
  // A temporary of the type shaped like the source array value.
  VariableSymbol* tmp_like(Expression* source, symbol_t* source_type, symbol_t* type);
  // An expression to be used more than once (through clone_expression):
  // kept as it is when it is free of side effects and cheap (constants,
  // symbol addresses, variable loads and arithmetic on them), else stored
  // into a temporary whose load is returned.
  Expression* pin(Expression* e);

  // ---- run-time checks (run_time_checks.cpp); the reasons of _halt
  static constexpr int kHaltSliceRange = kernel_abi::kHaltSliceRange;
  static constexpr int kHaltIndex = kernel_abi::kHaltIndex;
  static constexpr int kHaltLengthMismatch = kernel_abi::kHaltLengthMismatch;
  static constexpr int kHaltValueRange = kernel_abi::kHaltValueRange;
  static constexpr int kHaltNullAccess = kernel_abi::kHaltNullAccess;
  // Stops the design through _halt with the reason and the current line.
  void halt_call(int reason);
  // A block of `bytes` from the heap (_getmem); a refused one ends the run
  // as out of memory at the current statement.
  Expression* heap_block(Expression* bytes);
  // Whether a value of the type may take storage in a stack frame: any
  // type whose size is known at run time only (its storage is elsewhere),
  // any other up to kLargestFrameObject bytes. Processes and subprograms
  // run on a stack of a few megabytes, which larger ones would overrun.
  static constexpr int kLargestFrameObject = 64 * 1024;
  bool is_frame_object(symbol_t* type);
  // Stops the design with the reason when `failed` holds.
  void halt_if(Expression* failed, int reason);
  // An actual array whose length differs from its formal's stops the
  // design (array length mismatch) and ends the process before the call.
  void check_association_length(Expression* source_count, Expression* target_count);
  // Appends a check that stops the design (reason) when the zero-based
  // position is not below the length; nothing when both are constants
  // and the position is in range. The position is evaluated once: the
  // result stands for it.
  Expression* checked_position(Expression* position, Expression* length, int reason);
  // Appends a check that stops the design (slice range) when a slice of
  // `count` elements (none when not above 0) from the zero-based position
  // `first` does not lie inside an array of `length` elements.
  void check_slice(Expression* first, Expression* count, Expression* length);
  void check_slice_direction(Expression* slice_direction, Expression* prefix_direction, Expression* count);
  // A scalar value to be given to an object of the subtype: a value outside
  // the subtype's range (static, or read from generics) stops the design
  // (value out of range). No
  // check when the subtype takes every value of its type, or when the
  // source expression (if given) is known to lie in the range.
  // With `from_position` the value is a position number ('VAL), which may
  // lie outside even a type that takes every value of its base.
  Expression* range_checked(Expression* v, symbol_t* type, expr_t* source, bool from_position = false);
  // A floating point value to be converted to INTEGER: one that does not
  // round into INTEGER's range stops the design (value out of range).
  Expression* integer_range_checked(Expression* real);
  // A REAL operator's result beyond the largest REAL (an infinity) stops
  // the design (value out of range).
  Expression* finite_checked(Expression* real);
  // A REAL value held in a variable and that variable's stored bits read
  // as an integer, for the checks above.
  Expression* held_real(Expression* real, Expression** bits);
  Expression* time_range_checked(Expression* time, range_t* range);
  // The same against a discrete range whose bounds read generics, lowered
  // where the value is checked.
  Expression* generic_range_checked(Expression* v, range_t* range);
  // Negation or absolute value: of a 32-bit integer, INTEGER'LOW has no
  // result that fits and stops the design (value out of range).
  Expression* checked_sign_change(const char* opcode, Expression* v);
  // An integer add, subtract, multiply or divide of 32-bit operands whose result
  // does not fit stops the design (value out of range).
  Expression* checked_arithmetic(const char* opcode, Expression* l, Expression* r);
  // TIME sums, differences, products and quotients by an integer, and
  // negations whose result lies outside the 64-bit count stop the design
  // (value out of range); `e` and the factor or divisor expressions tell
  // operands known when the code is generated, whose checks are left out.
  Expression* checked_time_sum(Expression* target, expr_t* e, Expression* l, Expression* r);
  Expression* checked_time_product(Expression* target, Expression* time, Expression* factor, expr_t* factor_expr);
  Expression* checked_time_quotient(Expression* target, Expression* time, Expression* divisor, expr_t* divisor_expr);
  Expression* checked_time_negation(Expression* target, Expression* time, expr_t* e);
  // A divisor that is zero at run time stops the design with the fault of
  // an integer division by zero; `divisor_class` tells how zero is tested.
  Expression* checked_divisor(Expression* divisor, int divisor_class, expr_t* divisor_expr);
  // The divisor given to the mod and rem routines (see run_time_checks.cpp).
  Expression* remainder_divisor(Expression* divisor, expr_t* divisor_expr);
  // Stops the design when the TIME at an address is TIME'LOW (and `also`,
  // when given, holds).
  void halt_if_time_low(Expression* time, Expression* also = nullptr);
  Expression* is_time_low(Expression* time);  // reads the address twice: pass a pinned one
  Expression* time_result_into(Expression* target, Expression* result);
  Expression* time_constant(long long value);
  // Opens a length check of an array copy: when the counts differ the
  // design stops (array length mismatch), else the copy appended until
  // the matching pop_if runs. False (nothing opened) when either count is
  // unknown or both are the same constant.
  bool begin_length_check(Expression* source_count, Expression* target_count);
  // After a call: a variable actual of an out or inout scalar formal holds
  // the value the callee gave, which must lie in the actual's subtype.
  void check_copied_back(symbol_t* actual_name, symbol_t* formal);
  // True when the index is a for loop's parameter that runs over the index
  // range of the array object `prefix`: its own 'RANGE, 'REVERSE_RANGE or
  // 'LOW to 'HIGH, another object's range declared with the same bounds,
  // or bounds the same as those the prefix was declared with.
  bool index_over_own_range(expr_t* index, symbol_t* prefix, int dimension);
  // True when the index expression's own subtype lies inside the static
  // range, so that its value needs no check.
  static bool index_known_in_range(expr_t* index, range_t* range);

  // A new constrained array type over INTEGER range 1 to n.
  static symbol_t* one_to(symbol_t* element, symbol_t* unconstrained, long long n);
  static symbol_t* index_left_array(symbol_t* element, symbol_t* unconstrained, long long count);
  // A new constrained array type over INTEGER range left to/downto right.
  static symbol_t* index_range_array(symbol_t* element, symbol_t* unconstrained, long long left, long long right,
                                     bool ascending);

  // ---- facts of types
  static int type_class(symbol_t* type);
  static bool is_time(symbol_t* type);
  static bool is_array(symbol_t* type);  // constrained or unconstrained
  static bool is_composite(symbol_t* type);
  DataType* ir_data_type(symbol_t* type);
  DataType* int_type();
  DataType* real_type();
  PointerType* pointer_to(Type* type);
  Expression* int_value(long long v);
  Expression* real_value(double v);
  Expression* add(Expression* a, Expression* b);
  Expression* multiply(Expression* a, Expression* b);
  Expression* binary(const char* opcode, DataType* type, Expression* a, Expression* b);
  Expression* unary(const char* opcode, DataType* type, Expression* a);
  Expression* convert(Expression* e, DataType* type);
  Expression* time_word(Expression* address, int word);

  LowerContext& context() { return cx_; }

  // ---- aggregates and value assignment (aggregates.cpp)
  // The value of an aggregate, built element by element into storage of
  // its own (a static array aggregate folds to a constant).
  Expression* aggregate_value(Expression* target, symbol_t* aggregate, symbol_t** type_out);
  // Stores every element of the aggregate into the value at the address.
  void assign_from_aggregate(Expression* address, symbol_t* type, symbol_t* aggregate);
  // Whether the expression is an aggregate of one `others` association,
  // which takes every element's position from its target's bounds.
  static bool is_others_aggregate(expr_t* e);
  // Stores the expression's value at the address of a value of the type.
  void store_value(Expression* address, symbol_t* type, expr_t* e);
  // Copies an array value into an array of the target type: a length
  // that differs halts the run, else the source's elements are copied.
  void copy_array(Expression* target, symbol_t* target_type, Expression* source, symbol_t* source_type);
  // ---- allocators (allocators.cpp): the new object's address.
  Expression* allocator(symbol_t* allocator);

  // ---- aliases (names.cpp)
  // At the declaration of a subprogram's alias that sees a variable or
  // constant through bounds of its own (`alias XL: UNSIGNED(L_LEFT downto 0)
  // is L`), builds its bounds record once, in a local of the frame, which
  // every use in the subprogram's body then reads instead of building one.
  void declare_alias_view(symbol_t* alias);

private:
  // Run-time checks (run_time_checks.cpp).
  bool open_length_check(Expression* source_count, Expression* target_count, int reason);

  // Aggregates (aggregates.cpp).
  void assign_from_record_aggregate(Expression* address, symbol_t* record, symbol_t* aggregate);
  void fill_dimension(Expression* data, Expression* whole, symbol_t* type, int n, symbol_t* aggregate);
  Expression* choice_position(Expression* index, Expression* whole, symbol_t* type, int n);
  void store_part(Expression* data, Expression* whole, symbol_t* type, int n, expr_t* e);
  void copy_parts(Expression* data, Expression* whole, symbol_t* type, int n, expr_t* e, Expression* count);

  // Operators (expression_lowering.cpp).
  Expression* leaf(Expression* target, expr_t* e, symbol_t** type_out, int mode);
  Expression* short_circuit(expr_t* e, Expression* left, symbol_t* left_type);
  Expression* multiply_op(Expression* target, expr_t* e, symbol_t** type_out);
  Expression* divide_op(Expression* target, expr_t* e, symbol_t** type_out);
  Expression* add_op(Expression* target, expr_t* e, symbol_t** type_out);
  Expression* abs_op(expr_t* e, symbol_t** type_out);
  Expression* abs_time(Expression* time);
  bool alias_view_needed(symbol_t* alias);
  Expression* qualified_value(Expression* target, symbol_t* node, symbol_t** type_out);
  Expression* alias_view(Expression* address, symbol_t* aliased, symbol_t* own);
  void adopt_array(Expression* record, Expression* v, symbol_t* value_type);
  Expression* time_call(Expression* target, const char* entry, Expression* a, Expression* b);
  bool operands(expr_t* e, Expression** l, symbol_t** left_type, Expression** r, symbol_t** right_type);
  Expression* negate_time(Expression* target, Expression* time);
  Expression* relation(int op, Expression* l, symbol_t* left_type, Expression* r, symbol_t* right_type);
  Expression* short_array_equality(int op, Expression* l, symbol_t* left_type, Expression* r, symbol_t* right_type,
                                   Expression* left_length, Expression* right_length);
  void shaped_lengths(Expression* l, symbol_t* left_type, Expression* r, symbol_t* right_type,
                      Expression** left_length, Expression** right_length);
  Expression* time_relation(int op, Expression* l, Expression* r);
  Expression* record_equal(Expression* l, Expression* r, symbol_t* record);
  Expression* call_value(const char* entry, DataType* type, std::vector<Expression*> arguments);

  // Bounds (array_bounds.cpp).
  Expression* range_bound(range_t* r, bool right);
  Expression* array_bound(Expression* v, symbol_t* type, int n, int field);
  Expression* array_low_or_high(Expression* v, symbol_t* type, int n, bool high);

  // Array operators (array_operators.cpp).
  // The element loop of a logical operator on arrays; its result has the
  // type given through type_out (the target's, else the last array operand's).
  Expression* array_logical(Expression* target, symbol_t* base_type, expr_t* e, symbol_t** type_out);
  Expression* element_value(expr_t* e, Expression* index);
  Expression* concatenation(Expression* target, expr_t* e, symbol_t** type_out);
  Expression* shift(Expression* target, expr_t* e, symbol_t** type_out);
  Expression* value_address(Expression* v, symbol_t* type);
  ProcedureSymbol* concat_procedure();

  // Names (names.cpp).
  Expression* object_address(symbol_t* object);
  Expression* array_prefix(symbol_t* prefix, symbol_t** type);
  Expression* indexed_address(symbol_t* name);
  Expression* slice_address(symbol_t* name);
  Expression* selected_address(symbol_t* name);
  Expression* element_position(symbol_t* prefix_type, symbol_t* prefix, Expression* prefix_value, index_cell_t* indexes,
                               bool* dynamic);
  symbol_t* name_type(symbol_t* name);

  // Attributes (attributes.cpp).
  Expression* attribute_value_of(Expression* target, symbol_t* node, symbol_t** type_out);
  symbol_t* attribute_specification(symbol_t* attribute, symbol_t* prefix);
  Expression* bound_attribute(symbol_t* node, int id, symbol_t** type_out);
  Expression* position_attribute(Expression* target, symbol_t* node, int id, symbol_t** type_out);
  std::string type_name_text(symbol_t* type);
  std::string physical_units_text(symbol_t* type);
  Expression* time_value(Expression* target, Expression* text);
  Expression* image_attribute(symbol_t* node, symbol_t** type_out);
  Expression* value_attribute(Expression* target, symbol_t* node, symbol_t** type_out);
  Expression* signal_attribute(Expression* target, symbol_t* node, int id, symbol_t** type_out);
  Expression* flag_or_stamp(symbol_t* prefix, symbol_t* signal, int id);
  VariableSymbol* latest_of_parts(symbol_t* aggregate, int id);
  Expression* parts_last_value(Expression* target, symbol_t* node, symbol_t* aggregate, symbol_t** type_out);
  Expression* scalar_value_before(symbol_t* prefix, symbol_t* signal, symbol_t* type);
  Expression* time_elapsed_since(Expression* target, Expression* stamp, symbol_t** type_out);
  symbol_t* sinfo_owner(symbol_t* name);
  Expression* sinfo_offset(symbol_t* signal, symbol_t* name);
  int last_value_offset(symbol_t* type, int code);
  Expression* last_value(symbol_t* prefix, symbol_t* signal, symbol_t** type_out);
  void copy_last_value(Expression* destination, Expression* block, symbol_t* type, int code, bool into_block,
                       Expression* latest = nullptr);

  // std_logic functions as table lookups (std_logic_calls.cpp).
  bool is_std_logic_call(symbol_t* call);
  // The table of the call, "" for a conversion that returns its argument,
  // null for an ordinary call.
  const char* std_logic_table(symbol_t* call, symbol_t* argument_type);
  // The operand of a std_logic_1164 conversion that changes no value
  // (to_stdlogicvector of a std_ulogic_vector), or null for any other call.
  expr_t* unchanged_conversion_operand(symbol_t* call);
  Expression* std_logic_call(Expression* target, symbol_t* call, int mode, symbol_t** type_out);
  Expression* table_lookup(const char* table, Expression* l, Expression* r, symbol_t* result_type);
  Expression* std_logic_element(symbol_t* call, Expression* index);
  // The vector value of a std_logic function with the index range of its
  // package body's result.
  Expression* std_logic_result(Expression* v, symbol_t* type, symbol_t* subprogram, symbol_t** type_out);

  // Calls (calls.cpp).
  Expression* actual(int mode, symbol_t* formal, symbol_t* association, symbol_t** type_out);

  struct ActualState {
    list_cell_t* formal;
    list_cell_t* associations;
    list_cell_t* next_positional;
  };

  struct StdLogicOperands {
    const char* table;
    expr_t* first;
    expr_t* second;
    symbol_t* element;  // element type of the vector operands
  };

  LowerContext& cx_;
  // The table and operand nodes of each std_logic call on vectors.
  std::unordered_map<symbol_t*, StdLogicOperands> std_logic_operands_;
  // The IR expression each node was lowered to, read by the element pass.
  std::unordered_map<expr_t*, Expression*> lowered_;
  // The type reported for each operator node, for the element pass.
  std::unordered_map<expr_t*, symbol_t*> lowered_type_;
  // The type and value of the last array leaf lowered in mode 2.
  symbol_t* last_array_type_ = nullptr;
  Expression* last_array_value_ = nullptr;
  symbol_t* current_target_type_ = nullptr;
  VariableSymbol* parts_last_event_ = nullptr;
  std::vector<ActualState> actuals_;
  ProcedureSymbol* concat_vect_ = nullptr;
  int result_counter_ = 0;
  // The local holding the bounds record of each alias declare_alias_view built.
  std::unordered_map<symbol_t*, VariableSymbol*> alias_views_;
};
