// The predefined subprograms that the kernel carries out: TEXTIO's line
// operations, the file operations and FILE_OPEN/FILE_CLOSE, DEALLOCATE and
// the VITAL checks, each reached through the kernel-table word of its
// entry; and the opening of declared file objects.
#include "objects.h"
#include "subprograms.h"

#include "expression_lowering.h"
#include "factory.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "object_header.h"
#include "payload_access.h"
#include "simtypes.h"
#include "string_literals.h"
#include "types.h"

namespace {

constexpr int32_t kTextTypeName = 305;
constexpr uint32_t kNoFileName = 0x10;
// Object flag: the variable holds the object's address.
constexpr uint32_t kIndirectObject = 0x10000;

}  // namespace

const char* predefined_entry(int key) {
  if (key == -2) return "_readline";
  if (key <= -3 && key >= -18) return "_readf";
  if (key == -19) return "_writeline";
  if (key == -25) return "_writef2";
  if (key == -27) return "_writef3";
  if (key <= -20 && key >= -27) return "_writef1";
  switch (key) {
  case -28: return "_endline";
  case -30: return "_read1";
  case -31: return "_read2";
  case -32: return "_write";
  case -33: return "_endfile";
  case -34: return "_deallocate";
  case -35: return "_closefile93";
  case -36: return "_openfile93a";
  case -37: return "_openfile93b";
  case -40: return "_vital_glitch";
  case -41: return "_vital_RRC";
  case -42: return "_vital_SHC";
  case -43: return "_vital_PPC";
  default: return nullptr;
  }
}

Expression* predefined_callee(LowerContext& cx, int key) {
  const char* entry = predefined_entry(key);
  return entry ? cx.runtime().callee(entry) : nullptr;
}

bool open_file_object(LowerContext& cx, symbol_t* file) {
  if (vhdl93 && (file->flags & kInterfaceObject)) return false;
  VariableSymbol* found = cx.objects().variable(file);
  auto* x = &cx.expressions();
  if (!found) return false;
  expr_t* name = file_name_expr(file);
  uint32_t mode = file->flags & 7;
  Expression* text = nullptr;
  if (name) {
    text = x->string_argument(name);
  } else {
    mode |= kNoFileName;
    text = cx.typed_const(cx.runtime().void_pointer_type(), 0);
  }
  symbol_t* type = file_object_type(file);
  symbol_t* base = strip_subtypes(type);
  // The kernel finds the element type through the file type's run-time
  // description, by the name passed here; TEXTIO's TEXT has none.
  const bool textio_text = base && base->name == kTextTypeName && (base->flags & SF_PREDEFINED);
  if (base && !textio_text) register_simtype(base);
  Expression* type_name = base && !textio_text
                              ? x->convert(string_literal(cx, LowerContext::name_of(base)), cx.runtime().void_pointer_type())
                              : cx.typed_const(cx.runtime().void_pointer_type(), 0);
  CallExpression* open = create_call_expression(cx.env(), cx.runtime().int_type(), cx.runtime().callee("_open_file"));
  open->append_argument(text);
  open->append_argument(cx.int_const(static_cast<int>(mode)));
  open->append_argument(type_name);
  VariableSymbol* variable = found;
  // A file object of a shared body is reached through its instance's pointer.
  if (file->flags & kIndirectObject) {
    Expression* handle = x->name_address(file);
    cx.append_stmt(cx.builder().store(handle, x->convert(open, x->ir_data_type(ident_type(file)))));
    return true;
  }
  cx.append_stmt(cx.builder().store_var(variable, x->convert(open, unqualified_data_type(variable->get_type()))));
  return true;
}
