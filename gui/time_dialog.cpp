/*
 * Runs a modal dialog that edits a time as free text plus a unit. The model functions split the
 * femtosecond count into the two strings that prefill the fields, and join the fields' contents
 * again once the dialog is accepted. The typed text is neither checked nor converted here, so the
 * caller must be ready for text that is no number.
 */
#include "time_dialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dc_context.h"
#include "time_dialog_model.h"

namespace {

// The dialogs' unit of size: the display font's character height.
int dialog_unit(wxWindow* window) {
    wxClientDC dc(window);
    // The font is set before measuring, because the height returned belongs to the font selected
    // into the DC.
    dc.SetFont(display_font());
    return dc.GetCharHeight();
}

}  // namespace

std::optional<std::string> time_value_dialog(wxWindow* parent, const std::string& title, uint64_t time_fs) {
    const time_dialog_fields fields = time_dialog_fields_of(time_fs);
    wxDialog dialog(parent, wxID_ANY, wxString::FromUTF8(title));
    const int unit = dialog_unit(&dialog);

    // The controls are heap objects owned by their parent: wxWidgets deletes them along with the
    // dialog on the stack. Without wxTE_PROCESS_ENTER the text field would not send the Enter
    // event bound below.
    auto* value = new wxTextCtrl(&dialog, wxID_ANY, fields.number, wxDefaultPosition, wxSize(11 * unit, -1),
                                 wxTE_PROCESS_ENTER);
    wxArrayString units;
    for (const std::string& u : time_dialog_units()) units.Add(u);
    auto* choice = new wxChoice(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, units);
    choice->SetStringSelection(fields.unit);
    value->Bind(wxEVT_TEXT_ENTER, [&dialog](wxCommandEvent&) { dialog.EndModal(wxID_OK); });

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(&dialog, wxID_ANY, "Time value: "), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(value, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(&dialog, wxID_OK, "Ok"), 0, wxALL, 5);
    buttons->Add(new wxButton(&dialog, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->Add(row);
    rows->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    dialog.SetSizer(rows);
    // 18 units wide and 100 pixels high, or what the fields need.
    rows->SetMinSize(wxSize(18 * unit, 100));
    // Fit sizes the dialog from the sizer's minimum, so it comes after SetMinSize and before the
    // centring, which needs the final size.
    dialog.Fit();
    // Over the frame it belongs to, wherever the frame is on the screen.
    if (parent) dialog.CentreOnParent();
    else dialog.CentreOnScreen();
    value->SetFocus();
    value->SelectAll();

    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return time_dialog_text(value->GetValue().ToStdString(), choice->GetStringSelection().ToStdString());
}
