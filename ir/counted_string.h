#pragma once
// Reference-counted text for names and values that are built up piece by
// piece. Copies share the text; a change to a shared text copies it first,
// so a copy never sees another String's changes.
#include <memory>
#include <string>

class IdString;

class String {
public:
  String();
  String(const char* text); // null gives the empty String
  String(const IdString& name);
  explicit String(long value); // printf "%ld"
  String(const String& other) = default;
  String& operator=(const String& other) = default;
  String& operator=(const char* text);

  String& append(const char* text);
  String& append(char c);
  String& append(const String& other);
  String& operator+=(const char* text) { return append(text); }
  String& operator+=(char c) { return append(c); }
  String& operator+=(const String& other) { return append(other); }
  friend String operator+(const String& a, const String& b);

  const char* c_str() const { return text_->c_str(); }
  int length() const { return static_cast<int>(text_->size()); }

  // Byte-wise comparison with bytes read as signed 8-bit values. When one
  // text ends first, the result is the next byte of the longer text, negated
  // when the longer text is the second.
  friend int compare(const String& a, const String& b);
  friend bool operator==(const String& a, const String& b) { return *a.text_ == *b.text_; }
  friend bool operator!=(const String& a, const String& b) { return !(a == b); }
  friend bool operator<(const String& a, const String& b) { return compare(a, b) < 0; }

private:
  std::shared_ptr<std::string> text_;
  std::string& writable(); // makes the text private before a change
};

extern const String emptyString;
