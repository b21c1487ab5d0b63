/*
 * Shows help pages in a single frame, remembered in a global pointer between calls. A page name is
 * pushed on the history, its file read into memory and parsed, and the result laid out for the
 * window's width. Painting and clicks both work on that stored layout, so they agree on where each
 * word is. A clicked link goes through a callback to the frame, which loads the target the same
 * way. The fonts serve measuring and drawing alike and must exist before the frame is made, since
 * a layout measures with them.
 */
#include "help_viewer.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/app.h>
#include <wx/artprov.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "simulator.h"
#include "help_page.h"
#include "messages.h"
#include "window_placement.h"

namespace {

// Help images are XPM files, read by the image library's own XPM reader.
// Without it the toolkit hands them to the system's image loaders, which a
// machine may lack (their list is built when the toolkit is installed).
wxBitmap help_bitmap(const wxString& file) {
    // AddHandler takes ownership of the new handler. Looking for one first keeps a second XPM
    // handler from being added with each image.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_XPM)) wxImage::AddHandler(new wxXPMHandler);
    return wxBitmap(file, wxBITMAP_TYPE_XPM);
}

// The fonts by heading level (0 body) and italics, and the fixed-pitch one.
struct help_fonts {
    // The first index is the heading level, the second is 1 for italics. Bold has no font of its
    // own: on_paint shows it in red.
    wxFont text[4][2];
    wxFont fixed;
    wxBitmap bullet;
    help_fonts() {
        const int sizes[4] = {12, 18, 14, 14};
        for (int level = 0; level < 4; ++level)
            for (int italic = 0; italic < 2; ++italic)
                text[level][italic] = wxFont(wxFontInfo(sizes[level]).Family(wxFONTFAMILY_ROMAN).Italic(italic != 0));
        fixed = wxFont(wxFontInfo(12).Family(wxFONTFAMILY_MODERN));
        // The path is released here with free, which accepts the null of a failed search. Pages
        // still open without the picture, as on_paint draws a bullet only when its bitmap is Ok.
        char* found = simulator::find_file_path("ball.xpm");
        if (found) bullet = help_bitmap(wxString::FromUTF8(found));
        free(found);
        if (!bullet.IsOk()) show_message("Cannot open help file ball.xpm");
    }
    const wxFont& font(int style, int heading, bool preformatted) const {
        // Teletype and preformatted text share one font, whatever the heading or italics. Levels
        // above 3 use the fonts of level 3: heading 5 with style 3 gives text[3][1]. The heading
        // is an index, so it must not be negative.
        if (preformatted || (style & 8)) return fixed;
        return text[std::min(heading, 3)][(style & 2) ? 1 : 0];
    }
};

// Made by the first show_help and not at program start, since wxFont and wxBitmap need the toolkit
// to be running.
std::unique_ptr<help_fonts> fonts;

class HTMLWin : public wxScrolledCanvas {
public:
    explicit HTMLWin(wxWindow* parent)
        : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL, "HTMLWin") {
        SetBackgroundColour(*wxWHITE);
        SetScrollRate(0, 20);
        Bind(wxEVT_PAINT, &HTMLWin::on_paint, this);
        Bind(wxEVT_LEFT_DOWN, &HTMLWin::on_click, this);
        // A new width wraps the words differently, so the page is laid out again. Skip lets the
        // scrolled window's own size handling run as well.
        Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            lay_out();
            event.Skip();
        });
    }

    // Keeps a copy, because later size changes lay the same page out again.
    void show(const help_page& page) {
        page_ = page;
        lay_out();
    }

    std::function<void(const std::string&)> follow_link;

private:
    // The callbacks pick fonts by the same call as on_paint. If the two differed, words would
    // overlap or stand apart.
    help_measure measure() {
        help_measure m;
        m.width = [this](const std::string& text, int style, int heading, bool pre) {
            wxClientDC dc(this);
            dc.SetFont(fonts->font(style, heading, pre));
            return dc.GetTextExtent(wxString::FromUTF8(text)).x;
        };
        m.height = [this](int style, int heading, bool pre) {
            wxClientDC dc(this);
            dc.SetFont(fonts->font(style, heading, pre));
            return dc.GetCharHeight();
        };
        m.ascent = [this](int style, int heading, bool pre) {
            wxClientDC dc(this);
            dc.SetFont(fonts->font(style, heading, pre));
            wxCoord w = 0, h = 0, descent = 0;
            dc.GetTextExtent("X", &w, &h, &descent);
            // The descent is the part below the baseline: a height of 20 with a descent of 4 gives
            // an ascent of 16.
            return static_cast<int>(h - descent);
        };
        // An image that cannot be read counts as 0 high, and on_paint leaves it out.
        m.image_height = [this](const std::string& file) { return image(file).IsOk() ? image(file).GetHeight() : 0; };
        return m;
    }

    const wxBitmap& image(const std::string& file) {
        auto it = images_.find(file);
        // A failed load is stored too, so each file is tried once per window. References into a
        // std::map stay valid when more images are added.
        if (it == images_.end()) it = images_.emplace(file, help_bitmap(wxString::FromUTF8(file))).first;
        return it->second;
    }

    void lay_out() {
        layout_ = lay_out_help_page(page_, GetClientSize().x, measure());
        // The virtual width is the window's own, as lines are wrapped to it; 40 pixels stay free
        // below the page.
        SetVirtualSize(GetClientSize().x, layout_.height + 40);
        Refresh();
    }

    void on_paint(wxPaintEvent&) {
        wxPaintDC dc(this);
        // Shifts the origin by the scroll position, so items are drawn at their layout
        // coordinates.
        DoPrepareDC(dc);
        for (const help_placed& p : layout_.items) {
            switch (p.kind) {
            case help_placed::rule:
                dc.SetPen(*wxGREY_PEN);
                // Two lines make the rule look engraved: with y at 100, grey is drawn at 101 and
                // white at 102.
                dc.DrawLine(p.x, p.y + 1, p.x + p.width, p.y + 1);
                dc.SetPen(*wxWHITE_PEN);
                dc.DrawLine(p.x, p.y + 2, p.x + p.width, p.y + 2);
                break;
            case help_placed::image:
                if (image(p.text).IsOk()) dc.DrawBitmap(image(p.text), p.x, p.y, true);
                break;
            case help_placed::bullet:
                if (fonts->bullet.IsOk()) dc.DrawBitmap(fonts->bullet, p.x, p.y + 2, true);
                break;
            default: {
                // Links blue and underlined, bold red, the rest black.
                wxColour colour = !p.target.empty() ? *wxBLUE : (p.style & 1) ? *wxRED : *wxBLACK;
                dc.SetFont(fonts->font(p.style, p.heading, p.preformatted));
                dc.SetTextForeground(colour);
                dc.DrawText(wxString::FromUTF8(p.text), p.x, p.y);
                if (!p.target.empty() || (p.style & 4)) {
                    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
                    dc.DrawLine(p.x, p.y + p.height - 1, p.x + p.width, p.y + p.height - 1);
                }
            }
            }
        }
    }

    void on_click(wxMouseEvent& event) {
        wxPoint at = CalcUnscrolledPosition(event.GetPosition());
        // The target is a copy: following the link replaces layout_ while the string is still in
        // use.
        std::string target = help_link_at(layout_, at.x, at.y);
        // An in-page link has no page to open.
        if (!target.empty() && follow_link) follow_link(target);
    }

    help_page page_;
    help_layout layout_;
    std::map<std::string, wxBitmap> images_;
};

