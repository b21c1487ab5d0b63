#include "messages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/log.h>
#include <wx/app.h>
#include <wx/msgdlg.h>
// After msgdlg.h, which it builds on.
#include <wx/generic/msgdlgg.h>

namespace {
// Any value but an empty one or "0" turns the test mode on.
bool messages_to_stderr() {
    const char* value = std::getenv("ORNVALE_TEST_MESSAGES");
    return value && *value && std::string(value) != "0";
}
}  // namespace

void show_message(const std::string& text, const std::string& caption) {
    if (messages_to_stderr()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return;
    }
    // The toolkit's own message box leaves its window title empty; the
    // generic one carries the caption as its title.
    wxGenericMessageDialog box(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxString::FromUTF8(text),
                               wxString::FromUTF8(caption), wxOK | wxCENTRE);
    box.ShowModal();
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
