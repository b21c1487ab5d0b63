// The GUI thread's side of the kernel: lines printed into the TextIO window,
// the input dialog, message boxes, the progress dialog with its Cancel
// button, the status line and the title; and the kernel's front-end hooks,
// which send these requests to the GUI thread when the kernel runs on its
// own thread.
#pragma once

#include <wx/dialog.h>
#include <wx/gauge.h>

#include <functional>
#include <string>

#include "design_session.h"
#include "kernel_thread.h"

class EnvFrame;

// The modeless dialog shown while a long request runs.
class ProgressDialog : public wxDialog {
public:
    // `cancel` runs when the Cancel button is pressed.
    ProgressDialog(wxWindow* parent, const wxString& title, std::function<void()> cancel);
    void set_percent(int percent) { gauge_->SetValue(percent); }
    // For a run without an end: the gauge moves to show that it goes on.
    void pulse() { gauge_->Pulse(); }

private:
    wxGauge* gauge_;
};

class gui_kernel_services : public kernel_services, public session_view {
public:
    explicit gui_kernel_services(EnvFrame* frame) : frame_(frame) {}

    void print(const char* line) override;
    void show_message(const char* text) override;
    std::string read_line() override;
    void progress_tick(const char* title, int tick, int percent) override;
    void request_ended() override;
    int32_t event_callback(void* record) override;

    void status(int field, const std::string& text) override;
    void message(const std::string& text) override;
    void title(const std::string& text) override;
    void design_unloading(bool reload) override;
    void design_ready(bool reload) override;

    // What the rest of the simulator does around an unload and after a load.
    std::function<void(bool reload)> on_unloading;
    std::function<void(bool reload)> on_ready;
    void note(const std::string& line) override;
    void error_stop(const std::string& text) override;

    // Sees the lines kept on record, a kernel error or a cancelled run (the
    // console's transcript).
    std::function<void(const std::string&)> on_record_line;
    // The progress dialog's Cancel button.
    std::function<void()> on_cancel;

private:
    // Keeps an error line on record with the time it happened (TextIO pane
    // and transcript); the status line says the run stopped there.
    void record_error(std::string line);
    EnvFrame* frame_;
    ProgressDialog* progress_ = nullptr;
};

// Installs the kernel's front-end hooks of the interactive simulator.
void install_interactive_hooks(gui_kernel_services* services);

// A fatal kernel error on the GUI thread where no kernel entry set a
// recovery point: after the report it unwinds to the event that caused it
// (never a jump into a finished frame), leaving the design defunct.
struct kernel_fatal_error {
    std::string text;
};
