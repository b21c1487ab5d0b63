/*
 * Turns the argument vector into a batch_options in one pass from left to right: options first,
 * then the time, the image and an optional setup file. Fields are stored as they are met, so a
 * false return can leave the structure partly filled, and a repeated option with a value keeps the
 * last one.
 */
#include "batch_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "simulator.h"

namespace {

bool usage() {
    printf("usage: kv [options] <time> <bin file> [config file]\n");
    return false;
}

bool invalid_option() {
    printf("Invalid option.\n");
    return false;
}

// The severity levels of the threshold: 0 note to 3 failure.
bool is_severity_level(const char* text) { return text[0] >= '0' && text[0] <= '3' && text[1] == 0; }

// Digits only, at least one, and few enough for an int.
bool is_decimal(const char* text) {
    // Nine digits reach at most 999999999, below the limit of a 32-bit int, so atoi cannot
    // overflow.
    size_t digits = strspn(text, "0123456789");
    return digits > 0 && digits <= 9 && text[digits] == 0;
}

}  // namespace

bool parse_batch_options(int argc, char** argv, batch_options* options) {
    if (argc < 3) return usage();
    int at = 1;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        const char letter = argv[at][1];
        // A lone "-" must be turned away first: its rest would point past the terminator, and
        // strchr would find a zero letter at the end of its list.
        if (letter == 0) return invalid_option();
        const char* rest = argv[at] + 2;
        // The switches take nothing after their letter.
        if (strchr("Vipq", letter) && *rest) return invalid_option();
        switch (letter) {
        case 'V': options->print_time = true; break;
        case 'd':
            if (!is_decimal(rest)) {
                printf("Invalid option %s: the debug number is a decimal number.\n", argv[at]);
                return usage();
            }
            options->debug_number = atoi(rest);
            break;
        case 'f': options->stored_text = rest; break;
        case 'i': options->vital_checks_disabled = true; break;
        case 'p': options->stored_flag = true; break;
        case 'q': options->quiet = true; break;
        case 'v':
            if (!is_severity_level(rest)) {
                printf("Invalid option %s: the severity level is 0, 1, 2 or 3.\n", argv[at]);
                return false;
            }
            options->severity_threshold = atoi(rest);
            break;
        default:
            return invalid_option();
        }
    }
    // The argc test above counts options too, so "-q -i" passes it and is caught here.
    if (at == argc) return usage();
    const char* time_text = argv[at++];
    // "!100" sets run_to_end and leaves "100" to be parsed as the time.
    if (time_text[0] == '!') {
        options->run_to_end = true;
        ++time_text;
    }
    if (!simulator::parse_time(time_text, &options->run_time)) sim_fatal("Invalid time value");
    if (at == argc) return usage();
    options->image_name = argv[at++];
    if (at < argc) options->setup_name = argv[at++];
    // An argument past the setup file would be silently left out.
    if (at < argc) return usage();
    if (!options->quiet) printf("Tessaron Batch Version 6.0\n");
    fflush(stdout);
    return true;
}
