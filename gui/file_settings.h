// The settings file ".wxkvr" in the user's home directory, section "skvr".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "layout_settings.h"
#include "settings_file.h"

class file_settings : public settings_store {
public:
    // `name` is the settings file's bare name; it lives in the home
    // directory. A missing file reads as empty; a damaged one (see
    // damage()) reads as empty too.
    explicit file_settings(const std::string& name);
    std::optional<std::string> read(const std::string& key) override;
    void write(const std::string& key, const std::string& value) override;
    int line_of(const std::string& key) override;
    // Writes the file out (through a temporary file renamed into place),
    // with the keys written since it was read.
    bool flush();
    const std::string& path() const { return path_; }
    // What is wrong with the file as it was read, with its line (0 for the
    // whole file); empty when it is sound or missing.
    const std::string& damage() const { return parsed_.damage; }
    int damage_line() const { return parsed_.damage_line; }

private:
    std::string path_;
    std::string old_text_;
    parsed_settings parsed_;
    std::vector<std::pair<std::string, std::string>> written_;
};
