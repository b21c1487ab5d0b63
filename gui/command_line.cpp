#include "command_line.h"

#include <cstdlib>

bool wants_help_only(const std::vector<std::string>& args) {
    return !args.empty() && args[0] == "-helponly";
}

namespace {

// Takes the file name at `args[i]` and advances past it. A name that begins
// with a double quote, followed by an argument that ends with one, is a path
// with one blank that was split in two: the halves are joined again without
// the quotes.
std::string take_name(const std::vector<std::string>& args, size_t& i) {
    const std::string& first = args[i++];
    if (!first.empty() && first[0] == '"' && i < args.size() && !args[i].empty() && args[i].back() == '"') {
        const std::string& second = args[i++];
        return first.substr(1) + " " + second.substr(0, second.size() - 1);
    }
    return first;
}

}  // namespace

bool parse_command_line(const std::vector<std::string>& args, command_line& options, std::ostream& out) {
    size_t i = 0;
    for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; ++i) {
        const std::string& arg = args[i];
        char letter = arg.size() > 1 ? arg[1] : '\0';
        // The number follows the letter in the same argument; none reads as 0.
        int number = arg.size() > 2 ? std::atoi(arg.c_str() + 2) : 0;
        if (letter == 'I') {
            options.vital_checks_off = true;
        } else if (letter == 'd') {
            options.debug_value = number;
        } else if (letter == 'v') {
            options.severity_threshold = number;
        } else {
            out << "Invalid option." << '\n';
            return false;
        }
    }
    if (i >= args.size()) return true;
    options.image_name = take_name(args, i);
    if (i < args.size()) options.setup_name = take_name(args, i);
    return true;
}

std::string absolute_path(const std::string& path, const std::string& cwd) {
    if (path.empty() || path[0] == '/') return path;
    if (cwd.empty() || cwd.back() == '/') return cwd + path;
    return cwd + "/" + path;
}
