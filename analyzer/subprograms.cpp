// Subprograms, signatures, packages, package bodies and the end-of-unit
// check.
#include "subprograms.h"

#include "aggregate_parser.h"
#include "binary_records.h"
#include "code_files.h"
#include "entities.h"
#include "expressions.h"
#include "ident_table.h"
#include "interfaces.h"
#include "lexer.h"
#include "libraries.h"
#include "library_update.h"
#include "messages.h"
#include "names.h"
#include "object_declarations.h"
#include "object_header.h"
#include "operand_encoding.h"
#include "configurations.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "semantic_checks.h"
#include "statement_records.h"
#include "token_sets.h"
#include "types.h"

// ---- designators and signatures ----

// A subprogram designator: an identifier, or a string that names an
// operator or else becomes a new identifier. *is_operator tells which
// string form was read.
static int32_t designator(Parser& p, set_t* follow, bool* string_designator, bool* is_operator) {
    *string_designator = false;
    *is_operator = false;
    if (p.token().code == TK_STRING) {
        *string_designator = true;
        // A result of 500 means the text names no operator. The string then becomes an ordinary
        // identifier through define_string, which takes no argument and works from the lexer's own
        // state, so this has to happen before accept moves past the token.
        int32_t id = operator_symbol_id(p.lexer.string(token_value()));
        if (id == 500)
            id = p.lexer.define_string();
        else
            *is_operator = true;
        accept(p, TK_STRING, follow);
        return id;
    }
    // A negative id means no name could be read; ID_ANONYMOUS stands in so that callers can define
    // a symbol and go on parsing.
    int32_t id = accept_name(p, follow);
    return id < 0 ? ID_ANONYMOUS : id;
}

// Parses a bracketed signature and keeps the parameter types in source order. For example, [bit,
// integer return boolean] gives the list bit, integer and the result boolean, while [return bit]
// skips the loop and sets only the result.
signature_t* signature(Parser& p, set_t* follow) {
    auto* s = static_cast<signature_t*>(alloc_mem(sizeof(signature_t)));
    follow_set f(follow, {TK_RBRACKET, TK_COMMA, ID_RETURN});
    accept(p, TK_LBRACKET, f);
    // Points at the link to fill next, so the first cell needs no special case and appending never
    // walks the list.
    list_cell_t** tail = &s->types;
    if (p.token().code == TK_NAME) {
        for (;;) {
            *tail = new_list_cell(type_mark(p, f), nullptr);
            tail = &(*tail)->next;
            if (p.token().code != TK_COMMA) break;
            accept(p, TK_COMMA, f);
        }
    }
    if (p.token().code == ID_RETURN) {
        accept(p, ID_RETURN, f);
        s->result = type_mark(p, f);
    }
    accept(p, TK_RBRACKET, follow);
    return s;
}

// Copies the structure only: the target shares the list cells of the freshly parsed signature, and
// whatever it held before is overwritten.
void signature_into(Parser& p, signature_t* target, set_t* follow) { *target = *signature(p, follow); }

// ---- subprograms ----

bool begins_subprogram(Parser& p) {
    // PURE and IMPURE begin a subprogram only in VHDL-93 mode. The declarative item routines ask
    // this first and leave the tokens for subprogram_specification to consume.
    return p.token().code == ID_FUNCTION || p.token().code == ID_PROCEDURE ||
           (vhdl93 && (p.token().code == ID_PURE || p.token().code == ID_IMPURE));
}

// The parameter list between parentheses, declared in `scope`.
static list_cell_t* formal_parameters(Parser& p, scope_t* scope, bool function, set_t* follow) {
    // The parameters are declared in the scope that the caller later attaches to the subprogram
    // and, for a body, pushes again. The subprogram's symbol does not exist yet, so a placeholder
    // owns the scope for now. It is popped before the return type is parsed.
    push_scope(scope, placeholder_constant);
    follow_set f(follow, {TK_RPAREN});
    accept(p, TK_LPAREN, f);
    list_cell_t* params = interface_list(p, SK_VARIABLE, f);
    // Limits C0064 to one report per parameter list, however many parameters have a wrong mode.
    bool reported = false;
    for (list_cell_t* c = params; c; c = c->next) {
        symbol_t* param = c->elem;
        if (function && (param->flags & SF_MODE) != 1 && !reported) {
            report_error(p.lexer.position(), "C0064 : Function parameters must be mode IN");
            reported = true;
        }
        if (param->kind == SK_SIGNAL && (param->flags & SF_MODE) != 2) param->flags |= SF_KEY_IS_NAME;
    }
    accept(p, TK_RPAREN, follow);
    pop_scope();
    return params;
}

