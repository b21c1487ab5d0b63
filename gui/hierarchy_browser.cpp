/*
 * Builds the frames that show a tree of blocks beside the signals of the chosen block. The owning
 * frame holds the map; the two lists only point into it, so they must let go of a map before it is
 * destroyed. A click is turned into unscrolled coordinates, resolved by a function shared with no
 * window state, and passed on: the tree hands signals to the list, and the list hands the clicked
 * signal to the frame. One kind of frame stays open and reports toggles and inspections, the other
 * reports a single pick and goes away.
 */
#include "hierarchy_browser.h"

#include <wx/button.h>
#include <wx/dcclient.h>

#include <algorithm>
#include <utility>

#include "dc_context.h"
#include "test_items.h"

// At least 1 in each direction, because the sizes serve as scroll units and a unit of 0 turns
// scrolling off.
list_metrics metrics_of(wxDC& dc) { return {std::max(1, dc.GetCharWidth()), std::max(1, dc.GetCharHeight())}; }

// Gives the metrics outside a paint event, for extents and clicks. They must agree with the
// metrics painting takes from its own context, or a click would land on another row than the one
// drawn.
list_metrics canvas_metrics(wxWindow* canvas) {
    wxClientDC dc(canvas);
    dc.SetFont(display_font());
    return metrics_of(dc);
}

namespace {

// A window that only paints: the title strip and the separators.
class painted_strip : public wxWindow {
public:
    painted_strip(wxWindow* parent, const wxString& name, std::function<void(wxDC&, const wxSize&)> paint)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name), paint_(std::move(paint)) {
        use_display_colours(this);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            begin_painting(dc);
            paint_(dc, GetClientSize());
        });
    }

private:
    // Called at each paint with the current client size, so the lines follow a resized strip.
    std::function<void(wxDC&, const wxSize&)> paint_;
};

// DrawLine leaves out the end point, so it is drawn separately: from x 3 to x 7 gives 5 pixels,
// not 4.
void line(wxDC& dc, const wxColour& colour, int x1, int y1, int x2, int y2) {
    dc.SetPen(wxPen(colour, 1));
    dc.DrawLine(x1, y1, x2, y2);
    dc.DrawPoint(x2, y2);
}

// A small box, as the check boxes and the tree's open and shut signs are drawn.
void draw_box(wxDC& dc, int x, int y) {
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    // Covers x + 1 to x + 9 and y + 4 to y + 12, so the centre is at (x + 5, y + 8), where the
    // strokes of the plus sign cross.
    dc.DrawRectangle(x + 1, y + 4, 9, 9);
}

}  // namespace

void wx_icon_painter::icon(tree_icon which, int x, int y) {
    draw_box(dc_, x, y);
    switch (which) {
    case tree_icon::ticked:
        dc_.SetPen(wxPen(*wxBLACK, 2));
        dc_.DrawLine(x + 3, y + 8, x + 5, y + 10);
        dc_.DrawLine(x + 5, y + 10, x + 8, y + 6);
        break;
    case tree_icon::expanded:
    case tree_icon::collapsed:
        line(dc_, *wxBLACK, x + 3, y + 8, x + 7, y + 8);
        // The upright stroke turns the minus of an open block into the plus of a shut one.
        if (which == tree_icon::collapsed) line(dc_, *wxBLACK, x + 5, y + 6, x + 5, y + 10);
        break;
    case tree_icon::empty_box:
        break;
    }
}

BlockTree::BlockTree(BrowserFrame* owner)
    : wxScrolledCanvas(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "aTree"),
      owner_(owner) {
    use_display_colours(this);
    // Placeholder units and a 1 by 1 size; refresh_tree sets the real ones once there is a map.
    SetScrollbars(1, 1, 1, 1, 0, 0);
    Bind(wxEVT_PAINT, &BlockTree::on_paint, this);
    Bind(wxEVT_LEFT_DOWN, &BlockTree::on_left_down, this);
}

// The root is not owned and may be null for an empty tree. Forgetting the old extents has the
// scroll bars set anew, from the top left, even when the new map is as large as the last one.
void BlockTree::set_map_root(select_block* root) {
    root_ = root;
    extents_ = {};
    refresh_tree();
}

