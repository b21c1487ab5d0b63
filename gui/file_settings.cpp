/*
 * Loads a settings file from the home directory once, at construction, and answers lookups from
 * that parsed copy. Written values wait in a separate list, unseen by the lookups, until flush
 * merges them into the text first read.
 */
#include "file_settings.h"

#include <wx/utils.h>

#include <cstdio>

file_settings::file_settings(const std::string& name) {
    path_ = (wxGetHomeDir() + "/" + wxString::FromUTF8(name)).utf8_string();
    std::string why;
    if (!read_settings_text(path_, old_text_, why)) {
        parsed_.damage = "cannot be read (" + why + ")";
        return;
    }
    parsed_ = parse_settings(old_text_, "skvr");
}

std::optional<std::string> file_settings::read(const std::string& key) {
    auto it = parsed_.values.find(settings_key(key));
    if (it == parsed_.values.end()) return std::nullopt;
    return it->second.value;
}

int file_settings::line_of(const std::string& key) {
    auto it = parsed_.values.find(settings_key(key));
    return it == parsed_.values.end() ? 0 : it->second.line;
}

void file_settings::write(const std::string& key, const std::string& value) {
    // Keys are compared in their settings_key form, so a second write of an equal key replaces the
    // waiting value and keeps one entry.
    for (auto& [k, v] : written_)
        if (settings_key(k) == settings_key(key)) {
            v = value;
            return;
        }
    written_.emplace_back(key, value);
}

bool file_settings::flush() {
    const std::string text = settings_text_with(old_text_, "skvr", written_);
    const std::string temporary = path_ + ".new";
    FILE* f = std::fopen(temporary.c_str(), "w");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first in the condition so that the stream is closed after a failed fwrite too.
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
