/*
 * Turns fixed tables of menu items and tools into the lists a frame shows, and maps their ids and
 * the function keys to simulator commands. The two builders walk the tables in order and pass
 * their entries by the frame's hooks, where main_frame_hooks slips in further entries next to
 * particular ids. Menu ids and tool ids are separate numberings: 9 is run_forever in a menu but
 * print on the tool bar. The commands themselves run through command_hooks, which holds the
 * callbacks and the gate.
 */
#include "frame_menus.h"

namespace {

struct item_row {
    int id;
    const char* label;
    const char* help;
};

struct menu_rows {
    const char* title;
    std::vector<item_row> items;
};

// The ids are keys of menu_command, and main_frame_hooks places its additions by the ids 10, 20
// and 24, so renumbering or dropping a row touches those places too.
const std::vector<menu_rows>& env_menu_rows() {
    static const std::vector<menu_rows> rows = {
        {"&File",
         {{24, "&Copy to Clipboard", "Copies the waveform display to the clipboard"},
          {18, "&Print", "Print waveform display"},
          {kSeparator, "", ""},
          {2, "E&xit", "Minimize KVR"}}},
        {"&Execution",
         {{8, "&Step (F4)", "Simulate for the step duration"},
          {7, "&Go (F5)", "Simulate for any give amount of time"},
          {23, "&Replay", "Re-simulate from time 0 to current time"},
          {kSeparator, "", ""},
          {21, "Step &Into (F7)", "Single step into"},
          {22, "Step &Over (F8)", "Single step over"},
          {kSeparator, "", ""},
          {9, "Run &forever", "Simulate until time'high"}}},
        {"&Debug",
         {{10, "Add &Trace/Watch", "Add signals to the trace/watch window"},
          {kSeparator, "", ""},
          {12, "&Load Trace", "Load a waveform file"},
          {13, "&Save Trace", "Save a trace to a waveform file"}}},
        {"&Configuration",
         {{5, "&Open", "Open a configuration file"},
          {6, "&Save", "Save current settings in a configuration file"},
          {kSeparator, "", ""},
          {14, "&Time Step", "Set the time step duration"},
          {15, "&View interval", "Set the time interaval of the trace window"},
          {kSeparator, "", ""},
          {25, "T&cl Console", "Opens a Tcl command window"}}},
        {"&Help", {{20, "&About", "About Tessaron"}}},
    };
    return rows;
}

// The tools in order, each after a call of the hook with its position.
struct tool_row {
    int id;  // kSeparator for a separator (no hook call)
    const char* short_help;
    const char* long_help;
};

// An id here is both a key of tool_command and the position handed to add_tools.
const std::vector<tool_row>& env_tool_rows() {
    static const std::vector<tool_row> rows = {
        {9, "Print", "Print waveform display"},
        {kSeparator, "", ""},
        {5, "Add watch", "Add signals to the watch window"},
        {kSeparator, "", ""},
        {6, "Single step", "Simulate for the step duration"},
        {10, "Step Into", "Single step into statement"},
        {11, "Step Over", "Single step over statement"},
        {12, "Replay", "Re-simulate from time 0 to the current time"},
        {kSeparator, "", ""},
        {7, "Load waveform", "Load a waveform file"},
        {8, "Save waveform", "Save a trace to a waveform file"},
        {kSeparator, "", ""},
        {13, "Zoom In", "Zoom in on waveform display"},
        {14, "Zoom Out", "Zoom out on waveform display"},
    };
    return rows;
}

void append_separator(menu_table& menu) { menu.items.push_back({kSeparator, "", ""}); }

// Leaves `command` as it was when the id is unknown, so callers have to test the result before
// using it.
bool look_up(const std::map<int, sim_command>& commands, int id, sim_command& command) {
    auto it = commands.find(id);
    if (it == commands.end()) return false;
    command = it->second;
    return true;
}

}  // namespace

std::vector<menu_table> build_menus(env_frame_hooks& hooks) {
    std::vector<menu_table> menus;
    for (auto& rows : env_menu_rows()) {
        menus.push_back({rows.title, {}});
        for (auto& row : rows.items) {
            // Separators are appended directly, so append_menu_item sees real items alone and need
            // not expect the id kSeparator.
            if (row.id == kSeparator) append_separator(menus.back());
            else hooks.append_menu_item(menus.back(), row.id, row.label, row.help);
        }
    }
    return menus;
}

