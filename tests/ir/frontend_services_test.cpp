// The front-end services seen from the IR: a recording double, and the
// names of design objects, which carry ids instead of addresses.
#include <gtest/gtest.h>

#include <vector>

#include "frontend_services.h"
#include "ir_fatal_catcher.h"

namespace {

// Records what the back end hands to the front end.
class RecordingFrontEnd : public FrontEndServices {
public:
  std::vector<std::string> errors;
  std::vector<uint8_t> fixups; // 12-byte little-endian records
  void fatal_error(const std::string& message) override { errors.push_back(message); }
  void fixup_reloc(uint32_t offset) override { record(1, 0, offset); }
  void fixup_import(uint32_t kind, uint32_t offset) override { record(3, kind, offset); }
  // The remaining operations only satisfy the interface. They record nothing, and the import
  // lookup answers -1 for every symbol.
  void add_reloc(uint32_t, Symbol*, bool) override {}
  int get_import_sym(Symbol*) override { return -1; }
  void append_stmt(Statement*) override {}

private:
  // Shifting writes the low byte first whatever the byte order of the host: 0x01020304 becomes 4,
  // 3, 2, 1.
  void put(uint32_t word) {
    for (int i = 0; i < 4; ++i) fixups.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  // A record is one tag byte, three zero bytes and two words, 1 + 3 + 4 + 4 = 12 bytes.
  // Relocations have no kind and store 0 there.
  void record(uint8_t tag, uint32_t kind, uint32_t offset) {
    fixups.push_back(tag);
    fixups.insert(fixups.end(), 3, 0);
    put(kind);
    put(offset);
  }
};

TEST(FrontEndServices, InstalledServicesAreReached) {
  // This check needs a process in which no services are installed, so it comes before the double
  // is set.
  EXPECT_EQ(fatal_message([] { front_end_services(); }), "assertion failed");
  RecordingFrontEnd double_;
  set_front_end_services(&double_);
  front_end_services().fatal_error("C0145 : Cannot create temporary file $$debug.bin.");
  front_end_services().fixup_import(24, 0x01020304);
  EXPECT_EQ(double_.errors, std::vector<std::string>{"C0145 : Cannot create temporary file $$debug.bin."});
  const std::vector<uint8_t> expected = {3, 0, 0, 0, 24, 0, 0, 0, 4, 3, 2, 1};
  EXPECT_EQ(double_.fixups, expected);
  // The double is a local object, so it is uninstalled before it goes out of scope.
  set_front_end_services(nullptr);
}

struct NameCase {
  uint32_t id;
  char kind;
  const char* vhdl_name;
  const char* expected;
};

// The id is always eight lower-case hex digits, followed by the kind letter and, if there is a
// VHDL name, an underscore and that name. Parsing returns only id and kind.
TEST(DesignObjectNames, CarryIdsAndReadBack) {
  const NameCase cases[] = {
      {1, 'P', nullptr, "_0x00000001P"},
      {0x2a, 'U', "incr", "_0x0000002aU_incr"},
      {0xffffffffu, 'V', nullptr, "_0xffffffffV"},
      {7, 'S', "clk", "_0x00000007S_clk"},
  };
  for (const auto& c : cases) {
    std::string name = design_object_name(c.id, c.kind, c.vhdl_name);
    EXPECT_EQ(name, c.expected);
    uint32_t id = 0;
    char kind = 0;
    ASSERT_TRUE(parse_design_object_name(name, &id, &kind)) << name;
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(kind, c.kind);
  }
  EXPECT_EQ(signal_info_name(7), "_sinfo_0x00000007S_");
  uint32_t id = 0;
  char kind = 0;
  ASSERT_TRUE(parse_design_object_name("_sinfo_0x00000007S_", &id, &kind));
  EXPECT_EQ(id, 7u);
  // The letter inside the name is S, but the _sinfo prefix makes the parser report I, which keeps
  // a signal's info apart from the signal itself.
  EXPECT_EQ(kind, 'I');
  // Rejected are, among others, too few digits, a non-hex digit, an unknown kind letter and text
  // after the letter without an underscore.
  for (const char* other : {"_0x123P", "_0x0000000gP", "_0x00000001X", "main", "_0x00000001Pq", ""})
    EXPECT_FALSE(parse_design_object_name(other, &id, &kind)) << other;
}

} // namespace