class HTMLFrame : public wxFrame {
public:
    explicit HTMLFrame(const std::string& title)
        : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxSize(600, 450),
                  wxDEFAULT_FRAME_STYLE, "HTMLFrame") {
        wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT, wxID_ANY, "buttonbar");
        bar->SetMargins(5, 5);
        bar->AddTool(1, "Home page", wxArtProvider::GetBitmap(wxART_GO_HOME, wxART_TOOLBAR), "Return to home page");
        bar->AddTool(2, "Previous page", wxArtProvider::GetBitmap(wxART_GO_BACK, wxART_TOOLBAR),
                     "Return to previous page");
        bar->Realize();
        // The frame owns this window and, as it is the only child besides the toolbar, stretches
        // it over the client area without a sizer.
        page_window_ = new HTMLWin(this);
        page_window_->follow_link = [this](const std::string& target) { load(target); };
        Bind(wxEVT_TOOL, [this](wxCommandEvent& event) {
            if (event.GetId() == 1) {
                history_.clear();
                load(home_);
            } else if (event.GetId() == 2) {
                std::string below = history_.previous();
                if (!below.empty()) load(below);
            }
        });
        Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
            // The frame is destroyed by the default handler after Skip. Clearing the pointer first
            // makes a later show_help build a new frame.
            forget();
            event.Skip();
        });
    }
    // Destroyed without a close (the program ends): the next request makes a new one.
    ~HTMLFrame() override;

    void set_home(const std::string& page) { home_ = page; }

    // Pushes the page on the history and shows it; a page that cannot be
    // opened is reported and shown empty.
    void load(const std::string& name) {
        history_.push(name);
        std::stringstream text;
        bool opened = false;
        // The names are tried in order and the first file that opens is used.
        for (const std::string& file : help_file_names(name)) {
            FILE* f = simulator::search_fopen(file.c_str(), "r");
            if (!f) continue;
            char buffer[4096];
            // Copies by byte count until fread gives 0: a file of 10000 bytes arrives as 4096,
            // 4096 and 1808.
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.write(buffer, static_cast<std::streamsize>(n));
            fclose(f);
            opened = true;
            break;
        }
        if (!opened) show_message("Cannot open help file " + name + ".");
        help_reader_services services;
        services.find_image = [](const std::string& image) {
            char* found = simulator::find_file_path(image.c_str());
            std::string path = found ? found : "";
            free(found);
            return path;
        };
        services.error = [](const std::string& message) { show_message(message); };
        page_window_->show(read_help_page(text, services));
    }

    static void forget();

private:
    HTMLWin* page_window_;
    help_history history_;
    std::string home_ = "home";
};

HTMLFrame* viewer = nullptr;

void HTMLFrame::forget() { viewer = nullptr; }

HTMLFrame::~HTMLFrame() {
    // Destruction can come after the close, when a newer frame may already be the viewer; its
    // pointer must then stay.
    if (viewer == this) forget();
}

}  // namespace

void show_help(const std::string& title, const std::string& page) {
    if (!fonts) fonts = std::make_unique<help_fonts>();
    const std::string name = page.empty() ? "home" : page;
    bool first = !viewer;
    if (first) {
        viewer = new HTMLFrame(title);
        // Over the main frame when there is one (not with -helponly).
        wxWindow* main_frame = wxTheApp->GetTopWindow();
        // With no top window set, the toolkit may name the new viewer itself, which cannot be
        // placed over itself.
        if (main_frame && main_frame != viewer) place_over(viewer, main_frame);
    } else {
        viewer->Hide();
    }
    // A later call changes only where the Home page tool leads; the page on show, the history and
    // the title stay.
    viewer->set_home(name);
    if (first) viewer->load(name);
    viewer->Show();
    viewer->Raise();
}
