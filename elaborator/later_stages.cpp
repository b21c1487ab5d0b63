// Stages of the elaborator that this version does not have yet. Each one
// that the driver depends on for its result fails as a counted error, so a
// run never writes an incomplete design file or exits with success.
#include "elab_messages.h"
#include "elaborator.h"

// write_output is the design file writer's (design_file_writer.cpp).

bool elaborate_design(const char* entity, const char* architecture) {
    print_error("design elaboration is not available in this version");
    return false;
}

// The VITAL support has no names to enter until it exists.
void init_vital_names() {}
