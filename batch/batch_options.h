// The command line of the batch simulator.
#pragma once

#include <cstdint>
#include <string>

#include "sim_time_value.h"

struct batch_options {
    bool print_time = false;        // -V
    int debug_number = -1;          // -d<n>, no effect
    std::string stored_text;        // -f<text>, no effect
    bool vital_checks_disabled = false;  // -i
    bool stored_flag = false;       // -p, no effect
    bool quiet = false;             // -q
    int severity_threshold = 0;     // -v<n>
    bool run_to_end = false;        // '!' before the time
    sim_time run_time = 0;
    std::string image_name;
    std::string setup_name;         // empty when absent
};

// Reads the arguments after the program name. On a usage error or an
// invalid option prints the text and returns false; an unparsable time ends
// the program through the fatal hook.
bool parse_batch_options(int argc, char** argv, batch_options* options);
