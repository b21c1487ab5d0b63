/*
 * Lowers processes and wait statements to procedures that leave at a wait and are entered again at
 * a label. lower_process_statement opens an endless loop with begin_process_procedure, generates
 * the statement part inside it and closes it with end_process_procedure. A wait builds a
 * null-terminated list of addresses, saves a snapshot of the awaited names, gives the kernel a
 * resume label and leaves; the code at that label decides whether the wake counts or the wait goes
 * on. Where the lowering stands is kept in the LowerContext, so begin and end must come in pairs.
 * The remaining functions find the names an expression reads, tell whether statements may wait,
 * and choose storage that outlives a wait.
 */
#include "processes.h"

#include <cstdlib>
#include <set>

#include "asmsuif_386/asm_state.h"
#include "definitions.h"
#include "design_lowering.h"
#include "driver.h"
#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "ir_utils.h"
#include "kernel_abi.h"
#include "expression_lowering.h"
#include "lower_context.h"
#include "machine/note.h"
#include "object_names.h"
#include "objects.h"
#include "payload_access.h"
#include "scopes.h"
#include "sensitivity_parts.h"
#include "shared_bodies.h"
#include "signal_descriptors.h"
#include "statements.h"

namespace {

Expression* label_address(LowerContext& cx, CodeLabelSymbol* label) {
  return create_symbol_address_expression(cx.env(), cx.runtime().int_type(), label);
}

Expression* null_pointer(LowerContext& cx) { return cx.typed_const(cx.runtime().void_pointer_type(), 0); }

// The address of a field of the running process's wait record, read from
// `record` (a temporary holding it) or else from the kernel's variable.
Expression* wait_field(LowerContext& cx, const char* field, VariableSymbol* record = nullptr) {
  return cx.builder().field_addr(cx.load(record ? record : cx.runtime().thiswait()), IdString(field));
}

void store_wait_field(LowerContext& cx, const char* field, Expression* value, VariableSymbol* record = nullptr) {
  // The field's own type is found from the pointer to it, so callers may pass an int constant or a
  // label address and have it converted here.
  Expression* address = wait_field(cx, field, record);
  auto* target = static_cast<DataType*>(TypeBuilder::unqualify(cx.builder().pointee_type(address->get_result_type())));
  cx.append_stmt(cx.builder().store(address, convert_if_needed(value, target)));
}

// After a wait: back to the kernel, by return from a process or through
// the suspend entry from a subprogram. A subprogram continues at its
// resume label with the registers it had at the suspend entry: where the
// label does not follow, a jump there (never taken) tells the register
// allocator, so that what is live at the label is where the label expects
// it at every suspend, not only at the one before it.
void suspend(LowerContext& cx, CodeLabelSymbol* resume_elsewhere = nullptr) {
  if (cx.in_subprogram) {
    cx.append_stmt(cx.call_entry("_subprogram_suspend", {}));
    if (resume_elsewhere) cx.append_stmt(create_jump_statement(cx.env(), resume_elsewhere));
  } else
    cx.append_stmt(create_return_statement(cx.env(), nullptr));
}

// The directory goes first, so that a dot in it cannot cut the name: "a.b/top.vhd" gives "top".
// Only the last extension is dropped ("top.tb.vhd" gives "top.tb"), and a name whose only dot is
// its first character stays whole.
std::string file_base_name(int32_t file) {
  std::string name = ident_name(file);
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// A wait woken although no name of its list changed (an event of another
// part of a signal whose start a part shares) waits again; a timeout ends
// the wait all the same.
void wait_again_if_unchanged(LowerContext& cx, const WaitSnapshot& snapshot, CodeLabelSymbol* resume, bool timed) {
  // No expression means there is nothing to compare, and then every wake counts.
  Expression* unchanged = unchanged_since(cx, snapshot);
  if (!unchanged) return;
  if (timed) {
    DataType* type = unchanged->get_result_type();
    Expression* timed_out = convert_if_needed(cx.runtime().kernel_value("_timeout"), type);
    // The wait goes on only for (not timed out) and unchanged. With `_timeout` at 1 and nothing
    // changed this is 0 and 1, so 0, and execution passes on to the statements after the wait.
    unchanged = create_binary_expression(cx.env(), type, IdString("logical_and"),
                                         create_unary_expression(cx.env(), type, IdString("logical_not"), timed_out),
                                         unchanged);
  }
  cx.push_if(unchanged);
  // The snapshot is not saved again here, since this branch runs only when the names still have
  // the values it holds. The resume label lies above this check, so the next wake runs the check
  // again.
  cx.append_stmt(cx.call_entry("_cont_wait", {label_address(cx, resume), cx.int_const(timed ? 1 : 0)}));
  suspend(cx, resume);
  cx.pop_if();
}

}  // namespace

std::vector<symbol_t*> names_of(list_cell_t* list) {
  std::vector<symbol_t*> names;
  for (list_cell_t* cell = list; cell; cell = cell->next) names.push_back(cell->elem);
  return names;
}

// The names of the cells in the order they were added (the collectors add
// newest first); frees the cells.
static std::vector<symbol_t*> reversed_names(list_cell_t* found) {
  // The names are copied out before the loop below frees the cells that hold them.
  std::vector<symbol_t*> names = names_of(found);
  while (found) {  // the cells only: the signals are the design's
    list_cell_t* next = found->next;
    free(found);
    found = next;
  }
  return std::vector<symbol_t*>(names.rbegin(), names.rend());
}

// A null expression gives an empty list.
std::vector<symbol_t*> signals_read(expr_t* e) {
  list_cell_t* found = nullptr;
  if (e) collect_signals(&found, e);
  return reversed_names(found);
}

std::vector<symbol_t*> static_prefixes_read(expr_t* e) {
  list_cell_t* found = nullptr;
  if (e) collect_static_prefixes(&found, e);
  return reversed_names(found);
}

std::string process_procedure_name(LowerContext& cx, symbol_t* process, int32_t file, int line) {
  std::string name = LowerContext::name_of(process);
  if (name.empty()) name = file_base_name(file) + "_" + std::to_string(line);
  return cx.object_name(process, 'P', name);
}

// Opens the procedure and leaves its endless loop open, so that statements appended afterwards
// become the loop's body. The caller must finish with end_process_procedure, which places the
// resume label created here.
ProcedureDefinition* begin_process_procedure(LowerContext& cx, symbol_t* process, int32_t file, int line,
                                             bool sensitivity_list) {
  ProcedureDefinition* procedure = cx.new_procedure(process_procedure_name(cx, process, file, line));
  cx.objects().set_procedure(process, procedure);
  // A process of a shared body runs with its instance's record already; a
  // postponed one is run by the kernel without a record.
  if (!cx.shared().active() && !(process->flags & kPostponedProcess) && file != 0)
    cx.process_procedures.push_back({process, procedure, file, line});
  cx.begin_procedure(procedure);
  CodeLabelSymbol* trailer = cx.new_label();
  cx.resume_label = cx.new_label();
  cx.current_statement = nullptr;

  // The frame save is the first statement appended to the procedure, and the note on it marks the
  // end of the header; anything added to the prologue belongs after it.
  CallStatement* save = cx.call_entry("_save_frame_instr", {});
  set_note(save, asm386::key_end_of_header(), new Note());
  cx.append_stmt(save);
  const int marks = (process->flags & kPostponedProcess ? kernel_abi::kWaitPostponed : 0) |
                    (sensitivity_list ? kernel_abi::kWaitSensitivityList : 0);
  // The wait record's address is read once for the stores below.
  VariableSymbol* record = cx.new_local("_waitrecord", cx.runtime().thiswait()->get_type());
  cx.append_stmt(cx.builder().store_var(record, cx.load(cx.runtime().thiswait())));
  if (marks) {
    // The marks are or-ed into the value loaded from the record, so bits already set there
    // survive. Without marks the field is not touched.
    Expression* flags = cx.builder().load(wait_field(cx, "flags", record));
    store_wait_field(cx, "flags",
                     create_binary_expression(cx.env(), flags->get_result_type(), IdString("bitwise_or"), flags,
                                              cx.typed_const(flags->get_result_type(), marks)),
                     record);
  }
  // Both labels are stored by address before they are placed: the trailer is handed to the loop
  // opened below, and the resume label is placed by end_process_procedure.
  store_wait_field(cx, "suspend_trailer", label_address(cx, trailer), record);
  store_wait_field(cx, "resume_header", label_address(cx, cx.resume_label), record);
  reload_shared_context(cx);
  // The condition is the constant 1, so a process that reaches the end of its statements starts
  // again from the first of them, without running the prologue above a second time.
  cx.push_while(cx.int_const(1), cx.new_label(), trailer);
  return procedure;
}

// Popping the statement list closes the loop opened by begin_process_procedure. The return comes
// before the resume label, so code that leaves the loop returns and does not run into the label.
void end_process_procedure(LowerContext& cx) {
  cx.pop_statement_list();
  cx.append_stmt(create_return_statement(cx.env(), nullptr));
  cx.append_stmt(create_label_location_statement(cx.env(), cx.resume_label));
  cx.end_procedure();
}

// Returns the address of a null-terminated array of signal addresses. If all of them are known at
// link time the array is initialized data; otherwise the same array is filled by stores appended
// at the current place, which must therefore run before the wait call that takes the list. Without
// names the result is the address of the runtime's zero, and no array is made.
Expression* gen_wait_list(LowerContext& cx, const std::vector<symbol_t*>& names) {
  if (names.empty()) return cx.builder().sym_addr(cx.runtime().zero());
  bool at_run_time = false;
  for (symbol_t* name : names)
    if (object_of_name(name)->flags & kDescriptorSignal) at_run_time = true;

  PointerType* pointer = cx.runtime().void_pointer_type();
  std::vector<Expression*> addresses;
  for (symbol_t* name : names) wait_addresses(cx, name, &addresses);
  for (Expression*& address : addresses) {
    if (!address) cx.error("C0034 : Internal error gen_wait_list");
    address = address ? convert_if_needed(address, pointer) : nullptr;
    // An element of a signal (`A(i)`) may be found by arithmetic: stored at run time.
    if (address && !is_link_time_address(address)) at_run_time = true;
  }
  // Counted from the addresses and not from the names, since wait_addresses appends to the vector
  // itself and need not add exactly one for each name.
  long count = static_cast<long>(addresses.size());
  ArrayType* type = cx.array_type(cx.qualified(pointer), count);
  VariableSymbol* depends = cx.builder().new_var(IdString("_depends"), cx.qualified(type), true);

  if (!at_run_time) {
    MultiValueBlock* block = create_multi_value_block(cx.env(), type);
    // Offsets here are in bits, those of the run-time stores below in bytes. With three addresses
    // the entries lie at bits 0, 32 and 64 and the terminator at 96, which is byte 12 in the other
    // branch.
    for (size_t i = 0; i < addresses.size(); ++i)
      if (addresses[i])
        block->add_sub_block(IInteger(static_cast<long>(32 * i)), create_expression_value_block(cx.env(), addresses[i]));
    block->add_sub_block(IInteger(32 * count), create_expression_value_block(cx.env(), cx.typed_const(pointer, 0)));
    cx.define_global(depends, block);
    return cx.builder().sym_addr(depends);
  }

  PointerType* slot_pointer = cx.types()->get_pointer_type(cx.qualified(pointer));
  auto slot = [&](long i) {
    Expression* base = convert_if_needed(cx.builder().sym_addr(depends), slot_pointer);
    return create_binary_expression(cx.env(), slot_pointer, IdString("add"), base, cx.int_const(static_cast<int>(4 * i)));
  };
  // A null address was reported as an error above; its slot is skipped so that lowering can
  // continue.
  for (size_t i = 0; i < addresses.size(); ++i)
    if (addresses[i]) cx.append_stmt(cx.builder().store(slot(static_cast<long>(i)), addresses[i]));
  cx.append_stmt(cx.builder().store(slot(count), cx.typed_const(pointer, 0)));
  cx.define_global(depends, nullptr);
  store_wait_field(cx, "depends", cx.int_const(0));
  return cx.builder().sym_addr(depends);
}

// Emits, in this order, the list, the time, the snapshot, the wait call and the suspend, then the
// resume label with the checks made after a wake. Without a sensitivity list the wait is on the
// static prefixes the condition reads; with neither, the list is empty.
void lower_wait_on(LowerContext& cx, int32_t file, int line, const std::vector<symbol_t*>& sensitivity,
                   expr_t* condition, expr_t* timeout) {
  std::vector<symbol_t*> names = sensitivity;
  if (names.empty() && condition) names = static_prefixes_read(condition);
  CodeLabelSymbol* resume = cx.new_label();
  const char* entry = cx.in_subprogram || cx.shared().active() ? "_do_sp_wait" : "_do_std_wait";
  Expression* list = gen_wait_list(cx, names);
  Expression* time = timeout ? cx.expressions().time_address(timeout) : nullptr;
  WaitSnapshot snapshot = wait_snapshot(cx, names);
  // The values must be saved before the process leaves, because the check after the resume label
  // compares the names with them.
  save_snapshot(cx, snapshot);
  cx.append_stmt(cx.call_entry(entry, {label_address(cx, resume), list, time ? time : null_pointer(cx)}));
  // The resume label follows directly, so no jump to it is needed here, unlike at the later
  // suspends.
  suspend(cx);
  cx.append_stmt(create_label_location_statement(cx.env(), resume));
  if (!cx.in_subprogram) cx.append_stmt(cx.call_entry("_resume_instr", {}));
  reload_shared_context(cx);
  wait_again_if_unchanged(cx, snapshot, resume, timeout != nullptr);
  if (condition) {
    Expression* c = cx.expressions().condition(condition);
    if (c) {
      if (timeout) {
        Expression* timed_out = convert_if_needed(cx.runtime().kernel_value("_timeout"), c->get_result_type());
        // A timeout ends the wait even if the condition is false: with `_timeout` at 1 the "or"
        // gives 1, its negation 0, and the branch that waits again is skipped.
        c = create_binary_expression(cx.env(), c->get_result_type(), IdString("logical_or"), timed_out, c);
      }
      cx.push_if(create_unary_expression(cx.env(), c->get_result_type(), IdString("logical_not"), c));
      // A name did change on this wake, though the condition is not met. The snapshot is taken
      // anew so that the next wake is measured against the present values and not against those
      // from before the first wait.
      save_snapshot(cx, snapshot);
      cx.append_stmt(cx.call_entry("_cont_wait", {label_address(cx, resume), cx.int_const(timeout ? 1 : 0)}));
      suspend(cx, resume);
      cx.pop_if();
    }
  }
  cx.sloc_mark(line, kStmtWait, file);
}

void lower_wait(LowerContext& cx, int32_t file, int line, list_cell_t* sensitivity, expr_t* condition,
                expr_t* timeout) {
  lower_wait_on(cx, file, line, names_of(sensitivity), condition, timeout);
}

void lower_process_statement(LowerContext& cx, stmt_t* statement) {
  symbol_t* process = process_symbol(statement);
  cx.note_region_statement(process, statement);
  list_cell_t* sensitivity = process_sensitivity(statement);
  stmt_t* body = process_statements(statement);
  cx.push_path(process);
  // The previous values are kept and put back after the body, so lowering a process leaves the
  // caller's state as it was.
  bool saved_in_process = cx.in_process;
  symbol_t* saved_process = cx.current_process;
  cx.in_process = true;
  cx.current_process = process;

  // The process of a concurrent procedure call waits on its signals after
  // the call, as a process without sensitivity list: the procedure may wait.
  bool sensitivity_list = sensitivity && !(process->flags & SF_CALL_PROCESS);
  begin_process_procedure(cx, process, statement->file, statement->line, sensitivity_list);
  if (process->payload) declare_list(cx, region_scope(process));
  cx.sloc_mark(statement->line, kStmtProcessStart, statement->file);
  cx.push_level();
  gen_statement_part(cx, body);
  cx.pop_level();
  // Tests the list itself and not the flag computed above, so the process of a concurrent
  // procedure call gets this wait too. It stands at the end of the loop body: the statements run
  // once before the first wait, and again after each wake that counts.
  if (sensitivity) {
    // The implicit wait of a sensitivity list always waits as a process.
    CodeLabelSymbol* resume = cx.new_label();
    Expression* list = gen_wait_list(cx, names_of(sensitivity));
    WaitSnapshot snapshot = wait_snapshot(cx, names_of(sensitivity));
    save_snapshot(cx, snapshot);
    cx.append_stmt(cx.call_entry("_do_std_wait", {label_address(cx, resume), list, null_pointer(cx)}));
    cx.append_stmt(create_return_statement(cx.env(), nullptr));
    cx.append_stmt(create_label_location_statement(cx.env(), resume));
    cx.append_stmt(cx.call_entry("_resume_instr", {}));
    reload_shared_context(cx);
    wait_again_if_unchanged(cx, snapshot, resume, false);
  }
  cx.sloc_mark(statement->line, kStmtLoopEnd, statement->file);

  cx.in_process = saved_in_process;
  cx.current_process = saved_process;
  end_process_procedure(cx);
  cx.pop_path();
}

// Picks storage whose value is still there after a wait. A process procedure returns to the kernel
// at a wait, which ends its frame, so its variable gets a definition of its own in the current
// block; a shared body uses storage reached through a pointer. A subprogram leaves through the
// suspend entry instead of returning and keeps a plain temporary, even inside a shared body.
LastingStorage lasting_storage(LowerContext& cx, QualifiedType* type, int bytes) {
  LastingStorage storage;
  if (!cx.in_subprogram && cx.shared().active()) {
    storage.variable = shared_body_storage(cx, bytes);
    storage.through_pointer = true;
    return storage;
  }
  storage.variable = cx.new_tmp(type);
  if (cx.in_subprogram) return storage;
  DataType* data = unqualified_data_type(type);
  VariableDefinition* definition =
      create_variable_definition(cx.env(), storage.variable, data->get_bit_alignment(), nullptr, true);
  storage.variable->set_definition(definition);
  cx.current_definition_block()->append_variable_definition(definition);
  return storage;
}

// Hides the difference between the kinds of storage: with through_pointer the variable's content
// is the address, otherwise the address is that of the variable.
Expression* lasting_address(LowerContext& cx, const LastingStorage& storage, DataType* type) {
  PointerType* pointer = cx.types()->get_pointer_type(cx.qualified(type));
  if (storage.through_pointer) return convert_if_needed(cx.load(storage.variable), pointer);
  return convert_if_needed(cx.builder().sym_addr(storage.variable), pointer);
}

namespace {

// Whether the statements hold a wait; with `followed`, also whether they
// call a procedure whose body may wait, each procedure looked into once.
bool waits(stmt_t* list, std::set<symbol_t*>* followed) {
  // The node passed in is not examined itself; the statements start at its successor. A null list
  // holds no wait.
  for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
    switch (s->kind) {
    case STMT_WAIT: return true;
    case STMT_PROCEDURE_CALL:
      if (followed) {
        symbol_t* callee = procedure_call_subprogram(s);
        // The insert fails for a procedure already seen, which ends the search on recursive calls.
        // Skipping it loses nothing, because a wait found in it would have ended the whole search
        // with true.
        if (callee && subprogram_signature_key(callee) >= 0 && followed->insert(callee).second)
          if (code_unit_t* unit = find_code_unit(callee))
            if (waits(unit->statements, followed)) return true;
      }
      break;
    case STMT_IF:
      if (waits(if_then(s), followed)) return true;
      for (auto* arm = if_arms(s); arm; arm = arm->next)
        if (waits(static_cast<stmt_t*>(arm->second), followed)) return true;
      break;
    case STMT_CASE:
      for (auto* alternative = case_alternatives(s); alternative; alternative = alternative->next)
        if (waits(static_cast<stmt_t*>(alternative->second), followed)) return true;
      break;
    case STMT_LOOP:
      if (waits(loop_statements(s), followed)) return true;
      break;
    default: break;
    }
  }
  return false;
}

}  // namespace

// Looks only at the statements themselves, nested ones included; a call to a procedure that waits
// does not count.
bool holds_wait(stmt_t* list) { return waits(list, nullptr); }

bool may_wait(symbol_t* subprogram) {
  // The subprogram itself counts as seen. If P calls Q, and Q calls P and then waits, the call
  // back to P is skipped and the wait in Q still gives true. A subprogram without a code unit
  // gives false.
  std::set<symbol_t*> followed{subprogram};
  code_unit_t* unit = find_code_unit(subprogram);
  return unit && waits(unit->statements, &followed);
}
