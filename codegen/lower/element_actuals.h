#pragma once
// Formals of mode out or inout associated part by part in a procedure
// call (`P.a => V.b, P.b => V.a`, `P(1) => W, P(2) => U`). The analyzer
// gathers the parts into one aggregate of the formal's type; the call
// passes an object of that type, filled from the parts, and each part of
// it is assigned back to its actual after the call returns.
#include <utility>
#include <vector>

#include "records.h"

class ExpressionLowerer;
class LowerContext;

// A formal of mode out or inout with a conversion function on either side
// (`f2(v) => f1(x)`): the call takes a holder of the formal's type, given
// the converted actual first (inout), and the actual object is assigned
// the holder's value through the formal's conversion after the call.
struct ConvertedActual {
  symbol_t* object;      // the actual object
  symbol_t* holder;      // the variable the formal receives
  symbol_t* conversion;  // applied to the holder's value, or null
};

struct ElementActuals {
  list_cell_t* associations = nullptr;                  // each such aggregate replaced by its holder
  std::vector<std::pair<symbol_t*, symbol_t*>> copies;  // (aggregate, holder) to assign back
  std::vector<ConvertedActual> converted;               // converted actuals to assign back
};

// The call's associations with a filled holder in place of every
// aggregate of parts that a variable formal of mode out or inout takes.
ElementActuals hold_element_actuals(LowerContext& cx, ExpressionLowerer& x, list_cell_t* formals,
                                    list_cell_t* associations);
// After the call: every part of each holder assigned to its actual.
void copy_element_actuals_back(LowerContext& cx, const ElementActuals& held);
