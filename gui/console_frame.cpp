#include "console_frame.h"

#include <tcl.h>
#include <tk.h>

#include <wx/brush.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdio>
#include <dlfcn.h>

#include "env_frame.h"
#include "messages.h"
#include "tcl_output.h"
#include "tcl_shell.h"
#include "text_view.h"
#include "window_placement.h"

namespace {

// The native window under a window of the toolkit, through the toolkit's
// routines that the window library has already loaded into the program.
unsigned long native_window_id(void* widget) {
    using realize_fn = void (*)(void*);
    using window_fn = void* (*)(void*);
    using native_fn = int (*)(void*);
    using xid_fn = unsigned long (*)(void*);
    auto realize = reinterpret_cast<realize_fn>(dlsym(RTLD_DEFAULT, "gtk_widget_realize"));
    auto window_of = reinterpret_cast<window_fn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto ensure_native = reinterpret_cast<native_fn>(dlsym(RTLD_DEFAULT, "gdk_window_ensure_native"));
    auto xid = reinterpret_cast<xid_fn>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    auto flush = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "gdk_flush"));
    if (!realize || !window_of || !ensure_native || !xid || !flush) return 0;
    realize(widget);
    void* window = window_of(widget);
    if (!window || !ensure_native(window)) return 0;
    // Tk makes its window on a connection of its own: the container must be
    // on the display server first.
    flush();
    return xid(window);
}

// Tk's own size requests must not resize the embedded main window: a
// geometry manager that ignores them holds it.
void ignore_request(ClientData, Tk_Window) {}
void ignore_lost(ClientData, Tk_Window) {}
Tk_GeomMgr identity_manager = {"Identity", ignore_request, ignore_lost};

// Under the test variable the transcript is copied to standard error.
void mirror_line(const std::string& line) {
    if (!test_transcript()) return;
    std::fprintf(stderr, "Tcl: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

TkWin::TkWin(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(292, 206), wxTAB_TRAVERSAL, "TkWin") {
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        fit_tk();
        event.Skip();
    });
}

unsigned long TkWin::container_id() { return native_window_id(GetHandle()); }

void TkWin::fit_tk() {
    if (!interp_) return;
    Tk_Window main = Tk_MainWindow(interp_);
    if (!main) return;
    wxSize size = GetClientSize();
    if (size.x < 1 || size.y < 1) return;
    Tk_ResizeWindow(main, size.x, size.y);
    Tk_GeometryRequest(main, size.x, size.y);
}

TclPromptFrame::TclPromptFrame(wxWindow* parent, tcl_shell& shell)
    : wxFrame(parent, wxID_ANY, "Tcl Prompt", wxDefaultPosition, wxSize(500, 300), wxDEFAULT_FRAME_STYLE,
              "Tcl_Prompt"),
      shell_(shell) {
    view_ = new TextView(this, wxPoint(0, 0), wxDefaultSize, "Transcript");
    wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_MENU);
    view_->set_background(wxBrush(background), background);
    // The transcript follows what is added, as a terminal does.
    transcript_ = std::make_unique<console_transcript>(view_->model(), mirror_line, [this] { view_->show_last_line(); });
    entry_panel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Entry");
    new wxStaticText(entry_panel_, wxID_ANY, ">", wxPoint(5, 10));
    entry_ = new wxTextCtrl(entry_panel_, wxID_ANY, "", wxPoint(20, 5), wxDefaultSize, wxTE_PROCESS_ENTER,
                            wxDefaultValidator, "TEPL_entry");
    entry_->Bind(wxEVT_TEXT_ENTER, &TclPromptFrame::on_enter, this);
    entry_->Bind(wxEVT_KEY_DOWN, &TclPromptFrame::on_entry_key, this);
    // The keyboard stays with the entry line: a click or a wheel turn in
    // the transcript would give the transcript the focus, and what is typed
    // next would go nowhere.
    view_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        CallAfter([this] { entry_->SetFocus(); });
    });
    Bind(wxEVT_SIZE, &TclPromptFrame::on_size, this);
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        if (event.GetActive()) entry_->SetFocus();
        event.Skip();
    });
    // Closing only hides the console.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (!event.CanVeto()) {
            event.Skip();
            return;
        }
        Hide();
        event.Veto();
    });
    entry_->SetFocus();
}

void TclPromptFrame::on_size(wxSizeEvent&) {
    wxSize client = GetClientSize();
    view_->SetSize(0, 0, client.x, std::max(0, client.y - 40));
    entry_panel_->SetSize(0, client.y - 40, client.x, 40);
    entry_->SetSize(client.x * 90 / 100, -1);
}