std::vector<menu_entry> build_tools(env_frame_hooks& hooks) {
    std::vector<menu_entry> tools;
    for (auto& row : env_tool_rows()) {
        // The hook runs before the tool is pushed, so what it adds stands to the left of that
        // tool.
        if (row.id != kSeparator) hooks.add_tools(tools, row.id);
        tools.push_back({row.id, row.short_help, row.long_help});
    }
    // -1 equals kSeparator, which is why separator rows skip the hook above: a hook can take -1 to
    // mean the end of the tool bar.
    hooks.add_tools(tools, -1);
    return tools;
}

// Adds the main frame's items around the item being appended. With id 24, the first row of the
// File menu, the menu begins Open, Reload, separator, Copy to Clipboard. Items 52 and 53 follow id
// 10 instead, ahead of the separator that comes next in that table.
void main_frame_hooks::append_menu_item(menu_table& menu, int id, const std::string& label,
                                        const std::string& help) {
    if (id == 20) {
        env_frame_hooks::append_menu_item(menu, 54, "&Help", "On-line help");
        append_separator(menu);
    }
    if (id == 24) {
        env_frame_hooks::append_menu_item(menu, 50, "&Open", "Open a binary");
        env_frame_hooks::append_menu_item(menu, 51, "&Reload", "Resets the current simulation");
        append_separator(menu);
    }
    env_frame_hooks::append_menu_item(menu, id, label, help);
    if (id == 10) {
        env_frame_hooks::append_menu_item(menu, 52, "Toggle &Breakpoint", "Set/remove a breakpoint on the cursor line");
        env_frame_hooks::append_menu_item(menu, 53, "Select &Source", "Select a source file to display");
    }
}

// Position 9 is the Print tool, the first in the table, so Open Executable becomes the leftmost
// tool.
void main_frame_hooks::add_tools(std::vector<menu_entry>& tools, int position) {
    if (position == 9) tools.push_back({50, "Open Executable", "Open Executable"});
    if (position == -1) {
        tools.push_back({kSeparator, "", ""});
        tools.push_back({3, "Help", "Help"});
    }
}

// The ids 3 and 50 are not in tool_command, so these two tools depend on this method. The result
// of run is dropped: the click counts as handled even when the gate refuses the command or no hook
// is set.
bool main_frame_hooks::tool_clicked(int id) {
    if (id == 3) commands_.run(sim_command::help);
    else if (id == 50) commands_.run(sim_command::open_design);
    else return false;
    return true;
}

bool command_hooks::run(sim_command c) const {
    auto it = hooks_.find(c);
    // An unset hook is found out before the gate is asked, so the gate does not give the user a
    // reason for refusing a command that could not run anyway.
    if (it == hooks_.end() || !it->second) return false;
    if (gate_ && !gate_(c)) return false;
    it->second();
    return true;
}

bool menu_command(int id, sim_command& command) {
    static const std::map<int, sim_command> commands = {
        {2, sim_command::exit},
        {5, sim_command::load_configuration},
        {6, sim_command::save_configuration},
        {7, sim_command::go},
        {8, sim_command::step},
        {9, sim_command::run_forever},
        {10, sim_command::add_trace_watch},
        {11, sim_command::add_trace_watch},
        {12, sim_command::load_trace},
        {13, sim_command::save_trace},
        {14, sim_command::time_step},
        {15, sim_command::view_interval},
        {17, sim_command::font},
        {18, sim_command::print},
        {20, sim_command::about},
        {21, sim_command::step_into},
        {22, sim_command::step_over},
        {23, sim_command::replay},
        {24, sim_command::copy_to_clipboard},
        {25, sim_command::tcl_console},
        {50, sim_command::open_design},
        {51, sim_command::reload},
        {52, sim_command::toggle_breakpoint},
        {53, sim_command::select_source},
        {54, sim_command::help},
    };
    return look_up(commands, id, command);
}

// Several ids may run one command, as 4 and 5 do here.
bool tool_command(int id, sim_command& command) {
    static const std::map<int, sim_command> commands = {
        {4, sim_command::add_trace_watch},
        {5, sim_command::add_trace_watch},
        {6, sim_command::step},
        {7, sim_command::load_trace},
        {8, sim_command::save_trace},
        {9, sim_command::print},
        {10, sim_command::step_into},
        {11, sim_command::step_over},
        {12, sim_command::replay},
        {13, sim_command::zoom_in},
        {14, sim_command::zoom_out},
    };
    return look_up(commands, id, command);
}

// Takes the number printed on the key, 4 for F4. The four keys match those named in the labels of
// the Execution menu, so a change here needs one there.
bool function_key_command(int function_key_number, sim_command& command) {
    static const std::map<int, sim_command> commands = {
        {4, sim_command::step},
        {5, sim_command::go},
        {7, sim_command::step_into},
        {8, sim_command::step_over},
    };
    return look_up(commands, function_key_number, command);
}
