// The contract between generated code and the kernel: the runtime entries,
// the kernel table, the import kinds, the record layouts and the image file
// constants, checked against an independent listing of each.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "image_format.h"
#include "kernel_abi.h"

namespace {

using namespace kernel_abi;

constexpr EntryReach W = EntryReach::kKernelWord;
constexpr EntryReach I = EntryReach::kImport;
constexpr EntryReach V = EntryReach::kKernelValue;
constexpr EntryReach S = EntryReach::kInlineSequence;
constexpr EntryReach T = EntryReach::kCodeTemplate;

// One row of the listing. -1 means "does not apply": params of -1 marks a variable rather than a
// procedure, which differs from 0, a procedure without arguments. An import_kind or offset of -1
// says the entry is not reached that way.
struct Expected {
  const char* name;
  EntryReach reach;
  int params;
  int import_kind;
  int offset;
};

// The runtime interface as the code generator declares it and the kernel
// binds it, in declaration order. Five argument lists are the kernel's:
// _allocate_event (1), _schedule_delayed (5), _cont_wait (2), _readf (4).
const Expected kExpected[67] = {
    {"_foreign_thunk", I, 2, 4, -1},
    {"_save_frame_instr", S, 0, -1, -1},
    {"_resume_instr", S, 0, -1, -1},
    {"_subprogram_suspend", I, 0, 14, -1},
    {"_select_int", S, 3, -1, -1},
    {"_tmul_i", T, 3, -1, -1},
    {"_tmul_r", I, 3, 19, -1},
    {"_tdiv_i", T, 3, -1, -1},
    {"_tdiv_r", I, 3, 20, -1},
    {"_tdiv_t", I, 2, 21, -1},
    {"_tadd", T, 3, -1, -1},
    {"_tsub", T, 3, -1, -1},
    {"_exp_i", I, 2, 22, -1},
    {"_exp_f", I, 2, 23, -1},
    {"_mod", T, 2, -1, -1},
    {"_rem", T, 2, -1, -1},
    {"_memcpy", T, 3, -1, -1},
    {"_array_shift", W, 5, -1, 100},
    {"_tmpmem", W, 1, -1, 36},
    {"_array_cmp", I, 6, 17, -1},
    {"_do_std_wait", W, 3, -1, 160},
    {"_thiswait", I, -1, 1, -1},
    {"_quick_non_event", I, 1, 15, -1},
    {"_allocate_event", I, 1, 16, -1},
    {"_schedule_4_x", W, 1, -1, 212},
    {"_schedule_delayed", W, 5, -1, 32},
    {"_memcmp", T, 3, -1, -1},
    {"_cont_wait", W, 2, -1, 40},
    {"_do_sp_wait", W, 3, -1, 204},
    {"_quick_schedule_4_0", I, 1, 3, -1},
    {"_primed_assign", I, -1, 2, -1},
    {"_assign_immediately", I, 1, 13, -1},
    {"_readline", W, 2, -1, 128},
    {"_readf", W, 4, -1, 136},
    {"_writeline", W, 2, -1, 132},
    {"_writef1", W, 5, -1, 140},
    {"_writef2", W, 6, -1, 140},
    {"_writef3", W, 6, -1, 140},
    {"_endline", W, 1, -1, 144},
    {"_time_now", V, -1, -1, 0},
    {"_timeout", V, -1, -1, 8},
    {"_assert_violation", W, 4, -1, 48},
    {"_getmem", W, 1, -1, 196},
    {"_freemem", W, 1, -1, 200},
    {"_halt", W, 3, -1, 12},
    {"_open_file", W, 3, -1, 104},
    {"_close_file", W, 1, -1, 108},
    {"_read1", W, 2, -1, 112},
    {"_read2", W, 3, -1, 116},
    {"_write", W, 2, -1, 120},
    {"_endfile", W, 1, -1, 124},
    {"_closefile93", W, 1, -1, 172},
    {"_openfile93a", W, 3, -1, 176},
    {"_openfile93b", W, 4, -1, 180},
    {"_image_i", W, 2, -1, 188},
    {"_image_f", W, 2, -1, 188},
    {"_value_i", W, 2, -1, 192},
    {"_value_f", W, 2, -1, 168},
    {"_deallocate", W, 1, -1, 164},
    {"_vital_glitch", W, 9, -1, 216},
    {"_vital_CD", W, 4, -1, 232},
    {"_vital_RRC", W, 17, -1, 220},
    {"_vital_SHC", W, 18, -1, 224},
    {"_vital_PPC", W, 13, -1, 228},
    {"_tmpmark", W, 0, -1, 236},
    {"_tmprelease", W, 1, -1, 240},
    {"_quick_schedule_array", W, 9, -1, 244},
};

// Rows are compared by position, so the order of the runtime entries is part of the contract: an
// entry added in the middle shifts every later row and fails them all. A new entry needs its row
// at the same index here and a new count.
TEST(RuntimeEntries, MatchTheInterfaceListing) {
  // Fatal on purpose, because the loop below indexes both arrays up to this count.
  ASSERT_EQ(std::size(kRuntimeEntries), 67u);
  for (size_t i = 0; i < 67; ++i) {
    const RuntimeEntry& e = kRuntimeEntries[i];
    const Expected& x = kExpected[i];
    // Puts the row number and name into every failure of this pass, since the expectations
    // themselves show only the differing values.
    SCOPED_TRACE(std::to_string(i) + " " + x.name);
    EXPECT_STREQ(e.name, x.name);
    EXPECT_EQ(e.reach, x.reach);
    EXPECT_EQ(e.params, x.params);
    EXPECT_EQ(e.import_kind, x.import_kind);
    EXPECT_EQ(e.table_offset, x.offset);
  }
}

// Parameter count and form read back from the signature string the code
// generator parses: "*" exactly for kernel-word entries, ":" right after the
// name exactly for variables, one letter group per parameter.
TEST(RuntimeEntries, SignatureAgreesWithTheFields) {
  // Takes each signature apart by hand instead of calling the generator's parser. For a signature
  // of the form "*_f(i,vp):v" the star is removed, cut is 2, close is 7, args is "i,vp", the count
  // is 2 and the text after "):" is "v".
  for (const RuntimeEntry& e : kRuntimeEntries) {
    SCOPED_TRACE(e.name);
    std::string sig = e.signature;
    bool star = !sig.empty() && sig[0] == '*';
    EXPECT_EQ(star, e.reach == EntryReach::kKernelWord);
    if (star) sig.erase(0, 1);
    // The first of the two characters tells the forms apart: a parenthesis opens a parameter list,
    // while a colon straight after the name means a variable.
    size_t cut = sig.find_first_of("(:");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(sig.substr(0, cut), e.name);
    // A variable has no list to count, so only its -1 is checked; the type after its colon is not
    // looked up.
    if (sig[cut] == ':') {
      EXPECT_EQ(e.params, -1);
      continue;
    }
    size_t close = sig.find(')');
    ASSERT_NE(close, std::string::npos);
    // Must be fatal: the last check takes the text from close + 2, and substr throws when that
    // position lies beyond the end of the string.
    ASSERT_EQ(sig.substr(close, 2), "):");
    std::string args = sig.substr(cut + 1, close - cut - 1);
    // Parameters are commas plus one, except that an empty list has none.
    int count = args.empty() ? 0 : 1;
    for (char c : args) count += c == ',';
    EXPECT_EQ(count, e.params);
    const std::set<std::string> letters = {"v", "vp", "i", "ip", "c", "cp", "r", "t", "a", "ap", "w", "wp"};
    size_t start = 0;
    // An empty list is skipped, as its empty text would be looked up as a letter group. The <=
    // matters for a trailing comma: in "i," start becomes 2, equal to the size, and the empty last
    // group is still looked up and reported.
    while (!args.empty() && start <= args.size()) {
      size_t comma = args.find(',', start);
      std::string letter = args.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      EXPECT_TRUE(letters.count(letter)) << letter;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // What follows the "):" is the result type, drawn from the same letter groups as the
    // parameters.
    EXPECT_TRUE(letters.count(sig.substr(close + 2))) << sig;
  }
}

// Names and import kinds must be unique, which the failed insert or emplace reports at once.
// Offsets may repeat, so their users are first gathered by offset and judged afterwards.
TEST(RuntimeEntries, NamesAreUniqueAndOffsetsSharedOnlyWhereTheKernelMergesRoutines) {
  std::set<std::string> names;
  std::map<int32_t, std::set<std::string>> by_offset;
  std::map<int32_t, std::string> by_import;
  for (const RuntimeEntry& e : kRuntimeEntries) {
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    if (e.table_offset != kNoTableOffset) by_offset[e.table_offset].insert(e.name);
    if (e.import_kind != kImportNone) {
      EXPECT_TRUE(by_import.emplace(e.import_kind, e.name).second) << e.name;
    }
  }
  for (const auto& [offset, users] : by_offset) {
    SCOPED_TRACE(offset);
    // Merged routines are compared as whole sets of names, so both a missing user and an
    // additional one fail. Every other offset must have a single user.
    if (offset == kKtWritef) {
      EXPECT_EQ(users, (std::set<std::string>{"_writef1", "_writef2", "_writef3"}));
    } else if (offset == kKtImage) {
      EXPECT_EQ(users, (std::set<std::string>{"_image_i", "_image_f"}));
    } else {
      EXPECT_EQ(users.size(), 1u);
    }
    // Table words are 4 bytes wide, so an offset has to fall on a word boundary and inside the
    // table.
    EXPECT_EQ(offset % 4, 0);
    EXPECT_LT(offset, static_cast<int32_t>(kKernelTableSize));
  }
}

// The assembler binds entries to words through kKernelTableEntries: it must
// name exactly the table-reached entries, at the same offsets, and the one
// datum that is no runtime entry, the arena position's address.
TEST(KernelTable, EntryBindingsCoverEveryTableReachedEntry) {
  std::map<std::string, uint32_t> binding;
  for (const KernelTableEntry& b : kKernelTableEntries) {
    EXPECT_TRUE(binding.emplace(b.name, b.offset).second) << b.name;
  }
  size_t reached = 0;
  for (const RuntimeEntry& e : kRuntimeEntries) {
    if (e.table_offset == kNoTableOffset) continue;
    ++reached;
    // Stops before operator[] is used on a missing name: that would insert it with offset 0 and so
    // also falsify the binding count compared at the end.
    ASSERT_TRUE(binding.count(e.name)) << e.name;
    EXPECT_EQ(binding[e.name], static_cast<uint32_t>(e.table_offset)) << e.name;
  }
  ASSERT_TRUE(binding.count("_tmpposition"));
  EXPECT_EQ(binding["_tmpposition"], static_cast<uint32_t>(kKtTmpPosition));
  // Every reached name was found and names are unique, so equal counts prove that the bindings
  // hold nothing beyond those names and the arena position. Entries that share an offset still
  // count separately, because bindings are keyed by name.
  EXPECT_EQ(reached + 1, binding.size());
}

// Checks the layout in both directions: a word marked as generated must belong to an entry, and an
// entry's word must be marked as generated. Offsets are kept in sets, so routines merged on one
// word count once.
TEST(KernelTable, LayoutDescribesEachWordOnceAndGeneratedWordsAreTheEntries) {
  ASSERT_EQ(std::size(kKernelTableLayout), kKernelTableWords);
  std::set<uint32_t> generated;
  for (size_t i = 0; i < kKernelTableWords; ++i) {
    // Word i sits at byte 4 * i; the lookup by word / 4 at the end of this test relies on it.
    EXPECT_EQ(kKernelTableLayout[i].offset, 4 * i);
    if (kKernelTableLayout[i].use == KernelWordUse::kGenerated) generated.insert(kKernelTableLayout[i].offset);
  }
  // The time's high word and the arena position's address.
  std::set<uint32_t> from_entries = {kKtTimeNow + 4, kKtTmpPosition};
  // An entry contributes only the offset of its first word. The time at offset 0 takes two words,
  // which is why word 4 had to be put into the set by hand.
  for (const RuntimeEntry& e : kRuntimeEntries) {
    if (e.table_offset != kNoTableOffset) from_entries.insert(e.table_offset);
  }
  EXPECT_EQ(generated, from_entries);
  // The kernel's private words named in the enumeration are not generated ones.
  for (uint32_t word : {kKtSensitivity, kKtTransactionDepends, kKtSetWait, kKtDelay, kKtNewObject,
                        kKtSavedStackSize, kKtSavedStackPointer, kKtInitArray, kKtPackArray, kKtConcat,
                        kKtCopyComposite, kKtSafeMalloc, kKtNewUvect, kKtDoNothing}) {
    // The constants are byte offsets, so dividing by 4 gives the index in the layout.
    EXPECT_EQ(kKernelTableLayout[word / 4].use, KernelWordUse::kKernel) << word;
  }
}

TEST(ImportKinds, NumberedOneToTwentySixWithFiveDataKinds) {
  ASSERT_EQ(std::size(kImportKinds), 26u);
  std::set<int32_t> data;
  for (size_t i = 0; i < 26; ++i) {
    EXPECT_EQ(kImportKinds[i].kind, static_cast<int32_t>(i + 1));
    // The kind of data is stated twice, in the table and in is_data_import, and the two must agree
    // for every kind.
    EXPECT_EQ(kImportKinds[i].nature == ImportNature::kData, is_data_import(kImportKinds[i].kind));
    if (is_data_import(kImportKinds[i].kind)) data.insert(kImportKinds[i].kind);
  }
  EXPECT_EQ(data, (std::set<int32_t>{1, 2, 24, 25, 26}));
  // The values just outside the range on either side, and the mark for no import, are not kinds;
  // 26 is the last one accepted.
  EXPECT_FALSE(is_import_kind(0));
  EXPECT_FALSE(is_import_kind(27));
  EXPECT_FALSE(is_import_kind(kImportNone));
  EXPECT_TRUE(is_import_kind(26));
  // A variable reached by import is a datum, a procedure a routine.
  for (const RuntimeEntry& e : kRuntimeEntries) {
    if (e.import_kind == kImportNone) continue;
    // In the listing above this concerns two variables, _thiswait with kind 1 and _primed_assign
    // with kind 2; the data kinds 24 to 26 belong to no runtime entry there.
    EXPECT_EQ(is_data_import(e.import_kind), e.params == -1) << e.name;
  }
}

// A field's offset as compiled beside the one required, with its name for the failure message.
struct FieldCase {
  const char* field;
  size_t actual;
  size_t expected;
};

// Adjacent literals join, so FIELD(_sd_t, driver, 4) becomes {"_sd_t.driver", offsetof(_sd_t,
// driver), 4}.
#define FIELD(type, name, at) {#type "." #name, offsetof(type, name), at}

// Generated code addresses these records by fixed byte offsets, so a reordered, widened or padded
// field breaks it without a compile error. The sizes are checked as well because offsets alone do
// not reveal padding after the last field.
TEST(RuntimeRecords, SizesAndFieldOffsets) {
  EXPECT_EQ(sizeof(_sd_t), 28u);
  EXPECT_EQ(sizeof(_array_info_t), 16u);
  EXPECT_EQ(sizeof(_uvect_t), 20u);
  EXPECT_EQ(uvect_size(1), 20u);
  // Each step of the argument adds one 16-byte _array_info_t: 20 + 2 * 16 = 52.
  EXPECT_EQ(uvect_size(3), 52u);
  EXPECT_EQ(sizeof(_wait_t), 28u);
  EXPECT_EQ(sizeof(_assign_t), 36u);
  EXPECT_EQ(sizeof(_event_t), 56u);
  EXPECT_EQ(kEventValueOffset, 76u);
  EXPECT_EQ(sizeof(_timestamps_t), 16u);
  const FieldCase cases[] = {
      FIELD(_sd_t, address, 0),         FIELD(_sd_t, driver, 4),          FIELD(_sd_t, sinfo, 8),
      FIELD(_sd_t, baseflag, 12),       FIELD(_sd_t, address2, 16),       FIELD(_sd_t, t_depends, 20),
      FIELD(_sd_t, requirements, 24),   FIELD(_array_info_t, direction, 0), FIELD(_array_info_t, left, 4),
      FIELD(_array_info_t, right, 8),   FIELD(_array_info_t, length, 12), FIELD(_uvect_t, data, 0),
      FIELD(_uvect_t, info, 4),         FIELD(_wait_t, flags, 0),         FIELD(_wait_t, code, 4),
      FIELD(_wait_t, time, 8),          FIELD(_wait_t, depends, 16),      FIELD(_wait_t, suspend_trailer, 20),
      FIELD(_wait_t, resume_header, 24), FIELD(_assign_t, model, 0),      FIELD(_assign_t, typesize, 4),
      FIELD(_assign_t, address, 8),     FIELD(_assign_t, flagaddr, 12),   FIELD(_assign_t, baseflag, 16),
      FIELD(_assign_t, address2, 20),   FIELD(_assign_t, value, 24),      FIELD(_assign_t, dummy, 28),
      FIELD(_assign_t, depends, 32),    FIELD(_event_t, time, 0),         FIELD(_event_t, step, 8),
      FIELD(_event_t, pass, 16),        FIELD(_event_t, model, 20),       FIELD(_event_t, typesize, 24),
      FIELD(_event_t, value, 28),       FIELD(_event_t, address, 32),     FIELD(_event_t, flagaddr, 36),
      FIELD(_event_t, baseflag, 40),    FIELD(_event_t, resume_addr, 44), FIELD(_event_t, depends, 48),
      FIELD(_event_t, t_depends, 52),   FIELD(_timestamps_t, last_active, 0), FIELD(_timestamps_t, last_event, 8),
  };
  for (const FieldCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.field;
}

// The two halves differ, 5 high and 7 low, so swapped words would show. On little-endian i386 the
// low word's 7 is byte 0 and the high word's 5 is byte 4.
TEST(RuntimeRecords, TimeIsLowWordFirst) {
  TimeWords t = make_time(0x0000000500000007ull);
  unsigned char bytes[8];
  std::memcpy(bytes, &t, sizeof t);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[4], 5);
  EXPECT_EQ(time_value(t), 0x0000000500000007ull);
  EXPECT_EQ(time_value(make_time(kTimeNever)), kTimeNever);
}

// The header tables follow from laying out, per code, a flags byte and then
// two 8-byte times aligned to 4; the last-value bit adds nothing to them.
TEST(SignalInformation, HeaderTablesFollowTheLayoutRule) {
  // Recomputes all eight codes with a running size. Code 3 has flags at 0, size 1 rounded up to 4,
  // last_active at 4, last_event at 12 and a total of 20. Codes 4 to 7 repeat 0 to 3, because
  // their extra bit is not consulted.
  for (int code = 0; code < 8; ++code) {
    SCOPED_TRACE(code);
    int size = 0;
    EXPECT_EQ(kSinfoFlagsOffTable[code], size);
    if (code & kRequireFlags) size += 1;
    // Rounding happens only when times follow: code 1 stays at 1 byte, and code 2 starts its times
    // at 0.
    if (code & kRequireTimestamps) size = (size + 3) / 4 * 4;
    EXPECT_EQ(kSinfoLastActiveTable[code], size);
    if (code & kRequireTimestamps) size += 8;
    EXPECT_EQ(kSinfoLastEventTable[code], size);
    if (code & kRequireTimestamps) size += 8;
    EXPECT_EQ(kSinfoSizeTable[code], size);
  }
  // Ties the table to the record: last_event is 8 bytes into the timestamps, which begin at 4
  // after the flags byte and its padding.
  EXPECT_EQ(kSinfoLastEventTable[3], static_cast<int32_t>(offsetof(_timestamps_t, last_event)) + 4);
}

TEST(SignalInformation, LastValueOffsets) {
  struct Case {
    int code, align, offset;
  } cases[] = {
      {7, 1, 20},  // std_logic keeping everything: 24-byte block
      {5, 1, 1},   // std_logic with flags and last value
      {5, 4, 4},   // integer with flags and last value
      {4, 4, 0},   // integer with the last value only
      {6, 4, 16},
  };
  // The offset is the header size rounded up to the value's alignment. Code 5 has a 1-byte header,
  // so a byte value sits at 1 and a 4-byte value at 4.
  for (const Case& c : cases) EXPECT_EQ(sinfo_last_value_offset(c.code, c.align), c.offset) << c.code;
}

TEST(FlagWords, ModelWordAndUsageFlags) {
  int32_t model = kModelTransport | kModelMultiElement | (7 << kModelRequirementShift);
  // The requirement code 7 fills 0x70000 and the two model flags together make the 9, so the
  // fields do not overlap.
  EXPECT_EQ(model, 0x70009);
  EXPECT_EQ(model_requirement(model), 7);
  EXPECT_EQ(model_requirement(kModelZeroDelay | kModelNull), 0);
  EXPECT_EQ(kUsageRequirementMask, 0xE0000u);
  EXPECT_EQ(usage_requirement(kUsageRequireFlags | kUsageRead), 1);
  // Masking 0x420000 with 0xE0000 leaves 0x20000, and shifted down by 17 bits that is 1.
  EXPECT_EQ(usage_requirement(0x420000), 1);  // 'STABLE: flags byte and read
  EXPECT_EQ(usage_requirement(kUsageRequireTimestamps | kUsageRequireLastValue | kUsageDriven), 6);
  EXPECT_EQ(kUsageDescriptor, 1u << 23);
  // The requirement code sits one bit lower in a model word than in the flags.
  EXPECT_EQ(static_cast<uint32_t>(kModelRequirementMask) << 1, kUsageRequirementMask);
}

TEST(ImageFormat, SignatureSectionsAndRecordHeads) {
  using namespace image_format;
  const uint8_t signature[] = {0x8A, 0x4B, 0x31, 0x1A, 0xEB};
  EXPECT_EQ(std::memcmp(kSignature, signature, 5), 0);
  EXPECT_EQ(kVersion, 5);
  EXPECT_EQ(kSignatureSize, 6u);
  const uint32_t order[] = {6, 5, 1, 4};
  EXPECT_EQ(std::memcmp(kLoadSectionOrder, order, sizeof order), 0);
  // 17 and 9 are not multiples of 4: these heads match the file byte for byte, and ordinary
  // alignment padding would make them larger.
  EXPECT_EQ(sizeof(ObjectRecordHead), 17u);
  EXPECT_EQ(sizeof(ArrayBounds), 9u);
  EXPECT_EQ(sizeof(TypeHeader), 12u);
  EXPECT_EQ(sizeof(DimensionBounds), 12u);
  EXPECT_EQ(sizeof(ImportPair), 8u);
  EXPECT_EQ(sizeof(ContextPair), 8u);
  EXPECT_EQ(kGlobalsStart, 256u);
}

TEST(ImageFormat, ObjectRecordHeadReadsFromFileBytes) {
  using namespace image_format;
  // 'S' record head of a bit_vector signal: id 300, code 5, value at image
  // offset 0x120, block at 0x140, class bit plus array bit.
  const uint8_t bytes[17] = {0x2C, 0x01, 0, 0, 5, 0, 0, 0, 0x21, 0x01, 0, 0, 0x41, 0x01, 0, 0, 0x0B};
  ObjectRecordHead head;
  // Copied instead of cast, so the byte array needs no particular alignment.
  std::memcpy(&head, bytes, sizeof head);
  // Little-endian: 0x2C + 0x01 * 256 = 44 + 256 = 300.
  EXPECT_EQ(head.name_id, 300u);
  EXPECT_EQ(head.requirement, 5u);
  // The file holds 0x121 for offset 0x120, so a stored word is not the plain offset and has to go
  // through word_offset; address_word does the reverse for 0x140.
  EXPECT_EQ(word_offset(head.value_word), 0x120u);
  EXPECT_EQ(head.sinfo_word, address_word(0x140));
  // Class and array bit share the flags byte 0x0B, so the class has to be extracted before it is
  // compared.
  EXPECT_EQ(value_class(head.flags), kClassBit);
  EXPECT_TRUE(head.flags & kFlagArray);
}

TEST(ImageFormat, TypeHeaderWord) {
  using namespace image_format;
  uint32_t word = type_header_word(kTypeUnconstrainedArray, kTypeHasUnconstrained);
  EXPECT_EQ(word, 0x10Fu);
  // Kind and flags share one word; each must come back unchanged by the other.
  EXPECT_EQ(header_kind(word), kTypeUnconstrainedArray);
  EXPECT_EQ(header_flags(word), static_cast<uint32_t>(kTypeHasUnconstrained));
}

TEST(ImageFormat, LineTableDeltaSizes) {
  using namespace image_format;
  // The cases sit on both sides of each limit: 253 is the last delta of one byte and 65535 the
  // last of three. Deltas are unsigned, so a step back by one line becomes 0xFFFFFFFF and takes
  // the longest form.
  struct Case {
    uint32_t delta, bytes;
  } cases[] = {
      {0, 1}, {253, 1}, {254, 3}, {65535, 3}, {65536, 5}, {static_cast<uint32_t>(-1), 5},
  };
  for (const Case& c : cases) EXPECT_EQ(delta_size(c.delta), c.bytes) << c.delta;
}

TEST(ImageFormat, CodeRangeAndFieldChecks) {
  using namespace image_format;
  const ImageHead head{0x200, 0x300};
  // The code range includes its start and excludes its end.
  EXPECT_FALSE(in_code(0x1FF, head));
  EXPECT_TRUE(in_code(0x200, head));
  EXPECT_FALSE(in_code(0x300, head));
  // A field is 4 bytes and must fit whole: 0x2FC ends exactly at 0x300, while 0x2FD would end one
  // byte past it.
  EXPECT_TRUE(field_in_image(0x2FC, head));
  EXPECT_FALSE(field_in_image(0x2FD, head));
  // An image shorter than a field holds none, even at offset 0. A check written as offset <= size
  // - 4 in unsigned arithmetic would wrap here and accept it.
  EXPECT_FALSE(field_in_image(0, ImageHead{0, 3}));
}

}  // namespace
