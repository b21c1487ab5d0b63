#include "file_settings.h"

#include <wx/utils.h>

file_settings::file_settings(const std::string& name) {
    wxString path = wxGetHomeDir() + "/" + wxString::FromUTF8(name);
    config_ = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, path, wxEmptyString,
                                             wxCONFIG_USE_LOCAL_FILE);
    config_->SetPath("/skvr");
}

std::optional<std::string> file_settings::read(const std::string& key) {
    wxString value;
    if (!config_->Read(wxString::FromUTF8(key), &value)) return std::nullopt;
    return std::string(value.utf8_str());
}

void file_settings::write(const std::string& key, const std::string& value) {
    config_->Write(wxString::FromUTF8(key), wxString::FromUTF8(value));
}

bool file_settings::flush() { return config_->Flush(); }
