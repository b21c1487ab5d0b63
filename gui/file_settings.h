// The settings file ".wxkvr" in the user's home directory, section "skvr".
#pragma once

#include <wx/fileconf.h>

#include <memory>

#include "layout_settings.h"

class file_settings : public settings_store {
public:
    // `name` is the settings file's bare name; it lives in the home directory.
    explicit file_settings(const std::string& name);
    ~file_settings() override;
    std::optional<std::string> read(const std::string& key) override;
    void write(const std::string& key, const std::string& value) override;
    // Writes the file out (through a temporary file renamed into place).
    bool flush();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<wxFileConfig> config_;
};
