#pragma once
// What the IR and the back end take from the code generator's front end,
// which drives them. The front end installs its implementation before the
// pipeline runs; tests install a double.
#include <cstdint>
#include <string>

class Statement;
class Symbol;

class FrontEndServices {
public:
  virtual ~FrontEndServices() = default;
  // Counts an error of the code generator and returns; the run goes on.
  virtual void fatal_error(const std::string& message) = 0;
  // Appends a rebase record (tag 1) for the 4 bytes at the image offset.
  virtual void fixup_reloc(uint32_t image_offset) = 0;
  // Appends an import record (tag 3) binding the 4 bytes at the image
  // offset to a kernel routine or datum.
  virtual void fixup_import(uint32_t import_kind, uint32_t image_offset) = 0;
  // Adds a relocation applied when the code is copied into the image.
  virtual void add_reloc(uint32_t image_offset, Symbol* symbol, bool absolute) = 0;
  // The symbol's "import_sym" kind, or -1 when it has none.
  virtual int get_import_sym(Symbol* symbol) = 0;
  // Appends to the statement list on top of the front end's stack.
  virtual void append_stmt(Statement* statement) = 0;
};

void set_front_end_services(FrontEndServices* services);
// The installed services; an internal error when none are installed.
FrontEndServices& front_end_services();

// Names of design objects: "_0x%08x" with a kind letter (P process,
// U subprogram, V variable, S signal) and, when given, "_" and the VHDL
// name; a signal's information table is "_sinfo_0x%08xS_". The eight hex
// digits are the object's id, a serial number given out per run, never a
// host address, so generated names are the same from run to run.
std::string design_object_name(uint32_t id, char kind, const char* vhdl_name = nullptr);
std::string signal_info_name(uint32_t id);
// The id and kind letter of such a name (kind 'I' for a signal's information
// table); false for any other name.
bool parse_design_object_name(const std::string& name, uint32_t* id, char* kind);
