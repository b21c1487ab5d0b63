/*
 * Reads a help page written in simple HTML, sets it for a given window width and finds the link
 * under a point. The reader splits the page into plain text lines and format records, both placed
 * by a character position that runs through the whole page. The layout walks words and records in
 * step by that position and yields items with pixel coordinates, fonts and link targets. The link
 * lookup then needs nothing but those items. File name helpers and a page history complete the
 * viewer's needs.
 */
#include "help_page.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace {

// The cast matters for bytes above 127: a negative char is outside what isspace accepts.
bool is_space(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The value of an attribute: the text after "name=" (and its opening quote)
// up to one of the stop characters.
std::string attribute(const std::string& tag, const std::string& name, const char* stops) {
    // The search runs on a lower-case copy of equal length, so its offset also fits the original
    // tag, from which the value is taken with its case kept.
    size_t at = lower(tag).find(name + "=");
    if (at == std::string::npos) return "";
    size_t start = at + name.size() + 1;
    if (start < tag.size() && tag[start] == '"') ++start;
    size_t end = tag.find_first_of(stops, start);
    return tag.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Where a name's extension starts: the last '.' after the last separator.
size_t extension_at(const std::string& name) {
    size_t dot = name.rfind('.');
    size_t slash = name.find_last_of("/\\");
    // A dot before the last separator belongs to a directory: "v1.2/intro" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
    return dot;
}

std::string with_extension(const std::string& name, const std::string& extension) {
    size_t dot = extension_at(name);
    return (dot == std::string::npos ? name : name.substr(0, dot)) + "." + extension;
}

// Collects one page: call line for each text line in order, then finish once. Formats, position
// and list counter carry over from line to line, so a style or preformatted block may span several
// lines.
class page_reader {
public:
    explicit page_reader(const help_reader_services& services) : services_(services) {}

    void line(const std::string& text) {
        help_text_line out;
        // Nothing is counted for the line break itself, so a line's first position equals the end
        // position of the line before.
        out.first = position_;
        for (size_t i = 0; i < text.size();) {
            char c = text[i];
            if (c == '<') {
                // An unterminated tag ends with the line.
                size_t close = text.find('>', i + 1);
                size_t end = close == std::string::npos ? text.size() : close;
                tag(text.substr(i + 1, end - i - 1));
                i = close == std::string::npos ? text.size() : close + 1;
                continue;
            }
            if (c == '&') {
                // An entity is a few letters or digits and a ';'; anything
                // else is a literal '&'.
                size_t j = i + 1;
                while (j < text.size() && j - i <= 8 && isalnum(static_cast<unsigned char>(text[j]))) ++j;
                if (j < text.size() && text[j] == ';' && j > i + 1) {
                    std::string name = text.substr(i + 1, j - i - 1);
                    // Entities other than these three, such as &nbsp;, become a blank. The decoded
                    // character goes straight into the text, so the '<' from &lt; cannot start a
                    // tag.
                    add(out, name == "lt" ? '<' : name == "gt" ? '>' : name == "amp" ? '&' : ' ');
                    i = j + 1;
                    continue;
                }
            }
            add(out, c);
            ++i;
        }
        // Outside preformatted text the blank at the end of a line is dropped. Positions that
        // pointed behind it move back too: for "Hello <b>" the position falls from 6 to 5, and so
        // does the start of the style. An open record keeps its end of -1.
        if (!out.text.empty() && is_space(out.text.back()) && !in_pre()) {
            out.text.pop_back();
            --position_;
            for (help_format& f : page_.formats) {
                f.start = std::min(f.start, position_);
                if (f.end > position_) f.end = position_;
            }
        }
        page_.lines.push_back(out);
    }

    help_page finish() {
        // The layout consumes the records with one forward index and relies on this order. The
        // sort is stable because records at the same position must stay in tag order, as in
        // "<p><li>".
        std::stable_sort(page_.formats.begin(), page_.formats.end(),
                         [](const help_format& a, const help_format& b) { return a.start < b.start; });
        return page_;
    }

private:
    bool in_pre() const {
        for (const help_format& f : page_.formats)
            if (f.kind == help_preformatted && f.end == -1) return true;
        return false;
    }

    void add(help_text_line& out, char c) {
        // Runs of blanks shrink to one. The test looks at this line's text alone, so one leading
        // blank can remain; the layout skips it.
        if (is_space(c) && !out.text.empty() && is_space(out.text.back()) && !in_pre()) return;
        out.text += c;
        ++position_;
    }

    // Records something that happens at a point, such as a line break: start and end are equal.
    void mark(help_format_kind kind, int argument = 0, const std::string& text = "") {
        help_format f;
        f.kind = kind;
        f.argument = argument;
        f.start = position_;
        f.end = position_;
        f.text = text;
        page_.formats.push_back(f);
    }

    // An end of -1 means still open. A record that is never closed stays in force to the end of
    // the page.
    void open(help_format_kind kind, int argument = 0, const std::string& text = "") {
        mark(kind, argument, text);
        page_.formats.back().end = -1;
    }

    // Closes the last open record of the kind (and style, for styles).
    void close(help_format_kind kind, int argument = -1) {
        // Searching from the back closes the innermost match. Without a match nothing happens, so
        // a stray closing tag is harmless to the records.
        for (auto it = page_.formats.rbegin(); it != page_.formats.rend(); ++it)
            if (it->kind == kind && it->end == -1 && (argument < 0 || it->argument == argument)) {
                it->end = position_;
                return;
            }
    }

    void tag(const std::string& raw) {
        bool closing = !raw.empty() && raw[0] == '/';
        std::string body = closing ? raw.substr(1) : raw;
        // The added '>' marks the name's end. Tags compared whole, such as "p>", match just
        // without attributes, while anchors, images and headings are recognised by their beginning
        // and may carry some.
        std::string name = lower(body) + ">";
        static const struct {
            const char* tag;
            int style;
        } styles[] = {{"em>", 2}, {"i>", 2}, {"strong>", 1}, {"b>", 1}, {"u>", 4}, {"tt>", 8}};
        if (name == "p>") {
            mark(help_paragraph);
        } else if (name == "br>") {
            if (!closing) mark(help_line_break);
        } else if (name == "hr>") {
            if (!closing) mark(help_rule);
        } else if (name == "pre>") {
            if (closing) close(help_preformatted);
            else open(help_preformatted);
        } else if (starts_with(name, "a") && (name.size() == 2 || is_space(name[1]))) {
            if (closing) {
                close(help_anchor);
            } else {
                std::string target = attribute(body, "href", "\"#>");
                size_t dot = extension_at(target);
                // Cuts the extension to three characters: "design.html" has its dot at 6 and is
                // resized to 10, giving "design.htm". This also removes whatever follows an
                // unquoted name.
                if (dot != std::string::npos && target.size() - dot - 1 > 3) target.resize(dot + 4);
                // An anchor without href is recorded as well, with an empty target, so that its
                // closing tag finds its own record. The link lookup passes over empty targets.
                open(help_anchor, 0, target);
            }
        } else if (starts_with(name, "img")) {
            if (closing) return;
            std::string source = attribute(body, "src", "\">");
            // Images are looked up under the extension xpm whatever the page names: "logo.gif" is
            // sought as "logo.xpm".
            std::string found = services_.find_image ? services_.find_image(with_extension(source, "xpm")) : "";
            if (found.empty()) {
                if (services_.error) services_.error("Cannot open help file " + source);
            } else {
                mark(help_image, 0, found);
            }
        } else if (name.size() >= 3 && name[0] == 'h' && isdigit(static_cast<unsigned char>(name[1]))) {
            if (closing) close(help_heading);
            else open(help_heading, name[1] - '0');
        } else if (name == "ul>" || name == "ol>") {
            // A counter of 0 stands for a bulleted list. An ordered list starts it at 1, and each
            // item then takes the current number and raises it.
            if (closing) mark(help_paragraph);
            else counter_ = name == "ol>" ? 1 : 0;
        } else if (name == "li>") {
            if (closing) return;
            mark(help_list_item, counter_ ? counter_++ : 0);
        } else if (name == "dt>") {
            if (closing) return;
            mark(help_paragraph);
            // The term's closing tag is ignored, so this style lasts until the next <dd>.
            open(help_style, 1);
        } else if (name == "dd>") {
            if (!closing) close(help_style, 1);
        } else {
            for (const auto& s : styles)
                if (name == s.tag) {
                    if (closing) close(help_style, s.style);
                    else open(help_style, s.style);
                }
        }
    }

    const help_reader_services& services_;
    help_page page_;
    int position_ = 0;
    int counter_ = 0;
};

}  // namespace

help_page read_help_page(std::istream& in, const help_reader_services& services) {
    page_reader reader(services);
    std::string text;
    bool in_body = false;
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (!in_body) {
            // Everything before the body tag is skipped, which keeps the title out of the text.
            // Input with no body tag gives a page without lines.
            size_t body = lower(text).find("<body");
            if (body == std::string::npos) continue;
            in_body = true;
            size_t end = text.find('>', body);
            // What follows the body tag on its own line is the page's first line.
            text = end == std::string::npos ? "" : text.substr(end + 1);
            if (text.empty()) continue;
        }
        reader.line(text);
    }
    return reader.finish();
}

