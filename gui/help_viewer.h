// The help viewer: a frame with Home page and Previous page tools over a
// window that draws help pages (help_page.h) and follows their links.
#pragma once

#include <string>

class wxWindow;

// Opens the viewer (one at a time) with the title on the page ("home"
// when empty); the first call opens the page, later ones show the frame.
void show_help(const std::string& title, const std::string& page = "");
