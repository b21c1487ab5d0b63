// The menu bar and the tool bar of the environment frame, as tables built
// through the frame's hooks, and the commands their items run.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

constexpr int kSeparator = -1;  // id of a separator in a menu or tool table

struct menu_entry {
    int id = kSeparator;
    std::string label;  // the short help of a tool
    std::string help;   // the long help of a tool
};

struct menu_table {
    std::string title;
    std::vector<menu_entry> items;
};

// The environment frame: builds the menus item by item through
// `append_menu_item` and the tools group by group through `add_tools`, so
// that a derived frame can add its own around them.
class env_frame_hooks {
public:
    virtual ~env_frame_hooks() = default;
    virtual void append_menu_item(menu_table& menu, int id, const std::string& label, const std::string& help) {
        menu.items.push_back({id, label, help});
    }
    // Called before each group of tools with its position, and with -1 at the end.
    virtual void add_tools(std::vector<menu_entry>& tools, int position) {}
    // Called first when a tool is clicked; true when it handled the click.
    virtual bool tool_clicked(int id) { return false; }
};

// Menu, tool and function-key commands. Each is a hook that the parts of the
// simulator fill in as they come; an empty hook does nothing.
enum class sim_command {
    exit, open_design, reload, copy_to_clipboard, print, step, go, replay, step_into, step_over,
    run_forever, add_trace_watch, toggle_breakpoint, select_source, load_trace, save_trace,
    load_configuration, save_configuration, time_step, view_interval, font, tcl_console, help,
    about, zoom_in, zoom_out
};

class command_hooks {
public:
    void set(sim_command c, std::function<void()> hook) { hooks_[c] = std::move(hook); }
    // Asked before every command; a command it refuses is not run (the gate
    // tells the user why).
    void set_gate(std::function<bool(sim_command)> gate) { gate_ = std::move(gate); }
    // Runs the hook; false when none is set or the gate refused it.
    bool run(sim_command c) const;

private:
    std::map<sim_command, std::function<void()>> hooks_;
    std::function<bool(sim_command)> gate_;
};

// The main frame's additions: design loading, reloading, help and the
// source-level debugging items; its own tools run its commands.
class main_frame_hooks : public env_frame_hooks {
public:
    explicit main_frame_hooks(const command_hooks& commands) : commands_(commands) {}
    void append_menu_item(menu_table& menu, int id, const std::string& label, const std::string& help) override;
    void add_tools(std::vector<menu_entry>& tools, int position) override;
    bool tool_clicked(int id) override;

private:
    const command_hooks& commands_;
};

std::vector<menu_table> build_menus(env_frame_hooks& hooks);
std::vector<menu_entry> build_tools(env_frame_hooks& hooks);

// What a menu id, a tool id or a key runs; false for ids that do nothing.
bool menu_command(int id, sim_command& command);
bool tool_command(int id, sim_command& command);
bool function_key_command(int function_key_number, sim_command& command);
