#include "file_settings.h"

#include <wx/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// The file's text, at most one byte past the limit (so that a larger file
// is known as such without reading all of it); none when it cannot be read.
bool read_text(const std::string& path, std::string& text, std::string& why) {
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
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) why = "a read error";
    return !failed;
}

}  // namespace

file_settings::file_settings(const std::string& name) {
    path_ = (wxGetHomeDir() + "/" + wxString::FromUTF8(name)).utf8_string();
    std::string why;
    if (!read_text(path_, old_text_, why)) {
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
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
