#include "clipboard_copy.h"

#include <algorithm>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "print_traces.h"
#include "trace_window.h"

void copy_traces_to_clipboard(TraceWin& trace) {
    const wxSize area = trace.waves()->GetClientSize();
    wxBitmap picture(std::max(1, area.x), std::max(1, area.y + 16));
    if (!picture.IsOk()) return;
    {
        wxMemoryDC dc(picture);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        paint_traces_for_output(dc, trace);
    }
    // GTK offers a bitmap on the clipboard as PNG, which the image library
    // writes only with its PNG handler; without it nothing could be pasted.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!wxTheClipboard->Open()) return;
    wxTheClipboard->SetData(new wxBitmapDataObject(picture));
    wxTheClipboard->Close();
}
