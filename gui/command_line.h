// The interactive simulator's command line: options first, then the design
// image and an optional setup file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct command_line {
    bool vital_checks_off = false;  // -I
    int debug_value = -1;           // -d<n>
    int severity_threshold = 0;     // -v<n>
    std::string image_name;         // empty: no design to load
    std::string setup_name;         // empty: no setup file
};

// True when the only argument asks for the help viewer alone.
bool wants_help_only(const std::vector<std::string>& args);

// Reads the arguments after the program name into `options`. An unknown
// option prints "Invalid option." on `out` and returns false: start-up stops.
bool parse_command_line(const std::vector<std::string>& args, command_line& options, std::ostream& out);

// The path as seen from `cwd`: loading a design changes the working
// directory, so names given on the command line are fixed first.
std::string absolute_path(const std::string& path, const std::string& cwd);
