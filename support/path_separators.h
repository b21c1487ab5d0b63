// Paths are accepted with either directory separator; the system writes '/'.
#pragma once

// True for both directory separators accepted on input.
inline bool is_separator(char c) { return c == '/' || c == '\\'; }
// Converts '\' separators to '/', in place.
void native_path(char* path);
