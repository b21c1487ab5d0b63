/*
 * Prints the trace window as one page. print_traces runs the dialog and hands a traces_printout to
 * the printer, whose OnPrintPage measures the content, sets the scale and then calls
 * paint_traces_for_output. The painter places names, axis and rows by moving the logical origin
 * between them. Both take the displays' lock while they use the trace list.
 */
#include "print_traces.h"

#include <wx/print.h>

#include <algorithm>
#include <mutex>

#include "dc_context.h"
#include "messages.h"
#include "trace_window.h"

namespace {

class traces_printout : public wxPrintout {
public:
    explicit traces_printout(TraceWin& trace) : wxPrintout("Traces"), trace_(trace) {}
    wxPageSetupDialogData page_setup_;

    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* min_page, int* max_page, int* from, int* to) override {
        *min_page = *max_page = *from = *to = 1;
    }
    bool OnPrintPage(int) override {
        wxDC* dc = GetDC();
        if (!dc) return false;
        // What the window shows, names and rows, fills the page.
        trace_.waves()->sync_view();
        const int names_width = trace_.names()->GetClientSize().x;
        size_t rows;
        {
            // The guard must end with this block: paint_traces_for_output locks the same mutex,
            // which a thread cannot take twice.
            std::lock_guard<std::mutex> guard(displays().lock());
            rows = displays().traces().size();
        }
        // An empty list still gets the height of one row, and half a row is left below the last.
        const int height = axis_height + row_height * static_cast<int>(std::max<size_t>(rows, 1)) + row_height / 2;
        FitThisSizeToPageMargins(wxSize(names_width + std::max(1, trace_.view().client_width), height),
                                 page_setup_);
        paint_traces_for_output(*dc, trace_, names_width);
        return true;
    }

private:
    TraceWin& trace_;
};

}  // namespace

void paint_traces_for_output(wxDC& dc, TraceWin& trace, int names_width) {
    // The view is brought up to date before its offsets and width are used below.
    trace.waves()->sync_view();
    const waveform_view& view = trace.view();
    dc.SetFont(display_font());
    dc_context context(dc, *wxWHITE);
    std::lock_guard<std::mutex> guard(displays().lock());
    if (names_width > 0) {
        int vx = 0, vy = 0;
        trace.waves()->GetViewStart(&vx, &vy);
        dc.SetLogicalOrigin(0, 0);
        draw_names(context, displays().traces(), names_width,
                   axis_height + row_height * static_cast<int>(displays().traces().size()) + row_height, vy);
    }
    // A negative origin shifts the drawing right, past the names. For the rows the scroll offset
    // is added: with h_offset 500 and names 120 wide the origin is 380, so logical x 500 lands at
    // 120.
    dc.SetLogicalOrigin(-names_width, 0);
    draw_time_axis(context, view, view.client_width, false, 0);
    // The rows from the scroll position on, below the axis.
    dc.SetLogicalOrigin(static_cast<wxCoord>(view.h_offset) - names_width, view.v_offset - axis_height);
    draw_traces(context, displays().traces(), view, 1000, 0);
    dc.SetLogicalOrigin(0, 0);
}

void print_traces(wxWindow* parent, TraceWin& trace) {
    wxPrintDialogData data;
    wxPrinter printer(&data);
    traces_printout printout(trace);
    // Print also returns false when the dialog is cancelled; the last error tells a failure from
    // that.
    if (!printer.Print(parent, &printout, true) && wxPrinter::GetLastError() == wxPRINTER_ERROR)
        show_message("Printing failed.");
}
