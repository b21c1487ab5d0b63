/*
 * Turns string and bit-string literals into anonymous constants that hold one integer per
 * character and an anonymous array type. Bit strings are first expanded to '0' and '1' characters,
 * so both forms meet in string_literal_constant. There the element type is settled first, because
 * it is the expected type while the characters are looked up; the type expected by the context
 * then supplies the start and direction of the index range.
 */
#include "literals.h"

#include <cstring>
#include <string>

#include "analyzer.h"
#include "attributes.h"
#include "ident_table.h"
#include "lexer.h"
#include "lookup.h"
#include "messages.h"
#include "parse_routines.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "token_sets.h"
#include "types.h"

static bool is_array(const symbol_t* t) {
    return t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY);
}

static int32_t char_id(char c) { return character_id((unsigned char)c); }

static bool enum_has_literal(symbol_t* enumeration, int32_t id) {
    symbol_t* t = strip_subtypes(enumeration);
    // A subtype of an enumeration counts as the enumeration itself; any other type holds no
    // character.
    if (!t || t->kind != SK_ENUM_TYPE) return false;
    for (auto* c = enum_literals(t); c; c = c->next)
        if (c->elem && c->elem->name == id) return true;
    return false;
}

static bool has_every_character(symbol_t* type, const char* text) {
    for (const char* p = text; *p; ++p)
        if (!enum_has_literal(type, char_id(*p))) return false;
    return true;
}

// The element type of a literal without one given: the first type met
// whose literals hold every character, else a character type the context
// expects, else CHARACTER.
static symbol_t* choose_element_type(const char* text) {
    symbol_t* previous = nullptr;
    for (const char* p = text; *p; ++p) {
        symbol_t* t = ident_type(lookup_ident(char_id(*p)));
        // A type equal to the previous character's type has just failed the test against the whole
        // text, so it is not tested again.
        if (t != previous && has_every_character(t, text)) return t;
        previous = t;
    }
    if (type_context) {
        symbol_t* c = strip_subtypes(type_context->elem);
        if (is_array(c)) {
            symbol_t* e = strip_subtypes(array_element(c));
            if (e && e->kind == SK_ENUM_TYPE && (e->flags & 0x1)) return e;
        }
    }
    return find_in_scope(ident_scope(standard_package), ID_CHARACTER);
}

static range_t* integer_range(int32_t left, int32_t right, expr_t* direction) {
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->left = left;
    r->right = right;
    r->left_real = left;
    r->right_real = right;
    r->direction = direction;
    r->base = integer_type;
    return r;
}

symbol_t* string_literal_constant(const char* text, symbol_t* element_type) {
    if (!element_type) element_type = choose_element_type(text);
    int32_t n = (int32_t)strlen(text);

    symbol_t* constant = define_symbol(ID_ANONYMOUS, SK_CONSTANT);
    value_t* v = value_payload(constant);
    v->numbers = static_cast<int32_t*>(alloc_mem(n * (int32_t)sizeof(int32_t)));
    // The element type is expected only while the characters are looked up. It is popped before
    // context_type_match, which needs the context of the literal itself.
    push_type_context(element_type);
    for (int32_t i = 0; i < n; ++i) {
        symbol_t* literal = lookup_ident(char_id(text[i]));
        // A character that denotes no enumeration literal is stored as position 0, so the array
        // keeps one number per character.
        v->numbers[i] = literal && literal->kind == SK_ENUM_LITERAL ? value_payload(literal)->number : 0;
    }
    pop_type_context();
    v->kind = VK_DISCRETE_ARRAY;
    v->number = n;

    symbol_t* type = define_symbol(ID_ANONYMOUS, SK_CONSTRAINED_ARRAY);
    symbol_t* index = new_symbol(SK_SUBTYPE);
    set_subtype_base(index, integer_type);
    // Without an array context the range stays 1 to n; an empty text gives 1 to 0, a null range.
    range_t* range = integer_range(1, n, one_expr);
    set_subtype_constraint(index, range);
    set_array_dimensions(type, 1);
    set_array_element(type, element_type);
    set_array_indexes(type, new_list_cell(index, nullptr));
    v->type = type;
    v->text = static_cast<char*>(alloc_mem(n + 1));
    memcpy(v->text, text, (size_t)n);

    symbol_t* context = context_type_match(type);
    symbol_t* c = strip_subtypes(context);
    if (is_array(c) && array_indexes(c)) {
        // A constrained context passes on the unconstrained type it came from, an unconstrained
        // one passes on itself.
        set_array_unconstrained(type, c->kind == SK_CONSTRAINED_ARRAY ? array_unconstrained(c) : c);
        symbol_t* context_index = array_indexes(c)->elem;
        // The range starts at the left bound of the context's index. Four characters give 0 to 3
        // against 0 to 7, and 7 downto 4 against 7 downto 0. The range is overwritten in place
        // because the index subtype already refers to it.
        if (get_direction(context_index, nullptr)) {
            int64_t left = (int64_t)get_lower(context_index, nullptr);
            *range = *integer_range((int32_t)left, (int32_t)(left + n - 1), one_expr);
        } else {
            int64_t left = (int64_t)get_upper(context_index, nullptr);
            *range = *integer_range((int32_t)left, (int32_t)(left - n + 1), zero_expr);
        }
    }
    if (array_unconstrained(type)) type->flags |= SF_FROM_UNCONSTRAINED;
    return constant;
}

