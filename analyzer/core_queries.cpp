/*
 * Gives core code its route back into the analyzer: a single stateless object forwards queries to
 * free functions or to the lexer, and connecting it registers its address.
 */
#include "core_queries.h"

#include "analyzer_queries.h"
#include "blocks_instances.h"
#include "lexer.h"
#include "libraries.h"
#include "semantic_checks.h"

namespace {

class Queries final : public AnalyzerQueries {
public:
    // The leading :: picks the free function; without it the member would find its own name and
    // call itself without end.
    int has_unconstrained_part(symbol_t* type) const override { return ::has_unconstrained_part(type); }
    int same_array_lengths(symbol_t* a, symbol_t* b) const override { return ::same_array_lengths(a, b); }
    symbol_t* load_work_entity(int32_t name) const override { return ::load_work_entity(name); }
    void clear_library_lists() const override { clear_library_lists_now(); }
    source_position reader_position() const override { return lexer().position(); }
    source_position token_position() const override { return lexer().token_position(); }
};

const Queries queries{};

}  // namespace

void connect_core_queries() { set_analyzer_queries(&queries); }
