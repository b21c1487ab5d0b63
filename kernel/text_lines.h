// Reading the kernel's text input files (setup and stimulus files) a whole
// line at a time, whatever its length, with LF or CR LF line ends; and the
// bounded reading of a design's text lines (READLINE of files and of
// standard input).
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

// Blanks are any white space.
inline bool is_blank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

inline const char* skip_blanks(const char* p) {
    while (*p && is_blank(*p)) ++p;
    return p;
}

// The next line without its line end; false at the end of the file.
inline bool read_text_line(FILE* f, std::string* line) {
    line->clear();
    int c;
    while ((c = fgetc(f)) != EOF && c != '\n') line->push_back(static_cast<char>(c));
    if (c == EOF && line->empty()) return false;
    while (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

// The most characters a design's text line (READLINE) may hold: input that
// never ends its line (a device, a stream of gigabytes) stops there instead
// of filling memory.
constexpr size_t longest_text_line = size_t(16) << 20;

// The next line of f with its LF when it has one, but never more than
// `limit` characters (the rest of a longer line stays unread); empty at the
// end of the file.
inline std::string read_line_within(FILE* f, size_t limit) {
    std::string line;
    int c;
    while (line.size() < limit && (c = fgetc(f)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return line;
}
