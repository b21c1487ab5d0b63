// The dialog that edits a time value: a number and a unit of fs to ms.
#pragma once

#include <wx/window.h>

#include <cstdint>
#include <optional>
#include <string>

// Shows the modal dialog over `parent` with the time in its largest exact
// unit; the text typed and the unit chosen ("%s %s") when accepted with Ok
// or Enter, nothing when cancelled.
std::optional<std::string> time_value_dialog(wxWindow* parent, const std::string& title, uint64_t time_fs);