// Parses the header up to, but not including, the semicolon or IS, and returns its symbol. A
// header matching a local subprogram in designator, parameters and result yields that existing
// symbol, which is how a body meets its earlier declaration. Attaching the scope is left to the
// caller. Without FUNCTION or PROCEDURE the result is placeholder_subprogram, which callers must
// test for.
symbol_t* subprogram_specification(Parser& p, set_t* follow, scope_t* scope) {
    follow_set f(follow, {TK_LPAREN, ID_RETURN, ID_IS});
    bool marked = false, impure = false;
    if (vhdl93 && (p.token().code == ID_PURE || p.token().code == ID_IMPURE)) {
        marked = true;
        impure = p.token().code == ID_IMPURE;
        accept(p, p.token().code, f);
    }
    bool function;
    if (p.token().code == ID_FUNCTION) {
        function = true;
        accept(p, ID_FUNCTION, f);
    } else if (p.token().code == ID_PROCEDURE) {
        function = false;
        // The error does not stop the parse; the procedure is still read and defined.
        if (marked) report_error(p.lexer.position(), "C0049 : Syntax error, NOT expecting PURE or IMPURE");
        accept(p, ID_PROCEDURE, f);
    } else {
        syntax_error(p, f, EXPECTING, ID_FUNCTION);
        return placeholder_subprogram;
    }
    bool string_designator, is_operator;
    int32_t id = designator(p, f, &string_designator, &is_operator);
    list_cell_t* params = nullptr;
    if (p.token().code == TK_LPAREN) params = formal_parameters(p, scope, function, f);
    symbol_t* result = nullptr;
    if (function) {
        accept(p, ID_RETURN, f);
        result = type_mark(p, f);
    }
    symbol_t* s = find_local_subprogram(id, params, result);
    if (s) {
        // The parameters of the newest header replace the earlier ones, because the caller
        // attaches the scope in which these were just declared.
        set_subprogram_params(s, params);
        if (impure) s->flags |= 0x1;
        return s;
    }
    s = define_symbol_nocheck(id, SK_SUBPROGRAM);
    // A null scope marks a symbol that has just been created. Callers take a non-null scope as the
    // sign that the subprogram was declared before.
    set_subprogram_scope(s, nullptr);
    set_subprogram_params(s, params);
    set_subprogram_result(s, result);
    // The running counter gives overloads of one name different keys, for instance 7 and 8 for two
    // functions with the same designator.
    set_subprogram_signature_key(s, p.next_signature_key++);
    // Bit 0x1 means not pure: procedures have it from the start, functions only when marked
    // IMPURE. subprogram_body derives the purity of its region from it.
    if (!function || impure) s->flags |= 0x1;
    return s;
}

// The body of a subprogram declared by a package of another object file
// (a package body analysed from its own design file) is written with a
// symbol of this file: an object file holds the records of its own symbols
// only, and the body's parameters and declarations go with it. The
// elaborator finds it by the package's file, its name, owner and signature
// key, as it finds a body analysed with its package.
static symbol_t* own_body_symbol(symbol_t* declared) {
    // The new node's id is saved before the structure copy and put back afterwards, so the body
    // has an identity of its own while name, flags and kind come from the declaration.
    symbol_t* body = new_symbol_node();
    int32_t id = body->id;
    *body = *declared;
    body->id = id;
    // The caller goes on to set a scope, parameters' region and level on the body, so it needs a
    // payload separate from the declaration's.
    copy_payload(body);
    // Library 0 stands for the object file being written; the test in subprogram_item relies on
    // the same meaning.
    body->library = 0;
    // The copied flags describe the declaration's record. Left set, they would make the body's
    // symbol look already written, or in the middle of being written, in this file.
    body->flags &= ~(uint32_t)(SF_WRITTEN | SF_WRITING);
    return body;
}