std::vector<std::string> help_file_names(const std::string& name) {
    return {with_extension(name, "htm"), with_extension(name, "html")};
}

// Takes the current page and the one below it off the stack and returns the latter: from A, B, C
// it returns B and leaves A. With fewer than two pages it returns an empty name and changes
// nothing.
std::string help_history::previous() {
    if (pages_.size() < 2) return "";
    pages_.pop_back();
    std::string below = pages_.back();
    pages_.pop_back();
    return below;
}

namespace {

// Walks a page's format records in step with its text positions.
class page_layout {
public:
    // The page and the measure are held by reference, and active_ points into the page's records,
    // so both must outlive the layout run. The width is kept at 1 or more for very narrow windows.
    page_layout(const help_page& page, int window_width, const help_measure& measure)
        : page_(page), width_(std::max(1, window_width - 40)), measure_(measure) {}

    // Sets the text word by word, applying the records due at a word before measuring it, since
    // they decide its font. Outside preformatted text a source line's end does not end the set
    // line; the words flow on.
    help_layout run() {
        for (const help_text_line& line : page_.lines) {
            size_t i = 0;
            while (i <= line.text.size()) {
                size_t start = i;
                if (!pre_) {
                    while (start < line.text.size() && is_space(line.text[start])) ++start;
                }
                reach(line.first + static_cast<int>(start));
                if (start >= line.text.size()) break;
                size_t end = start;
                // Preformatted text is taken as one piece to the end of the line, so its blanks
                // survive.
                if (pre_) end = line.text.size();
                else
                    while (end < line.text.size() && !is_space(line.text[end])) ++end;
                // A style that begins or ends inside a word ("(<tt>a</tt>)")
                // changes the font there: the word is set in pieces, the
                // blank only after the last.
                const int first = line.first + static_cast<int>(start), last = line.first + static_cast<int>(end);
                int from = first;
                while (from < last) {
                    // For "(<tt>a</tt>)" the text is "(a)" and the style covers 1 to 2, so the
                    // pieces are 0 to 1, 1 to 2 and 2 to 3, and just the last one ends the word.
                    const int to = next_boundary(from, last);
                    if (from > first) reach(from);
                    place_word(line.text.substr(from - line.first, to - from), to == last);
                    from = to;
                }
                i = end;
            }
            reach(line.first + static_cast<int>(line.text.size()));
            if (pre_) new_line();
        }
        // The last line still has to be aligned and its height added before y_ can serve as the
        // page height.
        new_line();
        out_.height = y_;
        return out_;
    }

private:
    int text_height() const { return measure_.height(style_, heading_, pre_); }

