// For automated tests only: when the environment variable
// ORNVALE_TEST_ITEMS names a file, the windows whose items a test clicks
// (the browser's lists, the tool bar) write where each item is drawn into
// it, so that a test finds a row or a box from the widgets themselves, not
// from pixels that the fonts and the theme of a machine decide.
//
// One line an item: "TITLE<tab>NAME<tab>STATE<tab>X Y WIDTH HEIGHT", TITLE
// the title of the item's top-level window, the rectangle in pixels from
// that window's origin. The file is written whole (through a rename) each
// time a window reports, so a reader never sees half of it.
#pragma once

#include <wx/window.h>

class wxToolBar;

#include <string>
#include <vector>

#include "hierarchy_view.h"

// True when the items are reported.
bool items_reported();

// Replaces what `window` reported as `group` before with `items`, whose
// rectangles are in the window's client coordinates.
void report_items(wxWindow* window, const std::string& group, const std::vector<list_item>& items);

// Reports the tools of a tool bar as "tool:LABEL", each blank of the label
// an underscore ("tool:Zoom_In"), where the toolkit placed them.
void report_tools(wxToolBar* bar);
