/*
 * Turns pieces of the SDF tree into the text that a caller appends to form a generic's name;
 * nothing is kept between calls. A delay condition is walked recursively: sdf_condition_suffix()
 * joins operands with operator texts, expr_suffix() adds a unary operator and a selection, and
 * primary_suffix() goes back to either of them for parentheses and braces. Operator texts are
 * looked up by the numbers the parser stored, so the order of the tables and the parser's
 * numbering must change together.
 */
#include "sdf_generic_names.h"

#include <iterator>

#include "ident_table.h"

namespace {

// Indexed by the result of infix_code() in the parser: SDF_LAND is stored as 9 and picks "_AN".
// Codes 18 and 19, the two XNOR tokens, share one text.
const char* const infix_texts[] = {"_PL", "_MI", "_MU",  "_DI",  "_MOD", "_EQ",  "_EQ3", "_NE",
                                   "_NE3", "_AN", "_OR", "_LT",  "_LE",  "_GT",  "_GE",  "_ANB",
                                   "_ORB", "_XOB", "_XNB", "_XNB", "_RS", "_LS"};
const char* const unary_texts[] = {"_PL", "_MI", "_NT", "_NTB", "_ANB", "_NA", "_ORB", "_NO", "_XOB", "_XNB", "_XNB"};
const char* const comparison_texts[] = {"_EQ", "_EQ3", "_NE", "_NE3"};

// A code outside the table gives an empty text, so a tag one past the last alternative, left by a
// syntax error, adds nothing to the name.
std::string text_at(const char* const* texts, size_t count, int32_t code) {
    return code >= 0 && (size_t)code < count ? texts[code] : "";
}

// "_0" for 'b0 and 'B0, "_1" for 'b1 and 'B1, else "_" and the number.
std::string constant_suffix(const sdf_constant& c) {
    // A number in front of the scalar is dropped: number "1" with scalar 0 gives "_0", not "_1_0".
    if (c.tag == 1 || c.scalar_present) return c.scalar % 2 == 0 ? "_0" : "_1";
    return "_" + c.number;
}

std::string expr_suffix(const sdf_expr& e);

std::string primary_suffix(const sdf_primary& p) {
    switch (p.tag) {
    case 0: {
        const sdf_port_ref& r = p.port_ref;
        if (r.tag == 1) return sdf_ident_text(r.name) + r.left + "TO" + r.right;
        std::string text = "_" + sdf_ident_text(r.scalar.name);
        if (r.scalar.index_present) text += "_" + r.scalar.index;
        return text;
    }
    case 1: return constant_suffix(p.constant);
    case 2: return p.condition ? "_OP" + sdf_condition_suffix(*p.condition) + "_CP" : "";
    case 3: {
        const sdf_concat& c = p.concat;
        std::string text = "_OB";
        if (c.first) text += expr_suffix(*c.first);
        if (c.rest_present && c.second) text += expr_suffix(*c.second);
        if (c.comma_present && c.third) text += "_CM" + expr_suffix(*c.third);
        return text + "_CB";
    }
    default: return "";
    }
}

std::string expr_suffix(const sdf_expr& e) {
    std::string text;
    if (e.operand.operator_present) text += text_at(unary_texts, std::size(unary_texts), e.operand.op);
    text += primary_suffix(e.operand.primary);
    // For a ? b : c the result is "_a_QM_b_CLN_c".
    if (e.selection_present && e.then_operand && e.else_operand)
        text += "_QM" + expr_suffix(*e.then_operand) + "_CLN" + expr_suffix(*e.else_operand);
    return text;
}

}  // namespace

std::string sdf_ident_text(const sdf_ident& name) {
    if (name.tag == 1) return "z0";
    if (name.tag == 2) return "z1";
    return ident_name(name.id);
}

std::string sdf_port_suffix(const sdf_port& port) { return "_" + sdf_ident_text(port.path.last()); }

std::string sdf_edge_suffix(const sdf_port_spec& port, bool timing_check) {
    if (port.tag != 1) return timing_check ? "_noedge" : "";
    static const char* const edges[] = {"_posedge", "_negedge", "_0z", "_z1", "_1z", "_z0"};
    // A numeric edge keeps its own digits, so 01 gives "_01"; it has no entry in the table.
    if (port.edge.tag == 6) return "_" + port.edge.number;
    return text_at(edges, std::size(edges), port.edge.tag);
}

std::string sdf_tchk_cond_suffix(const sdf_port_tchk& port) {
    if (port.tag != 1) return "";
    const sdf_tchk_cond& c = port.condition;
    std::string name = "_" + sdf_ident_text(c.port.name);
    switch (c.tag) {
    case 0: return name;
    case 1: return (c.inversion == 0 ? "_NT" : "_NTB") + name;
    // For en == 1 this gives "_en_EQ_1".
    case 2: return name + text_at(comparison_texts, std::size(comparison_texts), c.comparison) + constant_suffix(c.constant);
    default: return "";
    }
}

std::string sdf_condition_suffix(const sdf_cond_expr& condition) {
    std::string text = expr_suffix(condition.first);
    for (const sdf_cond_step& step : condition.steps)
        text += text_at(infix_texts, std::size(infix_texts), step.op) + expr_suffix(step.operand);
    return text;
}
