/*
 * Builds the panel that shows VHDL source and routes the source-level debugging commands to it.
 * install_source_commands has to run first, because it fills the pointers that the command
 * handlers and source_frame() read. The panel is made on demand by source_frame(), and that one
 * panel then serves later designs too. It owns a source_view that edits the text control's model,
 * and the view calls back into the panel for status text, scrolling and redrawing.
 */
#include "source_frame.h"

#include <wx/choicdlg.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>

#include "dc_context.h"
#include "design_session.h"
#include "env_frame.h"
#include "messages.h"
#include "simulator.h"
#include "text_view.h"

namespace {

MainFrame* main_frame = nullptr;
design_session* session = nullptr;
// Null until source_frame() makes the panel, so code that must not create one tests this pointer
// directly.
SourceFrame* source = nullptr;

// The stop line's background.
const wxColour stop_line_colour(255, 255, 0);

// A red dot on the background: the breakpoint marker.
wxBitmap breakpoint_pixmap() {
    wxBitmap bitmap(11, 16);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(192, 192, 192)));
    dc.Clear();
    dc.SetPen(*wxRED_PEN);
    dc.SetBrush(*wxRED_BRUSH);
    dc.DrawCircle(5, 8, 4);
    dc.SelectObject(wxNullBitmap);
    // The mask colour is the grey the bitmap was cleared with, so only the red dot is drawn over a
    // line. The bitmap has to leave the device context first.
    bitmap.SetMask(new wxMask(bitmap, wxColour(192, 192, 192)));
    return bitmap;
}

// The source view, made when the design has a line table; null otherwise.
SourceFrame* source_frame() {
    if (!source && main_frame && simulator::instance().has_line_table()) {
        source = new SourceFrame(main_frame);
        main_frame->set_source_view(source);
    }
    return source;
}

// Acts on an existing panel only: with no file shown there is no line to toggle.
void toggle_breakpoint() {
    if (!source || source->view().shown_path().empty()) return;
    // The code must not change under a running process.
    if (session->busy()) {
        show_message("Simulator is already running.");
        return;
    }
    source->view().toggle_breakpoint();
}

void select_source() {
    SourceFrame* frame = source_frame();
    // Without a panel the list stays empty, so one message covers both a design with no line table
    // and a table with no files.
    const std::vector<std::string> files = frame ? debug_source_files() : std::vector<std::string>();
    if (files.empty()) {
        show_message("Debugging information not available");
        return;
    }
    wxArrayString choices;
    for (const std::string& f : files) choices.Add(wxString::FromUTF8(f));
    wxSingleChoiceDialog dialog(main_frame, "Select source:", "Source Select", choices);
    dialog.SetSize(200, 150);
    if (dialog.ShowModal() != wxID_OK) return;
    // The choices were added in the order of files, so the selected index fits both lists.
    frame->view().show_file(files[static_cast<size_t>(dialog.GetSelection())]);
}

}  // namespace

SourceFrame::SourceFrame(MainFrame* frame)
    : wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(600, 450), wxTAB_TRAVERSAL, "SourceFrame"), frame_(frame) {
    auto* caption = new wxStaticText(this, wxID_ANY, "Debug Source");
    text_ = new TextView(this, wxDefaultPosition, wxDefaultSize, "SourceText");
    const wxColour background = window_background();
    text_->set_background(wxBrush(background), background);
    text_->set_colour(kStopLineColour, stop_line_colour);
    text_->set_marker_pixmap(kBreakpointMarker, breakpoint_pixmap());
    // The cursor line, which Toggle Breakpoint acts on, is the line clicked.
    text_->show_caret(true);
    text_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        text_->goto_line(text_->model().caret_row());
        event.Skip();
    });
    frame->push_function_keys(text_);
    // Made after text_, because the view keeps a reference to its model.
    view_ = std::make_unique<source_view>(text_->model(), *this);
    Bind(wxEVT_SIZE, [this, caption](wxSizeEvent& event) {
        const wxSize client = GetClientSize();
        const int top = caption->GetBestSize().y + 2;
        caption->SetSize(4, 1, client.x - 4, top - 2);
        // With a caption 16 high, top is 18; a client height of 10 would leave -8, which is raised
        // to 1.
        text_->SetSize(0, top, client.x, std::max(1, client.y - top));
        event.Skip();
    });
}

void SourceFrame::source_status(const std::string& text) { frame_->SetStatusText(wxString::FromUTF8(text), 2); }

void SourceFrame::lines_changed() { text_->update_scroll_bars(); }

void SourceFrame::show_current_line() { text_->show_current_line(); }

void install_source_commands(MainFrame& frame, design_session& design) {
    main_frame = &frame;
    session = &design;
    sim_commands().set(sim_command::step_into, [] { session->step_source(1); });
    sim_commands().set(sim_command::step_over, [] { session->step_source(0); });
    sim_commands().set(sim_command::toggle_breakpoint, toggle_breakpoint);
    sim_commands().set(sim_command::select_source, select_source);
}

int source_stopped_here(const std::string& position) {
    SourceFrame* frame = source_frame();
    if (frame) frame->view().stopped_here(position);
    return 0;
}

// Tests source instead of calling source_frame(), so loading a design does not open the panel.
void source_design_loaded(bool reload) {
    if (source) source->view().design_loaded(reload);
}
