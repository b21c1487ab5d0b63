// Parses VHDL text as the declarative items of an architecture-like region
// and returns what the analyzer printed meanwhile: the shared fixture of the
// declaration, subprogram and aggregate tests.
#pragma once

#include "aggregate_parser.h"
#include "analyzer.h"
#include "code_files.h"
#include "entities.h"
#include "expression_fixture.h"
#include "interfaces.h"
#include "object_declarations.h"
#include "parse_routines.h"
#include "parser.h"
#include "semantic_checks.h"
#include "subprograms.h"

namespace decl_fixture {

using namespace expr_fixture;

// Items of an architecture-like region: the subprogram-body dispatcher plus
// signals.
inline void region_item(set_t* follow) {
    if (token().code == ID_SIGNAL)
        signal_declaration(parser(), follow);
    else if (token().code == ID_PACKAGE) {
        accept(parser(), ID_PACKAGE, follow);
        if (token().code == ID_BODY)
            package_body(parser(), nullptr, follow);
        else
            package_declaration(parser(), nullptr, follow);
    } else
        subprogram_declarative_item(parser(), 1, follow);
}

// Parses the text as declarative items; the output printed meanwhile.
inline std::string parse_items(const std::string& text, int mode_93 = 1, bool end_check = false) {
    testing::internal::CaptureStdout();
    try {
        start(text, [] {}, mode_93);
        parser().regions.clear();
        parser().next_signature_key = 1;
        parser().current_design_unit = nullptr;
        open_code_file();
        set_t* follow = end_of_file_follow();
        set_add(follow, ID_PACKAGE);
        set_add(follow, ID_SIGNAL);
        while (token().code != TK_END_OF_FILE) {
            long position = ftell(analyzer_run().source_stream);
            int32_t code = token().code;
            region_item(follow);
            if (token().code == code && ftell(analyzer_run().source_stream) == position) {
                syntax_error(parser(), follow, NOT_EXPECTING, token().code);
                if (token().code != TK_END_OF_FILE) lexer().next();
            }
        }
        if (end_check) check_unit_completeness(current_scope());
        discard_code_files();
    } catch (const fatal_exit&) {
        discard_code_files();
        return testing::internal::GetCapturedStdout() + "<fatal>";
    }
    return testing::internal::GetCapturedStdout();
}

}  // namespace decl_fixture
