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

    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* min_page, int* max_page, int* from, int* to) override {
        *min_page = *max_page = *from = *to = 1;
    }
    bool OnPrintPage(int) override {
        wxDC* dc = GetDC();
        if (!dc) return false;
        // The printer's own measure of the display font sets the scale.
        dc->SetUserScale(1, 1);
        dc->SetFont(display_font());
        const double width = std::max(1, dc->GetCharWidth()), height = std::max(1, dc->GetCharHeight());
        dc->SetUserScale(width / 8, height / 16);
        paint_traces_for_output(*dc, trace_);
        return true;
    }

private:
    TraceWin& trace_;
};

}  // namespace

void paint_traces_for_output(wxDC& dc, TraceWin& trace) {
    trace.waves()->sync_view();
    const waveform_view& view = trace.view();
    dc.SetFont(display_font());
    dc_context context(dc, *wxWHITE);
    dc.SetLogicalOrigin(0, 0);
    draw_time_axis(context, view, view.client_width, false, 0);
    // The rows from the scroll position on, below the axis.
    dc.SetLogicalOrigin(view.h_offset, view.v_offset - axis_height);
    {
        std::lock_guard<std::mutex> guard(displays().lock());
        draw_traces(context, displays().traces(), view, 1000, 0);
    }
    dc.SetLogicalOrigin(0, 0);
}

void print_traces(wxWindow* parent, TraceWin& trace) {
    wxPrintDialogData data;
    wxPrinter printer(&data);
    traces_printout printout(trace);
    if (!printer.Print(parent, &printout, true) && wxPrinter::GetLastError() == wxPRINTER_ERROR)
        show_message("Printing failed.");
}
