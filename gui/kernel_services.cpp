#include "kernel_services.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>

#include <cstdio>
#include <cstring>

#include "env_frame.h"
#include "messages.h"
#include "signal_access.h"
#include "simulator.h"
#include "test_items.h"
#include "text_view.h"
#include "trace_model.h"

ProgressDialog::ProgressDialog(wxWindow* parent, const wxString& title, std::function<void()> cancel)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(200, 100), wxCAPTION) {
    gauge_ = new wxGauge(this, wxID_ANY, 100, wxPoint(10, 10), wxSize(180, 20));
    auto* button = new wxButton(this, wxID_ANY, "Cancel", wxPoint(75, 40), wxSize(50, 25));
    button->Bind(wxEVT_BUTTON, [cancel](wxCommandEvent&) { cancel(); });
    CentreOnScreen(wxBOTH);
    // A test presses Cancel where the dialog reports it, once the dialog
    // stands where it is shown.
    if (items_reported()) {
        auto report = [this, button](wxEvent& event) {
            event.Skip();
            const wxRect r = button->GetRect();
            report_items(this, "buttons", {{"button:Cancel", "", r.x, r.y, r.width, r.height}});
        };
        Bind(wxEVT_SHOW, report);
        Bind(wxEVT_MOVE, report);
    }
}

void gui_kernel_services::print(const char* line) {
    if (frame_ && frame_->textio()) frame_->textio()->add_line(line, true);
    if (test_transcript()) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
}

// A kernel error (a failed assertion, a halt) is kept on record as the batch
// simulator prints it, with the time it happened, in the TextIO pane and the
// console's transcript; while its box waits, the status bar says that the
// run stopped there.
void gui_kernel_services::show_message(const char* text) {
    record_error(std::string("Error ") + text + ".");
    ::show_message(text);
}

void gui_kernel_services::error_stop(const std::string& text) {
    // One line on record: the box's lines joined.
    std::string line = "Error " + text;
    for (char& c : line)
        if (c == '\n') c = ' ';
    record_error(line);
    ::show_message(text);
}

void gui_kernel_services::record_error(std::string line) {
    const simulator& sim = simulator::instance();
    if (sim.loaded()) {
        std::string time = status_time_text(true, sim.now());
        while (!time.empty() && time.back() == ' ') time.pop_back();
        line += " " + time;
        status(0, "Stopped by an error");
        status(1, time);
    }
    print(line.c_str());
    note(line);
}

std::string gui_kernel_services::read_line() {
    wxTextEntryDialog dialog(frame_, "Enter input: ", "TextIO Input", "", wxOK | wxCENTRE,
                             wxPoint(300, 300));
    dialog.ShowModal();
    // At most 1023 characters, as the kernel's line buffer takes them.
    std::string line = dialog.GetValue().ToStdString().substr(0, 1023);
    print(line.c_str());
    return line;
}

void gui_kernel_services::note(const std::string& line) {
    if (on_record_line) on_record_line(line);
}

void gui_kernel_services::progress_tick(const char* title, int tick, int percent) {
    if (tick == 1 && percent < 25 && !progress_) {
        // Cancel asks the kernel to stop at its next process boundary.
        progress_ = new ProgressDialog(frame_, title, on_cancel ? on_cancel : [] { simulator::instance().stop(); });
        // The dialog leaves the keyboard where it is: keys typed for the
        // console during a run stay the console's (a Return would press
        // Cancel otherwise).
        progress_->ShowWithoutActivating();
    }
    if (!progress_) return;
    const simulator& sim = simulator::instance();
    if (sim.state() == kernel_abi::kStateRunning && !sim.run_has_end()) progress_->pulse();
    else progress_->set_percent(percent);
    // The time reached so far, as the status line shows it after the run.
    if (sim.loaded()) status(1, status_time_text(true, sim.now()));
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
}

void gui_kernel_services::request_ended() {
    if (!progress_) return;
    const bool had_focus = progress_->IsActive();
    progress_->Destroy();
    progress_ = nullptr;
    // The keyboard focus, when the dialog had it (Cancel was clicked), went
    // with the dialog: it comes back to the frame.
    if (frame_ && had_focus) {
        frame_->Raise();
        frame_->SetFocus();
    }
}

int32_t gui_kernel_services::event_callback(void* record) { return run_event_callback(record); }

void gui_kernel_services::design_unloading(bool reload) {
    if (on_unloading) on_unloading(reload);
}

void gui_kernel_services::design_ready(bool reload) {
    if (on_ready) on_ready(reload);
}

void gui_kernel_services::status(int field, const std::string& text) {
    if (!frame_) return;
    frame_->SetStatusText(wxString::FromUTF8(text), field);
    // A test reads the status fields, and where they are drawn, from the
    // items report.
    wxStatusBar* bar = frame_->GetStatusBar();
    wxRect r;
    if (items_reported() && bar && bar->GetFieldRect(field, r))
        report_items(bar, "status " + std::to_string(field),
                     {{"status:" + std::to_string(field), text, r.x, r.y, r.width, r.height}});
}

void gui_kernel_services::message(const std::string& text) { ::show_message(text); }

void gui_kernel_services::title(const std::string& text) {
    if (!frame_) return;
    frame_->SetTitle(wxString::FromUTF8(text));
    // The tools are reported under the frame's title.
    if (items_reported()) report_tools(frame_->GetToolBar());
}

namespace {

gui_kernel_services* gui = nullptr;

void interactive_print(const char* line) {
    if (kernel_thread* kernel = kernel_thread::on_kernel_thread()) kernel->print_from_kernel(line);
    else gui->print(line);
}

void interactive_error(const char* text) {
    if (kernel_thread* kernel = kernel_thread::on_kernel_thread()) kernel->error_from_kernel(text);
    else gui->show_message(text);
}

void interactive_fatal(const char* text) {
    if (kernel_thread* kernel = kernel_thread::on_kernel_thread()) {
        kernel->error_from_kernel(text);
        return;
    }
    gui->show_message(text);
    if (recovery_point::current()) return;
    simulator::instance().set_state(kernel_abi::kStateDefunct);
    throw kernel_fatal_error{text};
}

char* interactive_readline() {
    if (kernel_thread* kernel = kernel_thread::on_kernel_thread()) return kernel->readline_from_kernel();
    return strdup(gui->read_line().c_str());
}

}  // namespace

void install_interactive_hooks(gui_kernel_services* services) {
    gui = services;
    front_end_hooks hooks = {};
    hooks.print = interactive_print;
    hooks.error = interactive_error;
    // The kernel unwinds to the entry's recovery point after the report.
    hooks.fatal = interactive_fatal;
    hooks.readline = interactive_readline;
    set_display_hooks(hooks);
    install_front_end_hooks(&hooks);
}
