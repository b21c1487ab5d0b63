/*
 * Turns settings text into the values of one section and composes a text with such a section
 * replaced. read_settings_text fetches the file, parse_settings splits it with lines_of and judges
 * each line through classify, and settings_text_with uses the same two helpers to keep the other
 * sections. Parsing is all or nothing: the first damaged line empties the values and ends the
 * parse. Nothing here writes to disk or prints; damage and read errors go back to the caller as
 * text.
 */
#include "settings_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace {

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, so the char is made unsigned first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Empty lines are kept so that index i + 1 is the line number in the file. A final newline adds no
// extra line: "a\nb\n" gives two.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

enum class line_kind { blank, section, entry, bad };

// What a line is; `name` gets the section's or the key's name, `value` the value.
line_kind classify(const std::string& raw, std::string& name, std::string& value, std::string& why) {
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') return line_kind::blank;
    if (line[0] == '[') {
        const size_t close = line.find(']');
        name = close == std::string::npos ? "" : trimmed(line.substr(1, close - 1));
        // The bracket must end the trimmed line: "[ gui ]" gives the name "gui", but "[gui] x" and
        // "[]" are bad.
        if (close != std::string::npos && close + 1 == line.size() && !name.empty()) return line_kind::section;
        why = "a section header that is not of the form [name]";
        return line_kind::bad;
    }
    // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c". An empty value is
    // accepted, an empty key is not.
    const size_t equals = line.find('=');
    if (equals == std::string::npos || trimmed(line.substr(0, equals)).empty()) {
        why = "neither a [section] header nor a key=value line";
        return line_kind::bad;
    }
    name = trimmed(line.substr(0, equals));
    value = trimmed(line.substr(equals + 1));
    return line_kind::entry;
}


}  // namespace

parsed_settings parse_settings(const std::string& text, const std::string& section) {
    parsed_settings parsed;
    if (text.size() > kSettingsFileLimit) {
        parsed.damage = "larger than " + std::to_string(kSettingsFileLimit) + " bytes";
        return parsed;
    }
    const std::vector<std::string> lines = lines_of(text);
    std::set<std::string> sections_seen, keys_seen;
    std::string current;  // lower case; empty before the first header
    for (size_t i = 0; i < lines.size(); ++i) {
        for (char c : lines[i]) {
            const unsigned char u = static_cast<unsigned char>(c);
            // Carriage returns pass, so files with CRLF line ends are accepted; trimmed drops them
            // later. Bytes from 0x80 up pass too, which lets UTF-8 values through.
            if (u < 0x20 && c != '\t' && c != '\r') {
                parsed.damage = "a control character (the file is not text)";
                parsed.damage_line = static_cast<int>(i + 1);
                parsed.values.clear();
                return parsed;
            }
        }
        std::string name, value, why;
        switch (classify(lines[i], name, value, why)) {
        case line_kind::blank:
            break;
        case line_kind::bad:
            parsed.damage = why;
            break;
        case line_kind::section:
            current = lower(name);
            // Sections other than the wanted one are checked as well, so a duplicate anywhere
            // damages the whole text. Damage set in this switch is acted on once, after it.
            if (!sections_seen.insert(current).second) parsed.damage = "section [" + name + "] given a second time";
            keys_seen.clear();
            break;
        case line_kind::entry:
            if (current.empty()) {
                parsed.damage = "key " + name + " outside a section";
                break;
            }
            if (!keys_seen.insert(lower(name)).second) {
                parsed.damage = "key " + name + " given a second time in its section";
                break;
            }
            if (current == lower(section)) parsed.values[lower(name)] = {value, static_cast<int>(i + 1)};
            break;
        }
        if (!parsed.damage.empty()) {
            parsed.damage_line = static_cast<int>(i + 1);
            parsed.values.clear();
            return parsed;
        }
    }
    return parsed;
}

std::string settings_key(const std::string& name) { return lower(name); }

std::string settings_text_with(const std::string& old_text, const std::string& section,
                               const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text;
    // A damaged old text is dropped whole, and the result then holds just the new section.
    if (parse_settings(old_text, section).damage.empty()) {
        bool ours = false;
        for (const std::string& line : lines_of(old_text)) {
            std::string name, value, why;
            // Stays set until the next header, so the old section's comments and blank lines go
            // with it. Lines before the first header are kept, and the new section ends up last.
            if (classify(line, name, value, why) == line_kind::section) ours = lower(name) == lower(section);
            if (!ours) text += line + "\n";
        }
    }
    text += "[" + section + "]\n";
    for (const auto& [key, value] : values) text += key + "=" + value + "\n";
    return text;
}

std::string settings_damage_line(const std::string& path, int line, const std::string& what,
                                 const std::string& instead) {
    return path + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what + "; " + instead;
}

bool read_settings_text(const std::string& path, std::string& text, std::string& why) {
    // The text is appended to, so pass it empty: a missing file returns true and leaves it as it
    // was.
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;  // no settings yet
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    char buffer[4096];
    size_t n;
    while (text.size() <= kSettingsFileLimit && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    // Taken before fclose, after which the stream may not be used.
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) why = "a read error";
    return !failed;
}
