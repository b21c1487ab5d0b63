// The SDF scanner: turns the text of an SDF file into tokens. The text is
// held whole, so a token of any length keeps its own copy of its source
// text and trying one token form and then another from the same start only
// moves the read position back.
#pragma once
#include <cstdint>
#include <string>

struct sdf_scanned_token {
    int32_t code = 0;       // sdf_token
    int32_t value = 0;      // names: the identifier id
    std::string text;       // the token's source text
    int32_t newlines = 0;   // newlines passed since the previous token ended
};

// Enters the SDF keywords into sdf_keyword_table; later calls do nothing.
void init_sdf_keywords();
// The token code of a keyword (letter case ignored), or 0.
int32_t sdf_keyword_code(const std::string& text);

class sdf_scanner {
public:
    explicit sdf_scanner(std::string text) : text_(std::move(text)) {}
    // Scans the next token. Counted errors "invalid %s token"
    // and the fatal "Number to long" are reported here.
    sdf_scanned_token sdf_scan();

private:
    // The current character; 0 at the end of the input.
    char current() const { return at(pos_); }
    char at(size_t p) const { return p < text_.size() ? text_[p] : '\0'; }
    bool skip_block_comment();
    bool skip_line_comment();
    void scan_number();
    void scan_string();
    int32_t scan_name(int32_t* value);

    std::string text_;
    size_t pos_ = 0;
};