    // Ends the line being set. On an empty line it adds no height, so several calls in a row leave
    // no gap; blank space between paragraphs is added to y_ separately.
    void new_line() {
        align_baselines();
        if (x_ > left || line_height_ > 0) y_ += std::max(line_height_, x_ > left ? text_height() : 0);
        x_ = left;
        line_height_ = 0;
        line_start_ = out_.items.size();
    }

    // The text of the line ending now stands on one baseline, the lowest of
    // its fonts' ascents from the line's top; the line is as high as its
    // lowest descent below that.
    void align_baselines() {
        int baseline = 0;
        for (size_t i = line_start_; i < out_.items.size(); ++i) baseline = std::max(baseline, out_.items[i].ascent);
        // Without an ascent measure the ascents are 0, and the words keep a common top edge.
        if (baseline == 0) return;
        for (size_t i = line_start_; i < out_.items.size(); ++i) {
            help_placed& p = out_.items[i];
            if (p.kind != help_placed::word && p.kind != help_placed::number) continue;
            p.y += baseline - p.ascent;
            // Moving a word down can make the line higher. With ascents 10 and 14 and heights 16
            // and 17, the first word moves down by 4 and ends at 20, so the line grows from 17 to
            // 20.
            line_height_ = std::max(line_height_, p.y - y_ + p.height);
        }
    }

