/*
 * Owns the program's single Parser; both accessors return references into it.
 */
#include "parser.h"

namespace {
Parser design_file_parser;
}  // namespace

Parser& parser() { return design_file_parser; }

Lexer& lexer() { return design_file_parser.lexer; }
