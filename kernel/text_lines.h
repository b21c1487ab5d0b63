// Reading the kernel's text input files (setup and stimulus files) a whole
// line at a time, whatever its length, with LF or CR LF line ends.
#pragma once

#include <cstdio>
#include <string>

// The next line without its line end; false at the end of the file.
inline bool read_text_line(FILE* f, std::string* line) {
    line->clear();
    int c;
    while ((c = fgetc(f)) != EOF && c != '\n') line->push_back(static_cast<char>(c));
    if (c == EOF && line->empty()) return false;
    while (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}
