#include "file_settings.h"

#include <wx/log.h>
#include <wx/utils.h>

// A settings file that cannot be read or written is reported by the
// caller, not through the window library's log, whose boxes would wait for
// a click.
file_settings::file_settings(const std::string& name) {
    wxLogNull quiet;
    wxString path = wxGetHomeDir() + "/" + wxString::FromUTF8(name);
    path_ = path.utf8_string();
    config_ = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, path, wxEmptyString,
                                             wxCONFIG_USE_LOCAL_FILE);
    config_->SetPath("/skvr");
}

file_settings::~file_settings() {
    wxLogNull quiet;
    config_.reset();
}

std::optional<std::string> file_settings::read(const std::string& key) {
    wxString value;
    if (!config_->Read(wxString::FromUTF8(key), &value)) return std::nullopt;
    return std::string(value.utf8_str());
}

void file_settings::write(const std::string& key, const std::string& value) {
    config_->Write(wxString::FromUTF8(key), wxString::FromUTF8(value));
}

bool file_settings::flush() {
    wxLogNull quiet;
    return config_->Flush();
}