void TclPromptFrame::on_entry_key(wxKeyEvent& event) {
    const std::string current = entry_->GetValue().utf8_string();
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        show_in_entry(history_.up(current));
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        show_in_entry(history_.down(current));
        break;
    default:
        event.Skip();
    }
}

void TclPromptFrame::show_in_entry(const std::string& text) {
    entry_->ChangeValue(wxString::FromUTF8(text));
    entry_->SetInsertionPointEnd();
}

void TclPromptFrame::on_enter(wxCommandEvent&) {
    const std::string command = entry_->GetValue().ToStdString();
    history_.add(command);
    // The entry is free again before the command runs: a long run lets the
    // next command be typed (and run) meanwhile.
    entry_->Clear();
    transcript_->run(command, [this](const std::string& text) {
        bool ok = false;
        return shell_.eval(text, &ok);
    });
}

tcl_console::tcl_console(EnvFrame* env, tcl_shell& shell) : env_(env), shell_(shell) {
    // What scripts print shows in the transcript once the console exists;
    // under the test variable it is copied to standard output as well.
    tcl_output_sink() = [this](const std::string& line) {
        if (frame_) frame_->transcript().output(line);
        if (!frame_ || test_transcript()) print_to_stdout(line);
    };
    shell_.set_transcript([this](const std::string& line) {
        if (frame_) {
            frame_->transcript().error(line);
        } else {
            std::printf("Error: %s\n", line.c_str());
            std::fflush(stdout);
        }
    });
    // Tcl's and Tk's events, serviced from the window library's loop.
    pump_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (exists())
            while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
            }
    });
}

tcl_console::~tcl_console() {
    pump_.Stop();
    tcl_output_sink() = nullptr;
}

void tcl_console::open() {
    if (!frame_) {
        frame_ = new TclPromptFrame(env_, shell_);
        place_over(frame_, env_);
        pane* p = env_->host().create_pane("Tk");
        tk_ = new TkWin(env_->pane_panel(*p));
        env_->host().attach_pane(p, tk_);
        pump_.Start(20);
    }
    start_tk();
}

void tcl_console::start_tk() {
    Tcl_Interp* interp = shell_.interp();
    char use[64];
    std::snprintf(use, sizeof use, "-use 0x%lx", tk_->container_id());
    Tcl_SetVar(interp, "argv", use, TCL_GLOBAL_ONLY);
    if (Tk_Init(interp) != TCL_OK || *Tcl_GetStringResult(interp)) {
        // The console goes on without a usable Tk.
        show_message(Tcl_GetStringResult(interp));
        Tcl_ResetResult(interp);
        tk_->set_interp(nullptr);
        return;
    }
    Tk_ManageGeometry(Tk_MainWindow(interp), &identity_manager, nullptr);
    wxColour c = wxSystemSettings::GetColour(wxSYS_COLOUR_MENU);
    char colour[32];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", c.Red(), c.Green(), c.Blue());
    Tcl_Eval(interp, (std::string(". configure -background ") + colour).c_str());
    Tcl_Eval(interp, (std::string("option add *background ") + colour).c_str());
    Tcl_ResetResult(interp);
    tk_->set_interp(interp);
    tk_->fit_tk();
    while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
    }
}

void tcl_console::show() {
    if (!frame_) open();
    frame_->Show();
    frame_->Raise();
}

bool tcl_console::source_script(const std::string& path) {
    if (!frame_) open();
    bool ok = true;
    frame_->transcript().source(path, [&](const std::string& file) {
        std::string error;
        ok = shell_.source(file, &error);
        return ok ? std::string(Tcl_GetStringResult(shell_.interp())) : error;
    });
    return ok;
}

void tcl_console::restart_interpreter() {
    if (!frame_) {
        shell_.restart();
        return;
    }
    frame_->transcript().clear();
    tk_->set_interp(nullptr);
    shell_.restart();
    start_tk();
}

void tcl_console::report_error(const std::string& text) {
    if (frame_) frame_->transcript().error(text);
}

void tcl_console::report_line(const std::string& line) {
    if (frame_) frame_->transcript().output(line);
}

void tcl_console::close() {
    pump_.Stop();
    if (!frame_) return;
    tk_->set_interp(nullptr);
    if (pane* p = env_->host().find_pane("Tk")) env_->host().remove_pane(p);
    tk_ = nullptr;
    frame_->Destroy();
    frame_ = nullptr;
}
