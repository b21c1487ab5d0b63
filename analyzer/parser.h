// The parser's state: the lexer of the design file, the libraries and the
// design unit being parsed, the regions open around the current construct
// and the values that parse routines hand to one another. One parser
// analyses one design file a run; the parse routines take it as their first
// parameter.
#pragma once
#include <cstdint>
#include <vector>

#include "ident_table.h"  // ID_ANONYMOUS
#include "lexer.h"
#include "records.h"
#include "regions.h"

struct library_t;
struct scope_t;
struct use_t;

class Parser {
public:
    Lexer lexer;
    // The lexer's current token.
    const token_t& token() const { return lexer.token(); }

    // ---- libraries ----
    library_t* unit_libraries = nullptr;    // libraries of the current design unit
    library_t* opened_libraries = nullptr;  // every library opened in the run
    use_t* pending_uses = nullptr;          // use cells made while no unit is current
    int32_t current_library_id = -1;        // the working library: the object file's base name
    int32_t index_library_id = -1;          // the library of the -O index file, -1 without one
    // Packages of other object files whose bodies the design file holds (by
    // name id), in the order of the file.
    std::vector<int32_t> package_bodies_in_file;

    // ---- the design unit ----
    // The entity, architecture or package being parsed; null between units.
    symbol_t* current_design_unit = nullptr;
    // The name-string constant of the unit being parsed.
    symbol_t* current_unit_name_constant = nullptr;
    int32_t next_signature_key = 1;  // word 5 of the next new subprogram
    // Identifiers of the predefined conversion functions, entered once a run.
    int32_t toc_id = 0, toc_v_id = 0, roc_id = 0, roc_v_id = 0;

    // ---- regions open around the current construct ----
    RegionStack regions;

    // ---- values handed between parse routines ----
    int32_t postponed = 0;  // the concurrent statement began with `postponed`
    // Incremented while an aggregate or a parenthesised primary is parsed.
    int32_t aggregate_depth = 0;
    // Set while the choices of an aggregate's elements are parsed: a range
    // with bounds that are not static is then checked once the whole
    // aggregate is known, because VHDL allows it as the only choice.
    int32_t aggregate_choices = 0;
    // Set by the statement and association parsers while a target aggregate
    // or an association list is parsed: reading a mode-out object is allowed then.
    int32_t parsing_target_aggregate = 0;
    int32_t parsing_association = 0;
    // The symbol that stands for a named formal or an undefined actual name
    // until the caller resolves it; its name is the formal name id.
    symbol_t* formal_name_placeholder = nullptr;
    // The formals of the association list being parsed, or null.
    list_cell_t* association_formals = nullptr;
    bool in_call_association = false;  // the association list of a subprogram call is parsed
    // The overloads of the call whose actuals are being parsed, or null.
    list_cell_t* association_overloads = nullptr;
    // The element type of the file named by the first actual of the list
    // being parsed, or null.
    symbol_t* association_file_element = nullptr;
    // While set, an undefined actual name is left pending instead of reported.
    int32_t undefined_names_allowed = 0;
    symbol_t* pending_undefined_name = nullptr;
    int32_t last_name_id = 0;            // the text of undefined-name messages
    int32_t procedure_call_context = 0;  // a procedure name or target is parsed
    int32_t signature_suppressed = 0;    // an alias declaration parses its name
    symbol_t* selected_prefix = nullptr;  // prefix of the expanded name being parsed
    scope_t* selected_scope = nullptr;
    // Set by the expression parser around a name: a selected name may end in
    // the symbol of a predefined operator (`std.standard."<"`), whose id the
    // name parser then leaves in predefined_operator_suffix with the package
    // as the name, before the operator's `(`.
    int32_t operator_suffix_allowed = 0;
    int32_t predefined_operator_suffix = 0;
};

// The parser of the design file being analysed.
Parser& parser();
