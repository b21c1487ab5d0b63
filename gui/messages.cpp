#include "messages.h"

#include <cstdio>
#include <cstdlib>

#include <wx/log.h>
#include <wx/msgdlg.h>

namespace {
bool messages_to_stderr() {
    const char* value = std::getenv("ORNVALE_TEST_MESSAGES");
    return value && *value;
}
}  // namespace

void show_message(const std::string& text, const std::string& caption) {
    if (messages_to_stderr()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return;
    }
    wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxOK | wxCENTRE);
}

bool test_transcript() { return messages_to_stderr(); }

void route_library_messages() {
    if (messages_to_stderr()) delete wxLog::SetActiveTarget(new wxLogStderr);
}

void fatal_error_box(const std::string& text) {
    show_message(text, "Fatal error");
    std::fprintf(stderr, "Fatal error: exiting\n");
    std::exit(1);
}
