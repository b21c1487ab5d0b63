/*
 * Gathers what the assembler reports through its hooks in one process-wide record, then turns the
 * finished code file into callable memory. The hooks have to be installed before assembling
 * starts, and a LoadedImage built after the file is complete, since its constructor reads both the
 * file and the record. The record is never cleared here, so it fits one assembly run per process.
 */
#pragma once
// A small loader for the assembler's code file, as the tests use it: the
// front-end hooks record relocations, rebased words and import fixups;
// the loaded image applies the relocations to placed symbols, then rebases
// absolute addresses, in executable memory.
#include <sys/mman.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "asmsuif_386/asm_state.h"
#include "suif_asmutl/asm_output.h"

namespace loader {

struct Reloc {
  uint32_t offset;
  Symbol* symbol;
  bool absolute;
};

struct Recorded {
  std::vector<Reloc> relocs;
  std::vector<uint32_t> rebase;
  std::vector<std::pair<int, uint32_t>> imports;
  std::vector<std::string> errors;
};

inline Recorded& recorded() {
  static Recorded r;
  return r;
}

inline asm386::FrontEndHooks hooks() {
  asm386::FrontEndHooks h;
  h.fatal_error = [](const char* m) { recorded().errors.push_back(m); };
  h.fixup_reloc = [](uint32_t o) { recorded().rebase.push_back(o); };
  h.fixup_import = [](int k, uint32_t o) { recorded().imports.push_back({k, o}); };
  // Just the symbol is kept; its address is looked up at load time, so a reference to a symbol
  // placed later still resolves.
  h.add_reloc = [](uint32_t o, Symbol* s, bool a) { recorded().relocs.push_back({o, s, a}); };
  return h;
}

class LoadedImage {
public:
  explicit LoadedImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_ = bytes.size();
    base_ = static_cast<uint8_t*>(mmap(nullptr, size_, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    std::memcpy(base_, bytes.data(), size_);
    for (const Reloc& r : recorded().relocs) {
      uint32_t word;
      std::memcpy(&word, base_ + r.offset, 4);
      uint32_t address = static_cast<uint32_t>(asm386::get_asm_addr(r.symbol));
      // A relative field counts from its own end: at offset 0x10 with a target at 0x40 it gets
      // 0x40 - 0x14 = 0x2c, whatever it held before. An absolute field keeps its content as an
      // addend.
      word = r.absolute ? word + address : address - (r.offset + 4);
      std::memcpy(base_ + r.offset, &word, 4);
    }
    for (uint32_t offset : recorded().rebase) {
      uint32_t word;
      std::memcpy(&word, base_ + offset, 4);
      word += static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base_));
      std::memcpy(base_ + offset, &word, 4);
    }
  }
  ~LoadedImage() { munmap(base_, size_); }
  // A copy would unmap the same memory a second time.
  LoadedImage(const LoadedImage&) = delete;
  LoadedImage& operator=(const LoadedImage&) = delete;

  template <typename F>
  F entry(Symbol* symbol) const {
    return reinterpret_cast<F>(base_ + asm386::get_asm_addr(symbol));
  }
  template <typename T>
  T* data(Symbol* symbol) const {
    return reinterpret_cast<T*>(base_ + asm386::get_asm_addr(symbol));
  }
  size_t size() const { return size_; }
  std::string bytes() const { return std::string(reinterpret_cast<const char*>(base_), size_); }

private:
  uint8_t* base_;
  size_t size_;
};

} // namespace loader