// Handles both forms after the common header: a semicolon ends a plain declaration, anything else
// is parsed as a body. The duplicate text is the message for a repeated declaration, and
// wait_allowed is passed on to the body.
void subprogram_item(Parser& p, int32_t wait_allowed, const char* duplicate, set_t* follow) {
    scope_t* scope = new_scope();
    symbol_t* s = subprogram_specification(p, follow, scope);
    if (s == placeholder_subprogram) return;
    if (p.token().code != TK_SEMICOLON) {
        // Kept because s may be replaced by a copy, while the scope of the package still holds the
        // declared symbol.
        symbol_t* declared = s;
        if (p.regions.inside({RegionKind::package_body}) && s->library != 0) s = own_body_symbol(s);
        set_subprogram_scope(s, scope);
        push_scope(scope, s);
        subprogram_body(p, wait_allowed, s, follow);
        pop_scope();
        // Bit 0x20 says that a body exists. It must reach the declared symbol, since
        // check_unit_completeness walks the package scope and would otherwise report C0150 for a
        // subprogram whose body went to the copy.
        declared->flags |= s->flags & 0x20;
    } else {
        // With "function f return bit;" written twice, the second header finds the first symbol,
        // whose scope is already set, and is reported here.
        if (subprogram_scope(s)) report_error(p.lexer.position(), duplicate);
        set_subprogram_scope(s, scope);
        accept(p, TK_SEMICOLON, follow);
    }
}

// The form for package declarations, where no body may follow: an IS after the header fails at the
// accept of the semicolon.
void subprogram_declaration(Parser& p, set_t* follow) {
    scope_t* scope = new_scope();
    symbol_t* s = subprogram_specification(p, follow, scope);
    if (s == placeholder_subprogram) return;
    if (subprogram_scope(s)) report_error(p.lexer.position(), "C0059 : Duplicate subprogram declaration");
    set_subprogram_scope(s, scope);
    accept(p, TK_SEMICOLON, follow);
}

// Parses from IS to the closing semicolon. The caller must have attached and pushed the scope of
// s, so that parameters and local declarations are visible to the statements.
void subprogram_body(Parser& p, int32_t wait_allowed, symbol_t* s, set_t* follow) {
    bool function = subprogram_result(s) != nullptr;
    // Bodies nest: the outermost is level 1.
    int32_t level = p.regions.count(RegionKind::subprogram_body) + 1;
    // Created after the level is counted, so an outermost body gets 0 + 1 = 1 and a body nested in
    // it gets 2.
    RegionGuard region(RegionKind::subprogram_body);
    region.frame().pure = function && !(s->flags & 0x1);
    // A second body is only warned about and is still compiled. The bit is tested before it is
    // set, and own_body_symbol copies it along, so the test also works for a body written with its
    // own symbol.
    if (s->flags & 0x20) report_warning(p.lexer.token_position(), "Warning C0003 : Subprogram with identical signature already defined");
    s->flags |= 0x20;
    region.frame().function_result = subprogram_result(s);
    set_subprogram_level(s, level);
    // Use clauses in the declarative part hold only until the end of this body, where the matching
    // restore drops them.
    save_use_scopes();
    follow_set f(follow, {ID_BEGIN, ID_END, TK_SEMICOLON});
    accept(p, ID_IS, f);
    // Functions may not wait. Nested subprograms inherit this value, so a procedure declared
    // inside a function gets 0 as well.
    int32_t inner_wait = function ? 0 : wait_allowed;
    while (set_member(&token_sets().first_subprogram_declarative_item, p.token().code)) subprogram_declarative_item(p, inner_wait, f);
    accept(p, ID_BEGIN, f);
    // The record starts only after the declarative part. The records of nested bodies are
    // therefore complete before this one begins and never fall inside its statement list.
    if (code_file) {
        bprintf(code_file, "%d,%d,", (int32_t)UNIT_SUBPROGRAM_BODY, 0);
        dump_expr(s);
    }
    region.frame().in_statements = true;
    statement_list(p, inner_wait, f);
    region.frame().in_statements = false;
    if (code_file) write_list_end(code_file);
    {
        follow_set g(follow, {TK_SEMICOLON, TK_NAME, TK_STRING, ID_FUNCTION, ID_PROCEDURE});
        accept(p, ID_END, g);
        // Accepting the keyword that fits the subprogram, not the one found, makes "end procedure"
        // after a function a syntax error.
        if (vhdl93 && (p.token().code == ID_PROCEDURE || p.token().code == ID_FUNCTION))
            accept(p, function ? ID_FUNCTION : ID_PROCEDURE, g);
        if (p.token().code == TK_NAME) {
            if (token_value() != s->name) report_error(p.lexer.position(), "C0056 : Simple name must be the name of the subprogam");
            accept(p, TK_NAME, g);
        } else if (p.token().code == TK_STRING) {
            int32_t id = operator_symbol_id(p.lexer.string(token_value()));
            if (id == 500)
                p.lexer.define_string();
            else if (id != s->name)
                report_error(p.lexer.position(), "C0056 : Simple name must be the name of the subprogam");
            accept(p, TK_STRING, g);
        }
    }
    // The flag is read after all statements are parsed and while the region still exists. It tells
    // only that a return was met, not that every path reaches one.
    if (function && !region.frame().return_seen) report_error(p.lexer.position(), "C0065 : Functions must contain a return statement");
    restore_use_scopes();
    accept(p, TK_SEMICOLON, follow);
}

