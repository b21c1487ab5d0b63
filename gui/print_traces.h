// Printing the waveforms: the time axis and the waves of the trace window's
// visible time range, with their markers, on a page of the window library's
// printer (a printer, or a PDF file through the print dialog).
#pragma once

#include <wx/dc.h>

class TraceWin;

// Paints the trace window's visible time range on an output device with the
// printing variants of the drawing objects (a white background): the axis
// at the top, the rows below it, the view's scroll position as the origin.
// The device's user scale is left to the caller.
void paint_traces_for_output(wxDC& dc, TraceWin& trace);

// The print dialog, then one page "Traces" scaled so that the display font
// is 8 units wide and 16 high a character. Nothing happens when the dialog
// is cancelled; a failure of the printer is reported.
void print_traces(wxWindow* parent, TraceWin& trace);
