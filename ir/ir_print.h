#pragma once
// S-expression text of an IR tree, for test fixtures and failure reports.
// Owned children are printed in full; references print as (ref Class
// "name") so that a copy of a tree prints exactly like the original. No
// host address ever appears in the text.
#include <string>

class AnnotableObject;

struct IrPrintOptions {
  bool multiline = true;    // one field per line, indented
  bool annotations = false; // list the annotation names of each node
};

std::string ir_to_sexpr(const AnnotableObject* node, const IrPrintOptions& options = {});
