// Text read from a file (a path in a library index, a name in an object
// file) shown in a message: damage can put any byte there, and a control
// byte or a stray byte of a character set would reach the terminal as it
// is. Such bytes are shown as \xNN; well-formed UTF-8 stays as it is.
#pragma once
#include <string>

std::string printable(const char* text);
