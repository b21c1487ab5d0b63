#pragma once
// Subprograms nested in subprograms reach the parameters and locals of the
// subprograms around them through frames. A subprogram that declares
// subprograms keeps a frame: an array of addresses whose first entry is
// its own link (the frame of the subprogram around it, or null) and whose
// other entries are the addresses of its parameters and local objects. A
// nested subprogram takes one more parameter, its link: the frame of the
// subprogram that declares it, which every call passes.
#include <unordered_map>
#include <utility>

#include "ir_nodes.h"
#include "records.h"

class ExpressionLowerer;
class LowerContext;
struct scope_t;

// The nesting of the design's subprograms and their frames: which
// subprogram declares each, the link parameter of each nested one, the
// frame variable of each that declares some, and the frame entry that
// keeps each object of a frame. The context owns one (cx.frames()).
class FrameTable {
public:
  // Finds, once, which subprograms of the design are declared in which.
  void find_nesting();
  // The subprogram that declares the subprogram, or null.
  symbol_t* enclosing(symbol_t* subprogram) const;
  bool declares_subprograms(symbol_t* subprogram) const;

  VariableSymbol* link_parameter(symbol_t* subprogram) const;
  void set_link_parameter(symbol_t* subprogram, VariableSymbol* link);
  VariableSymbol* frame(symbol_t* subprogram) const;
  void set_frame(symbol_t* subprogram, VariableSymbol* frame);
  // The subprogram whose frame keeps the object and its entry there;
  // (null, 0) when no frame keeps it.
  std::pair<symbol_t*, int> slot(symbol_t* object) const;
  void set_slot(symbol_t* object, symbol_t* subprogram, int entry);

private:
  bool nesting_known_ = false;
  std::unordered_map<symbol_t*, symbol_t*> enclosing_;
  std::unordered_map<symbol_t*, VariableSymbol*> link_parameter_;
  std::unordered_map<symbol_t*, VariableSymbol*> frame_;
  std::unordered_map<symbol_t*, std::pair<symbol_t*, int>> slot_;
};

// The subprogram that declares the nested subprogram, or null.
symbol_t* enclosing_subprogram(const LowerContext& cx, symbol_t* subprogram);
// Finds, once, which subprograms of the design are declared in which.
void find_nesting(LowerContext& cx);
bool is_nested(const LowerContext& cx, symbol_t* subprogram);
// Records the link parameter of the nested subprogram's procedure.
void set_link_parameter(LowerContext& cx, symbol_t* subprogram, VariableSymbol* link);
// At the start of the body of a subprogram that declares subprograms,
// after its locals are declared: fills its frame.
void open_frame(LowerContext& cx, ExpressionLowerer& x, symbol_t* subprogram, scope_t* scope);
// The address of an object of an enclosing subprogram, read through the
// frames; null when the object is not one.
Expression* uplevel_address(LowerContext& cx, ExpressionLowerer& x, symbol_t* object, DataType* type);
// Whether the object lives in the frame of a subprogram other than the one
// being lowered.
bool is_uplevel(const LowerContext& cx, symbol_t* object);
// The link argument of a call of the subprogram when it is nested, else null.
Expression* link_argument(LowerContext& cx, ExpressionLowerer& x, symbol_t* subprogram);
