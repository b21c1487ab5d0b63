// Reading the kernel's text input files (setup and stimulus files) a whole
// line at a time, whatever its length, with LF or CR LF line ends.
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