// ---- declarative items ----

static void attribute_item(Parser& p, set_t* follow) {
    // A declaration and a specification both start with ATTRIBUTE and a name, so these are
    // consumed here and the next token decides: a colon means a declaration, anything else a
    // specification.
    follow_set f(follow, {TK_COLON, ID_OF, TK_SEMICOLON});
    accept(p, ID_ATTRIBUTE, f);
    int32_t id = accept_name(p, f);
    if (id < 0) id = ID_ANONYMOUS;
    if (p.token().code == TK_COLON)
        attribute_declaration(p, id, follow);
    else
        attribute_specification(p, id, follow);
}

// Reports the item and skips it through its semicolon, so parsing resumes at the next declaration.
// The test for the end of the file keeps an unterminated item from looping forever.
static void group_item(Parser& p) {
    report_error(p.lexer.position(), "C0227 : Deprecated feature unsupported : group");
    while (p.token().code != TK_SEMICOLON && p.token().code != TK_END_OF_FILE) p.lexer.next();
    p.lexer.next();
}

// The items every region of subprograms and packages shares; false when the
// token begins none of them.
static bool common_item(Parser& p, set_t* follow) {
    // The callers ignore the result: they are entered only for tokens of their region's first set,
    // so an unknown token has already ended the item loop.
    switch (p.token().code) {
    case ID_TYPE: type_declaration(p, follow); return true;
    case ID_SUBTYPE: subtype_declaration(p, follow); return true;
    case ID_CONSTANT: constant_declaration(p, follow); return true;
    case ID_FILE: file_declaration(p, follow); return true;
    case ID_ALIAS: alias_declaration(p, follow); return true;
    case ID_USE: declarative_use_clause(p, follow); return true;
    default: break;
    }
    if (vhdl93 && p.token().code == ID_SHARED) {
        variable_declaration(p, follow);
        return true;
    }
    if (vhdl93 && p.token().code == ID_GROUP) {
        group_item(p);
        return true;
    }
    return false;
}

void subprogram_declarative_item(Parser& p, int32_t wait_allowed, set_t* follow) {
    if (begins_subprogram(p)) {
        subprogram_item(p, wait_allowed, "C0059 : Duplicate subprogram declaration", follow);
    } else if (p.token().code == ID_VARIABLE) {
        variable_declaration(p, follow);
    } else if (p.token().code == ID_ATTRIBUTE) {
        attribute_item(p, follow);
    } else {
        common_item(p, follow);
    }
}

// Subprograms go through subprogram_declaration here, so a package declaration accepts headers
// only; bodies belong to the package body.
void package_declarative_item(Parser& p, set_t* follow) {
    if (begins_subprogram(p)) {
        subprogram_declaration(p, follow);
    } else if (p.token().code == ID_SIGNAL) {
        signal_declaration(p, follow);
    } else if (p.token().code == ID_COMPONENT) {
        component_declaration(p, follow);
    } else if (p.token().code == ID_ATTRIBUTE) {
        attribute_item(p, follow);
    } else if (p.token().code == ID_DISCONNECT) {
        disconnection_specification(p, follow);
    } else {
        common_item(p, follow);
    }
}

