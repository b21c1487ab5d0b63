#include "batch_options.h"

#include <cstdio>
#include <cstdlib>

#include "simulator.h"

namespace {

bool usage() {
    printf("usage: kv [options] <time> <bin file> [config file]\n");
    return false;
}

}  // namespace

bool parse_batch_options(int argc, char** argv, batch_options* options) {
    if (argc < 3) return usage();
    int at = 1;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        const char* rest = argv[at] + 2;
        switch (argv[at][1]) {
        case 'V': options->print_time = true; break;
        case 'd': options->debug_number = atoi(rest); break;
        case 'f': options->stored_text = rest; break;
        case 'i': options->vital_checks_disabled = true; break;
        case 'p': options->stored_flag = true; break;
        case 'q': options->quiet = true; break;
        case 'v': options->severity_threshold = atoi(rest); break;
        default:
            printf("Invalid option.\n");
            return false;
        }
    }
    if (at == argc) return usage();
    const char* time_text = argv[at++];
    if (time_text[0] == '!') {
        options->run_to_end = true;
        ++time_text;
    }
    if (!simulator::parse_time(time_text, &options->run_time)) sim_fatal("Invalid time value");
    if (at == argc) return usage();
    options->image_name = argv[at++];
    if (at < argc) options->setup_name = argv[at];
    if (!options->quiet) printf("Tessaron Batch Version 6.0\n");
    fflush(stdout);
    return true;
}
