// Conversions between VHDL literal lists, as the Tcl commands show signal
// values ("'0' '1' '1'" for a bit vector, "'a' 'b'" for a string), and
// numbers or plain strings.
#pragma once

#include <string>

// The characters of a character literal list: "'a' 'b'" gives "ab". Reading
// stops at the first text that is not a whole literal.
std::string vec_str(const std::string& vector);
// Every character as a literal: "ab" gives "'a' 'b'".
std::string str_vec(const std::string& text);
// A bit literal list, most significant first, as an unsigned or signed
// (two's complement) decimal; "UNKNOWN" when a bit is neither 0 nor 1.
std::string vec_uint(const std::string& vector);
std::string vec_int(const std::string& vector);
// A number (decimal, 0x hexadecimal or 0 octal; int_vec also with a leading
// '-') as `length` bit literals, most significant first. Lengths below one,
// or above max_vector_length, give an empty text.
std::string uint_vec(const std::string& number, int length);
std::string int_vec(const std::string& number, int length);

constexpr int max_vector_length = 1 << 20;