// Passes 1 for wait_allowed, so procedures of a package body may wait; subprogram_body turns it
// into 0 for functions.
void package_body_declarative_item(Parser& p, set_t* follow) {
    if (begins_subprogram(p))
        subprogram_item(p, 1, "C0059 : Duplicate subprogram declaration", follow);
    else
        common_item(p, follow);
}

// Parses items while the token begins one; every item consumes its first
// token, so the loop ends.
template <typename F>
static void declarative_part(Parser& p, const set_t* first, F item) {
    while (set_member(first, p.token().code)) item();
}

// ---- packages ----

// `end` [package [body]] [name] `;` with the check of the closing name.
static void end_of_package(Parser& p, symbol_t* package, bool body, const char* mismatch, set_t* follow) {
    follow_set f(follow, {TK_SEMICOLON, TK_NAME, ID_PACKAGE, ID_BODY});
    accept(p, ID_END, f);
    if (vhdl93 && p.token().code == ID_PACKAGE) {
        accept(p, ID_PACKAGE, f);
        // Once PACKAGE is repeated, a package body must also repeat BODY, as in "end package body
        // p;". Both words may be left out together.
        if (body) accept(p, ID_BODY, f);
    }
    if (p.token().code == TK_NAME) {
        if (token_value() != package->name) report_error(p.lexer.position(), mismatch);
        accept(p, TK_NAME, f);
    }
    accept(p, TK_SEMICOLON, follow);
}

// Defines the package symbol and stores its scope and context on it, then parses the items with
// their output in a nested code file. The unit tag and the symbol are written before that file is
// opened and the end tag after it is closed, so the items lie between them.
void package_declaration(Parser& p, use_t* context, set_t* follow) {
    RegionGuard region(RegionKind::package);
    follow_set f(follow, {ID_IS, ID_END, TK_SEMICOLON}, {&token_sets().first_package_declarative_item});
    int32_t id = accept_name(p, f);
    if (id < 0) id = ID_ANONYMOUS;
    p.current_unit_name_constant = new_name_constant(id);
    print_line(format_message("Compiling package %s", ident_name(id)));
    current_unit_name = id;
    symbol_t* package = define_symbol_nocheck(id, SK_PACKAGE);
    p.current_design_unit = package;
    accept(p, ID_IS, f);
    scope_t* scope = new_scope();
    // The scope outlives this routine through the symbol; package_body pushes the same one again.
    set_package_scope(package, scope);
    set_package_context(package, context);
    push_scope(scope, package);
    if (code_file) {
        write_unit_tag(code_file, UNIT_PACKAGE);
        dump_expr(package);
    }
    open_nested_code_file();
    save_use_scopes();
    declarative_part(p, &token_sets().first_package_declarative_item, [&] { package_declarative_item(p, f); });
    // No completeness check is passed, because subprograms declared here normally get their bodies
    // only in the package body.
    close_nested_code_file(nullptr, nullptr);
    write_unit_tag(code_file, UNIT_PACKAGE_END);
    end_of_package(p, package, false, "C0056 : Simple name must be the name of the package", follow);
    restore_use_scopes();
    p.current_design_unit = nullptr;
    pop_scope();
}

