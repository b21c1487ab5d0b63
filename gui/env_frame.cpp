#include "env_frame.h"

#include <wx/artprov.h>
#include <wx/brush.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <map>

#include "file_settings.h"
#include "messages.h"
#include "test_items.h"
#include "text_view.h"
#include "trace_window.h"
#include "watch_window.h"
#include "window_placement.h"

command_hooks& sim_commands() {
    static command_hooks commands;
    return commands;
}

std::function<void(const std::string&, const std::string&)>& load_design_hook() {
    static std::function<void(const std::string&, const std::string&)> hook;
    return hook;
}

std::function<bool()>& close_deferral_hook() {
    static std::function<bool()> hook;
    return hook;
}

namespace {

// Every character event stops here. Keys with Alt are the menus' own and go
// on to the window system.
class function_key_handler : public wxEvtHandler {
public:
    function_key_handler() { Bind(wxEVT_CHAR, &function_key_handler::on_char, this); }

private:
    void on_char(wxKeyEvent& event) {
        if (event.AltDown()) {
            event.Skip();
            return;
        }
        int key = event.GetKeyCode();
        sim_command command;
        if (key >= WXK_F1 && key <= WXK_F24 && function_key_command(key - WXK_F1 + 1, command))
            sim_commands().run(command);
    }
};

// The tool pixmaps: the window library's stock images.
wxBitmap tool_bitmap(int id) {
    static const std::map<int, const char*> art = {
        {3, wxART_HELP},        {50, wxART_FILE_OPEN}, {9, wxART_PRINT},     {5, wxART_PLUS},
        {6, wxART_GO_FORWARD},  {10, wxART_GO_DOWN},   {11, wxART_REDO},     {12, wxART_UNDO},
        {7, wxART_FILE_OPEN},   {8, wxART_FILE_SAVE},  {13, wxART_PLUS},     {14, wxART_MINUS},
    };
    auto it = art.find(id);
    wxBitmap bitmap = wxArtProvider::GetBitmap(it == art.end() ? wxART_MISSING_IMAGE : wxString(it->second),
                                               wxART_TOOLBAR, wxSize(24, 24));
    if (!bitmap.IsOk()) bitmap = wxBitmap(26, 24);
    return bitmap;
}

// On standard error, where a box would hold up the start until it is
// clicked away.
void report_settings_damage(const std::string& line) {
    std::fprintf(stderr, "ornvale: settings file %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

EnvFrame::EnvFrame(const wxString& title, const wxString& name, const wxSize& size,
                   std::unique_ptr<env_frame_hooks> hooks)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE, name),
      hooks_(std::move(hooks)) {
    SetFont(text_view_font());
    CreateStatusBar(3);
    area_ = new wxPanel(this, wxID_ANY);
    aui_.SetManagedWindow(area_);
    frames_ = std::make_unique<aui_pane_frames>(aui_, area_);
    host_ = std::make_unique<pane_host>(*frames_);
    frames_->set_host(host_.get());
    frames_->set_wide_pane("Trace");
    aui_.Bind(wxEVT_AUI_PANE_CLOSE, [this](wxAuiManagerEvent& event) {
        if (!host_->may_close_child(nullptr)) event.Veto();
    });
    Bind(wxEVT_SIZE, &EnvFrame::on_size, this);
    Bind(wxEVT_IDLE, &EnvFrame::on_idle, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) { on_close(event); });
    // Tool clicks arrive as menu events too; the tool bar sends them.
    Bind(wxEVT_MENU, &EnvFrame::on_command, this);
}

EnvFrame::~EnvFrame() { tear_down(); }

void EnvFrame::build_environment(const std::string& settings_name) {
    wxToolBar* tools = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT, wxID_ANY, "buttonbar");
    tools->SetToolBitmapSize(wxSize(26, 24));
    tools->SetMargins(5, 5);
    for (auto& tool : build_tools(*hooks_)) {
        if (tool.id == kSeparator) tools->AddSeparator();
        else tools->AddTool(tool.id, tool.label, tool_bitmap(tool.id), tool.label, wxITEM_NORMAL)
                ->SetLongHelp(tool.help);
    }
    tools->Realize();
    // A test clicks the tools where the toolkit placed them.
    if (items_reported()) {
        tools->Bind(wxEVT_SIZE, [tools](wxSizeEvent& event) {
            event.Skip();
            tools->CallAfter([tools] { report_tools(tools); });
        });
    }

