/*
 * Keeps a side table from design symbols to the code generator's words, and builds IR from it. The
 * setters create a symbol's entry on first use, while the getters only look and answer null or 0
 * for a symbol without one. object_address_expr reads the slot that set_ir_slot filled, so the
 * slot must be set before an address is asked for.
 */
#include "symbol_words.h"

#include <unordered_map>

#include "factory.h"
#include "ir_builder.h"
#include "ir_utils.h"
#include "runtime_decls.h"

namespace {

struct words_t {
    AnnotableObject* ir_slot = nullptr;
    word_t path = 0;
    word_t lowering = 0;
};

// Keyed by the symbol's address, so two symbols of the same name have separate words.
std::unordered_map<const symbol_t*, words_t> words;

const words_t* find(const symbol_t* s) {
    auto it = words.find(s);
    return it == words.end() ? nullptr : &it->second;
}

}  // namespace

AnnotableObject* ir_slot(const symbol_t* s) {
    const words_t* w = find(s);
    return w ? w->ir_slot : nullptr;
}
void set_ir_slot(symbol_t* s, AnnotableObject* node) { words[s].ir_slot = node; }

word_t path_word(const symbol_t* s) {
    const words_t* w = find(s);
    return w ? w->path : 0;
}
void set_path_word(symbol_t* s, word_t value) { words[s].path = value; }

word_t lowering_word(const symbol_t* s) {
    const words_t* w = find(s);
    return w ? w->lowering : 0;
}
void set_lowering_word(symbol_t* s, word_t value) { words[s].lowering = value; }

Expression* object_address_expr(symbol_t* object) {
    AnnotableObject* slot = ir_slot(object);
    if (!slot) return nullptr;
    if (object->flags & SF_ADDRESS_EXPRESSION) {
        auto* address = ir_cast<Expression>(slot);
        // The slot keeps its own expression and each use gets a copy, so that one tree is not
        // linked into several places of the IR.
        return address ? clone_expression(address) : nullptr;
    }
    auto* variable = ir_cast<VariableSymbol>(slot);
    return variable ? IrBuilder(rt.internals->get_symbol_table()).sym_addr(variable) : nullptr;
}

// Takes over all three expressions: folding deletes the condition and the branch not chosen, so
// the caller may go on using only the result.
Expression* select_int(Expression* condition, Expression* first, Expression* second) {
    if (auto* c = ir_cast<IntConstant>(condition)) {
        // A constant whose value is not a C int counts as nonzero and selects the first
        // expression.
        bool chosen_first = !c->get_value().is_c_int() || c->get_value().c_int() != 0;
        delete_ir_object(condition);
        delete_ir_object(chosen_first ? second : first);
        return chosen_first ? first : second;
    }
    Symbol* entry = runtime_entry("_select_int");
    auto* procedure = ir_cast<ProcedureSymbol>(entry);
    auto* call = create_call_expression(rt.env, rt.int_type,
                                        create_symbol_address_expression(
                                            rt.env, get_pointer_type_to(procedure->get_type()), procedure));
    // As call arguments both branches are evaluated whatever the condition is, unlike those of a
    // real conditional expression.
    call->append_argument(condition);
    call->append_argument(first);
    call->append_argument(second);
    return call;
}
