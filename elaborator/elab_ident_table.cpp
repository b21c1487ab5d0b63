/*
 * Derives the elaborator's fixed identifiers from the shared predefined_names table, swapping
 * operator words for operator-function names and splicing extra entries in behind xor and xnor.
 * The list is built on the first request and kept from then on; the rules record points into that
 * same list instead of holding a copy.
 */
#include "elab_ident_table.h"

namespace {

// Reserved words that name operators, entered as the operator functions.
const char* operator_function_name(int32_t id) {
    switch (id) {
    case ID_ABS: return "f_abs";
    case ID_AND: return "f_and";
    case ID_NAND: return "f_nand";
    case ID_NOR: return "f_nor";
    case ID_NOT: return "f_not";
    case ID_OR: return "f_or";
    case ID_REM: return "f_rem";
    case ID_XOR: return "f_xor";
    case ID_ROL: return "f_rol";
    case ID_ROR: return "f_ror";
    case ID_SLA: return "f_sla";
    case ID_SLL: return "f_sll";
    case ID_SRA: return "f_sra";
    case ID_SRL: return "f_srl";
    case ID_XNOR: return "f_xnor";
    default: return nullptr;
    }
}

// Entered after xor: the conversion functions.
const predefined_name_t after_xor[] = {{494, IDENT_RESERVED, "f_to_int"}, {495, IDENT_RESERVED, "f_to_real"}};

// Entered after xnor: the operators whose token is a delimiter.
const predefined_name_t after_xnor[] = {
    {TK_DOUBLE_STAR, IDENT_RESERVED, "f_exp"}, {TK_STAR, IDENT_RESERVED, "f_mul"},
    {TK_AMPERSAND, IDENT_RESERVED, "f_cat"},   {TK_PLUS, IDENT_RESERVED, "f_add"},
    {TK_MINUS, IDENT_RESERVED, "f_sub"},       {TK_SLASH, IDENT_RESERVED, "f_div"},
    {TK_EQUAL, IDENT_RESERVED, "f_eq"},        {TK_NOT_EQUAL, IDENT_RESERVED, "f_neq"},
    {TK_LESS, IDENT_RESERVED, "f_lt"},         {TK_GREATER, IDENT_RESERVED, "f_gt"},
    {TK_LESS_EQUAL, IDENT_RESERVED, "f_leq"},  {TK_GREATER_EQUAL, IDENT_RESERVED, "f_geq"}};

std::vector<predefined_name_t> build_fixed_names() {
    std::vector<predefined_name_t> names;
    for (int32_t i = 0; i < predefined_name_count; ++i) {
        predefined_name_t n = predefined_names[i];
        // The id is carried over and only kind and text are replaced, so the xor and xnor tests
        // below still match after the swap.
        if (const char* f = operator_function_name(n.id)) n = {n.id, IDENT_RESERVED, f};
        names.push_back(n);
        // The extra entries go directly behind their row, which shifts what follows: a row after
        // xor sits two places later than in predefined_names, and a row after xnor another twelve.
        if (n.id == ID_XOR) names.insert(names.end(), std::begin(after_xor), std::end(after_xor));
        if (n.id == ID_XNOR) names.insert(names.end(), std::begin(after_xnor), std::end(after_xnor));
    }
    return names;
}

}  // namespace

const std::vector<predefined_name_t>& elab_fixed_names() {
    static const std::vector<predefined_name_t> names = build_fixed_names();
    return names;
}

ident_table_rules_t elab_ident_rules() {
    const std::vector<predefined_name_t>& names = elab_fixed_names();
    // The raw pointer stays valid because the static vector is not changed once it has been built.
    return {names.data(), (int32_t)names.size(), true, true, true, false};
}
