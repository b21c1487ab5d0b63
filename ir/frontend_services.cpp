/*
 * Keeps the one installed front end and converts between design object ids and their generated
 * names. parse_design_object_name reads what both name builders write, so a change to a format
 * string must be matched by the offsets there.
 */
#include "frontend_services.h"

#include <cstdio>
#include <cstring>

#include "ir_fatal.h"

namespace {
FrontEndServices* installed = nullptr;

// Accepts lowercase digits only, as %08x writes them. A terminator is no digit, so a short text
// ends the loop; *value is written only on success.
bool parse_hex8(const char* text, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < 8; ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    v = v * 16 + static_cast<uint32_t>(digit);
  }
  *value = v;
  return true;
}
} // namespace

void set_front_end_services(FrontEndServices* services) { installed = services; }

FrontEndServices& front_end_services() {
  if (!installed) ir_fatal_error(nullptr, msg_assertion_failed);
  return *installed;
}

std::string design_object_name(uint32_t id, char kind, const char* vhdl_name) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "_0x%08x%c", id, kind);
  std::string name = buffer;
  if (vhdl_name) name += std::string("_") + vhdl_name;
  return name;
}

std::string signal_info_name(uint32_t id) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "_sinfo_0x%08xS_", id);
  return buffer;
}

bool parse_design_object_name(const std::string& name, uint32_t* id, char* kind) {
  const char* text = name.c_str();
  if (std::strncmp(text, "_sinfo_0x", 9) == 0) {
    // Nine prefix characters and 8 digits put 'S' at index 17 and '_' at 18, hence at least 19
    // characters.
    if (name.size() < 19 || !parse_hex8(text + 9, id) || text[17] != 'S' || text[18] != '_') return false;
    *kind = 'I'; // the information table of a signal
    return true;
  }
  if (std::strncmp(text, "_0x", 3) != 0 || name.size() < 12 || !parse_hex8(text + 3, id)) return false;
  *kind = text[11];
  // "_0x0000001fP_clk" gives id 31 and kind 'P'. When the result is false, *id and *kind may
  // already have been overwritten.
  return std::strchr("PUVS", *kind) != nullptr && (name.size() == 12 || text[12] == '_');
}
