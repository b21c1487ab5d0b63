// The hierarchy browser frames: the tree of blocks on the left, the signals
// of the selected block on the right, a title strip above and a button
// panel with "Close" below. The selection browser ("Trace/Watch
// Selection") ticks watches and traces; the signal selector ("Signal
// Selection") picks one signal for Load Trace.
#pragma once

#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <functional>
#include <memory>

#include "hierarchy_view.h"
#include "selection_map.h"

class BrowserFrame;

// The character size of the device's font.
list_metrics metrics_of(wxDC& dc);
// The character size of the display font on `canvas`.
list_metrics canvas_metrics(wxWindow* canvas);
// Paints a list canvas: cleared to the background in the display font,
// then, unless it is empty, what `paint` draws.
void paint_list_canvas(wxScrolledCanvas* canvas, bool empty,
                       const std::function<void(draw_context&, icon_painter&, const list_metrics&)>& paint);

// Reports where a list canvas drew its items (for tests; see test_items.h).
void report_list_items(wxScrolledCanvas* canvas, const std::string& group, std::vector<list_item> items);

// Paints the lists' 11 x 16 pixmaps on a device.
class wx_icon_painter : public icon_painter {
public:
    explicit wx_icon_painter(wxDC& dc) : dc_(dc) {}
    void icon(tree_icon which, int x, int y) override;

private:
    wxDC& dc_;
};

class BlockTree : public wxScrolledCanvas {
public:
    explicit BlockTree(BrowserFrame* owner);
    void set_map_root(select_block* root);
    // New scroll extents when they changed, and a redraw.
    void refresh_tree();

private:
    void on_paint(wxPaintEvent& event);
    void on_left_down(wxMouseEvent& event);
    BrowserFrame* owner_;
    select_block* root_ = nullptr;
    list_extents extents_;
};

class SignalList : public wxScrolledCanvas {
public:
    SignalList(BrowserFrame* owner, int columns);
    void show_signals(std::vector<select_signal>* entries);
    void refresh_list();

private:
    void on_paint(wxPaintEvent& event);
    void on_click(wxMouseEvent& event);
    BrowserFrame* owner_;
    int columns_;
    std::vector<select_signal>* entries_ = nullptr;
    list_extents extents_;
};

class BrowserFrame : public wxFrame {
public:
    BrowserFrame(wxWindow* parent, const wxString& title, const wxString& name, int signal_columns);

    // Takes the map and shows its tree, with no signals until a block is
    // selected; null empties both lists.
    void set_map(std::unique_ptr<select_block> root);
    select_block* map() { return map_.get(); }
    // Recomputes both lists' scroll extents and redraws them.
    void refresh_browser();

    // What the user did; nothing here.
    virtual void signal_clicked(select_signal& /*entry*/, int /*column*/) {}
    virtual void close_clicked() {}
    virtual void signal_context(select_signal& /*entry*/) {}
    virtual void draw_footer(wxDC& /*dc*/) {}
    // Where the footer's drawing ends on the right (0 for nothing drawn).
    virtual int footer_end() { return 0; }

    SignalList* signal_list() { return signals_; }

protected:
    void lay_out();

    std::unique_ptr<select_block> map_;
    wxWindow* head_ = nullptr;
    wxPanel* foot_ = nullptr;
    wxWindow* close_ = nullptr;
    wxWindow* left_ = nullptr;
    wxWindow* middle_ = nullptr;
    wxWindow* right_ = nullptr;
    BlockTree* blocks_ = nullptr;
    SignalList* signals_ = nullptr;
};

// "Trace/Watch Selection": made once at start-up, hidden rather than closed.
class SelectionBrowser : public BrowserFrame {
public:
    // `toggled` starts or stops what a flipped mark asks for and redraws
    // the windows; `inspect` opens an inspector on a signal.
    SelectionBrowser(wxWindow* parent, std::function<void(select_signal&, int)> toggled,
                     std::function<void(select_signal&)> inspect);
    void signal_clicked(select_signal& entry, int column) override;
    void close_clicked() override { Hide(); }
    void signal_context(select_signal& entry) override { inspect_(entry); }
    void draw_footer(wxDC& dc) override;
    int footer_end() override;

private:
    std::function<void(select_signal&, int)> toggled_;
    std::function<void(select_signal&)> inspect_;
};

// "Signal Selection": picks one signal, then goes.
class SelectorFrame : public BrowserFrame {
public:
    // `picked` is called once: with the signal whose name was clicked, or
    // with null for "Close".
    SelectorFrame(wxWindow* parent, std::unique_ptr<select_block> map, std::function<void(interface_t*)> picked);
    void signal_clicked(select_signal& entry, int column) override;
    void close_clicked() override;

private:
    void finish(interface_t* object);
    std::function<void(interface_t*)> picked_;
    bool finished_ = false;
};
