// Printing the waveforms: the time axis and the waves of the trace window's
// visible time range, with their markers, on a page of the window library's
// printer (a printer, or a PDF file through the print dialog).
#pragma once

#include <wx/dc.h>

class TraceWin;

// Paints the trace window's visible time range on an output device with the
// printing variants of the drawing objects (a white background): the axis
// at the top, the rows below it, the view's scroll position as the origin;
// with a names column `names_width` wide at the left (none for 0). The
// device's user scale is left to the caller.
void paint_traces_for_output(wxDC& dc, TraceWin& trace, int names_width = 0);

// The print dialog, then one page "Traces": the names column, the axis and
// the rows as the trace window shows them, scaled to fill the page's width
// (or its height). Nothing happens when the dialog is cancelled; a failure
// of the printer is reported.
void print_traces(wxWindow* parent, TraceWin& trace);
