// Developer tool: prints an elaborated design file as text, for the tests
// and for looking at files by hand. It reads the file with the readers that
// the tools taking this file as input use (the object reader for the
// symbol part, read_design_units for the code stream), then prints
//
//   unit <kind> <name>                 one line per unit, in file order
//     object <name>                    a package's objects, in list order
//   code                               then one line per unit section:
//   <tag-name> <name>                  and its statements, indented:
//     <kind-name> <file>:<line> field=value ...
//
// Operands print as their names, literals as their values (#1, #1e+06,
// "text", #(1e+06,2e+06) for arrays of reals), other anonymous symbols as
// <kN> with their kind N, expression trees as (op left right), lists in
// brackets. A block with a generic map shows its actuals (generics=[..]).
//
//   zqdump [-v] <file>
//
// With -v, each unit line is followed by the named constants the unit
// declares with their values ("  constant <name> = <value>"; arrays as
// #(e,e,...), records as {e,e,...}), to show what elaboration computed.
//
// Exit code 0 when the whole file was read, 1 otherwise (the reader's
// message names the file).
#include <cstdio>
#include <string>
#include <vector>

#include "binary_records.h"
#include "design_file_check.h"
#include "elab_messages.h"
#include "elab_ident_table.h"
#include "elaborator.h"
#include "ident_table.h"
#include "messages.h"
#include "object_reader.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "static_values.h"
#include "statement_io.h"
#include "unit_loader.h"

