// Copying the waveforms to the clipboard as a picture.
#pragma once

class TraceWin;

// The time axis and the waves of the visible time range, as the printer
// gets them, in a bitmap as wide as the waveform area and 16 pixels higher.
void copy_traces_to_clipboard(TraceWin& trace);
