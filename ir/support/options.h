#pragma once
// Command lines of modules: a token stream and a small grammar of options
// (literals, integers, strings, alternatives, repetitions, sequences).
//
// Matching: an option either matches and consumes its tokens, does not
// match and consumes nothing, or fails. A sequence fails when its first
// element matched but a later one does not (a literal such as "-debug"
// without its number); a word that no option accepts is simply left over
// for the caller to report.
#include <memory>
#include <string>
#include <vector>

class TokenStream {
public:
  struct Token {
    std::string text;
    std::string separator; // what followed the token
  };

  // Tokens from an argument vector: each word is one token followed by one
  // blank.
  TokenStream(int count, const char* const* words);
  // Tokens from a text split at blanks and tabs; a line end and ";" are
  // tokens of their own and end a command.
  explicit TokenStream(const std::string& text);

  const Token* peek() const { return position_ < tokens_.size() ? &tokens_[position_] : nullptr; }
  void advance() { ++position_; }
  size_t position() const { return position_; }
  void set_position(size_t position) { position_ = position; }
  // No token left, or the next one is a line end or ";".
  bool at_end_of_command() const;
  // The remaining tokens of this command with their separators.
  std::string rest_of_command() const;

private:
  std::vector<Token> tokens_;
  size_t position_ = 0;
};

class Option {
public:
  enum class Match { none, matched, failed };
  virtual ~Option() = default;
  virtual Match match(TokenStream& tokens) = 0;
  // Forgets the values recorded by an earlier parse.
  virtual void release_values() {}
};

// One fixed word; sets a byte flag when it matches (when given one).
class OptionLiteral : public Option {
public:
  explicit OptionLiteral(std::string text, bool* flag = nullptr, std::string description = "");
  void set_text(std::string text) { text_ = std::move(text); }
  const std::string& text() const { return text_; }
  const std::string& description() const { return description_; }
  Match match(TokenStream& tokens) override;

private:
  std::string text_;
  bool* flag_;
  std::string description_;
};

// A decimal integer argument (optionally signed); every value matched is
// recorded, and the last one is stored in the target when there is one.
class OptionInt : public Option {
public:
  explicit OptionInt(std::string name, int* target = nullptr, std::string description = "");
  Match match(TokenStream& tokens) override;
  void release_values() override { values_.clear(); }
  const std::vector<int>& values() const { return values_; }

private:
  std::string name_;
  int* target_;
  std::string description_;
  std::vector<int> values_;
};

// Any word of the command; every value matched is recorded.
class OptionString : public Option {
public:
  explicit OptionString(std::string name, std::string description = "");
  Match match(TokenStream& tokens) override;
  void release_values() override { values_.clear(); }
  const std::vector<std::string>& values() const { return values_; }

private:
  std::string name_;
  std::string description_;
  std::vector<std::string> values_;
};

// The first alternative that matches.
class OptionSelection : public Option {
public:
  OptionSelection() = default;
  explicit OptionSelection(Option* alternative) { add(alternative); }
  void add(Option* alternative) { alternatives_.emplace_back(alternative); }
  Match match(TokenStream& tokens) override;
  void release_values() override;

private:
  std::vector<std::unique_ptr<Option>> alternatives_;
};

// The option repeated as long as it matches; with allow_zero false it must
// match at least once.
class OptionLoop : public Option {
public:
  explicit OptionLoop(Option* option, bool allow_zero = true) : option_(option), allow_zero_(allow_zero) {}
  Match match(TokenStream& tokens) override;
  void release_values() override { option_->release_values(); }

private:
  std::unique_ptr<Option> option_;
  bool allow_zero_;
};

// A sequence of options that match one after another.
class OptionList : public Option {
public:
  OptionList() = default;
  void add(Option* option) { elements_.emplace_back(option); }
  Match match(TokenStream& tokens) override;
  void release_values() override;

private:
  std::vector<std::unique_ptr<Option>> elements_;
};
