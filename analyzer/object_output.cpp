// The symbol part of the object file, written at the end of an error-free
// compile: the identifier table, then the library-level scope with its unit
// table, predefined references and object records, and the end record. The
// driver appends the code stream after it.
#include "analyzer.h"
#include "object_writer.h"
#include "scopes.h"

bool write_object_body() {
    dump_ident_table();
    write_scope(library_frame->scope, 1);
    return true;
}