    void add(help_placed item) {
        line_height_ = std::max(line_height_, item.height);
        out_.items.push_back(std::move(item));
    }

    int text_ascent() const { return measure_.ascent ? measure_.ascent(style_, heading_, pre_) : 0; }

    help_placed placed(help_placed::kind_t kind, const std::string& text, int x, int width, int height) const {
        help_placed p;
        p.kind = kind;
        p.x = x;
        p.y = y_;
        p.width = width;
        p.height = height;
        if (kind == help_placed::word || kind == help_placed::number) p.ascent = text_ascent();
        p.text = text;
        p.style = style_;
        p.heading = heading_;
        p.preformatted = pre_;
        p.target = target_;
        return p;
    }

    // The first place after `from` and before `to` where a format begins or
    // ends, else `to`.
    int next_boundary(int from, int to) const {
        int next = to;
        for (const help_format& f : page_.formats) {
            if (f.start > from && f.start < next) next = f.start;
            if (f.end > from && f.end < next) next = f.end;
        }
        return next;
    }

    // A word, or a piece of one that the next piece continues without a
    // blank (and without a line break before it).
    void place_word(const std::string& word, bool word_ends = true) {
        int w = measure_.width(word, style_, heading_, pre_);
        // A word at the left edge is not wrapped, however long it is, because a new line would
        // give it no more room. The blank after a word does not count towards the width.
        if (!pre_ && x_ > left && x_ + w > width_) {
            if (!in_word_) new_line();
            else if (word_x_ > left) carry_word_to_new_line();
        }
        if (!in_word_) {
            // Noted after a possible line break, so that both values describe where the first
            // piece really stands.
            word_item_ = out_.items.size();
            word_x_ = x_;
        }
        add(placed(help_placed::word, word, x_, w, text_height()));
        x_ += w + (pre_ || !word_ends ? 0 : measure_.width(" ", style_, heading_, pre_));
        in_word_ = !word_ends;
    }

    // A word set in pieces ("(<tt>top.tcl</tt>") that passes the page width
    // goes to the next line whole, as a word of one piece does.
    void carry_word_to_new_line() {
        std::vector<help_placed> pieces(out_.items.begin() + static_cast<std::ptrdiff_t>(word_item_), out_.items.end());
        // The pieces leave the list before new_line runs, so the old line is aligned without them
        // and the new line begins at their index.
        out_.items.resize(word_item_);
        const int word_end = x_;
        new_line();
        for (help_placed& p : pieces) {
            // Keeps the pieces' distances: a word starting at 200 with pieces at 200 and 215 and
            // its end at 230 moves to 6 and 21, and x_ becomes 36.
            p.x = left + p.x - word_x_;
            p.y = y_;
            add(std::move(p));
        }
        x_ = left + word_end - word_x_;
        word_item_ = line_start_;
        word_x_ = left;
    }

