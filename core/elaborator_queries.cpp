#include "elaborator_queries.h"

namespace {
// Set by the elaborator's tool profile; the other tools leave it null.
const ElaboratorQueries* queries = nullptr;
}  // namespace

const ElaboratorQueries* elaborator_queries() { return queries; }
void set_elaborator_queries(const ElaboratorQueries* q) { queries = q; }