// Reopens the scope of the declared package and parses the body's items into it, so headers match
// the declared subprograms. If no package is found, the error is reported and parsing continues
// with a placeholder.
void package_body(Parser& p, use_t* context, set_t* follow) {
    RegionGuard region(RegionKind::package_body);
    follow_set f(follow, {ID_IS, ID_END, TK_SEMICOLON}, {&token_sets().first_package_body_declarative_item});
    accept(p, ID_BODY, f);
    int32_t id = accept_name(p, f);
    if (id < 0) id = ID_ANONYMOUS;
    p.current_unit_name_constant = new_name_constant(id);
    print_line(format_message("Compiling package body %s", ident_name(id)));
    current_unit_name = id;
    symbol_t* package = lookup_kind(id, SK_PACKAGE);
    // A body analysed apart from its declaration finds the package in the
    // working library, as an architecture finds its entity.
    if (!package) {
        symbol_t* unit = use_work_unit(id);
        if (unit && unit->kind == SK_PACKAGE) package = unit;
    }
    if (package) {
        // Names made visible by the context clause of the declaration are visible in the body too,
        // without being repeated there.
        reapply_context(package_context(package));
        // A package of another object file: the library index is told that
        // this file holds its body.
        if (package->library != 0) p.package_bodies_in_file.push_back(id);
    } else {
        report_error(p.lexer.position(), format_message("C0044 : %s is an undefined package", ident_name(id)));
        package = placeholder_package;
    }
    p.current_design_unit = package;
    set_package_body_context(package, context);
    // A package without a scope, such as a placeholder not used before, gets an empty one, so the
    // push and the final check have something to work on.
    scope_t* scope = package_scope(package);
    if (!scope) {
        scope = new_scope();
        set_package_scope(package, scope);
    }
    push_scope(scope, package);
    // Saved and restored at the end, so the changed mode lasts for this body only.
    int32_t saved_hidden = hidden_decl_mode;
    hidden_decl_mode = 1;
    accept(p, ID_IS, f);
    if (code_file) {
        write_unit_tag(code_file, UNIT_PACKAGE_BODY);
        dump_expr(package);
    }
    open_nested_code_file();
    save_use_scopes();
    declarative_part(p, &token_sets().first_package_body_declarative_item, [&] { package_body_declarative_item(p, f); });
    end_of_package(p, package, true, "C0056 : Simple name must repeat package name", follow);
    // The scope holds the declarations of the package as well as those of the body. If the package
    // declares f and g and the body supplies only f, the check reports C0150 for g.
    close_nested_code_file(scope, check_unit_completeness);
    write_unit_tag(code_file, UNIT_PACKAGE_END);
    restore_use_scopes();
    p.current_design_unit = nullptr;
    hidden_decl_mode = saved_hidden;
    pop_scope();
}

// ---- end-of-unit check ----

// Entity class code of `label` in an `attribute ... of` clause.
enum { CLASS_LABEL = 42 };

// An attribute specification stands in the declarative part, before the statements whose labels it
// names. Such names are kept as undefined symbols and replaced here, once the whole scope is
// known.
static void resolve_label_names(Parser& p, symbol_t* attribute, scope_t* scope) {
    for (list_cell_t* c = attribute_names(attribute); c; c = c->next) {
        // Names that were resolved when the specification was parsed are left alone.
        if (!c->elem || c->elem->kind != SK_UNDEFINED) continue;
        if (symbol_t* found = find_in_scope(scope, c->elem->name))
            c->elem = found;
        else
            report_error(p.lexer.position(), format_message("C0044 : %s is an undefined identifier", ident_name(c->elem->name)));
    }
}

// Runs when a unit is finished, since a body or label may follow its first mention. It descends
// into processes and blocks but not into subprogram scopes, and does nothing for a null scope.
void check_unit_completeness(scope_t* scope) {
    if (!scope) return;
    for (decl_link_t* d = scope->first; d; d = d->next) {
        symbol_t* s = d->symbol;
        if (!s) continue;
        switch (s->kind) {
        case SK_PROCESS:
            check_unit_completeness(region_scope(s));
            break;
        case SK_BLOCK:
            check_unit_completeness(block_scope(s));
            break;
        case SK_SUBPROGRAM:
            // A subprogram needs a body unless it carries SF_KEY_IS_NAME, which exempts it from
            // the check.
            if (!(s->flags & 0x20) && !(s->flags & SF_KEY_IS_NAME))
                report_error(lexer().position(), format_message("C0150 : Subprogram %s has no subprogram body declaration", ident_name(s->name)));
            break;
        case SK_ATTRIBUTE:
            if (attribute_class(s) == CLASS_LABEL && attribute_names(s)) resolve_label_names(parser(), s, scope);
            break;
        default:
            break;
        }
    }
}

// The region selects only the wording of the duplicate message; parsing is the same, and
// procedures may wait in either case.
void subprogram_item_in_region(Parser& p, int32_t region, set_t* follow) {
    subprogram_item(p, 1, region == REGION_ENTITY ? "C0059 : Duplicate declaration of subprogram" : "C0059 : Duplicate subprogram declaration",
                    follow);
}