    auto* bar = new wxMenuBar;
    for (auto& table : build_menus(*hooks_)) {
        auto* menu = new wxMenu;
        for (auto& item : table.items) {
            if (item.id == kSeparator) menu->AppendSeparator();
            else menu->Append(item.id, wxString::FromUTF8(item.label), wxString::FromUTF8(item.help));
        }
        bar->Append(menu, wxString::FromUTF8(table.title));
    }
    SetMenuBar(bar);

    pane* textio = host_->create_pane("TextIO");
    pane* watch = host_->create_pane("Watch");
    pane* trace = host_->create_pane("Trace");
    trace_ = new TraceWin(frames_->child_of(*trace), trace_name_columns_);
    watch_ = new WatchWin(frames_->child_of(*watch));
    textio_ = new TextIOWin(frames_->child_of(*textio), wxDefaultPosition, wxDefaultSize);
    wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_MENU);
    textio_->set_background(wxBrush(background), background);
    host_->attach_pane(trace, static_cast<wxWindow*>(trace_));
    host_->attach_pane(watch, static_cast<wxWindow*>(watch_));
    host_->attach_pane(textio, textio_);
    wxYield();

    settings_name_ = settings_name;
    file_settings store(settings_name_);
    layout_read layout = read_layout(store);
    // A damaged file is told in one line and the windows keep the layout
    // they were built with; closing writes a sound file over it.
    if (!store.damage().empty())
        report_settings_damage(
            settings_damage_line(store.path(), store.damage_line(), store.damage(), "the default layout is used"));
    else if (!layout.damage.empty())
        report_settings_damage(settings_damage_line(store.path(), layout.damage_line, layout.damage,
                                                    "the window keeps its default there"));
    if (layout.main) set_geometry_on_screen(this, *layout.main);
    if (layout.trace_layout) trace_name_columns_ = *layout.trace_layout;
    trace_->set_name_column(trace_name_columns_);
    // Child frames are placed relative to the frame on the screen, so the
    // frame is shown first. At once: under a window manager that reports
    // its decorations' size, the window library would otherwise show the
    // frame only once that size is known, and in between lay its bars out
    // in a window 2 pixels wide (the toolkit's warnings on every start) and
    // lose the frame's position. Shown at once, the frame learns the
    // decorations' size afterwards and grows by it; on_size then gives it
    // its geometry again.
#ifdef __WXGTK__
    m_deferShow = false;
#endif
    shown_geometry_ = GetRect();
    shown_client_ = GetClientSize();
    regain_geometry_ = true;
    fit_frame_ = window_manager_present();
    Show();
    lay_out();
    host_->set_arrangement(layout.mode);
    if (layout.mode == arrangement::normal) {
        if (layout.trace) frames_->place_child(*trace, *layout.trace);
        if (layout.watch) frames_->place_child(*watch, *layout.watch);
        if (layout.textio) frames_->place_child(*textio, *layout.textio);
    }
    SetStatusText("Time: 0 ns", 1);
}

void EnvFrame::write_settings() {
    file_settings store(settings_name_);
    layout_written layout;
    wxRect r = GetRect();
    layout.main = {r.width, r.height, r.x, r.y};
    layout.mode = host_->get_arrangement();
    if (pane* p = host_->find_pane("Trace")) layout.trace = frames_->geometry_of(*p);
    if (pane* p = host_->find_pane("Watch")) layout.watch = frames_->geometry_of(*p);
    if (pane* p = host_->find_pane("TextIO")) layout.textio = frames_->geometry_of(*p);
    layout.trace_layout = trace_ ? trace_->name_columns() : trace_name_columns_;
    write_layout(store, layout);
    if (!store.flush()) show_message("Could not write the settings file " + store.path());
}

void EnvFrame::install_function_keys() {
    if (wxWindow* frame = this) push_function_keys(frame);
    // Keys reach the window that has the focus, which a click may give to
    // any part of a pane's window: the trace window's axis, waves and names.
    std::function<void(wxWindow*)> push_all = [&](wxWindow* w) {
        push_function_keys(w);
        for (wxWindow* child : w->GetChildren()) push_all(child);
    };
    for (wxWindow* w : {static_cast<wxWindow*>(trace_), static_cast<wxWindow*>(watch_), static_cast<wxWindow*>(textio_)})
        if (w) push_all(w);
}

void EnvFrame::push_function_keys(wxWindow* window) {
    window->PushEventHandler(new function_key_handler);
    pushed_.push_back(window);
}