namespace {

// Declared ahead because literal() calls it before its definition further down.
std::string value_text(const value_t* v);

// An anonymous constant is a literal: its value, as #number, #real,
// "text" or #(r,r,...) for arrays of reals; other values as <k16>.
std::string literal(const symbol_t* s) {
    // The payload of a constant is read as a value_t without a null test here; sym() makes that
    // test before it calls.
    const auto* v = reinterpret_cast<const value_t*>(s->payload);
    switch (v->kind) {
    // Discrete arrays, records and composite arrays fall to the default although value_text() can
    // print them, so as operands they show as the fixed text <k16>; the -v constant lines give
    // their contents.
    case VK_DISCRETE: case VK_PHYSICAL: case VK_REAL: case VK_STRING: case VK_REAL_ARRAY: case VK_PHYSICAL_ARRAY:
        return value_text(v);
    default: return "<k16>";
    }
}

// The tests run from most to least specific: a null pointer gives "-", a name wins over a value,
// so a named constant prints its name and not its number, and an anonymous symbol that has no
// literal falls back to its kind.
std::string sym(const symbol_t* s) {
    if (!s) return "-";
    if (s->name != ID_ANONYMOUS) return ident_name(s->name);
    if (s->kind == SK_CONSTANT && s->payload) return literal(s);
    return "<k" + std::to_string(s->kind) + ">";
}

std::string tree(const expr_t* e) {
    if (!e) return "-";
    // Operator 0 marks a leaf, whose symbol is in leaf; other operators recurse into both sides.
    // Operator 5 over a and the literal 1 gives "(op5 a #1)", and with negated set "-(op5 a #1)".
    // A missing side prints as "-", so an operator with one operand still shows two positions.
    std::string text = e->op == 0 ? sym(e->leaf) : "(op" + std::to_string(e->op) + " " + tree(e->left) + " " + tree(e->right) + ")";
    return e->negated ? "-" + text : text;
}

std::string operands(const list_cell_t* first) {
    std::string text = "[";
    // A cell with a null element still prints "-", which keeps the later operands in their
    // positions; an empty list gives "[]".
    for (const list_cell_t* c = first; c; c = c->next) text += (c == first ? "" : " ") + sym(c->elem);
    return text + "]";
}

// The actuals of a generic or port map: names and literals, expressions,
// "open".
std::string actuals(const list_cell_t* first) {
    std::string text = "[";
    for (const list_cell_t* c = first; c; c = c->next) {
        const symbol_t* a = c->elem;
        text += c == first ? "" : " ";
        // Elements that are not associations, or have no payload, print as plain symbols. For an
        // association, payload word 1 picks the form: 3 is open, 2 means an expression tree in
        // word 2, and other values mean a symbol in word 3.
        if (!a || a->kind != SK_ASSOCIATION || !a->payload) text += sym(a);
        else if (a->payload[1] == 3) text += "open";
        else if (a->payload[1] == 2) text += tree(word_at<expr_t>(a->payload, 2));
        else text += sym(word_at(a->payload, 3));
    }
    return text + "]";
}

std::string choices(const choice_t* first) {
    std::string text = "[";
    for (const choice_t* c = first; c; c = c->next) {
        if (c != first) text += " ";
        // The kind decides which field is valid to read, symbol or expr. A range prints as the
        // bare word without its bounds, and a kind not tested here prints as "others".
        if (c->kind == CHOICE_SIMPLE) text += sym(c->symbol);
        else if (c->kind == CHOICE_EXPR) text += tree(c->expr);
        else if (c->kind == CHOICE_RANGE) text += "range";
        else text += "others";
    }
    return text + "]";
}

// The first and second pointers of a stmt_chain_t are untyped, and their meaning depends on the
// statement that owns the chain. Here both are expressions, joined by "@"; a null second one
// prints as "-", so a single element 1 reads "[#1@-]". Passing a chain from another place, such as
// the branches of an if, would misread memory.
std::string waveform(const stmt_chain_t* first) {
    std::string text = "[";
    for (const stmt_chain_t* c = first; c; c = c->next)
        text += (c == first ? "" : " ") + tree(static_cast<expr_t*>(c->first)) + "@" + tree(static_cast<expr_t*>(c->second));
    return text + "]";
}

const char* kind_name(int32_t kind) {
    switch (kind) {
    case STMT_WAIT: return "wait";
    case STMT_ASSERT: return "assert";
    case STMT_REPORT: return "report";
    case STMT_SIGNAL_ASSIGN: return "signal_assign";
    case STMT_VARIABLE_ASSIGN: return "variable_assign";
    case STMT_PROCEDURE_CALL: return "procedure_call";
    case STMT_IF: return "if";
    case STMT_CASE: return "case";
    case STMT_NEXT: return "next";
    case STMT_EXIT: return "exit";
    case STMT_RETURN: return "return";
    case STMT_NULL: return "null";
    case STMT_PROCESS: return "process";
    case STMT_LOOP: return "loop";
    case STMT_GENERATE: return "generate";
    case STMT_BLOCK: return "block";
    case STMT_SUBPROGRAM_BODY: return "subprogram_body";
    case STMT_COND_ASSIGN: return "cond_assign";
    case STMT_SELECTED_ASSIGN: return "selected_assign";
    case STMT_REMOVED: return "removed";
    case STMT_INSTANCE_BINDING: return "instance_binding";
    case STMT_INSTANCE_REF: return "instance_ref";
    default: return "?";
    }
}

// print_stmt() and print_list() call each other to walk nested statements, so one of them has to
// be declared first.
void print_list(const stmt_t* list, int depth);

std::string value_text(const value_t* v) {
    if (!v) return "-";
    char buf[64];
    std::string text;
    switch (v->kind) {
    // For a scalar, number is the value itself; in the array and record cases below it is the
    // element count.
    case VK_DISCRETE: return "#" + std::to_string(v->number);
    case VK_PHYSICAL: case VK_REAL:
        // %g keeps six significant digits: 1000000 prints as #1e+06 and 1234567 as #1.23457e+06,
        // so values that differ further down print alike.
        snprintf(buf, sizeof buf, "#%g", value_as_double(v));
        return buf;
    case VK_STRING: return std::string("\"") + (v->text ? v->text : "") + "\"";
    case VK_DISCRETE_ARRAY:
        // A null element pointer ends the loop at once and gives "#()", whatever the count says.
        for (int32_t i = 0; v->numbers && i < v->number; ++i) text += (i ? "," : "") + std::to_string(v->numbers[i]);
        return "#(" + text + ")";
    case VK_REAL_ARRAY: case VK_PHYSICAL_ARRAY:
        for (int32_t i = 0; v->reals && i < v->number; ++i) {
            // The separator is part of the format, so the elements 1e6 and 2e6 add "1e+06" and
            // then ",2e+06". The buffer is reused for each element, which is why it is appended
            // before the next round.
            snprintf(buf, sizeof buf, "%s%g", i ? "," : "", v->reals[i]);
            text += buf;
        }
        return "#(" + text + ")";
    case VK_RECORD: case VK_COMPOSITE_ARRAY:
        // In these kinds the entries of numbers are addresses of further value_t objects, so each
        // is cast back and printed by recursion. A record of 1 and an inner record of 2 and 3
        // gives "{#1,{#2,#3}}"; a null entry gives "-".
        for (int32_t i = 0; v->numbers && i < v->number; ++i)
            text += (i ? "," : "") + value_text(reinterpret_cast<const value_t*>(v->numbers[i]));
        return "{" + text + "}";
    default: return "?";
    }
}

// The named constants of a unit's declaration list, with their values.
void print_unit_constants(symbol_t* unit) {
    // A unit without a payload is not asked for its scope; decls stays null and the loop does not
    // run.
    scope_t* decls = unit->payload ? ident_scope(unit) : nullptr;
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        // Constants without a payload have no value to show and are left out, as are anonymous
        // ones, which have no name for the line.
        if (s && s->kind == SK_CONSTANT && s->name != ID_ANONYMOUS && s->payload)
            printf("  constant %s = %s\n", ident_name(s->name), value_text(reinterpret_cast<value_t*>(s->payload)).c_str());
    }
}

