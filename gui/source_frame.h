// The main frame's source view ("Debug Source"): made on the first stop
// position of a design with a line table, or by Select Source, and kept
// for the life of the main frame; and the commands of source-level
// debugging: Step Into (F7), Step Over (F8), Toggle Breakpoint, Select Source.
#pragma once

#include <wx/panel.h>

#include <memory>
#include <string>

#include "source_view.h"

class MainFrame;
class TextView;
class design_session;

class SourceFrame : public wxPanel, public source_view_host {
public:
    explicit SourceFrame(MainFrame* frame);
    source_view& view() { return *view_; }

    void source_status(const std::string& text) override;
    void lines_changed() override;
    void show_current_line() override;

private:
    MainFrame* frame_;
    TextView* text_;
    std::unique_ptr<source_view> view_;
};

void install_source_commands(MainFrame& frame, design_session& session);
// The stop-position callback: a file name, a blank and a line number.
int source_stopped_here(const std::string& position);
// A load (not a reload) dropped the user's breakpoints.
void source_design_loaded(bool reload);
