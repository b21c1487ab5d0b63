// ornvale: the interactive simulator. Parses its command line, builds the
// main frame with the layout kept in the settings file and runs the window
// library's message loop until the main frame closes.
#include <wx/app.h>
#include <wx/frame.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "caller_registry.h"
#include "command_line.h"
#include "console_frame.h"
#include "design_session.h"
#include "display_refresh.h"
#include "env_frame.h"
#include "help_viewer.h"
#include "kernel_services.h"
#include "messages.h"
#include "selection_commands.h"
#include "sim_commands.h"
#include "simulation_kernel.h"
#include "simulator.h"
#include "source_frame.h"
#include "text_view.h"
#include "trace_model.h"
#include "tcl_shell.h"
#include "trace_commands.h"

namespace {

command_line options;
bool help_only = false;
int debug_value = -1;  // -d: kept, without effect on the simulation

caller_registry& callers() {
    static caller_registry registry([](const char* text) { sim_fatal(text); });
    return registry;
}

std::string current_directory() {
    std::string cwd(256, '\0');
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) return "";
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(cwd.find('\0'));
    return cwd;
}

// The simulation as the main frame drives it: the kernel on its own thread,
// the session that loads and runs designs, and the Tcl interpreter.
struct simulation {
    explicit simulation(EnvFrame* frame)
        : services(frame), displays(services, frame->trace(), frame->watch()), thread(kernel, services, clock),
          session(thread, displays), tcl(session), console(frame, tcl) {}
    simulation_kernel kernel;
    gui_kernel_services services;
    display_refresh_view displays;
    steady_wait_clock clock;
    kernel_thread thread;
    design_session session;
    tcl_shell tcl;
    tcl_console console;
};

// The help window's title, the same from the menu and with -helponly.
const char* const kHelpTitle = "Tessaron Help";

std::unique_ptr<simulation> sim;

void source_start_script() {
    if (!sim->session.start_script().empty()) sim->console.source_script(sim->session.start_script());
}

void load_design(const std::string& image, const std::string& setup) {
    try {
        if (sim->session.load_design(image, setup)) source_start_script();
    } catch (const kernel_fatal_error&) {
        // Reported already; the design is defunct.
    }
}

// Tells the stop-position callbacks where the kernel stopped.
void report_stop_position() {
    const std::string position = stop_position_text();
    if (!position.empty()) callers().call_callers(callers().register_caller("KVR.StopedHere"), position);
}

void reload_design() {
    if (sim->session.reload_design()) source_start_script();
}

void install_simulation_commands(EnvFrame* frame) {
    sim = std::make_unique<simulation>(frame);
    install_interactive_hooks(&sim->services);
    load_design_hook() = load_design;
    // Nothing of the scripts may outlive the design they named: handles and
    // callbacks go, and the next start script runs in a fresh interpreter.
    sim->services.on_unloading = [frame](bool) {
        selection_design_unloading();
        // The lines the old design printed go with it.
        if (frame->textio()) frame->textio()->clear_lines();
        sim->tcl.access().forget_design();
        sim->console.restart_interpreter();
    };
    sim->services.on_record_line = [](const std::string& line) { sim->console.report_line(line); };
    sim->services.on_cancel = [] { sim->session.cancel(); };
    sim_commands().set(sim_command::tcl_console, [] { sim->console.show(); });
    sim_commands().set(sim_command::help, [] { show_help(kHelpTitle); });
    sim->services.on_ready = [](bool reload) {
        source_design_loaded(reload);
        report_stop_position();
        selection_design_ready();
    };
    sim->session.set_after_run([] {
        report_stop_position();
        selection_after_run();
        sim->tcl.refresh();
    });
    sim->tcl.on_display_changed = selection_display_changed;
    displays().on_select_mark = selection_mark;
    // Open, Reload, Replay, Step, Go, Run forever and the dialogs; the stop
    // position goes to its callbacks from the hooks above.
    install_sim_commands(*frame, sim->session, {load_design, reload_design});
}

class SimApp : public wxApp {
public:
    bool OnInit() override;
    // A fatal kernel error without a recovery point ends the event that
    // caused it, not the program.
    bool OnExceptionInMainLoop() override {
        try {
            throw;
        } catch (const kernel_fatal_error&) {
            return true;
        }
    }
};

bool SimApp::OnInit() {
    route_library_messages();
    simulator::instance().start_up();
    if (help_only) {
        // The help viewer alone: the program ends when its frame closes.
        show_help(kHelpTitle);
        return true;
    }
    callers().add_caller("KVR.StopedHere", source_stopped_here);

    auto* frame = new MainFrame;
    SetTopWindow(frame);
    wxYield();
    frame->build_environment(".wxkvr");
    frame->install_function_keys();
    install_simulation_commands(frame);
    install_selection_commands(*frame, sim->session);
    install_source_commands(*frame, sim->session);
    install_trace_commands(*frame, [] { return sim->session.time_step(); });

    simulation_options settings;
    settings.severity_threshold = options.severity_threshold;
    settings.vital_checks_disabled = options.vital_checks_off;
    simulator::instance().set_options(settings);
    debug_value = options.debug_value;
    // Loading a design changes the working directory: the names are fixed first.
    if (!options.image_name.empty()) {
        std::string cwd = current_directory();
        options.image_name = absolute_path(options.image_name, cwd);
        if (!options.setup_name.empty()) options.setup_name = absolute_path(options.setup_name, cwd);
        if (load_design_hook()) load_design_hook()(options.image_name, options.setup_name);
    }
    return true;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(SimApp);

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    help_only = wants_help_only(args);
    // The command line is read before any window exists, so that a bad
    // option ends the program without one.
    if (!help_only && !parse_command_line(args, options, std::cout)) return 1;
    // Scroll bars that stay on the screen: a window whose text runs past
    // its edge (a long TextIO line) shows that there is more to scroll to,
    // instead of bars that appear only under the pointer. The user's own
    // choice in the environment wins.
    setenv("GTK_OVERLAY_SCROLLING", "0", 0);
    // The window library takes no arguments of ours.
    int wx_argc = 1;
    return wxEntry(wx_argc, argv);
}
