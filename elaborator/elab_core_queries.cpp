#include "elab_core_queries.h"

#include "unit_loader.h"
#include "walk.h"

namespace {

class Queries final : public ElaboratorQueries {
public:
    void symbol_record_read(symbol_t* s) const override { note_symbol_record(s); }
    // Object files hold copies of the declarations of other files they use,
    // and the copies name further declarations through external references
    // where no walk reached them: both are written as the declarations the
    // design holds.
    symbol_t* design_counterpart(symbol_t* s) const override { return counterpart_in_design(s); }
};

const Queries queries{};

}  // namespace

const ElaboratorQueries* elaborator_core_queries() { return &queries; }
