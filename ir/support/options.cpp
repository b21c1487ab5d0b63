/*
 * Splits command text or argument words into tokens and matches them against a tree of options.
 * Composite options hand the same token stream down to their children, so the stream's read
 * position is the shared record of how far matching has come. Literals, integers and strings move
 * it by one token on a match and leave it alone otherwise; the composites fold their children's
 * results into one.
 */
#include "support/options.h"

#include <cerrno>
#include <cstdlib>

TokenStream::TokenStream(int count, const char* const* words) {
  for (int i = 0; i < count; ++i) tokens_.push_back({words[i], " "});
}

// Blanks are stored with the token before them so that rest_of_command() can rebuild the text;
// leading blanks have no such token and are dropped. "a  b;c" gives "a" with two blanks, then "b",
// ";" and "c".
TokenStream::TokenStream(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t') {
      if (!tokens_.empty()) tokens_.back().separator += c;
      ++i;
      continue;
    }
    if (c == '\n' || c == ';') {
      tokens_.push_back({std::string(1, c), ""});
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != ';') ++i;
    tokens_.push_back({text.substr(start, i - start), ""});
  }
}

bool TokenStream::at_end_of_command() const {
  const Token* next = peek();
  return !next || next->text == "\n" || next->text == ";";
}

std::string TokenStream::rest_of_command() const {
  std::string rest;
  for (size_t i = position_; i < tokens_.size(); ++i) {
    if (tokens_[i].text == "\n" || tokens_[i].text == ";") break;
    rest += tokens_[i].text + tokens_[i].separator;
  }
  return rest;
}

OptionLiteral::OptionLiteral(std::string text, bool* flag, std::string description)
    : text_(std::move(text)), flag_(flag), description_(std::move(description)) {}

Option::Match OptionLiteral::match(TokenStream& tokens) {
  if (tokens.at_end_of_command() || tokens.peek()->text != text_) return Match::none;
  tokens.advance();
  if (flag_) *flag_ = true;
  return Match::matched;
}

OptionInt::OptionInt(std::string name, int* target, std::string description)
    : name_(std::move(name)), target_(target), description_(std::move(description)) {}

Option::Match OptionInt::match(TokenStream& tokens) {
  if (tokens.at_end_of_command()) return Match::none;
  const std::string& text = tokens.peek()->text;
  char* end = nullptr;
  // strtol() sets errno on overflow but never clears it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  // An empty word also leaves `end` at the terminator and needs its own test. Where long has 64
  // bits, 3000000000 raises no ERANGE, so the int range is checked too.
  if (text.empty() || *end != '\0' || errno == ERANGE || value < -2147483647L - 1 || value > 2147483647L)
    return Match::none;
  tokens.advance();
  values_.push_back(static_cast<int>(value));
  if (target_) *target_ = static_cast<int>(value);
  return Match::matched;
}

OptionString::OptionString(std::string name, std::string description)
    : name_(std::move(name)), description_(std::move(description)) {}

Option::Match OptionString::match(TokenStream& tokens) {
  if (tokens.at_end_of_command()) return Match::none;
  values_.push_back(tokens.peek()->text);
  tokens.advance();
  return Match::matched;
}

Option::Match OptionSelection::match(TokenStream& tokens) {
  for (auto& alternative : alternatives_) {
    Match m = alternative->match(tokens);
    // A failure ends the search as well; later alternatives are tried only after `none`.
    if (m != Match::none) return m;
  }
  return Match::none;
}

void OptionSelection::release_values() {
  for (auto& alternative : alternatives_) alternative->release_values();
}

Option::Match OptionLoop::match(TokenStream& tokens) {
  int matches = 0;
  for (;;) {
    size_t before = tokens.position();
    Match m = option_->match(tokens);
    if (m == Match::failed) return m;
    // An option that matches without consuming would repeat forever.
    if (m == Match::none || tokens.position() == before) break;
    ++matches;
  }
  return matches > 0 || allow_zero_ ? Match::matched : Match::none;
}

Option::Match OptionList::match(TokenStream& tokens) {
  size_t start = tokens.position();
  for (size_t i = 0; i < elements_.size(); ++i) {
    Match m = elements_[i]->match(tokens);
    if (m == Match::failed) return m;
    if (m == Match::none) {
      if (i == 0) {
        tokens.set_position(start);
        return Match::none;
      }
      // The stream stays past the elements that matched; loops and selections pass the failure
      // straight up.
      return Match::failed;
    }
  }
  return Match::matched;
}

void OptionList::release_values() {
  for (auto& element : elements_) element->release_values();
}
