// Temporary memory of long loops. Temporaries (function results, operands of
// array operators) come from the kernel's arena, which is emptied only between
// passes over the processes to run; a loop that runs many iterations in one
// activation gives back each iteration's temporaries instead, so that its
// memory stays flat however long it runs.
#pragma once

#include "processes.h"

class LowerContext;
class StatementList;

// When the lowered loop may make temporaries (its statements from `body_at`
// on call anything), a mark of the arena is taken into a local at `outer_at`
// of the enclosing list, and every iteration starts by giving back what was
// made after it, at `body_at` of the loop's body; the release is called only
// when the arena's position moved past the mark.
void release_temporaries_each_iteration(LowerContext& cx, StatementList* outer, int outer_at, StatementList* body,
                                        int body_at, bool lasting);

// A value of a loop's own (its bound, its step, its arena mark): a local,
// or, in a loop whose body waits (`lasting`), storage that the wait keeps:
// the kernel keeps a process's static storage over a wait, not its frame
// or its registers.
struct LoopValue {
  VariableSymbol* local = nullptr;
  LastingStorage lasting;
  DataType* type = nullptr;
};
LoopValue loop_value(LowerContext& cx, const char* name, DataType* type, bool lasting);
Expression* load_loop_value(LowerContext& cx, const LoopValue& value);
Statement* store_loop_value(LowerContext& cx, const LoopValue& value, Expression* stored);
