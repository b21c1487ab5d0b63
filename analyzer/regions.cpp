/*
 * Answers questions about the enclosing constructs by scanning a stack of frames, which guards
 * push when they are built and pop when they are destroyed.
 */
#include "regions.h"

#include "parser.h"

RegionFrame* RegionStack::innermost(std::initializer_list<RegionKind> kinds) {
    for (size_t i = frames_.size(); i-- > 0;)
        for (RegionKind kind : kinds)
            if (frames_[i].kind == kind) return &frames_[i];
    return nullptr;
}

void RegionStack::pop() {
    // The frame is copied and popped before its marks are passed on; otherwise concurrent_region
    // would find this same block again instead of the region around it.
    RegionFrame inner = frames_.back();
    frames_.pop_back();
    if (inner.kind != RegionKind::block) return;
    if (!inner.leaf) mark_not_leaf();
    if (!inner.passive) mark_not_passive();
}

int32_t RegionStack::count(RegionKind kind) const {
    int32_t n = 0;
    for (const RegionFrame& frame : frames_) n += frame.kind == kind;
    return n;
}

bool RegionStack::is_open_generate_parameter(const symbol_t* object) const {
    for (const RegionFrame& frame : frames_)
        if (object && frame.kind == RegionKind::generate && frame.generate_parameter == object) return true;
    return false;
}

bool RegionStack::in_subprogram_statements() const {
    for (const RegionFrame& frame : frames_)
        if (frame.kind == RegionKind::subprogram_body && frame.in_statements) return true;
    return false;
}

RegionGuard::RegionGuard(RegionKind kind) : index_(parser().regions.size()) { parser().regions.push(kind); }

// Pops whichever frame is on top, so guards must end in the reverse order of their construction.
RegionGuard::~RegionGuard() { parser().regions.pop(); }

RegionFrame& RegionGuard::frame() { return parser().regions.frame(index_); }
