// The writable static objects of a library or program, as nm lists them,
// and allow-lists of them: files of name patterns, one a line, each with the
// reason the object may be there.
#pragma once
#include <set>
#include <string>
#include <vector>

// Demangled names of the defined objects in .bss and .data, without the
// compiler's and the standard library's own.
std::set<std::string> writable_static_objects(const std::string& library);
// The patterns of an allow-list file: one a line, '*' matching any text,
// text after '#' a comment.
std::vector<std::string> allowed_patterns(const std::string& file);
bool allowed(const std::string& name, const std::vector<std::string>& patterns);
// The names that no pattern of the list matches, each on its own indented
// line; empty when all are allowed.
std::string names_not_allowed(const std::set<std::string>& names, const std::vector<std::string>& patterns);
