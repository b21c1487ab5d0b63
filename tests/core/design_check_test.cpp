// The check of an elaborated design before lowering: a symbol whose
// payload does not match its kind makes the design file invalid (C0179),
// the file, the symbol and the region it is declared in named on the line
// after; a sound design passes silently.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "design_check.h"
#include "ident_table.h"
#include "payload_access.h"
#include "statement_records.h"
#include "scope_fixture.h"

using namespace fixture;

namespace {

// An INTEGER constant, used below as the dimension argument of an attribute.
symbol_t* number(int32_t n) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    value_payload(c)->kind = VK_DISCRETE;
    value_payload(c)->number = n;
    value_payload(c)->type = integer_type;
    return c;
}

// PREFIX'ATTRIBUTE(ARGUMENT) of a language attribute.
symbol_t* attribute_name(symbol_t* prefix, int32_t attribute_id, expr_t* argument) {
    symbol_t* attribute = new_symbol(SK_ATTRIBUTE);
    attribute->name = attribute_id;
    attribute->flags |= SF_LANGUAGE_ATTR;
    symbol_t* name = new_symbol(SK_ATTRIBUTE_NAME);
    // The prefix may be a type, an object or a process, and the argument may be null. Whether they
    // suit the attribute is not looked at here, which lets the tests build names that do not fit.
    set_name_prefix(name, prefix);
    set_attribute_name_attribute(name, attribute);
    set_attribute_name_parameter(name, argument);
    return name;
}

// An array type of one dimension, its index of INTEGER.
symbol_t* one_dimensional_array() {
    symbol_t* t = new_symbol(SK_CONSTRAINED_ARRAY);
    // The number of dimensions and the length of the index list have to agree: one dimension, one
    // index.
    set_array_dimensions(t, 1);
    set_array_element(t, integer_type);
    set_array_indexes(t, new_list_cell(integer_type, nullptr));
    return t;
}

// The smallest elaborated design that has a nested region: the architecture declares the block u1,
// and u1 declares the generic width. Tests change width, or hang something on the block, and then
// look for u1 in the message.
struct Design {
    symbol_t* package = new_symbol(SK_PACKAGE);
    symbol_t* entity = new_symbol(SK_ENTITY);
    symbol_t* architecture = new_symbol(SK_ARCHITECTURE);
    symbol_t* block = new_symbol(SK_BLOCK);
    symbol_t* width = new_symbol(SK_GENERIC);

