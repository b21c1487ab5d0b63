#include "assertions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hooks.h"
#include "kernel_abi.h"
#include "kernel_state.h"
#include "process.h"
#include "process_stack.h"
#include "source_lines.h"

namespace {

const char* const assertion_formats[] = {
    "(%s%lld) Assertion note: %s",
    "(%s%lld) Assertion warning: %s",
    "(%s%lld) Assertion error: %s",
    "(%s%lld) Assertion failure: %s",
};
const char* const report_formats[] = {
    "(%s%lld) Report note: %s",
    "(%s%lld) Report warning: %s",
    "(%s%lld) Report error: %s",
    "(%s%lld) Report failure: %s",
};
const char* const halt_reasons[] = {
    "Case statement failed",   "Selected assignment failed", "Slice range out of bounds",
    "Array index out of bounds", "Array length mismatch",    "Value out of range",
    "Waveform elements not in ascending order", "Function ended without a return statement",
    "Null access dereferenced",
};
constexpr int32_t halt_reason_count = sizeof halt_reasons / sizeof halt_reasons[0];

// printf into a string of any length.
template <class... Args>
std::string format(const char* pattern, Args... args) {
    int n = snprintf(nullptr, 0, pattern, args...);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) snprintf(&text[0], text.size() + 1, pattern, args...);
    return text;
}

// Shows a report; returns whether it was a failure, which halts the design.
bool show(int32_t severity, const std::string& text) {
    if (severity < 3) {
        sim_print(text.c_str());
        // A report after a failure in the same process run keeps the halt.
        if (!run_state().halt_flag) run_state().kernel_state = kernel_abi::kStateRunning;
        return false;
    }
    run_state().halt_flag = true;
    sim_error(text.c_str());
    run_state().kernel_state = kernel_abi::kStateHalted;
    return true;
}

}  // namespace

void halt_design() {
    run_state().halt_flag = true;
    run_state().kernel_state = kernel_abi::kStateHalted;
}

namespace {

// The source file (without its directory) and line of a code address of
// the design, when the image has a line table.
bool design_position(uint32_t code_address, const char** name, int32_t* line) {
    const char* file;
    int kind;
    if (!code_address || !in_design_code(code_address) || !has_line_table() ||
        !code_to_line(code_address, line, &file, &kind))
        return false;
    const char* slash = strrchr(file, '/');
    *name = slash ? slash + 1 : file;
    return true;
}

// The texts are built in a static buffer: the fault handler reports on its
// own stack, and a process left at its error runs no destructors.
constexpr size_t error_text_size = 1024;
char* error_text() {
    static char text[error_text_size];
    return text;
}

// The text with " at FILE:LINE" of the code address after it, when known.
const char* text_at(const char* text, uint32_t code_address) {
    const char* file;
    int32_t line;
    if (design_position(code_address, &file, &line))
        snprintf(error_text(), error_text_size, "%s at %s:%d", text, file, line);
    else
        snprintf(error_text(), error_text_size, "%s", text);
    return error_text();
}

// Forms the text of an error found at a code address of the design: an
// error of its own text ("S0010 : ...") gets " at FILE:LINE" after it, any
// other "S0012 : Simulation halted FILE:LINE" before it; the design halts.
void report_and_halt(const char* text, uint32_t code_address, bool own_text) {
    const char* file;
    int32_t line;
    const bool known = design_position(code_address, &file, &line);
    if (own_text)
        text_at(text, code_address);
    else if (known)
        snprintf(error_text(), error_text_size, "S0012 : Simulation halted %s:%d %s", file, line, text);
    else
        snprintf(error_text(), error_text_size, "S0012 : Simulation halted %s", text);
    halt_design();
    sim_error(error_text());
}

}  // namespace

void halt_with_message(const char* what, uint32_t code_address) { report_and_halt(what, code_address, false); }

void fail_design(const char* what) {
    report_and_halt(what, design_call_site(), false);
    leave_failed_process();
}

void fail_design_operation(const char* text, uint32_t code_address) {
    report_and_halt(text, code_address, true);
    leave_failed_process();
}

void fatal_in_design(const char* text) { sim_fatal(text_at(text, design_call_site())); }

void assert_violation(const string_value* message, const string_value* location, int32_t severity, int32_t line) {
    if (severity < 0 || severity > 3) {
        // Only a design whose severity expression left SEVERITY_LEVEL gets
        // here: its fault, reported at the statement; the design halts.
        const std::string where = string_value_text(location);
        const long long shown_line = line < 0 ? -static_cast<long long>(line) : line;
        snprintf(error_text(), error_text_size, "S0012 : Simulation halted %s%lld Severity level %d out of range",
                 where.c_str(), shown_line, static_cast<int>(severity));
        halt_design();
        sim_error(error_text());
        leave_failed_process();
        return;
    }
    if (severity < sim_options().severity_threshold && severity < 3) return;
    const char* pattern = line >= 0 ? assertion_formats[severity] : report_formats[severity];
    const long long shown_line = line < 0 ? -static_cast<long long>(line) : line;
    const bool failed = show(severity, format(pattern, string_value_text(location).c_str(), shown_line,
                                              string_value_text(message).c_str()));
    // Nothing after a failure runs: the statements that follow it could
    // loop for ever without a wait. The process ends here, its texts freed.
    if (failed) leave_failed_process();
}

void _halt(const string_value* location, int32_t reason_word, int32_t line) {
    using namespace kernel_abi;
    const int32_t reason = reason_word & ~kHaltEndsProcess;
    if (reason == kHaltOutOfMemory) {
        // Fatal like every refused allocation, but at the statement that
        // generated code names.
        {
            const std::string where = string_value_text(location);
            snprintf(error_text(), error_text_size, "S0004 : Out of memory at %s%d", where.c_str(),
                     static_cast<int>(line));
        }
        sim_fatal(error_text());
    }
    run_state().halt_flag = true;
    {
        const std::string where = string_value_text(location);
        std::string text = format("S0012 : Simulation halted %s%d", where.c_str(), line);
        if (reason >= 0 && reason < halt_reason_count) text += std::string(" ") + halt_reasons[reason];
        sim_error(text.c_str());
    }
    run_state().kernel_state = kernel_abi::kStateHalted;
    // Going on past a failed check would use a value that does not exist (a
    // slice of the wrong length, an element outside the array, a case
    // alternative never chosen): the process ends at the failed statement.
    leave_failed_process();
}

void vital_report(int32_t severity, const char* text) {
    static const char* const formats[] = {"Report note: %s", "Report warning: %s", "Report error: %s",
                                          "Report failure: %s"};
    if (severity < 0 || severity > 3) sim_fatal("S0001 : Internal error: vital_report");
    if (show(severity, format(formats[severity], text))) leave_failed_process();
}