void EnvFrame::lay_out() {
    if (!area_) return;
    wxSize client = GetClientSize();
    int height = std::max(0, client.y - bottom_reserve());
    area_->SetSize(0, 0, client.x, height);
    host_->set_child_area({0, 0, client.x, height});
}

void EnvFrame::on_size(wxSizeEvent& event) {
    if (regain_geometry_ && IsShown() && !IsMaximized()) {
        // The frame grew while its inside kept its size: the window manager's
        // decorations were added around it. Set again, the geometry now
        // counts them in. Any other change of the inside ends the watch.
        if (GetSize() != shown_geometry_.GetSize()) {
            regain_geometry_ = false;
            if (GetClientSize() == shown_client_)
                set_geometry_on_screen(this, {shown_geometry_.width, shown_geometry_.height, shown_geometry_.x,
                                              shown_geometry_.y});
        } else if (GetClientSize() != shown_client_) {
            regain_geometry_ = false;
        }
    }
    lay_out();
    event.Skip();
}

void EnvFrame::on_idle(wxIdleEvent& event) {
    // The window manager frames the frame, moves it and tells the toolkit
    // in events of its own; once they are handled, the frame is looked at.
    keep_frame_on_screen();
    event.Skip();
}

void EnvFrame::keep_frame_on_screen() {
    // A window manager that does not report its decorations adds them
    // around the geometry the frame was given, fitted to the screen without
    // them: a frame restored as large as the screen would stand out of it.
    // Once the frame is framed, it is fitted again with its decorations.
    // The watch ends then: a frame the user moves off the screen stays.
    // The watch is off while the frame is resized, as the resizing may come
    // back here.
    if (!fit_frame_ || !IsShown() || IsMaximized()) return;
    fit_frame_ = false;
    fit_frame_ = !fitter_.fitted(this);
}

void EnvFrame::on_close(wxCloseEvent& event) {
    Iconize();
    if (event.CanVeto()) event.Veto();
}

void EnvFrame::tear_down() {
    if (torn_down_) return;
    torn_down_ = true;
    // Pushed handlers must be gone before their windows are destroyed.
    for (wxWindow* w : pushed_) delete w->PopEventHandler();
    pushed_.clear();
    host_->remove_all_panes();
    trace_ = nullptr;
    watch_ = nullptr;
    textio_ = nullptr;
    aui_.UnInit();
}

void EnvFrame::on_command(wxCommandEvent& event) {
    if (GetToolBar() && event.GetEventObject() == GetToolBar()) on_tool(event);
    else on_menu(event);
}

void EnvFrame::on_menu(wxCommandEvent& event) {
    sim_command command;
    if (!menu_command(event.GetId(), command)) return;
    if (command == sim_command::exit) {
        Close(true);
        return;
    }
    if (command == sim_command::about && !sim_commands().run(command)) {
        show_message("Tessaron Version 6.0", "About Tessaron");
        return;
    }
    sim_commands().run(command);
}

void EnvFrame::on_tool(wxCommandEvent& event) {
    if (hooks_->tool_clicked(event.GetId())) return;
    sim_command command;
    if (tool_command(event.GetId(), command)) sim_commands().run(command);
}

MainFrame::MainFrame()
    : EnvFrame("Tessaron", "MainFrame", wxSize(600, 450), std::make_unique<main_frame_hooks>(sim_commands())) {
    // Bound after the environment's handler, so it runs first.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        place_source_view();
        event.Skip();
    });
}

void MainFrame::set_source_view(wxWindow* view) {
    source_view_ = view;
    place_source_view();
    lay_out();
}

int MainFrame::bottom_reserve() { return source_view_ ? GetClientSize().y / 3 : 0; }

void MainFrame::place_source_view() {
    if (!source_view_) return;
    const wxSize client = GetClientSize();
    source_view_->SetSize(0, client.y - client.y / 3, client.x, client.y / 3);
}

void MainFrame::on_close(wxCloseEvent& event) {
    if (close_deferral_hook() && close_deferral_hook()()) {
        if (event.CanVeto()) event.Veto();
        return;
    }
    if (!settings_name_.empty()) write_settings();
    tear_down();
    // Closing the main frame ends the program: the windows that have no
    // parent (the help viewer) go with it, or the program would run on
    // without a main frame until they were closed too.
    for (wxWindow* window : wxTopLevelWindows)
        if (window != this && !window->GetParent()) window->Destroy();
    Destroy();
}
