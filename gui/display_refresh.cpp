/*
 * Forwards the session's reports to the inner view and takes each write of the time field as the
 * signal to bring the trace and watch windows up to date; either window may be null.
 */
#include "display_refresh.h"

#include "simulator.h"
#include "trace_window.h"
#include "watch_window.h"

void display_refresh_view::status(int field, const std::string& text) {
    inner_.status(field, text);
    // Field 1 shows the time: a run or a load has just ended.
    if (field == 1) refresh();
}

void display_refresh_view::design_unloading(bool reload) {
    if (trace_) {
        trace_->view().markers.clear();
        trace_->waves()->Refresh();
    }
    inner_.design_unloading(reload);
}

void display_refresh_view::refresh() {
    size_t traces, watches;
    {
        // Held only while the counts are read, so the window calls below run without the lock.
        std::lock_guard<std::mutex> guard(displays().lock());
        traces = displays().traces().size();
        watches = displays().watches().size();
    }
    if (trace_) {
        // A setup file's view line sets the view range once.
        const double view_interval = simulator::instance().take_view_interval();
        if (view_interval > 0) trace_->view().set_view_range(view_interval);
        // Rows are rebuilt only when the count differs from the last refresh; otherwise redrawing
        // is enough.
        if (traces != traces_shown_) trace_->reset_rows();
        trace_->update_view(true, 1.0);
    }
    if (watch_) {
        if (watches != watches_shown_) watch_->reset_watch_rows();
        watch_->Refresh();
    }
    traces_shown_ = traces;
    watches_shown_ = watches;
}
