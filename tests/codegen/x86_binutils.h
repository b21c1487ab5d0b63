#pragma once
// GNU as and objdump as oracles of the x86 tests: finding them, and
// reading objdump's disassembly as a list of instructions.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace binutils {

// The program of that name on the search path, or "".
inline std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return "";
}

// The instructions of "objdump -d --no-show-raw-insn" output: offsets, and
// texts with blanks collapsed, symbol hints dropped and branch targets as
// instruction numbers ("@3"), or "@out" for a target elsewhere.
struct Disassembled {
  std::vector<uint32_t> offsets;
  std::vector<std::string> texts;
};

inline Disassembled parse_objdump(const std::string& out) {
  Disassembled d;
  std::regex line(R"(^\s*([0-9a-f]+):\t(.*)$)");
  for (const std::string& l : lines_of(out)) {
    std::smatch m;
    if (!std::regex_match(l, m, line)) continue;
    std::string text = m[2];
    text = std::regex_replace(text, std::regex(R"(\s+<[^>]*>)"), "");
    text = std::regex_replace(text, std::regex(R"(\s+$)"), "");
    text = std::regex_replace(text, std::regex(R"(\s+)"), " ");
    d.offsets.push_back(static_cast<uint32_t>(std::stoul(m[1], nullptr, 16)));
    d.texts.push_back(text);
  }
  std::regex branch(R"(^((?:j[a-z]+|call|loop[a-z]*) )(?:0x)?([0-9a-f]+)$)");
  for (std::string& text : d.texts) {
    std::smatch m;
    if (!std::regex_match(text, m, branch)) continue;
    uint32_t target = static_cast<uint32_t>(std::stoul(m[2], nullptr, 16));
    auto at = std::find(d.offsets.begin(), d.offsets.end(), target);
    text = m[1].str() + (at == d.offsets.end() ? "@out" : "@" + std::to_string(at - d.offsets.begin()));
  }
  return d;
}

} // namespace binutils
