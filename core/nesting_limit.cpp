/*
 * Ends the run when nesting passes a limit.
 */
#include "nesting_limit.h"

#include "messages.h"

int32_t source_nesting_depth = 0;

void nesting_too_deep(int32_t limit) {
    fatal_error(format_message("Nesting too deep (more than %d levels)", limit));
}

void check_source_nesting(int32_t extra) {
    // With 990 levels open, an extra of 10 passes and 11 is fatal.
    if (source_nesting_depth + extra > SOURCE_NESTING_LIMIT) nesting_too_deep(SOURCE_NESTING_LIMIT);
}
