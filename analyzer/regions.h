// The regions open around the construct being parsed, innermost last: each
// design unit, block, generate, process, subprogram body and loop pushes a
// frame with a RegionGuard and leaves it when the guard goes out of scope,
// on a normal return and when a fatal error unwinds the parse alike. What a
// parse routine needs to know about its surroundings (is a wait allowed to
// count, what type does a return give, may a signal be read) it asks the
// stack instead of flags that every construct saves and restores.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

struct expr_t;
struct symbol_t;

enum class RegionKind { entity, architecture, package, package_body, block, generate, process, subprogram_body, loop };

struct RegionFrame {
    RegionKind kind;

    // Entity, architecture and block: cleared when the region holds an
    // instance (leaf) or a concurrent signal assignment, a concurrent
    // procedure call or a process that assigns a signal (passive).
    bool leaf = true;
    bool passive = true;

    // Architecture: the port whose default its first process assigns, and
    // that default; null once the first process has taken them.
    symbol_t* init_port = nullptr;
    expr_t* init_default = nullptr;

    // Generate: the parameter of a for generate, a variable that every block
    // the generate makes holds as a constant; null for an if generate.
    symbol_t* generate_parameter = nullptr;

    // Process: a wait statement was parsed in it or in a procedure declared in it.
    bool wait_seen = false;

    // Subprogram body: the result type of a function (null for a
    // procedure), whether it is a pure function, whether its statement part
    // has begun and whether a return statement was parsed there.
    symbol_t* function_result = nullptr;
    bool pure = false;
    bool in_statements = false;
    bool return_seen = false;
};

class RegionStack {
public:
    void push(RegionKind kind) { frames_.push_back(RegionFrame{kind}); }
    // A block's instances and assignments count for the region around it too.
    void pop();
    void clear() { frames_.clear(); }
    RegionFrame& frame(size_t index) { return frames_[index]; }
    size_t size() const { return frames_.size(); }

    // The innermost frame of one of the kinds, or null.
    RegionFrame* innermost(std::initializer_list<RegionKind> kinds);
    // A frame of one of the kinds is open.
    bool inside(std::initializer_list<RegionKind> kinds) { return innermost(kinds) != nullptr; }
    // The number of open frames of the kind.
    int32_t count(RegionKind kind) const;

    // The architecture, block or entity whose concurrent statements are parsed, or null.
    RegionFrame* concurrent_region() {
        return innermost({RegionKind::architecture, RegionKind::block, RegionKind::entity});
    }
    // The region of the concurrent statement being parsed holds an instance,
    // or a statement that assigns a signal or calls a procedure.
    void mark_not_leaf() {
        if (RegionFrame* region = concurrent_region()) region->leaf = false;
    }
    void mark_not_passive() {
        if (RegionFrame* region = concurrent_region()) region->passive = false;
    }
    // The parameter is that of a for generate being parsed.
    bool is_open_generate_parameter(const symbol_t* object) const;
    // The innermost subprogram body is that of a pure function.
    bool in_pure_function_body() {
        RegionFrame* body = innermost({RegionKind::subprogram_body});
        return body && body->pure;
    }
    // Inside the statement part of a subprogram body.
    bool in_subprogram_statements() const;

private:
    std::vector<RegionFrame> frames_;
};

// Pushes a frame on the parser's region stack for the guard's lifetime.
class RegionGuard {
public:
    explicit RegionGuard(RegionKind kind);
    ~RegionGuard();
    RegionGuard(const RegionGuard&) = delete;
    RegionGuard& operator=(const RegionGuard&) = delete;

    // The guarded frame (frames further in may have moved the stack's storage).
    RegionFrame& frame();

private:
    size_t index_;
};