    // Applies every record that starts or ends at or before the position.
    void reach(int position) {
        bool changed = false;
        for (auto it = active_.begin(); it != active_.end();) {
            // Endings come before beginnings, so a heading that ends here closes its line before a
            // following record acts. The font is recomputed last; line breaks and paragraph gaps
            // in between are still measured in the previous font.
            if ((*it)->end != -1 && (*it)->end <= position) {
                // What follows a heading starts on a line of its own.
                if ((*it)->kind == help_heading) new_line();
                it = active_.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
        while (next_ < page_.formats.size() && page_.formats[next_].start <= position) {
            const help_format& f = page_.formats[next_++];
            changed = true;
            switch (f.kind) {
            case help_heading:
                // A heading after text (no paragraph tag before it, as
                // after a definition list) starts its own paragraph.
                if (x_ > left) {
                    new_line();
                    y_ += text_height();
                }
                // A record closed where it was opened covers no text and is not made active.
                if (f.end == -1 || f.end > f.start) active_.push_back(&f);
                break;
            case help_paragraph:
                new_line();
                y_ += text_height();
                break;
            case help_line_break:
                new_line();
                break;
            case help_list_item: {
                std::string mark = f.argument ? " " + std::to_string(f.argument) + ". " : "";
                int w = f.argument ? measure_.width(mark, style_, heading_, pre_) : 12;
                new_line();
                add(placed(f.argument ? help_placed::number : help_placed::bullet, mark, 5, w, text_height()));
                // The text starts 4 pixels after the mark: for a bullet, whose width is 12, at 5 +
                // 12 + 4 = 21.
                x_ = 5 + w + 4;
                break;
            }
            case help_image: {
                new_line();
                int h = measure_.image_height(f.text);
                add(placed(help_placed::image, f.text, 5, 0, h));
                y_ += h + 4;
                // y_ has already passed the image, so the height that add noted is cleared;
                // otherwise the next new_line would count it twice.
                line_height_ = 0;
                break;
            }
            case help_rule:
                new_line();
                add(placed(help_placed::rule, "", 10, width_ - 10, 4));
                // Moves below the rule by its height of 4, which add has noted as the line height.
                new_line();
                break;
            default:
                if (f.end == -1 || f.end > f.start) active_.push_back(&f);
            }
        }
        if (changed) recompute();
    }

    // Rebuilds the state from the active records instead of undoing one, because records can
    // overlap: when one of two equal styles ends, the other must still hold. For headings and link
    // targets the latest active record wins.
    void recompute() {
        style_ = 0;
        heading_ = 0;
        pre_ = false;
        target_.clear();
        for (const help_format* f : active_) {
            // Styles are bits that combine: <b> inside <i> gives 1 | 2 = 3.
            if (f->kind == help_style) style_ |= f->argument;
            if (f->kind == help_heading) heading_ = f->argument;
            if (f->kind == help_preformatted) pre_ = true;
            if (f->kind == help_anchor) target_ = f->text;
        }
    }

    static constexpr int left = 6;
    const help_page& page_;
    int width_;
    const help_measure& measure_;
    help_layout out_;
    size_t next_ = 0;
    std::vector<const help_format*> active_;
    int x_ = left, y_ = 0, line_height_ = 0;
    size_t line_start_ = 0;  // the first item of the line being set
    int style_ = 0, heading_ = 0;
    bool pre_ = false;
    bool in_word_ = false;
    size_t word_item_ = 0;  // the first piece of the word being set
    int word_x_ = left;     // and where it starts
    std::string target_;
};

}  // namespace

help_layout lay_out_help_page(const help_page& page, int window_width, const help_measure& measure) {
    return page_layout(page, window_width, measure).run();
}

// Takes a point in the layout's own coordinates. Right and lower edges are excluded, and since an
// item's width leaves out the blank after it, the gap between two words of a link does not
// respond.
std::string help_link_at(const help_layout& layout, int x, int y) {
    for (const help_placed& p : layout.items)
        if (!p.target.empty() && x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height) return p.target;
    return "";
}
