/*
 * Implements shared, copy-on-write text. Copies hold the same std::string, and assignment from a
 * char pointer and the appends go through writable(), which first detaches a text that others
 * still hold. operator+ appends to a copy, so its operands stay unchanged.
 */
#include "counted_string.h"

#include <cstdio>

#include "id_string.h"

String::String() : text_(std::make_shared<std::string>()) {}
String::String(const char* text) : text_(std::make_shared<std::string>(text ? text : "")) {}
String::String(const IdString& name) : text_(std::make_shared<std::string>(name.c_str())) {}
String::String(long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%ld", value);
  text_ = std::make_shared<std::string>(buffer);
}

// text_ is never null here: the constructors set it, and moving a String copies it, since the
// class declares its copy operations.
std::string& String::writable() {
  if (text_.use_count() > 1) text_ = std::make_shared<std::string>(*text_);
  return *text_;
}

String& String::operator=(const char* text) {
  writable() = text ? text : "";
  return *this;
}

String& String::append(const char* text) {
  if (text) writable() += text;
  return *this;
}

String& String::append(char c) {
  writable() += c;
  return *this;
}

String& String::append(const String& other) {
  std::string tail = *other.text_; // other may be this String
  writable() += tail;
  return *this;
}

String operator+(const String& a, const String& b) {
  String result(a);
  result.append(b);
  return result;
}

int compare(const String& a, const String& b) {
  const std::string& x = *a.text_;
  const std::string& y = *b.text_;
  size_t common = x.size() < y.size() ? x.size() : y.size();
  for (size_t i = 0; i < common; ++i)
    if (x[i] != y[i]) return static_cast<signed char>(x[i]) - static_cast<signed char>(y[i]);
  // compare("ab", "abc") returns -'c', that is -99. A next byte of 0xE9 counts as -23, so the
  // longer text then sorts first.
  if (x.size() > common) return static_cast<signed char>(x[common]);
  if (y.size() > common) return -static_cast<signed char>(y[common]);
  return 0;
}

const String emptyString;
