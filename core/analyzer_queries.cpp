#include "analyzer_queries.h"

namespace {
// Set once by the analyzer at start-up; the other tools leave it null.
const AnalyzerQueries* queries = nullptr;
}  // namespace

const AnalyzerQueries* analyzer_queries() { return queries; }
void set_analyzer_queries(const AnalyzerQueries* q) { queries = q; }