void BlockTree::refresh_tree() {
    const list_metrics m = canvas_metrics(this);
    const list_extents e = root_ ? block_tree_extents(*root_) : list_extents{1, 1};
    // SetScrollbars with position 0, 0 scrolls back to the start. Skipping it while the extents
    // are unchanged keeps the user's place on a plain redraw.
    if (e != extents_) {
        extents_ = e;
        SetScrollbars(m.char_width, m.char_height, e.columns, e.rows, 0, 0);
    }
    Refresh();
}

void paint_list_canvas(wxScrolledCanvas* canvas, bool empty,
                       const std::function<void(draw_context&, icon_painter&, const list_metrics&)>& paint) {
    // Made even for an empty list: a paint handler must create a wxPaintDC, or the system may keep
    // asking for the repaint.
    wxPaintDC dc(canvas);
    canvas->DoPrepareDC(dc);
    begin_painting(dc);
    if (empty) return;
    dc_context context(dc, window_background());
    wx_icon_painter icons(dc);
    paint(context, icons, metrics_of(dc));
}

// Takes the items by value and turns their list coordinates into window coordinates: scrolled down
// by 40, an item at y 100 is reported at y 60.
void report_list_items(wxScrolledCanvas* canvas, const std::string& group, std::vector<list_item> items) {
    for (list_item& item : items) {
        const wxPoint at = canvas->CalcScrolledPosition(wxPoint(item.x, item.y));
        item.x = at.x;
        item.y = at.y;
    }
    report_items(canvas, group, items);
}

void BlockTree::on_paint(wxPaintEvent&) {
    // The callback may use *root_ freely, as it is not called when the tree is empty.
    paint_list_canvas(this, !root_, [this](draw_context& context, icon_painter& icons, const list_metrics& m) {
        paint_block_tree(context, icons, *root_, m);
    });
    if (items_reported())
        report_list_items(this, "blocks", root_ ? block_tree_items(*root_, canvas_metrics(this)) : std::vector<list_item>{});
}

void BlockTree::on_left_down(wxMouseEvent& event) {
    if (!root_) return;
    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    const block_click click = click_block_tree(*root_, at.x, at.y, canvas_metrics(this));
    // Hands over the address of the block's own signals, so the list works on the map itself and
    // not on a copy.
    if (click.selected) owner_->signal_list()->show_signals(&click.selected->signals);
    if (click.changed) refresh_tree();
}

SignalList::SignalList(BrowserFrame* owner, int columns)
    : wxScrolledCanvas(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "aTree"),
      owner_(owner), columns_(columns) {
    use_display_colours(this);
    SetScrollbars(1, 1, 1, 1, 0, 0);
    Bind(wxEVT_PAINT, &SignalList::on_paint, this);
    Bind(wxEVT_LEFT_DOWN, &SignalList::on_click, this);
    Bind(wxEVT_RIGHT_DOWN, &SignalList::on_click, this);
}

// Null empties the list. Otherwise the vector must outlive its use here, which set_map ensures by
// passing null before it replaces the map.
void SignalList::show_signals(std::vector<select_signal>* entries) {
    entries_ = entries;
    refresh_list();
}

void SignalList::refresh_list() {
    const list_metrics m = canvas_metrics(this);
    // Stands in for a null list, so that the extents are still worked out from the window's size.
    static const std::vector<select_signal> none;
    const wxSize client = GetClientSize();
    const list_extents e = signal_list_extents(entries_ ? *entries_ : none, columns_, client.x, client.y, m);
    if (e != extents_) {
        extents_ = e;
        // One vertical scroll step is a whole signal row, which has its own height, unlike the
        // tree's rows of one character height.
        SetScrollbars(m.char_width, signal_row_height(m), e.columns, e.rows, 0, 0);
    }
    Refresh();
}

void SignalList::on_paint(wxPaintEvent&) {
    paint_list_canvas(this, !entries_, [this](draw_context& context, icon_painter& icons, const list_metrics& m) {
        paint_signal_list(context, icons, *entries_, columns_, m);
    });
    if (items_reported())
        report_list_items(this, "signals",
                          entries_ ? signal_list_items(*entries_, columns_, canvas_metrics(this)) : std::vector<list_item>{});
}

