// The text of the settings file: "[section]" headers, "key=value" lines,
// blank lines and comments (lines beginning with ';' or '#'). Names of
// sections and keys are compared without regard to case. A text that is
// not of this form is damaged: it is reported and none of it is used,
// rather than guessed at.
#pragma once

#include <map>
#include <string>
#include <vector>

// A file larger than this is no settings file of ours.
constexpr size_t kSettingsFileLimit = 65536;

struct settings_value {
    std::string value;
    int line = 0;  // 1-based line of the file
};

struct parsed_settings {
    // The keys of the wanted section, by their names in lower case.
    std::map<std::string, settings_value> values;
    // Empty for a sound text; else the first damage found, at
    // `damage_line` (0 when it is the whole text's).
    std::string damage;
    int damage_line = 0;
};

// The text of the file at `path`, at most one byte past the limit (so that
// a larger file is known as such without reading all of it); a missing
// file reads as empty. False, with the reason in `why`, when the file
// cannot be read.
bool read_settings_text(const std::string& path, std::string& text, std::string& why);

parsed_settings parse_settings(const std::string& text, const std::string& section);

// A key's name as `values` holds it (names match without regard to case).
std::string settings_key(const std::string& name);

// A new text for the file: the lines of every other section of `old_text`
// as they were (when it is sound), then `section` with `values` in the
// order given.
std::string settings_text_with(const std::string& old_text, const std::string& section,
                               const std::vector<std::pair<std::string, std::string>>& values);

// One line that names the file, the line and the damage, and what the
// program does instead: "PATH:LINE: WHAT; INSTEAD" (no ":LINE" for 0).
std::string settings_damage_line(const std::string& path, int line, const std::string& what,
                                 const std::string& instead);
