// The S-expression printer: owned children in full, references by name,
// and nothing that depends on where nodes live in memory.
#include <gtest/gtest.h>

#include "ir_nodes.h"
#include "ir_print.h"

namespace {

// Small node trees are built by hand, printed with ir_to_sexpr and compared as whole strings, so
// field order, spacing and quoting are fixed along with the content. Two layouts are covered: the
// single line chosen by these options, and the indented default. Nodes that a parent or table does
// not take care of are deleted one by one at the end of a test.
IrPrintOptions one_line() {
  IrPrintOptions options;
  options.multiline = false;
  return options;
}

TEST(Printer, StatementWithReferencesAndValues) {
  auto* table = new BasicSymbolTable();
  auto* int_type = new IntegerType();
  int_type->set_name(IdString("int"));
  int_type->set_bit_size(IInteger(32));
  int_type->set_bit_alignment(32);
  int_type->set_is_signed(true);
  table->add_symbol(int_type);
  auto* x = new VariableSymbol();
  x->set_name(IdString("x"));
  table->add_symbol(x);
  auto* label = new CodeLabelSymbol();
  label->set_name(IdString("L1"));

  auto* branch = new BranchStatement();
  auto* compare = new BinaryExpression();
  compare->set_result_type(int_type);
  compare->set_opcode(IdString("is_less_than"));
  auto* load = new LoadVariableExpression();
  load->set_result_type(int_type);
  load->set_source(x);
  compare->set_source1(load);
  auto* ten = new IntConstant();
  ten->set_result_type(int_type);
  // A negative value prints bare, as -10, while the opcode is a quoted string.
  ten->set_value(IInteger(-10));
  compare->set_source2(ten);
  branch->set_condition(compare);
  branch->set_target(label);

  EXPECT_EQ(ir_to_sexpr(branch, one_line()),
            "(BranchStatement :condition (BinaryExpression :result_type (ref IntegerType \"int\")"
            " :opcode \"is_less_than\" :source1 (LoadVariableExpression :result_type (ref IntegerType \"int\")"
            " :source (ref VariableSymbol \"x\")) :source2 (IntConstant :result_type (ref IntegerType \"int\")"
            " :value -10)) :target (ref CodeLabelSymbol \"L1\"))");
  // As the root the type prints in full, though inside the branch the same node was only a ref.
  // The qualified type cache was never set and prints as nil.
  EXPECT_EQ(ir_to_sexpr(int_type, one_line()),
            "(IntegerType :name \"int\" :bit_size 32 :bit_alignment 32 :qualified_type_cache nil :is_signed true)");
  // The branch goes first because it refers to the label and to symbols in the table.
  delete_ir_object(branch);
  delete_ir_object(label);
  delete_ir_object(table);
}

TEST(Printer, MultilineLayoutAndContainers) {
  auto* list = new StatementList();
  list->append_statement(new MarkStatement());
  auto* eval = new EvalStatement();
  list->append_statement(eval);
  // Each level indents by two more spaces: the field by 2, the list's elements by 4, an element's
  // field by 6. An empty list stays on its field's line as (), and closing parentheses gather on
  // the last line.
  EXPECT_EQ(ir_to_sexpr(list),
            "(StatementList\n"
            "  :statements (\n"
            "    (MarkStatement)\n"
            "    (EvalStatement\n"
            "      :expressions ())))");
  EXPECT_EQ(ir_to_sexpr(nullptr), "nil");
  delete_ir_object(list);
}

TEST(Printer, MachineNodesAndAnnotations) {
  auto* r = new OpndReg();
  r->set_register_number(-3);
  auto* instr = new InstrAlm();
  instr->set_opcode(12);
  instr->append_src(r);
  // One operand in both lists prints in full twice, not as a ref the second time. It is deleted
  // separately, after the instruction.
  instr->append_dst(r);
  struct Flag : AnnoteValue {
    AnnoteValue* clone() const override { return new Flag(); }
  };
  instr->append_annote(new Annote(IdString("end_of_header"), new Flag()));
  IrPrintOptions options = one_line();
  options.annotations = true;
  EXPECT_EQ(ir_to_sexpr(instr, options),
            "(InstrAlm :annotes (\"end_of_header\") :opcode 12"
            " :srcs ((OpndReg :name \"\" :type nil :register_number -3))"
            " :dsts ((OpndReg :name \"\" :type nil :register_number -3)))");
  // Without the option the field is left out altogether, not printed as an empty list.
  EXPECT_EQ(ir_to_sexpr(instr, one_line()).find("annotes"), std::string::npos);
  auto* node = new CfgNode();
  node->set_number(4);
  node->get_i_set().set_bit(1);
  node->get_i_set().set_bit(3);
  // The node is its own successor, so printing successors in full would never end; the ref by
  // number, here 4, stops it.
  node->append_succ(node);
  EXPECT_EQ(ir_to_sexpr(node, one_line()),
            "(CfgNode :number 4 :control_transfer nil :instructions () :predecessors ()"
            " :successors ((ref CfgNode 4)) :layout_pred nil :layout_succ nil :x_set {} :i_set {1 3})");
  delete_ir_object(instr);
  delete_ir_object(r);
  delete_ir_object(node);
}

} // namespace