void SignalList::on_click(wxMouseEvent& event) {
    if (!entries_) return;
    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    const signal_click click =
        click_signal_list(*entries_, columns_, at.x, at.y, event.LeftDown(), canvas_metrics(this));
    if (!click.entry) return;
    if (click.context) {
        owner_->signal_context(*click.entry);
        return;
    }
    // Redraws before the owner is told, while this list surely still exists.
    if (click.column >= 0) refresh_list();
    // The handler may close the frame: nothing of this list is used after it.
    owner_->signal_clicked(*click.entry, click.column);
}

BrowserFrame::BrowserFrame(wxWindow* parent, const wxString& title, const wxString& name, int signal_columns)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(300, 300),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, name) {
    use_display_colours(this);
    head_ = new painted_strip(this, "BrowseHead", [](wxDC& dc, const wxSize& s) {
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText("Blocks", 10, 10);
        dc.DrawText("Signals", s.x / 2 + 10, 10);
        line(dc, *wxWHITE, 1, s.y - 1, s.x / 2 - 3, s.y - 1);
        line(dc, *wxWHITE, s.x / 2 + 1, s.y - 1, s.x - 2, s.y - 1);
    });
    left_ = new painted_strip(this, "BrowseLeft",
                              [](wxDC& dc, const wxSize& s) { line(dc, *wxWHITE, 1, 0, 1, s.y); });
    middle_ = new painted_strip(this, "BrowseMid", [](wxDC& dc, const wxSize& s) {
        line(dc, *wxLIGHT_GREY, 0, 0, 0, s.y);
        line(dc, *wxBLACK, 1, 0, 1, s.y);
        line(dc, *wxWHITE, 4, 0, 4, s.y);
    });
    right_ = new painted_strip(this, "BrowseRight", [](wxDC& dc, const wxSize& s) {
        line(dc, *wxLIGHT_GREY, 0, 0, 0, s.y);
        line(dc, *wxBLACK, 1, 0, 1, s.y);
    });
    foot_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "BrowseFoot");
    use_display_colours(foot_);
    // As narrow as its label: the legend of the selection browser fills the
    // middle of the panel.
    close_ = new wxButton(foot_, wxID_ANY, "Close", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT, wxDefaultValidator,
                          "button");
    close_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { close_clicked(); });
    foot_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        // The event belongs to the panel, so the context must be the panel's, although the handler
        // sits in the frame.
        wxPaintDC dc(foot_);
        begin_painting(dc);
        const wxSize s = foot_->GetClientSize();
        line(dc, *wxLIGHT_GREY, 1, 0, s.x / 2 - 3, 0);
        line(dc, *wxLIGHT_GREY, s.x / 2 + 1, 0, s.x - 3, 0);
        line(dc, *wxBLACK, 2, 1, s.x / 2 - 4, 1);
        line(dc, *wxBLACK, s.x / 2 + 2, 1, s.x - 4, 1);
        draw_footer(dc);
    });
    blocks_ = new BlockTree(this);
    signals_ = new SignalList(this, signal_columns);
    // Bound after the children are made, as lay_out places all of them.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        lay_out();
        event.Skip();
    });
    lay_out();
}

void BrowserFrame::lay_out() {
    if (!blocks_ || !signals_) return;
    const wxSize c = GetClientSize();
    const int w = c.x, h = c.y, b = h / 8;
    // The strips and lists fill the width: a client area 300 by 400 gives b = 50 and lists of 144
    // by 300, and 3 + 144 + 6 + 144 + 3 is 300. The lower bound of 1 keeps sizes positive in a
    // tiny frame.
    const int list_width = std::max(1, (w - 12) / 2), list_height = std::max(1, h - 2 * b);
    head_->SetSize(0, 0, w, b);
    left_->SetSize(0, b, 3, list_height + 1);
    blocks_->SetSize(3, b, list_width, list_height);
    middle_->SetSize(w / 2 - 3, b, 6, list_height + 1);
    signals_->SetSize(w / 2 + 3, b, list_width, list_height);
    right_->SetSize(w - 3, b, 3, list_height + 1);
    foot_->SetSize(0, h - b, w, b);
    // At the right end, clear of the legend in the middle.
    const wxSize button = close_->GetSize();
    // Centred in height, but at least 2 down to stay clear of the two lines along the panel's top:
    // b = 50 and a button 30 high give 10.
    close_->SetPosition(wxPoint(close_button_x(w, button.x, footer_end()), std::max(2, (b - button.y) / 2)));
}