    Design() {
        // Each scope must be set before declare is called on it, since declare links into the
        // scope it is given. The two names are there because the messages quote them.
        set_package_scope(package, new_scope());
        set_entity_scope(entity, new_scope());
        set_architecture_scope(architecture, new_scope());
        set_block_scope(block, new_scope());
        block->name = id("u1");
        width->name = id("width");
        value_payload(width)->type = integer_type;
        declare(architecture_scope(architecture), block);
        declare(block_scope(block), width);
    }
    // Links the symbol straight into the front of the scope's list, without any of the checks a
    // real declaration goes through, so damaged symbols can be placed too.
    static void declare(scope_t* scope, symbol_t* s) {
        auto* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
        link->symbol = s;
        link->next = scope->first;
        scope->first = link;
    }
    std::string check(bool* sound, const std::vector<design_code_t>& code = {}) {
        // Cleared so that error_count afterwards is that of this check alone. Without code only
        // the declarations are given to the check; statements come in through the second argument.
        error_count = 0;
        testing::internal::CaptureStdout();
        *sound = check_design("design.zq", package, entity, architecture, code);
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST(DesignCheck, SoundDesignPasses) {
    start_environment();
    // Comes after start_environment because the members call new_symbol while they are initialised
    // and the constructor reads integer_type.
    Design d;
    // Starts as the opposite of the expected answer, so a check that never set it would fail the
    // test. The other tests do the same.
    bool sound = false;
    std::string out = d.check(&sound);
    EXPECT_TRUE(sound) << out;
    EXPECT_EQ(error_count, 0);
}

TEST(DesignCheck, PayloadThatDoesNotMatchItsKindIsAnInvalidDesignFile) {
    struct Case {
        const char* what;
        // Plain function pointers are enough, as the lambdas capture nothing. Each one changes
        // only the generic width, after the sound design has been built.
        void (*spoil)(symbol_t* width);
    } cases[] = {
        {"a value of no known kind", [](symbol_t* w) { value_payload(w)->kind = 7; }},
        {"no payload", [](symbol_t* w) { w->payload = nullptr; }},
        {"a kind out of range", [](symbol_t* w) { w->kind = SK_KIND_COUNT; }},
        {"an alias of no name",
         [](symbol_t* w) {
             w->kind = SK_ALIAS;
             set_alias_name(w, nullptr);
         }},
    };
    for (const Case& c : cases) {
        start_environment();
        Design d;
        c.spoil(d.width);
        bool sound = true;
        std::string out = d.check(&sound);
        // Lowers the whole output so that the comparison does not depend on the case of the
        // message text, which is why the strings searched for below are in lower case.
        for (char& ch : out) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        EXPECT_FALSE(sound) << c.what;
        // One damaged symbol must give one error, not a chain of further ones from code that goes
        // on to read it.
        EXPECT_EQ(error_count, 1) << c.what;
        EXPECT_EQ(out.find("internal error"), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find("c0179 : invalid object file\n"), std::string::npos) << c.what << ": " << out;
        // The text stops after "(kind" because the number differs between cases: one case makes
        // width an alias and another sets a kind out of range.
        EXPECT_NE(out.find("\n  design.zq: width (kind"), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find("declared in u1"), std::string::npos) << c.what << ": " << out;
    }
}

namespace {

// A process "p" calling the procedure "show" with one actual at
// design.vhd:12, its statements in the architecture's.
struct CallingDesign : Design {
    // The procedure is not declared in any scope here, so the check reaches it only through the
    // call statement.
    symbol_t* procedure = new_symbol(SK_SUBPROGRAM);
    symbol_t* process = new_symbol(SK_PROCESS);
    symbol_t* actual = new_symbol(SK_ASSOCIATION);
    // A statement list starts with a head record, and the first real statement is its next. The
    // process has a list of its own, which holds the call.
    stmt_t* body = new_stmt_list();
    stmt_t* call = new_stmt(STMT_PROCEDURE_CALL, id("design.vhd"), 12);

    CallingDesign() {
        procedure->name = id("show");
        process->name = id("p");
        stmt_t* process_statement = new_stmt(STMT_PROCESS, id("design.vhd"), 10);
        set_process_symbol(process_statement, process);
        stmt_t* statements = new_stmt_list();
        statements->next = call;
        set_process_statements(process_statement, statements);
        body->next = process_statement;
        set_procedure_call_subprogram(call, procedure);
        set_procedure_call_actuals(call, new_list_cell(actual, nullptr));
    }
    // Pairs the architecture with its statement list, the form in which check_design takes code.
    std::vector<design_code_t> code() const { return {{architecture, body}}; }
};

}  // namespace

TEST(DesignCheck, CallsWhoseActualsAreAssociationsPass) {
    start_environment();
    CallingDesign d;
    // The actual's expression calls a function with an association too.
    symbol_t* inner = new_symbol(SK_CALL);
    // The inner call sits in the expression of the outer actual, so the check has to go down from
    // statement to association to expression to reach it.
    set_call_subprogram(inner, d.procedure);
    set_call_args(inner, new_list_cell(new_symbol(SK_ASSOCIATION), nullptr));
    set_assoc_expr(d.actual, leaf(inner));
    bool sound = false;
    std::string out = d.check(&sound, d.code());
    EXPECT_TRUE(sound) << out;
    EXPECT_EQ(error_count, 0);
}

// 'LENGTH of a one-dimensional array at its dimension, 'PATH_NAME of a
// process: the attributes a sound design has.
TEST(DesignCheck, AttributesOfTheirPrefixesPass) {
    start_environment();
    CallingDesign d;
    symbol_t* v = new_symbol(SK_VARIABLE);
    set_object_type(v, one_dimensional_array());
    // Both attribute names are operands of one expression, so each has to be visited. Dimension 1
    // is the only one the array has, and 'PATH_NAME is accepted on a process, though 'IMAGE on the
    // same prefix is refused further down.
    set_assoc_expr(d.actual, node(1, leaf(attribute_name(v, ID_LENGTH, leaf(number(1)))),
                                  leaf(attribute_name(d.process, ID_PATH_NAME, nullptr))));
    bool sound = false;
    std::string out = d.check(&sound, d.code());
    EXPECT_TRUE(sound) << out;
    EXPECT_EQ(error_count, 0);
}

// A design file whose check sum was made again after damage: an operand
// of a call's actuals made into a reference to another symbol (as a
// changed byte of the file does) hands lowering a symbol whose payload it
// reads as an association's; an operand made into nothing, or a constant
// whose value kind was changed, leaves lowering nothing it knows.
TEST(DesignCheck, StatementsLoweringCannotReadMakeAnInvalidDesignFile) {
    struct Case {
        const char* what;
        void (*spoil)(CallingDesign& d, symbol_t* variable, symbol_t* odd_constant);
        // Part of the message that must appear. The numbers in it, such as kind 13 for a variable,
        // 16 for a constant and 43 for a process, are values of the symbol kinds, so a change to
        // the order of those kinds means changing these strings too.
        const char* found;
    } cases[] = {
        {"a variable among a procedure call's actuals",
         [](CallingDesign& d, symbol_t* v, symbol_t*) {
             // The sound association stays first and the variable follows it, so the check must go
             // through the whole list.
             set_procedure_call_actuals(d.call, new_list_cell(d.actual, new_list_cell(v, nullptr)));
         },
         "o (kind 13) among the actuals of a call of show in p at design.vhd:12, where only associations belong"},
        {"an actual without payload", [](CallingDesign& d, symbol_t*, symbol_t*) { d.actual->payload = nullptr; },
         "among the actuals of a call of show in p at design.vhd:12, where only associations belong"},
        {"a variable among the actuals of a function call inside an actual",
         [](CallingDesign& d, symbol_t* v, symbol_t*) {
             // Puts the variable one level deeper, in a call within an actual. The message still
             // gives design.vhd:12, the position of the enclosing statement.
             symbol_t* inner = new_symbol(SK_CALL);
             set_call_subprogram(inner, d.procedure);
             set_call_args(inner, new_list_cell(v, nullptr));
             set_assoc_expr(d.actual, node(1, leaf(inner), nullptr));
         },
         "o (kind 13) among the actuals of a call of show in p at design.vhd:12, where only associations belong"},
        {"an operand that names nothing",
         [](CallingDesign& d, symbol_t*, symbol_t*) { set_assoc_expr(d.actual, node(13, leaf(nullptr), nullptr)); },
         "an operand that names nothing in p at design.vhd:12"},
        {"a constant of no known value kind in an actual",
         [](CallingDesign& d, symbol_t*, symbol_t* c) { set_assoc_expr(d.actual, leaf(c)); },
         "k (kind 16) holds a value of no known kind in p at design.vhd:12"},
        {"a process as an operand",
         [](CallingDesign& d, symbol_t*, symbol_t*) { set_assoc_expr(d.actual, leaf(d.process)); },
         "p (kind 43) is no value, as an operand in p at design.vhd:12"},
        {"an empty place among the called procedure's parameters",
         [](CallingDesign& d, symbol_t*, symbol_t*) { set_subprogram_params(d.procedure, new_list_cell(nullptr, nullptr)); },
         "an empty place among the parameters of show, called in p at design.vhd:12"},
        {"an 'IMAGE whose prefix is a process",
         [](CallingDesign& d, symbol_t*, symbol_t*) {
             // A process has no type and no value, so there is nothing of which 'IMAGE could be
             // taken.
             set_assoc_expr(d.actual, leaf(attribute_name(d.process, ID_IMAGE, nullptr)));
         },
         "p (kind 43) as the prefix of 'image in p at design.vhd:12, where a type or an object belongs"},
        {"a 'LENGTH at a dimension its prefix does not have",
         [](CallingDesign& d, symbol_t* v, symbol_t*) {
             // The array has one dimension and the argument asks for the second. The prefix and
             // the argument are sound in themselves; only the two together are wrong.
             set_object_type(v, one_dimensional_array());
             set_assoc_expr(d.actual, leaf(attribute_name(v, ID_LENGTH, leaf(number(2)))));
         },
         "'length of o at a dimension it does not have in p at design.vhd:12"},
        {"a constant of no known value kind as a waveform's delay",
         [](CallingDesign& d, symbol_t* v, symbol_t* c) {
             // s <= o after k when o; in place of the call.
             auto chain = [](void* first, void* second) {
                 auto* link = static_cast<stmt_chain_t*>(alloc_node(sizeof(stmt_chain_t)));
                 link->first = first;
                 link->second = second;
                 return link;
             };
             d.call->kind = STMT_COND_ASSIGN;
             d.call->payload = static_cast<word_t*>(alloc_node(4 * (int32_t)sizeof(word_t)));
             // The inner pair is value and delay, o after k; the outer pair joins it to its
             // condition, again o. The odd constant is therefore reachable only through the delay.
             set_cond_assign_waveforms(d.call, chain(chain(leaf(v), leaf(c)), leaf(v)));
         },
         "k (kind 16) holds a value of no known kind in p at design.vhd:12"},
    };
    for (const Case& c : cases) {
        start_environment();
        CallingDesign d;
        symbol_t* variable = new_symbol(SK_VARIABLE);
        variable->name = id("o");
        symbol_t* odd = new_symbol(SK_CONSTANT);
        odd->name = id("k");
        // The constant is made odd for every case, but this matters only where spoil puts it into
        // the design.
        value_payload(odd)->kind = 7;
        c.spoil(d, variable, odd);
        bool sound = true;
        std::string out = d.check(&sound, d.code());
        EXPECT_FALSE(sound) << c.what;
        EXPECT_EQ(error_count, 1) << c.what;
        EXPECT_EQ(out.find("Internal error"), std::string::npos) << c.what << ": " << out;
        // Matched with its capitals and directly followed by the file name, which pins down both
        // the wording and the start of the second line.
        EXPECT_NE(out.find("C0179 : Invalid object file\n  design.zq: "), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find(c.found), std::string::npos) << c.what << ": " << out;
    }
}

// A port associated with the alias its formal became: the alias stands for
// a part of a signal, or the design file is damaged.
TEST(DesignCheck, PortAliasMustStandForAPartOfASignal) {
    // The same design is built twice and differs only in what the alias's indexed name is a part
    // of: a signal, or the generic width.
    for (bool of_signal : {true, false}) {
        start_environment();
        Design d;
        symbol_t* port = new_symbol(SK_SIGNAL);
        port->name = id("o");
        symbol_t* alias = new_symbol(SK_ALIAS);
        alias->name = id("o");
        symbol_t* part = new_symbol(SK_INDEXED_NAME);
        set_name_prefix(part, of_signal ? new_symbol(SK_SIGNAL) : d.width);
        set_alias_name(alias, part);
        symbol_t* association = new_symbol(SK_ASSOCIATION);
        // The association names the alias and not the port itself, although both are called o, so
        // the check has to follow the alias to the signal behind it.
        set_assoc_name(association, alias);
        set_block_ports(d.block, new_list_cell(port, nullptr));
        set_block_port_map(d.block, new_list_cell(association, nullptr));
        bool sound = !of_signal;
        std::string out = d.check(&sound);
        EXPECT_EQ(sound, of_signal) << out;
        // Kind 19 in the message is the alias and not the port, and the region is the block that
        // owns the port map.
        if (!of_signal) EXPECT_NE(out.find("o (kind 19) declared in u1 stands for a port but for no signal"), std::string::npos) << out;
    }
}
