// The design-file rule.
#include <cstdio>
#include <string>

#include "analyzer.h"
#include "messages.h"

// Accepts a design file that holds no design unit: white space and comments
// only. Design units are reported as not analysable by this build.
void parse_design_file(set_t* follow) {
    std::string text;
    int c;
    while ((c = fgetc(source_stream)) != EOF) text += (char)c;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\n') {
            ++line;
        } else if (ch == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        } else if (!(ch == ' ' || ch == '\t' || ch == '\r' || ch == '\f' || ch == '\v')) {
            reader_line = line;
            report_error("design units cannot be analysed by this version");
            return;
        }
    }
}

bool write_object_body() { return false; }
