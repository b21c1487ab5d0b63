#pragma once
// Processes made from one statement (the copies a for-generate makes, one
// per value of its parameter) whose procedures differ only in integer
// constants and in the file-level variables they name share one compiled
// procedure: the first of them keeps its procedure, which reads each such
// value from a data record of the running process (the kernel's
// `_rcontext`), and every one of them, the first too, runs it with a record
// of its own values. The others' procedures are dropped before the back
// end compiles them.
#include <vector>

#include "driver.h"

class LowerContext;

// Shares the code of the processes the lowering noted
// (cx.process_procedures) and lists who runs whose procedure with which
// record.
void share_process_code(LowerContext& cx, std::vector<lowered_design_t::shared_code_t>* shared);
