/*
 * Connects the zoom and save commands to handlers that work on the frame's trace window and the
 * shared display lists. The save-trace handler copies the names under the lists' lock, releases it
 * while its dialogs are open, and takes it again to write the file, so the kernel thread is not
 * held up while the user chooses.
 */
#include "trace_commands.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>

#include "config_writer.h"
#include "env_frame.h"
#include "messages.h"
#include "trace_window.h"
#include "trace_writer.h"

namespace {

// The file the user names in a save dialog, or "" when cancelled.
std::string save_file_name(wxWindow* parent, const char* title, const char* wildcard) {
    wxFileDialog dialog(parent, title, "", "", wildcard, wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK) return "";
    return dialog.GetPath().ToStdString();
}

void save_trace_command(EnvFrame& frame) {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> guard(displays().lock());
        names = displays().trace_names();
    }
    if (names.empty()) {
        show_message("No available traces to save");
        return;
    }
    wxArrayString choices;
    for (auto& n : names) choices.Add(wxString::FromUTF8(n));
    wxSingleChoiceDialog select(&frame, "Select signal:", "Save trace select", choices);
    // A list of one or two names would be laid out lower than its own
    // scroll bar can be drawn: it gets room for a few rows.
    for (wxWindow* child : select.GetChildren())
        if (auto* list = wxDynamicCast(child, wxListBox)) list->SetMinSize(wxSize(-1, 100));
    select.Fit();
    select.CentreOnParent();
    if (select.ShowModal() != wxID_OK) return;
    // The choices were added in the order of names, so the selected index is valid for both.
    const std::string signal = names[static_cast<size_t>(select.GetSelection())];
    const std::string file = save_file_name(&frame, "Save trace", "*.wav");
    if (file.empty()) return;
    trace_save_result result;
    {
        std::lock_guard<std::mutex> guard(displays().lock());
        // The signal is looked up by name in the present list: entries may have come or gone while
        // the dialogs were open, and an index could then mean another trace.
        result = save_trace_file(file, signal, displays().traces());
    }
    if (!result.message.empty()) show_message(result.message);
}

void save_configuration_command(EnvFrame& frame, sim_time step) {
    const std::string file = save_file_name(&frame, "Save Configuration", "*.env");
    // The trace window can be absent, and the configuration needs its view range.
    if (file.empty() || !frame.trace()) return;
    std::lock_guard<std::mutex> guard(displays().lock());
    if (!save_configuration(file, step, frame.trace()->view().view_range, displays()))
        show_message("Couldn't create configuration file.");
}

}  // namespace

void install_trace_commands(EnvFrame& frame, std::function<sim_time()> time_step) {
    // The direction is captured by value because the loop variable is gone when the command runs.
    // The frame is captured by reference and must outlive the commands.
    for (bool in : {true, false})
        sim_commands().set(in ? sim_command::zoom_in : sim_command::zoom_out, [&frame, in] {
            // Zooming does nothing unless the "Trace" pane is the active one.
            pane* active = frame.host().active_pane();
            if (active && active->name == "Trace" && frame.trace()) frame.trace()->zoom(in);
        });
    sim_commands().set(sim_command::save_trace, [&frame] { save_trace_command(frame); });
    // The step is asked for when the command runs, not at installation, so the file gets the value
    // of that moment.
    sim_commands().set(sim_command::save_configuration,
                       [&frame, time_step] { save_configuration_command(frame, time_step()); });
}
