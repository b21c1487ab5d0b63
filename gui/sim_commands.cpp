/*
 * Wires the main frame's commands to the design session, the trace window and a few file, font and
 * time dialogs. install_sim_commands registers a gate that turns commands away while the session
 * is busy, then one handler for each command; handlers reach the design through the session, the
 * simulator or the caller's actions. Closing takes another path: a hook asks a busy kernel to
 * stop, and a later idle event closes the frame. The handlers keep references to the frame and the
 * session, so both must outlive the registered commands.
 */
#include "sim_commands.h"

#include <wx/filedlg.h>
#include <wx/fontdlg.h>

#include "clipboard_copy.h"
#include "design_session.h"
#include "env_frame.h"
#include "messages.h"
#include "print_traces.h"
#include "sim_commands_model.h"
#include "simulator.h"
#include "text_view.h"
#include "time_dialog.h"
#include "trace_window.h"
#include "watch_window.h"

namespace {

// The file the user picks in an open dialog, or "" when cancelled.
std::string open_file_name(wxWindow* parent, const char* title, const char* wildcard) {
    wxFileDialog dialog(parent, title, "", "", wildcard, wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK) return "";
    return dialog.GetPath().ToStdString();
}

// Asks for a time in the dialog; true with the time parsed into *t. The
// parser reports a text it cannot read and leaves *t as it says.
bool ask_time(wxWindow* parent, const char* title, sim_time shown, sim_time* t) {
    std::optional<std::string> text = time_value_dialog(parent, title, shown);
    if (!text) return false;
    simulator::parse_time(text->c_str(), t);
    return true;
}

// Cancelling the dialog leaves the stored duration alone and starts nothing. On OK the new
// duration is stored before the run, so the next Go offers it again.
void go_command(EnvFrame& frame, design_session& session) {
    if (session.refuse_unless_ready()) return;
    sim_time duration = session.go_duration();
    if (!ask_time(&frame, "Run duration", duration, &duration)) return;
    session.set_go_duration(duration);
    session.run_for(duration);
}

void time_step_command(EnvFrame& frame, design_session& session) {
    sim_time step = session.time_step();
    if (ask_time(&frame, "Time step", step, &step)) session.set_time_step(step);
}

void view_interval_command(EnvFrame& frame) {
    TraceWin* trace = frame.trace();
    if (!trace) return;
    sim_time range = 0;
    if (!ask_time(&frame, "View range", static_cast<sim_time>(trace->view().view_range), &range)) return;
    // A range of 0 or one the parser could not read leaves the view as it is.
    const double scale = change_view_range(trace->view(), static_cast<double>(range));
    // The scale is old range over new: going from 1000 to 250 gives 4.
    if (scale != 0) trace->update_view(false, scale);
}

void load_configuration(EnvFrame& frame, design_session& session) {
    if (session.refuse_unless_ready()) return;
    const std::string file = open_file_name(&frame, "Load Configuration", "*.env");
    if (file.empty()) return;
    // A fatal kernel error while reading ends only the read, so the refresh below still shows
    // whatever was set up before it.
    run_with_recovery_point([&file] { simulator::instance().read_setup_file(file.c_str(), false); });
    // The new watches and traces, the step and the view range reach the
    // windows with the time.
    session.refresh_views();
}

void font_command(EnvFrame& frame) {
    wxFontData data;
    data.SetInitialFont(text_view_font());
    wxFontDialog dialog(&frame, data);
    if (dialog.ShowModal() != wxID_OK) return;
    set_text_view_font(dialog.GetFontData().GetChosenFont());
    // The windows are optional, so each is tested before it is told of the new font.
    if (frame.trace()) {
        frame.trace()->SetFont(text_view_font());
        frame.trace()->set_name_column(frame.trace()->name_columns());
    }
    if (frame.watch()) frame.watch()->Refresh();
    if (frame.textio()) frame.textio()->font_changed();
}

void open_design(EnvFrame& frame, const design_actions& actions) {
    const std::string image = open_file_name(&frame, "Load Executable", "*.vx");
    if (!image.empty()) actions.load(image, "");
}

// Closing while a request runs asks the kernel to stop and waits for the
// request to end; the frame closes when the program is idle again.
void defer_close_while_busy(EnvFrame& frame, design_session& session) {
    // Static because both lambdas below use it long after this function has returned.
    static bool close_pending = false;
    // True tells the caller that the close is put off, false lets it go ahead. The hook only
    // requests the stop and returns at once; the idle handler does the waiting.
    close_deferral_hook() = [&session] {
        if (!session.busy()) return false;
        simulator::instance().stop();
        close_pending = true;
        return true;
    };
    frame.Bind(wxEVT_IDLE, [&frame, &session](wxIdleEvent& event) {
        // Skip lets the other idle handlers run as well.
        event.Skip();
        if (!close_pending || session.busy()) return;
        // Cleared before Close, so that later idle events do not close the frame a second time.
        close_pending = false;
        frame.Close(true);
    });
}

}  // namespace

void install_sim_commands(EnvFrame& frame, design_session& session, design_actions actions) {
    command_hooks& commands = sim_commands();
    commands.set_gate([&session](sim_command command) {
        if (!session.busy() || allowed_during_run(command)) return true;
        show_message("Simulator is already running.");
        return false;
    });
    defer_close_while_busy(frame, session);

    commands.set(sim_command::open_design, [&frame, actions] { open_design(frame, actions); });
    commands.set(sim_command::reload, actions.reload);
    // Replay is given the same reload action as the Reload command, so the start script is sourced
    // there too.
    commands.set(sim_command::replay, [&session, actions] { session.replay(actions.reload); });
    commands.set(sim_command::step, [&session] { session.run_for(session.time_step()); });
    commands.set(sim_command::go, [&frame, &session] { go_command(frame, session); });
    commands.set(sim_command::run_forever, [&frame, &session] {
        frame.SetStatusText("Running...", 0);
        session.run_for(time_never);
        frame.SetStatusText("Ready", 0);
    });
    commands.set(sim_command::time_step, [&frame, &session] { time_step_command(frame, session); });
    commands.set(sim_command::view_interval, [&frame] { view_interval_command(frame); });
    commands.set(sim_command::load_configuration, [&frame, &session] { load_configuration(frame, session); });
    commands.set(sim_command::font, [&frame] { font_command(frame); });
    commands.set(sim_command::print, [&frame] {
        if (frame.trace()) print_traces(&frame, *frame.trace());
    });
    commands.set(sim_command::copy_to_clipboard, [&frame] {
        if (frame.trace()) copy_traces_to_clipboard(*frame.trace());
    });
}

void load_trace_for_signal(EnvFrame& frame, design_session& session, interface_t* signal) {
    if (!signal) return;
    const std::string file = open_file_name(&frame, "Load trace", "*.wav");
    if (file.empty()) return;
    // Checked after the dialog, because events are still handled while it is open and a request
    // may have begun meanwhile.
    if (session.busy()) {
        show_message("Simulator is already running.");
        return;
    }
    run_with_recovery_point([&file, signal] { simulator::instance().read_stimulus_file(file.c_str(), signal); });
}
