// The assembly listing (.vo) that the verbose pipeline writes before the
// assembler runs: each procedure's part of it, assembled by GNU as in
// 32-bit mode and disassembled by objdump, gives the instructions that
// disassembling our own code bytes gives, one by one.
#include "x86_binutils.h"
#include "x86_pipeline_world.h"

using namespace binutils;
using namespace pipeline_world;

namespace {

struct Listed {
  ScratchDir dir;
  std::string listing;
  std::unique_ptr<Compiled> compiled;
  Listed() {
    compiled.reset(new Compiled(dir.at("design.vo")));
    listing = dir.read("design.vo");
  }
};

Listed& listed() {
  static Listed* l = new Listed();
  return *l;
}

// The part of the listing that belongs to one procedure.
std::string procedure_part(const std::string& listing, const std::string& name) {
  std::string head = "\n\t.text\n\t.globl\t" + name + "\n" + name + ":\n";
  size_t start = listing.find(head);
  if (start == std::string::npos) return "";
  size_t end = listing.find("\n\t.text\n", start + head.size());
  return listing.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
}

ProcedureSymbol* procedure_named(const std::string& name) {
  for (SymbolTableObject* object : rt.internals->get_symbol_table()->get_symbol_table_object_iterator())
    if (auto* symbol = ir_cast<ProcedureSymbol>(object))
      if (name == symbol->get_name().c_str()) return symbol;
  ADD_FAILURE() << "no procedure " << name;
  return nullptr;
}

// In the instructions that hold one of the absolute addresses at `fields`,
// the address (anything but a base register's displacement) becomes
// "ADDR": the object file holds it unrelocated, our code rebased.
void mark_addresses(Disassembled& d, const std::vector<uint32_t>& fields) {
  for (size_t i = 0; i < d.texts.size(); ++i) {
    uint32_t end = i + 1 < d.offsets.size() ? d.offsets[i + 1] : UINT32_MAX;
    bool holds = std::any_of(fields.begin(), fields.end(), [&](uint32_t f) { return f >= d.offsets[i] && f < end; });
    if (holds) d.texts[i] = std::regex_replace(d.texts[i], std::regex(R"(0x[0-9a-f]+(?!\(%))"), "ADDR");
  }
}

// The relocation offsets that "objdump -dr" lists.
std::vector<uint32_t> relocation_offsets(const std::string& out) {
  std::vector<uint32_t> offsets;
  std::regex reloc(R"(^\s*([0-9a-f]+): R_386_32\s.*$)");
  for (const std::string& l : lines_of(out)) {
    std::smatch m;
    if (std::regex_match(l, m, reloc)) offsets.push_back(static_cast<uint32_t>(std::stoul(m[1], nullptr, 16)));
  }
  return offsets;
}

class Listing : public ::testing::TestWithParam<const char*> {};

TEST(ListingFile, WrittenForEveryProcedureWithoutTemporaries) {
  Listed& l = listed();
  EXPECT_EQ(error_count, 0);
  for (const char* name : {"gcd", "fib", "sieve", "poly", "fclass", "modrem", "time_ops", "copy12", "copy200",
                           "pressure", "across_calls", "float_calls", "lcm"})
    EXPECT_NE(procedure_part(l.listing, name), "") << name;
  EXPECT_EQ(l.dir.files(), std::vector<std::string>{"design.vo"}) << "the listing's temporary file remains";
  EXPECT_EQ(l.listing.find("%vr"), std::string::npos) << "a virtual register in the listing";
}

TEST_P(Listing, AssemblesToTheInstructionsOfTheCodeBytes) {
  std::string as = find_program("as"), objdump = find_program("objdump");
  if (as.empty() || objdump.empty()) GTEST_SKIP() << "GNU as and objdump (binutils) are not installed";
  Listed& l = listed();
  std::string name = GetParam();
  std::string part = procedure_part(l.listing, name);
  ASSERT_NE(part, "") << l.listing;
  ScratchDir work;
  work.write("proc.s", part);
  RunResult assembled = run_tool(as, {"--32", "proc.s", "-o", "proc.o"}, work.path());
  ASSERT_EQ(assembled.exit_code, 0) << assembled.err << part;
  RunResult theirs = run_tool(objdump, {"-dr", "--no-show-raw-insn", "proc.o"}, work.path());
  ASSERT_EQ(theirs.exit_code, 0) << theirs.err;

  // Our bytes, as loaded, from the procedure's address to the end of the
  // code: calls reach their callees outside the procedure.
  std::string code = l.compiled->image->bytes();
  uint32_t start = static_cast<uint32_t>(asm386::get_asm_addr(procedure_named(name)));
  ASSERT_LT(start, code.size());
  work.write("ours.bin", code.substr(start));
  RunResult ours = run_tool(objdump, {"-D", "-b", "binary", "-m", "i386", "--no-show-raw-insn", "ours.bin"}, work.path());
  ASSERT_EQ(ours.exit_code, 0) << ours.err;

  Disassembled expected = parse_objdump(theirs.out), actual = parse_objdump(ours.out);
  mark_addresses(expected, relocation_offsets(theirs.out));
  std::vector<uint32_t> rebased;
  for (uint32_t offset : loader::recorded().rebase)
    if (offset >= start) rebased.push_back(offset - start);
  mark_addresses(actual, rebased);
  ASSERT_GT(expected.texts.size(), 5u) << theirs.out;
  ASSERT_GE(actual.texts.size(), expected.texts.size());
  actual.texts.resize(expected.texts.size());
  EXPECT_EQ(actual.texts, expected.texts) << part;
}

// The code generator run with -d writes the listing beside its output,
// named like it with ".vo", also in a directory whose name has a blank.
TEST(ListingFile, WrittenByTheCodeGeneratorWithItsVerboseOption) {
  for (std::string dir_name : {"", "my dir/"}) {
    ScratchDir dir;
    dir.write("design.zq", read_file(std::string(TESTS_SOURCE_DIR) + "/codegen/fixtures/types.zq"));
    if (!dir_name.empty()) dir.mkdir(dir_name);
    RunResult r = run_tool(tool_path("tavex"), {"-d", "design", dir_name + "out.vx"}, dir.path(), {{"VHDLPATH", ""}});
    ASSERT_EQ(r.exit_code, 0) << dir_name << r.out << r.err;
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"design.zq", dir_name + "out.vo", dir_name + "out.vx"}));
    EXPECT_EQ(dir.read(dir_name + "out.vo").rfind("\t.file\t\"", 0), 0u) << dir.read(dir_name + "out.vo");
  }
}

INSTANTIATE_TEST_SUITE_P(Procedures, Listing,
                         ::testing::Values("gcd", "fib", "sieve", "poly", "fclass", "modrem", "time_ops", "copy12",
                                           "copy200", "pressure", "across_calls", "float_calls", "lcm"));

} // namespace
