// The help viewer's pages: a reader for the small HTML subset of the help
// files (text lines and format records), the layout of a page into placed
// words, and the history of visited pages.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

enum help_format_kind {
    help_style = 0,      // argument: 1 bold, 2 italic, 4 underline, 8 teletype
    help_heading = 1,    // argument: the level
    help_anchor = 2,     // text: the target page
    help_paragraph = 3,
    help_list_item = 4,  // argument: the item's number, 0 for a bullet
    help_preformatted = 5,
    help_line_break = 6,
    help_image = 7,      // text: the image file found
    help_rule = 8,
};

struct help_format {
    help_format_kind kind;
    int argument = 0;
    int start = 0;
    int end = -1;  // -1 while the element is open
    std::string text;
};

struct help_text_line {
    int first = 0;  // position of its first character in the page
    std::string text;
};

struct help_page {
    std::vector<help_text_line> lines;
    std::vector<help_format> formats;  // in order of position
};

// What the reader needs from outside: where an image file is (empty when
// it cannot be found) and where its errors go.
struct help_reader_services {
    std::function<std::string(const std::string& name)> find_image;
    std::function<void(const std::string& text)> error;
};

help_page read_help_page(std::istream& in, const help_reader_services& services);

// The files a page name is looked for in: its extension replaced by "htm",
// then by "html".
std::vector<std::string> help_file_names(const std::string& name);

// One word or mark as the page window draws it.
struct help_placed {
    enum kind_t { word, bullet, number, image, rule } kind = word;
    int x = 0, y = 0, width = 0, height = 0;
    int ascent = 0;      // from y to the baseline of its text
    std::string text;    // the word, the number text or the image file
    int style = 0;       // help_style bits
    int heading = 0;     // heading level, 0 in body text
    bool preformatted = false;
    std::string target;  // the anchor's target page, "" outside links
};

// Measures text in the font a style and heading level select.
struct help_measure {
    std::function<int(const std::string& text, int style, int heading, bool preformatted)> width;
    std::function<int(int style, int heading, bool preformatted)> height;
    std::function<int(const std::string& image)> image_height;
    // Pixels from a line's top to the baseline in that font; words of
    // different fonts on one line share their baseline. Without it every
    // word hangs from the line's top.
    std::function<int(int style, int heading, bool preformatted)> ascent;
};

struct help_layout {
    std::vector<help_placed> items;
    int height = 0;
};

// Lays the page out for a page window of the given width.
help_layout lay_out_help_page(const help_page& page, int window_width, const help_measure& measure);

// The anchor target under a point, or "".
std::string help_link_at(const help_layout& layout, int x, int y);

// The pages visited; the top is the page shown.
class help_history {
public:
    void push(const std::string& page) { pages_.push_back(page); }
    // Drops the top page and gives the one below it; "" (and nothing
    // changes) when there is none below.
    std::string previous();
    void clear() { pages_.clear(); }
    const std::vector<std::string>& pages() const { return pages_; }

private:
    std::vector<std::string> pages_;
};
