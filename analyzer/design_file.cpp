// The design-file rule.
#include "analyzer.h"
#include "lexer.h"
#include "messages.h"

// Accepts a design file that holds no design unit: its first token is END OF
// FILE (an empty file, or white space and comments only). Design units are
// reported as not analysable by this build, at the line of their first token.
void parse_design_file(set_t* follow) {
    (void)follow;
    if (token.code != TK_END_OF_FILE) report_error("design units cannot be analysed by this version");
}

bool write_object_body() { return false; }
