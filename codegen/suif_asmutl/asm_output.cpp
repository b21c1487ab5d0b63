/*
 * Writes the assembler's bytes and line records to two files and passes fixups, relocations and
 * errors to the installed hooks. A run goes set_debug_lines, asm_begin, the writes, then asm_end,
 * because asm_begin alone opens the files and resets their state. write_code counts bytes in
 * g_code.length even when a write fails, and the layout code compares that count with its own
 * counters. debug_line stores differences from the previous record, so the records can only be
 * decoded in the order they were made.
 */
#include "suif_asmutl/asm_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "asmsuif_386/asm_state.h"
#include "kernel_abi.h"
#include "machine/note.h"

namespace asm386 {

// A source position: line, file id and statement kind.
class SlocNote : public Note {
 public:
  SlocNote(int line, int file_id, int kind) : line(line), file_id(file_id), kind(kind) {}
  SlocNote* clone() const override { return new SlocNote(line, file_id, kind); }
  int line, file_id, kind;
};

namespace {

FrontEndHooks g_hooks;
// An output file of the assembler and the cause of its first failed
// write (0 while every write went through).
struct AsmFile {
  FILE* stream = nullptr;
  std::string path;
  int failure = 0;
  long length = 0;  // bytes handed to it, written or not
};
AsmFile g_code, g_debug;
// References into the two records: asm_begin assigns fresh values into the same objects, so these
// keep naming the current streams.
FILE*& g_code_file = g_code.stream;
FILE*& g_debug_file = g_debug.stream;

void put_debug(int c) {
  // Only the first failure is kept, as it names the original cause; EIO stands in when errno is
  // zero.
  if (fputc(c, g_debug_file) == EOF && !g_debug.failure) g_debug.failure = errno ? errno : EIO;
}

// Closes the file; a write or the close that failed (a full disk) is
// reported with the file's name and the cause.
void close_asm_file(AsmFile& f);
bool g_debug_enabled = false;
uint32_t g_prev_offset = 0, g_prev_line = 0, g_prev_file = 0;
int g_line_entries = 0;

IdString key_sloc() {
  static IdString key("sloc");
  return key;
}

// Fixups handed on to the front end.
class HookSink : public FixupSink {
 public:
  void fixup_reloc(uint32_t offset) override {
    if (g_hooks.fixup_reloc) g_hooks.fixup_reloc(offset);
  }
  void fixup_import(int kind, uint32_t offset) override {
    if (g_hooks.fixup_import) g_hooks.fixup_import(kind, offset);
  }
  void add_reloc(uint32_t offset, Symbol* symbol, bool absolute) override {
    if (g_hooks.add_reloc) g_hooks.add_reloc(offset, symbol, absolute);
  }
};
HookSink g_sink;

void write_delta(uint32_t d) {
  if (d < 0xFE) {
    put_debug(static_cast<int>(d));
  } else if (d <= 0xFFFF) {
    put_debug(0xFE);
    put_debug(d & 0xFF);
    put_debug(d >> 8);
  } else {
    put_debug(0xFF);
    for (int i = 0; i < 4; ++i) put_debug((d >> (8 * i)) & 0xFF);
  }
}

}  // namespace

void set_front_end_hooks(const FrontEndHooks& hooks) { g_hooks = hooks; }
const FrontEndHooks& front_end_hooks() { return g_hooks; }

void report_error(const char* format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut off.
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (g_hooks.fatal_error)
    g_hooks.fatal_error(message);
  else
    fprintf(stderr, "Error %s\n", message);
}

void set_debug_lines(bool enabled) { g_debug_enabled = enabled; }

void asm_begin(const char* code_path, const char* debug_path, FileSetBlock* file_set, const char* reported_name) {
  // This reset clears the sink pointer too, so it is set again right after; g_sink is static and
  // outlives each run.
  g_asm = AsmState();
  g_asm.sink = &g_sink;
  g_code = AsmFile();
  g_debug = AsmFile();
  g_code.path = reported_name ? reported_name : code_path;
  g_code_file = fopen(code_path, "wb");
  if (!g_code_file) report_error("C0145 : Cannot create output file %s.", g_code.path.c_str());
  if (g_debug_enabled) {
    if (debug_path) g_debug.path = reported_name ? reported_name : debug_path;
    g_debug_file = debug_path ? fopen(debug_path, "wb") : nullptr;
    if (!g_debug_file) report_error("C0145 : Cannot create temporary file $$debug.bin.");
    g_prev_offset = g_prev_line = g_prev_file = 0;
    g_line_entries = 0;
  }
  // The counter starts behind the table, and the zeros bring the file to the same length;
  // asm_procedure_definition reports an error if the two differ.
  g_asm.location_counter = kernel_abi::kKernelTableSize;
  write_zeros(kernel_abi::kKernelTableSize);
  if (!file_set) return;
  // Runtime entries reached through the kernel table get their word offset.
  SymbolTable* tables[] = {file_set->get_external_symbol_table(), file_set->get_file_set_symbol_table()};
  for (SymbolTable* table : tables) {
    if (!table) continue;
    for (const auto& entry : kernel_abi::kKernelTableEntries) {
      IdString name(entry.name);
      if (table->num_lookup_entries_with_key(name) == 0) continue;
      auto* object = table->lookup(name);
      if (auto* symbol = ir_cast<Symbol>(object)) set_asm_addr(symbol, entry.offset);
    }
  }
}

namespace {

void close_asm_file(AsmFile& f) {
  if (!f.stream) return;
  int cause = f.failure;
  // Flushing first brings out write errors still hidden in the stream's buffer; the stream is
  // closed even after a failure, and the earliest cause is the one reported.
  if (fflush(f.stream) != 0 && !cause) cause = errno ? errno : EIO;
  if (ferror(f.stream) && !cause) cause = EIO;
  if (fclose(f.stream) != 0 && !cause) cause = errno ? errno : EIO;
  f.stream = nullptr;
  if (cause) report_error("C0144 : Error writing file %s: %s", f.path.c_str(), strerror(cause));
}

}  // namespace

void asm_end() {
  close_asm_file(g_debug);
  close_asm_file(g_code);
}

// A failed write is reported once, when the file is closed; until then the
// length counts every byte the assembler laid out, so that its own checks
// of the layout hold on a full disk too.
void write_code(const void* bytes, size_t count) {
  if (!g_code_file || !count) return;
  g_code.length += static_cast<long>(count);
  if (fwrite(bytes, 1, count, g_code_file) != count && !g_code.failure) g_code.failure = errno ? errno : EIO;
}

void write_zeros(size_t count) {
  static const uint8_t zeros[256] = {};
  while (count > 0) {
    size_t piece = count < sizeof zeros ? count : sizeof zeros;
    write_code(zeros, piece);
    count -= piece;
  }
}

// -1 means no open file; alloc_sym_table skips its check in that case.
long code_file_length() { return g_code_file ? g_code.length : -1; }

void sym_address_back(Symbol* symbol, int offset) {
  if (!g_hooks.design_object) return;
  const char* name = symbol->get_name().c_str();
  int word = -1;
  uint32_t value = static_cast<uint32_t>(offset);
  const char* digits = nullptr;
  // Eight hex digits follow `_0x`, so the kind letter is at index 11. `_0x0000002AP` at offset
  // 4096 stores 4096 in word 2 of object 0x2A; with V it stores 4097 in word 3.
  if (strncmp(name, "_0x", 3) == 0 && strlen(name) >= 12) {
    digits = name + 3;
    switch (name[11]) {
      case 'P': word = 2; break;
      case 'U': word = 6; break;
      case 'V': word = 3; value += 1; break;
      case 'S': word = 4; value += 1; break;
      default: return;
    }
  } else if (strncmp(name, "_sinfo_0x", 9) == 0 && strlen(name) >= 17) {
    digits = name + 9;
    word = 5;
    value += 1;
  } else {
    return;
  }
  char hex[9];
  memcpy(hex, digits, 8);
  hex[8] = 0;
  uint32_t id = static_cast<uint32_t>(strtoul(hex, nullptr, 16));
  if (uint32_t* payload = g_hooks.design_object(id)) payload[word] = value;
}

void debug_line(Instr* instr, int offset) {
  if (!g_debug_enabled || !g_debug_file) return;
  auto* sloc = dynamic_cast<SlocNote*>(get_note(instr, key_sloc()));
  // Instructions without a position add no record, and the previous values stay as they were for
  // the next difference.
  if (!sloc) return;
  ++g_line_entries;
  write_delta(static_cast<uint32_t>(offset) - g_prev_offset);
  write_delta(static_cast<uint32_t>(sloc->line) - g_prev_line);
  write_delta(static_cast<uint32_t>(sloc->file_id) - g_prev_file);
  put_debug(sloc->kind & 0xFF);
  g_prev_offset = static_cast<uint32_t>(offset);
  g_prev_line = static_cast<uint32_t>(sloc->line);
  g_prev_file = static_cast<uint32_t>(sloc->file_id);
}

void set_sloc(AnnotableObject* object, int line, int kind, int file_id) {
  // The note takes file id before kind, the reverse of this function's parameters; all are int, so
  // a swap would compile unnoticed.
  set_note(object, key_sloc(), new SlocNote(line, file_id, kind));
}

bool get_sloc(const AnnotableObject* object, int* line, int* kind, int* file_id) {
  auto* sloc = dynamic_cast<SlocNote*>(get_note(object, key_sloc()));
  if (!sloc) return false;
  *line = sloc->line;
  *kind = sloc->kind;
  *file_id = sloc->file_id;
  return true;
}

std::string make_scratch_file(const std::string& directory, const std::string& stem) {
  std::string pattern = directory + "/" + stem + "XXXXXX";
  // mkstemp replaces the X's in place, so it needs a writable, null-terminated copy. The
  // descriptor is closed at once; the empty file remains to reserve the name.
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back(0);
  int fd = mkstemp(path.data());
  if (fd < 0) return std::string();
  close(fd);
  return std::string(path.data());
}

}  // namespace asm386
