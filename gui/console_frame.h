// The Tcl console: the frame "Tcl Prompt" with its transcript and entry
// line, the interpreter's Tk main window embedded in the environment
// frame's "Tk" pane, and the pump that services Tcl and Tk events.
#pragma once

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "command_history.h"
#include "console_transcript.h"

class EnvFrame;
class TextView;
class tcl_shell;
struct Tcl_Interp;

// The panel of the "Tk" pane; Tk's main window lives in its native window.
class TkWin : public wxPanel {
public:
    explicit TkWin(wxWindow* parent);
    // The X window Tk embeds its main window in.
    unsigned long container_id();
    void set_interp(Tcl_Interp* interp) { interp_ = interp; }
    // Tk's main window follows the panel's size.
    void fit_tk();
    // The keyboard stays with the frame's own windows (the menus' keys
    // would go to Tk): Tk takes the focus itself when its window is clicked.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    Tcl_Interp* interp_ = nullptr;
};

class TclPromptFrame : public wxFrame {
public:
    TclPromptFrame(wxWindow* parent, tcl_shell& shell);
    console_transcript& transcript() { return *transcript_; }

private:
    void on_enter(wxCommandEvent& event);
    void on_size(wxSizeEvent& event);
    // Up and Down in the entry line: the commands run before.
    void on_entry_key(wxKeyEvent& event);
    void show_in_entry(const std::string& text);

    tcl_shell& shell_;
    TextView* view_;
    wxPanel* entry_panel_;
    wxTextCtrl* entry_;
    std::unique_ptr<console_transcript> transcript_;
    command_history history_;
};

class tcl_console {
public:
    tcl_console(EnvFrame* env, tcl_shell& shell);
    ~tcl_console();

    bool exists() const { return frame_ != nullptr; }
    // Makes the console and the Tk pane when needed and starts Tk in the
    // interpreter; does not show the console.
    void open();
    void show();
    // Sources a script in the console's interpreter, with its result in the
    // transcript; false when it failed.
    bool source_script(const std::string& path);
    // A fresh interpreter with Tk in the same pane, and an empty transcript.
    void restart_interpreter();
    void report_error(const std::string& text);
    // A line of the simulator's own in the transcript.
    void report_line(const std::string& line);
    // At main-frame close.
    void close();

private:
    void start_tk();

    EnvFrame* env_;
    tcl_shell& shell_;
    TclPromptFrame* frame_ = nullptr;
    TkWin* tk_ = nullptr;
    wxTimer pump_;
};
