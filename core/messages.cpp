/*
 * Counts each diagnostic and prints it on standard output, or hands it to the installed printer.
 * The overloads that take no position ask the analyzer's queries for a line, which is 0 when there
 * are none. Each report raises its counter before it prints through print_positioned. A fatal
 * error is reported the same way and then throws fatal_exit, so the counts are up to date while it
 * unwinds.
 */
#include "messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "analyzer_queries.h"

int32_t error_count = 0;
int32_t warning_count = 0;
const char* current_source_name = nullptr;
char message_buffer[MESSAGE_BUFFER_SIZE];
bool fatal_reports_abort = true;
void (*message_printer)(const char* what, const char* msg) = nullptr;

enum { LINE_BUFFER_SIZE = 1024 };

const char* format_message(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(message_buffer, sizeof message_buffer, fmt, ap);
    va_end(ap);
    // Each call overwrites the one shared buffer, so an earlier result must be used up before the
    // next call.
    return message_buffer;
}

void print_line(const char* text) {
    char line[LINE_BUFFER_SIZE];
    // Keeps at most 1023 characters and the terminating zero; percent signs in the text are
    // printed as they stand.
    snprintf(line, sizeof line, "%s", text);
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

static void print_positioned(const char* what, int32_t line_no, const char* msg, const char* detail = nullptr) {
    if (message_printer) {
        message_printer(what, msg);
    } else {
        char line[LINE_BUFFER_SIZE];
        if (current_source_name)
            snprintf(line, sizeof line, "%s(%d): %s %s", current_source_name, line_no, what, msg);
        else
            snprintf(line, sizeof line, "%s %s", what, msg);
        print_line(line);
    }
    // The detail goes to standard output even when an installed printer took the message itself.
    if (detail && *detail) {
        char line[LINE_BUFFER_SIZE];
        snprintf(line, sizeof line, "  %s", detail);
        print_line(line);
    }
}

// The analyzer's positions; line 0 in a tool without them.
static source_position reader_position() {
    const AnalyzerQueries* q = analyzer_queries();
    return q ? q->reader_position() : source_position{0};
}

static source_position token_position() {
    const AnalyzerQueries* q = analyzer_queries();
    return q ? q->token_position() : source_position{0};
}

void report_error(source_position at, const char* msg) {
    ++error_count;
    print_positioned("Error", at.line, msg);
}

void report_constraint(source_position at, const char* msg) {
    ++error_count;
    print_positioned("Constraint", at.line, msg);
}

void report_warning(source_position at, const char* msg) {
    ++warning_count;
    print_positioned("Warning", at.line, msg);
}

void fatal_error(source_position at, const char* msg) {
    report_error(at, msg);
    // This second report counts too: with the flag set, one fatal error raises error_count by 2.
    if (fatal_reports_abort) report_error(at, "Aborting compile");
    throw fatal_exit{};
}

void report_error(const char* msg, const char* detail) {
    ++error_count;
    print_positioned("Error", reader_position().line, msg, detail);
}

void fatal_error(const char* msg, const char* detail) {
    report_error(msg, detail);
    if (fatal_reports_abort) report_error("Aborting compile");
    throw fatal_exit{};
}

void report_error(const char* msg) { report_error(reader_position(), msg); }
void report_constraint(const char* msg) { report_constraint(token_position(), msg); }
void report_warning(const char* msg) { report_warning(token_position(), msg); }
void fatal_error(const char* msg) { fatal_error(reader_position(), msg); }
