// What the kernel and the program it is linked into (a front end) agree on:
// the table of hooks through which the kernel prints, reports errors, reads
// input lines and tells of watches and traces, and the recovery points to
// which a fatal error of a kernel entry unwinds.
#ifndef KERNEL_SHARED_FRONT_END_HOOKS_H
#define KERNEL_SHARED_FRONT_END_HOOKS_H

#include <csetjmp>
#include <string>

struct value_history;
struct simtype_t;
struct interface_t;

// A slice of an array object shown by a watch or trace.
struct display_slice {
    int left;
    int right;
};

struct front_end_hooks {
    // One line of text, without a line end; shown in order before returning.
    void (*print)(const char* line);
    // An error the run survives.
    void (*error)(const char* text);
    // An error that ends the running kernel entry. The hook reports it and
    // may end the program; when it returns, the kernel unwinds to the
    // recovery point of the calling thread.
    void (*fatal)(const char* text);
    // One input line in a heap block (malloc) the caller frees; a line end
    // may remain at its end. Never null: an empty line at end of input.
    char* (*readline)();
    // A watch (trace 0) or trace (trace 1) starts; returns 1.
    int (*display_add)(value_history* history, const char* name, simtype_t* type, int hex_view,
                       int trace, int same_lists, const display_slice* slice);
    // A watch or trace stops, before the kernel frees its history.
    void (*display_remove)(value_history* history);
    // A setup-file "watch" (1) or "trace" (0) command selects an object.
    void (*select_mark)(interface_t* object, int watch);
};

// Installs the front end's hooks (copied); null restores the defaults, which
// print to standard output, read standard input and ignore the display hooks.
void install_front_end_hooks(const front_end_hooks* hooks);

[[noreturn]] void sim_fatal(const char* text);

// The place a fatal error returns to: one per kernel entry that a front end
// calls, owned by the thread that made it. Points nest; a fatal error jumps
// to the innermost active point of its own thread. With no active point on
// the thread a fatal error never jumps (the process ends after the hook).
//
// Code that runs under a point must not rely on destructors of its locals:
// the jump skips them. Use run_with_recovery_point rather than the class.
class recovery_point {
public:
    recovery_point();
    ~recovery_point();
    recovery_point(const recovery_point&) = delete;
    recovery_point& operator=(const recovery_point&) = delete;

    // Text of the fatal error that unwound to this point.
    const std::string& message() const { return message_; }

    // Innermost active point of the calling thread, or null.
    static recovery_point* current();

    sigjmp_buf buffer;

private:
    friend void sim_fatal(const char* text);
    recovery_point* outer_;
    std::string message_;
};

// Runs body() under a fresh recovery point. Returns true when it completed,
// false when a fatal error ended it; the error's text goes to *message.
template <class Body>
bool run_with_recovery_point(Body&& body, std::string* message = nullptr) {
    recovery_point point;
    if (sigsetjmp(point.buffer, 1) != 0) {
        if (message) *message = point.message();
        return false;
    }
    body();
    return true;
}

#endif
