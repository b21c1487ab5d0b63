// The environment frame, which every simulator window set lives in: menu
// bar, tool bar, the child frames "TextIO", "Watch" and "Trace" with their
// windows, the status line and the layout kept in the settings file; and
// the main frame, which adds design loading, help and source debugging.
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/toolbar.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aui_panes.h"
#include "frame_menus.h"
#include "pane_host.h"
#include "window_placement.h"

class TextIOWin;
class TraceWin;
class WatchWin;

// The commands of menus, tools and function keys; the simulator's parts
// fill them in.
command_hooks& sim_commands();
// Loads a design image with an optional setup file (empty: none); both
// names are absolute. Empty until design loading is built.
std::function<void(const std::string& image, const std::string& setup)>& load_design_hook();
// Asked when the main frame is to close: true when the close has to wait
// (a request is in progress); whoever set it closes the frame later.
std::function<bool()>& close_deferral_hook();

class EnvFrame : public wxFrame {
public:
    EnvFrame(const wxString& title, const wxString& name, const wxSize& size,
             std::unique_ptr<env_frame_hooks> hooks);
    ~EnvFrame() override;

    // Builds the tool bar, menus and child frames, then applies the
    // settings file (a bare name, kept in the home directory) and shows the frame.
    void build_environment(const std::string& settings_name);
    // Writes the layout into the settings file.
    void write_settings();

    pane_host& host() { return *host_; }
    // The window that parents what is put into a pane.
    wxPanel* pane_panel(const pane& p) { return frames_->child_of(p); }
    TextIOWin* textio() { return textio_; }
    WatchWin* watch() { return watch_; }
    TraceWin* trace() { return trace_; }
    // Pushes the function-key handler onto the frame and its three windows.
    void install_function_keys();
    // Pushes it onto one more window, removed again when the frame closes.
    void push_function_keys(wxWindow* window);

    // Height kept free below the child-frame area.
    virtual int bottom_reserve() { return 0; }

protected:
    // An environment frame is only minimised by its close box; the main
    // frame closes for good.
    virtual void on_close(wxCloseEvent& event);
    void on_size(wxSizeEvent& event);
    void on_idle(wxIdleEvent& event);
    void keep_frame_on_screen();
    void on_command(wxCommandEvent& event);
    void on_menu(wxCommandEvent& event);
    void on_tool(wxCommandEvent& event);
    void lay_out();
    void tear_down();

    std::unique_ptr<env_frame_hooks> hooks_;
    pane_manager aui_;
    wxPanel* area_ = nullptr;  // the child-frame area
    std::unique_ptr<aui_pane_frames> frames_;
    std::unique_ptr<pane_host> host_;
    TextIOWin* textio_ = nullptr;
    WatchWin* watch_ = nullptr;
    TraceWin* trace_ = nullptr;
    std::string settings_name_;
    int trace_name_columns_ = 20;  // the trace window's name column, in characters
    std::vector<wxWindow*> pushed_;  // windows carrying the function-key handler
    bool torn_down_ = false;
    // The geometry the frame was shown with, until the window manager has
    // added its decorations (see build_environment).
    wxRect shown_geometry_;
    wxSize shown_client_;
    bool regain_geometry_ = false;
    // Until a window manager has framed the frame (see keep_frame_on_screen).
    bool fit_frame_ = false;
    frame_fitter fitter_;
};

class MainFrame : public EnvFrame {
public:
    MainFrame();

    // The source view: the lower third of the client area from now on.
    void set_source_view(wxWindow* view);
    wxWindow* source_view() const { return source_view_; }
    int bottom_reserve() override;

protected:
    // Writes the layout into the settings file, removes the child frames and
    // lets the program end.
    void on_close(wxCloseEvent& event) override;

private:
    void place_source_view();
    wxWindow* source_view_ = nullptr;
};

