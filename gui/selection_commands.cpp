/*
 * Wires the selection browser, the signal selector and the inspectors to the loaded design.
 * install_selection_commands must run first: it fills the file-wide pointers env, session and
 * browser, which the other functions share. A mark flipped in the browser goes through toggled to
 * toggle_signal and from there to the watch or trace window. The maps point into the kernel's
 * hierarchy, so selection_design_unloading has to run before a design goes and
 * selection_design_ready once the next one is up.
 */
#include "selection_commands.h"

#include <wx/filedlg.h>

#include "design_session.h"
#include "env_frame.h"
#include "hierarchy_browser.h"
#include "inspector_frame.h"
#include "kernel_abi.h"
#include "messages.h"
#include "simulator.h"
#include "trace_model.h"
#include "trace_window.h"
#include "watch_window.h"
#include "window_placement.h"

namespace {

simulator& sim() { return simulator::instance(); }

EnvFrame* env = nullptr;
design_session* session = nullptr;
SelectionBrowser* browser = nullptr;
// Null when no selector is open; load_trace_command uses it to keep to one selector at a time.
SelectorFrame* selector = nullptr;

// What stops a watch or trace from changing now, or "".
std::string busy_refusal() { return session->busy() ? "Simulator is already running." : ""; }

void redraw_displays(int column) {
    if (column == kWatchColumn) {
        if (env->watch()) env->watch()->reset_watch_rows();
        env->SetStatusText(wxString::FromUTF8(status_time_text(sim().loaded(), sim().now())), 1);
    } else if (env->trace()) {
        env->trace()->reset_rows();
    }
}

// The browser hands over the entry with its mark already flipped. toggle_signal may put the mark
// back, so the list is redrawn in either case, but the displays only when a watch or trace
// changed.
void toggled(select_signal& entry, int column) {
    const toggle_outcome outcome = toggle_signal(entry, column, busy_refusal());
    if (!outcome.message.empty()) show_message(outcome.message);
    browser->signal_list()->refresh_list();
    if (outcome.changed) redraw_displays(column);
}

void read_trace_for(interface_t* object) {
    if (!object) return;
    wxFileDialog dialog(env, "Load trace", "", "", "*.wav", wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK) return;
    // The design may have gone or started running while the dialogs were up.
    if (!session->design_loaded() || session->busy()) {
        const int32_t state = session->busy() ? int32_t(kernel_abi::kStateRunning) : sim().state();
        show_message(refusal_text(session->design_loaded(), state));
        return;
    }
    const std::string path = dialog.GetPath().ToStdString();
    // Stays false unless read_stimulus_file returns, so the status text below does not announce a
    // file that was refused.
    bool read = false;
    run_with_recovery_point([&] {
        if (!sim().takes_stimulus_file(object)) {
            sim().setup_error("S0026 : Only vectors of bit type can use a vector trace file");
        } else {
            sim().read_stimulus_file(path.c_str(), object);
            read = true;
        }
    });
    // The user sees that the file was taken (its values come with the next run).
    if (read) env->SetStatusText(wxString::FromUTF8("Trace " + dialog.GetFilename().utf8_string() + " loaded for " +
                                                    std::string(object->path_name)), 0);
}

}  // namespace

void install_selection_commands(EnvFrame& frame, design_session& design) {
    env = &frame;
    session = &design;
    browser = new SelectionBrowser(&frame, toggled, [](select_signal& entry) { open_inspector(env, entry.object); });
    sim_commands().set(sim_command::add_trace_watch, [] {
        if (!session->design_loaded()) return;
        // Over the main frame when first shown; later where the user left it.
        static bool placed = false;
        if (!placed) place_over(browser, env);
        placed = true;
        browser->Show();
        browser->Raise();
    });
    sim_commands().set(sim_command::load_trace, load_trace_command);
}

void selection_design_ready() {
    if (!browser) return;
    std::unique_ptr<select_block> map = build_select_map(sim().design_name(), sim().top());
    // Marks are set before the browser takes the map over, so its first redraw already shows them.
    apply_display_marks(*map, displays());
    browser->set_map(std::move(map));
    browser->refresh_browser();
}

void selection_design_unloading() {
    close_inspectors();
    if (selector) selector->close_clicked();
    selector = nullptr;
    if (browser) browser->set_map(nullptr);
}

void selection_after_run() { refresh_inspectors(); }

void selection_display_changed(const std::string& full_name, int kind, bool on) {
    const int column = mark_column(kind);
    if (browser && browser->map()) {
        set_marks_by_name(*browser->map(), full_name, column, on);
        browser->refresh_browser();
    }
    redraw_displays(column);
}

void selection_mark(const interface_t* object, int watch) {
    if (browser && browser->map()) mark_signal(*browser->map(), object, watch);
}

void load_trace_command() {
    // A fixed kStateReady is passed instead of the simulator's own state; running is tested
    // separately through the session.
    std::string refusal = refusal_text(session->design_loaded(), kernel_abi::kStateReady);
    if (refusal.empty() && session->busy()) refusal = "Simulator is already running.";
    if (!refusal.empty()) {
        show_message(refusal);
        return;
    }
    if (selector) {
        selector->Raise();
        return;
    }
    selector = new SelectorFrame(env, build_select_map(sim().design_name(), sim().top()), [](interface_t* object) {
        // Cleared before the file dialog opens: the dialog runs its own event loop, and an unload
        // or a second Load Trace during it must not reach a selector that has done its work.
        selector = nullptr;
        read_trace_for(object);
    });
    place_over(selector, env);
    selector->Show();
}