// The order matters. Both lists point into the old map, so the signals are dropped and the tree is
// moved to the new root before the assignment destroys the old one.
void BrowserFrame::set_map(std::unique_ptr<select_block> root) {
    signals_->show_signals(nullptr);
    blocks_->set_map_root(root.get());
    map_ = std::move(root);
}

void BrowserFrame::refresh_browser() {
    blocks_->refresh_tree();
    signals_->refresh_list();
}

SelectionBrowser::SelectionBrowser(wxWindow* parent, std::function<void(select_signal&, int)> toggled,
                                   std::function<void(select_signal&)> inspect)
    : BrowserFrame(parent, "Trace/Watch Selection", "browser frame", 2), toggled_(std::move(toggled)),
      inspect_(std::move(inspect)) {
    // Closing only hides it: it stays for later use.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be refused goes to the default handler, which destroys the frame.
        if (!event.CanVeto()) {
            event.Skip();
            return;
        }
        event.Veto();
        Hide();
    });
    // While the base constructor ran, its lay_out could not reach this class's footer_end. Laying
    // out again puts the button clear of the legend.
    lay_out();
}

namespace {
wxFont legend_font() {
    wxFont small = display_font();
    small.SetPointSize(8);
    return small;
}
}  // namespace

// The right end of the word Watch, whose start at 35 past the middle must match draw_footer. In a
// frame 300 wide, a word 30 wide ends at 215.
int SelectionBrowser::footer_end() {
    wxClientDC dc(this);
    dc.SetFont(legend_font());
    return GetClientSize().x / 2 + 35 + dc.GetTextExtent("Watch").x;
}

void SelectionBrowser::signal_clicked(select_signal& entry, int column) {
    // A negative column means the click hit no box, so nothing is toggled.
    if (column >= 0) toggled_(entry, column);
}

void SelectionBrowser::draw_footer(wxDC& dc) {
    const int a = GetClientSize().x / 2;
    dc.SetFont(legend_font());
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Right button:", a - 86, 4);
    dc.DrawText("QuickInspect", a - 86, 18);
    dc.DrawText("Trace", a + 33, 4);
    dc.DrawText("Watch", a + 35, 20);
    // Connectors from the labels towards the two box columns.
    const std::pair<wxColour, int> bevel[] = {{*wxWHITE, -1}, {*wxLIGHT_GREY, 0}, {*wxBLACK, 1}};
    // Each connector is drawn three times, one pixel apart, for a raised look. With a = 150, the
    // upright part of the Trace connector is white at x 165, grey at 166 and black at 167.
    for (const auto& [colour, shift] : bevel) {
        line(dc, colour, a + 16 + shift, 0, a + 16 + shift, 10 + shift);
        line(dc, colour, a + 16 + shift, 10 + shift, a + 31, 10 + shift);
        line(dc, colour, a + 28 + shift, 0, a + 28 + shift, 26 + shift);
        line(dc, colour, a + 28 + shift, 26 + shift, a + 33, 26 + shift);
    }
}

SelectorFrame::SelectorFrame(wxWindow* parent, std::unique_ptr<select_block> map,
                             std::function<void(interface_t*)> picked)
    : BrowserFrame(parent, "Signal Selection", "selector frame", 0), picked_(std::move(picked)) {
    set_map(std::move(map));
    // Without Skip the default handler does not destroy the frame; finish does, after noting that
    // nothing was picked.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { close_clicked(); });
}

void SelectorFrame::finish(interface_t* object) {
    // Destroy may only queue the frame for deletion, so another click or close can still arrive.
    // The flag makes sure the callback runs once.
    if (finished_) return;
    finished_ = true;
    // The frame goes first: the callback may open a dialog.
    Hide();
    // Moved to a local variable, so the callback no longer depends on the frame when it is called
    // after Destroy.
    auto picked = std::move(picked_);
    Destroy();
    picked(object);
}

void SelectorFrame::signal_clicked(select_signal& entry, int) { finish(entry.object); }

// Closing without a choice still runs the callback, with null, so the caller always learns the
// outcome.
void SelectorFrame::close_clicked() { finish(nullptr); }
