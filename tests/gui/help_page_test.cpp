// The help viewer's page reader, layout and history, without windows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "help_page.h"

namespace {

struct read_result {
    help_page page;
    std::vector<std::string> errors;
};

read_result read(const std::string& html, const std::vector<std::string>& images = {}) {
    read_result r;
    help_reader_services services;
    services.find_image = [&](const std::string& name) {
        for (const std::string& image : images)
            if (image == name) return "/help/" + name;
        return std::string();
    };
    services.error = [&](const std::string& text) { r.errors.push_back(text); };
    std::istringstream in(html);
    r.page = read_help_page(in, services);
    return r;
}

std::string text_of(const help_page& page) {
    std::string out;
    for (const help_text_line& line : page.lines) out += line.text + "|";
    return out;
}

// The records as "kind:argument:start-end:text".
std::string records_of(const help_page& page) {
    std::string out;
    for (const help_format& f : page.formats)
        out += std::to_string(f.kind) + ":" + std::to_string(f.argument) + ":" + std::to_string(f.start) + "-" +
               std::to_string(f.end) + (f.text.empty() ? "" : ":" + f.text) + " ";
    return out;
}

TEST(HelpPage, ReaderTable) {
    struct row {
        const char* what;
        std::string html;
        std::string text;
        std::string records;
    };
    const std::vector<row> rows = {
        {"text before the body is hidden", "<title>T</title>\n<BODY bgcolor=x>\nshown\n", "shown|", ""},
        {"bold in any case", "<body>\na <B>bold</b> c\n", "a bold c|", "0:1:2-6 "},
        {"entities", "<body>\na &copy; b &lt;&gt;&amp;\n", "a b <>&|", ""},
        {"white space collapses, a trailing blank goes", "<body>\n  a   b  \n", " a b|", ""},
        {"a lone ampersand is text", "<body>\nx & y; z\n", "x & y; z|", ""},
        {"an unterminated tag ends with its line", "<body>\nab <b\ncd\n", "ab|cd|", "0:1:2--1 "},
        {"an ordered list", "<body>\n<ol><li>one<li>two<li>three</ol>\n", "onetwothree|",
         "4:1:0-0 4:2:3-3 4:3:6-6 3:0:11-11 "},
        {"a bullet list", "<body>\n<ul><li>x</ul>\n", "x|", "4:0:0-0 3:0:1-1 "},
        {"a link cuts a long extension and its fragment", "<body>\n<a href=\"chapter.html#sec\">go</a>\n", "go|",
         "2:0:0-2:chapter.htm "},
        {"an in-page link has no target", "<body>\n<a href=\"#x\">here</a>\n", "here|", "2:0:0-4 "},
        {"headings, rules, breaks, paragraphs", "<body>\n<h2>T</h2><hr><p>a<br>b</p>\n", "Tab|",
         "1:2:0-1 8:0:1-1 3:0:1-1 6:0:2-2 3:0:3-3 "},
        {"preformatted keeps its blanks but a line's last", "<body>\n<pre>a   b  </pre>\n", "a   b |", "5:0:0-6 "},
        {"definition terms are bold", "<body>\n<dl><dt>term<dd>meaning</dl>\n", "termmeaning|",
         "3:0:0-0 0:1:0-4 "},
        {"text after the body tag on its line", "<html><body>Hello</body></html>\n", "Hello|", ""},
    };
    for (const row& r : rows) {
        read_result got = read(r.html);
        EXPECT_EQ(text_of(got.page), r.text) << r.what;
        EXPECT_EQ(records_of(got.page), r.records) << r.what;
        EXPECT_TRUE(got.errors.empty()) << r.what;
    }
}

TEST(HelpPage, ImagesAreFoundAsXpmOrReported) {
    read_result got = read("<body>\n<img src=\"logo.gif\"><img src=\"gone.png\">\n", {"logo.xpm"});
    EXPECT_EQ(records_of(got.page), "7:0:0-0:/help/logo.xpm ");
    EXPECT_EQ(got.errors, (std::vector<std::string>{"Cannot open help file gone.png"}));
}

TEST(HelpPage, FileNamesTryHtmThenHtml) {
    EXPECT_EQ(help_file_names("intro"), (std::vector<std::string>{"intro.htm", "intro.html"}));
    EXPECT_EQ(help_file_names("dir.v2/intro.html"), (std::vector<std::string>{"dir.v2/intro.htm", "dir.v2/intro.html"}));
}

help_measure fixed_measure() {
    help_measure m;
    m.width = [](const std::string& text, int, int heading, bool) {
        return static_cast<int>(text.size()) * (heading ? 12 : 8);
    };
    m.height = [](int, int heading, bool) { return heading == 1 ? 24 : 16; };
    m.image_height = [](const std::string&) { return 30; };
    return m;
}

TEST(HelpPage, LayoutWrapsWordsAndFindsLinks) {
    read_result got = read("<body>\naaaa bbbb <a href=\"next.htm\">cccc</a> dddd\n<p>eeee\n");
    help_measure m = fixed_measure();
    // Room for three 4-letter words (32 px each, 8 px blanks) after x = 6.
    help_layout layout = lay_out_help_page(got.page, 40 + 6 + 3 * 40 - 8, m);
    std::vector<std::string> where;
    for (const help_placed& p : layout.items)
        where.push_back(p.text + "@" + std::to_string(p.x) + "," + std::to_string(p.y) + (p.target.empty() ? "" : ">" + p.target));
    EXPECT_EQ(where, (std::vector<std::string>{"aaaa@6,0", "bbbb@46,0", "cccc@86,0>next.htm", "dddd@6,16",
                                               "eeee@6,48"}));
    EXPECT_EQ(help_link_at(layout, 90, 5), "next.htm");
    EXPECT_EQ(help_link_at(layout, 50, 5), "");
    EXPECT_EQ(layout.height, 64);
}

// A heading is a block of its own: after text without a paragraph tag (as
// after a definition list) it starts a new paragraph, and the text after it
// a new line.
TEST(HelpPage, AHeadingAfterTextStartsItsOwnLine) {
    read_result got = read("<body>\n<dl><dt>aa<dd>bb</dl>\n<h2>Head</h2>\ncc\n<p>dd <h2>Two</h2> ee\n");
    help_layout layout = lay_out_help_page(got.page, 1000, fixed_measure());
    std::vector<std::string> where;
    for (const help_placed& p : layout.items)
        where.push_back(p.text + "@" + std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(where, (std::vector<std::string>{"aa@6,16", "bb@22,16", "Head@6,48", "cc@6,64", "dd@6,96", "Two@6,128",
                                               "ee@6,144"}));
}

// Words of different fonts on one line stand on one baseline: body text
// of ascent 12, fixed-pitch text of ascent 9 (and 15 pixels high) three
// pixels lower.
TEST(HelpPage, FixedPitchTextSharesTheBaselineOfItsLine) {
    read_result got = read("<body>\nrun <tt>kv</tt> now<br>next\n");
    help_measure m = fixed_measure();
    m.height = [](int style, int, bool) { return style & 8 ? 15 : 16; };
    m.ascent = [](int style, int, bool) { return style & 8 ? 9 : 12; };
    help_layout layout = lay_out_help_page(got.page, 1000, m);
    std::vector<std::string> where;
    for (const help_placed& p : layout.items) where.push_back(p.text + "@" + std::to_string(p.y));
    EXPECT_EQ(where, (std::vector<std::string>{"run@0", "kv@3", "now@0", "next@18"}));
}

TEST(HelpPage, HistoryGoesBackButNotPastTheFirstPage) {
    help_history history;
    history.push("home");
    EXPECT_EQ(history.previous(), "");
    EXPECT_EQ(history.pages(), (std::vector<std::string>{"home"}));
    history.push("intro");
    history.push("chapter");
    EXPECT_EQ(history.previous(), "intro");
    // The page shown again is pushed by its loading.
    EXPECT_EQ(history.pages(), (std::vector<std::string>{"home"}));
}

}  // namespace

// A style that begins or ends inside a word takes effect there: in
// "(<tt>top.tcl</tt> beside" the name is fixed-pitch from its first letter,
// the parenthesis before it and the next word are not.
TEST(HelpPage, FixedPitchTextStartsAndEndsWhereItsTagsAre) {
    read_result got = read("<body>\ndesign (<tt>top.tcl</tt> beside <tt>top.vx</tt>) run\n");
    help_measure m = fixed_measure();
    help_layout layout = lay_out_help_page(got.page, 1000, m);
    std::vector<std::string> where;
    for (const help_placed& p : layout.items)
        where.push_back(p.text + "@" + std::to_string(p.x) + (p.style & 8 ? " fixed" : ""));
    EXPECT_EQ(where, (std::vector<std::string>{"design@6", "(@62", "top.tcl@70 fixed", "beside@134", "top.vx@190 fixed",
                                               ")@238", "run@254"}));
}

// A word set in pieces that passes the page width goes to the next line
// whole: "(" and "top.tcl" do not stay apart, nor run past the edge.
// (The page is 102 pixels wide: "script (" fits, "(top.tcl next" does not.)
TEST(HelpPage, AWordInPiecesWrapsWhole) {
    read_result got = read("<body>\nscript (<tt>top.tcl</tt> next\n");
    // Room for "script (" and four more letters after x = 6.
    help_layout layout = lay_out_help_page(got.page, 40 + 6 + 8 * 8 + 4 * 8, fixed_measure());
    std::vector<std::string> where;
    for (const help_placed& p : layout.items)
        where.push_back(p.text + "@" + std::to_string(p.x) + "," + std::to_string(p.y) + (p.style & 8 ? " fixed" : ""));
    EXPECT_EQ(where, (std::vector<std::string>{"script@6,0", "(@6,16", "top.tcl@14,16 fixed", "next@6,32"}));
}
