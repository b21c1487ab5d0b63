// Built-in pixmaps (XPM text) are drawn on a light grey that stands for the
// window background; this swaps it for the real background colour.
#pragma once

#include <string>
#include <vector>

#include "text_view_model.h"

// A copy of the XPM lines in which every colour line whose colour is exactly
// "#c0c0c0" or "#C0C0C0" names the background instead. The header line gives
// the number of colour lines (one character per pixel).
std::vector<std::string> fix_pixmap_colours(const std::vector<std::string>& xpm, rgb background);