// Builds the statement's line field by field, prints it after the switch, then prints the nested
// list if a case set body. The payload is an array of words whose layout depends on the kind, so
// each case must read its words with the types that kind stores.
void print_stmt(const stmt_t* s, int depth) {
    const word_t* p = s->payload;
    std::string indent(2 * depth, ' ');
    // A file of 0 means no file name is known and prints as "-".
    std::string line = indent + kind_name(s->kind) + " " + (s->file ? ident_name(s->file) : "-") + ":" +
                       std::to_string(s->line);
    // Appends to line at once, so the order of the calls is the order of the fields in the output.
    auto field = [&](const char* name, const std::string& value) { line += std::string(" ") + name + "=" + value; };
    const stmt_t* body = nullptr;
    switch (s->kind) {
    case STMT_WAIT:
        // Absent clauses still print, so a bare wait ends in "on=[] until=- for=-".
        field("on", operands(word_at<list_cell_t>(p, 0)));
        field("until", tree(word_at<expr_t>(p, 1)));
        field("for", tree(word_at<expr_t>(p, 2)));
        break;
    case STMT_ASSERT:
        field("condition", tree(word_at<expr_t>(p, 0)));
        field("report", tree(word_at<expr_t>(p, 1)));
        field("severity", tree(word_at<expr_t>(p, 2)));
        break;
    case STMT_REPORT:
        field("report", tree(word_at<expr_t>(p, 0)));
        field("severity", tree(word_at<expr_t>(p, 1)));
        break;
    case STMT_SIGNAL_ASSIGN:
        field("target", sym(word_at(p, 2)));
        // Word 0 is a plain number here, not a pointer, so it is printed raw.
        field("mechanism", std::to_string(p[0]));
        field("reject", tree(word_at<expr_t>(p, 1)));
        field("waveform", waveform(word_at<stmt_chain_t>(p, 3)));
        break;
    case STMT_VARIABLE_ASSIGN:
        field("target", sym(word_at(p, 0)));
        field("value", tree(word_at<expr_t>(p, 1)));
        break;
    case STMT_PROCEDURE_CALL:
        field("procedure", sym(word_at(p, 0)));
        field("actuals", operands(word_at<list_cell_t>(p, 1)));
        break;
    case STMT_NEXT: case STMT_EXIT:
        field("loop", sym(word_at(p, 0)));
        field("when", tree(word_at<expr_t>(p, 1)));
        break;
    case STMT_RETURN:
        field("type", sym(word_at(p, 0)));
        field("value", tree(word_at<expr_t>(p, 1)));
        break;
    case STMT_IF:
    case STMT_CASE: {
        if (s->kind == STMT_IF) {
            field("condition", tree(word_at<expr_t>(p, 0)));
        } else {
            field("selector", tree(word_at<expr_t>(p, 0)));
            field("type", sym(word_at(p, 1)));
        }
        // The line goes out before the branches, because their markers and statements must follow
        // it. That is also why this case returns instead of breaking, which would print the line a
        // second time.
        printf("%s\n", line.c_str());
        if (s->kind == STMT_IF) {
            printf("%s  then\n", indent.c_str());
            // The marker "then" stands one level below the if, so the statements go two levels
            // down to sit beneath it.
            print_list(word_at<stmt_t>(p, 1), depth + 2);
        }
        // Word 2 holds the branch chain for both kinds, with the statement list in second. The
        // first pointer is a condition for an if but a choice list for a case, hence the two
        // casts.
        for (const stmt_chain_t* c = word_at<stmt_chain_t>(p, 2); c; c = c->next) {
            // A null condition marks the else branch; tree() turns it into "-", so that line reads
            // "else -".
            if (s->kind == STMT_IF)
                printf("%s  %s %s\n", indent.c_str(), c->first ? "elsif" : "else", tree(static_cast<expr_t*>(c->first)).c_str());
            else
                printf("%s  when %s\n", indent.c_str(), choices(static_cast<choice_t*>(c->first)).c_str());
            print_list(static_cast<stmt_t*>(c->second), depth + 2);
        }
        return;
    }
    case STMT_PROCESS:
        field("process", sym(word_at(p, 0)));
        field("sensitivity", operands(word_at<list_cell_t>(p, 1)));
        body = word_at<stmt_t>(p, 2);
        break;
    case STMT_LOOP: case STMT_GENERATE:
        field("label", sym(word_at(p, 0)));
        field("condition", tree(word_at<expr_t>(p, 1)));
        field("parameter", sym(word_at(p, 2)));
        field("subtype", sym(word_at(p, 4)));
        body = word_at<stmt_t>(p, 5);
        break;
    case STMT_BLOCK: {
        const symbol_t* block = word_at(p, 0);
        field("block", sym(block));
        field("instance", sym(word_at(p, 1)));
        // The field is left out when the block has no generic map. actuals() is used so that
        // associations show their expression or "open" instead of a symbol.
        if (block && block->payload && block->payload[3]) field("generics", actuals(word_at<list_cell_t>(block->payload, 3)));
        body = word_at<stmt_t>(p, 2);
        break;
    }
    case STMT_COND_ASSIGN:
        field("target", sym(word_at(p, 2)));
        field("options", std::to_string(p[0]));
        field("reject", tree(word_at<expr_t>(p, 1)));
        // Each chain cell pairs a waveform chain with its condition, giving for example
        // "waveforms=[[a@-] when c; [b@-] when -]", where the last one has no condition.
        line += " waveforms=[";
        for (const stmt_chain_t* c = word_at<stmt_chain_t>(p, 3); c; c = c->next)
            line += waveform(static_cast<stmt_chain_t*>(c->first)) + " when " + tree(static_cast<expr_t*>(c->second)) + (c->next ? "; " : "");
        line += "]";
        break;
    case STMT_SELECTED_ASSIGN:
        field("target", sym(word_at(p, 3)));
        field("options", std::to_string(p[0]));
        field("selector", tree(word_at<expr_t>(p, 1)));
        field("type", sym(word_at(p, 4)));
        field("reject", tree(word_at<expr_t>(p, 2)));
        line += " waveforms=[";
        // As in the conditional form, but second holds a choice list instead of an expression, so
        // an alternative reads "[a@-] when [#1]".
        for (const stmt_chain_t* c = word_at<stmt_chain_t>(p, 5); c; c = c->next)
            line += waveform(static_cast<stmt_chain_t*>(c->first)) + " when " + choices(static_cast<choice_t*>(c->second)) + (c->next ? "; " : "");
        line += "]";
        break;
    case STMT_INSTANCE_BINDING: {
        const symbol_t* block = word_at(p, 0);
        field("block", sym(block));
        field("architecture", sym(word_at(p, 1)));
        if (block) field("ports", operands(word_at<list_cell_t>(block->payload, 4)));
        break;
    }
    case STMT_INSTANCE_REF: {
        // The words are the other way round from the binding above: the architecture is in word 0
        // and the block in word 1.
        const symbol_t* block = word_at(p, 1);
        field("architecture", sym(word_at(p, 0)));
        field("instance", sym(block));
        if (block) {
            field("generics", operands(word_at<list_cell_t>(block->payload, 3)));
            field("ports", operands(word_at<list_cell_t>(block->payload, 4)));
        }
        break;
    }
    // Kinds without operands to show, such as null and removed, print just their name and
    // position.
    default:
        break;
    }
    printf("%s\n", line.c_str());
    if (body) print_list(body, depth + 1);
}