symbol_t* string_literal(Parser& p, set_t* follow) {
    // The text is copied before accept moves past the token that names it.
    std::string text = p.lexer.string(p.token().value);
    accept(p, TK_STRING, follow);
    return string_literal_constant(text.c_str(), nullptr);
}

// Gives -1 for a character outside the base: octal refuses 8 and 9, and only hexadecimal takes
// letters.
static int digit_value(int32_t base_token, char c) {
    if (c >= '0' && c <= '9') {
        int v = c - '0';
        return base_token == TK_BIT_STRING_O && v > 7 ? -1 : v;
    }
    if (base_token == TK_BIT_STRING_X) {
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    }
    return -1;
}

// The caller supplies the buffer: up to four characters per digit and the terminator, as
// bit_string_literal allocates.
void expand_bit_string(int32_t base_token, const char* digits, char* out, bool* valid) {
    *valid = true;
    if (base_token == TK_BIT_STRING_B) {
        strcpy(out, digits);
        return;
    }
    int bits = base_token == TK_BIT_STRING_O ? 3 : 4;
    // Starting at 0 makes an invalid first digit expand to zeros; octal 19 gives 001001, the 9
    // repeating the 1.
    int previous = 0;
    char* o = out;
    for (const char* p = digits; *p; ++p) {
        int v = digit_value(base_token, *p);
        if (v < 0) {
            *valid = false;
            v = previous;  // an invalid digit repeats the previous one
        }
        previous = v;
        // The highest bit comes first: hexadecimal A gives 1010, octal 5 gives 101.
        for (int b = bits - 1; b >= 0; --b) *o++ = (v >> b) & 1 ? '1' : '0';
    }
    *o = '\0';
}

symbol_t* bit_string_literal(Parser& p, set_t* follow) {
    int32_t code = p.token().code;
    if (code != TK_BIT_STRING_B && code != TK_BIT_STRING_O && code != TK_BIT_STRING_X) {
        accept(p, TK_BIT_STRING_X, follow);
        return placeholder_constant;
    }
    std::string digits = p.lexer.string(p.token().value);
    // An underline stands alone between two digits.
    if (!digits.empty() && (digits.front() == '_' || digits.back() == '_' || digits.find("__") != std::string::npos))
        report_error(p.lexer.position(), "C0238 : Misplaced underline in literal");
    strip_underscores(&digits[0]);
    // The underscores were removed inside the buffer, so the length is cut back to the terminator
    // before it sizes the expansion.
    digits.resize(strlen(digits.c_str()));
    accept(p, code, follow);
    std::string expanded(digits.size() * 4 + 1, '\0');
    bool valid;
    expand_bit_string(code, digits.c_str(), &expanded[0], &valid);
    if (!valid) report_error(p.lexer.position(), "C0132 : Invalid digit for based literal");
    // From VHDL-93 on, the characters and the context choose the element type; before that a bit
    // string is an array of BIT.
    return string_literal_constant(expanded.c_str(), vhdl93 ? nullptr : bit_type);
}