void print_list(const stmt_t* list, int depth) {
    // The node passed in is a list head and is not printed; the statements start at its next. A
    // null list prints nothing, so callers need not test for an empty branch.
    for (const stmt_t* s = list ? list->next : nullptr; s; s = s->next) print_stmt(s, depth);
}

const char* unit_kind_name(int32_t kind) {
    switch (kind) {
    case SK_SUBPROGRAM: return "subprogram";
    case SK_ARCHITECTURE: return "architecture";
    case SK_ENTITY: return "entity";
    case SK_CONFIGURATION: return "configuration";
    case SK_PACKAGE: return "package";
    default: return "unit";
    }
}

// The objects a package declares (variables, constants, signals, files), in
// the order of its declaration list.
void print_package_objects(symbol_t* package) {
    for (decl_link_t* l = ident_scope(package)->first; l; l = l->next) {
        symbol_t* s = l->symbol;
        // Other declarations in the package's scope, such as types and subprograms, are passed
        // over.
        if (s && (s->kind == SK_VARIABLE || s->kind == SK_CONSTANT || s->kind == SK_SIGNAL || s->kind == SK_FILE_OBJECT))
            printf("  object %s\n", sym(s).c_str());
    }
}

// Reads in the order of the file: symbols first, then the code stream, whose statements refer to
// them. Returns the exit code; failures inside the readers leave by exception instead.
int dump(const char* path, bool values) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "zqdump: cannot open %s\n", path);
        return 1;
    }
    context_text = path;  // every reader message names the file
    object_file_being_read = path;
    // Only a file whose check holds is read; its records end before it.
    FILE* records = open_checked_design_records(f);
    if (!records) {
        fclose(f);
        // The lines below use records without a test, so this call must not return.
        invalid_object_file();
    }
    // The readers take no stream argument, so this global has to be set before load_object_file()
    // and stay open until read_design_units() is done.
    object_stream = records;
    scope_t* units = load_object_file();
    // The unit list holds the file's units in reverse order.
    std::vector<symbol_t*> in_file_order;
    // Inserting at the front undoes the reversal: a list C, B, A becomes A, B, C.
    for (decl_link_t* l = units->first; l; l = l->next) in_file_order.insert(in_file_order.begin(), l->symbol);
    for (symbol_t* s : in_file_order) {
        printf("unit %s %s\n", unit_kind_name(s->kind), sym(s).c_str());
        if (s->kind == SK_PACKAGE) print_package_objects(s);
        if (values) print_unit_constants(s);
    }

    printf("code\n");
    std::vector<unit_node*> nodes;
    // The code sections are turned round in the same way, so they come out in the reverse of the
    // order in which the reader links them.
    for (unit_node* n = read_design_units(); n; n = n->next) nodes.insert(nodes.begin(), n);
    for (unit_node* n : nodes) {
        printf("%s %s\n", unit_kind_name(n->symbol->kind), sym(n->symbol).c_str());
        print_list(n->statements, 1);
    }
    // One more read must hit the end; a byte here means that the readers stopped early. The dump
    // has been printed by then, so only the message and the exit code tell.
    int extra = fgetc(records);
    fclose(records);
    fclose(f);
    // Cleared so that the global does not keep pointing at a closed stream.
    object_stream = nullptr;
    if (extra != EOF) {
        fprintf(stderr, "zqdump: %s: bytes after the end of the code stream\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is compared only when there are two arguments.
    bool values = argc == 3 && std::string(argv[1]) == "-v";
    if (argc != 2 && !values) {
        fprintf(stderr, "usage: zqdump [-v] <file.zq>\n");
        // Wrong usage has its own code, apart from the 1 for a file that could not be read.
        return 2;
    }
    install_elab_variant();
    try {
        init_memory();
        init_predefined_names();
        init_scopes();
        build_standard();
        // Makes the names of the standard package visible; it needs standard_package, so it comes
        // after build_standard().
        push_scope(ident_scope(standard_package), standard_package);
        // The file is the last argument in both forms: argv[1] without -v, argv[2] with it.
        return dump(argv[argc - 1], values);
    } catch (const fatal_exit&) {
        // A fatal error in a reader or in the setup ends here; lines printed before it remain in
        // the output.
        return 1;
    }
}
