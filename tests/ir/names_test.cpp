// Interned names, the hash functions, and counted strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counted_string.h"
#include "id_string.h"
#include "support/hash_map.h"

namespace {

// These tests pin down how texts are interned, hashed, stored in a map and compared. The name
// table is one instance shared by the process, so tests that count entries save entry_count first
// and check the difference, using texts that nothing else may intern. Hash values rest on a sum of
// signed characters, and the numeric expectations below follow from that.
TEST(IdString, InterningTheSameTextTwiceGivesTheSameEntry) {
  IdStringTable& table = IdStringTable::instance();
  IdString first("names_test_unique_text");
  // Taken after the first interning, so it is also the sequence number of the newest entry;
  // numbering therefore starts at 1.
  int32_t count = table.entry_count();
  IdString second("names_test_unique_text");
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.entry(), second.entry());
  EXPECT_EQ(table.entry_count(), count);
  EXPECT_EQ(first.entry()->sequence_number, count);
  IdString third("names_test_other_text");
  EXPECT_EQ(table.entry_count(), count + 1);
  EXPECT_NE(first, third);
}

// The character sum ignores order: 97 + 98 = 195 either way, so both texts share a bucket and only
// a comparison of the texts can separate them.
TEST(IdString, SameBucketTextsAreToldApart) {
  EXPECT_EQ(id_string_char_sum("ab") & 0x3ff, id_string_char_sum("ba") & 0x3ff);
  IdString ab("ab"), ba("ba");
  EXPECT_NE(ab, ba);
  EXPECT_STREQ(ab.c_str(), "ab");
  EXPECT_STREQ(ba.c_str(), "ba");
  EXPECT_EQ(IdString("ab"), ab);
  EXPECT_EQ(IdString("ba"), ba);
}

TEST(IdString, GeneratedNamesMadeInSortedOrderStayDistinct) {
  IdStringTable& table = IdStringTable::instance();
  int32_t count = table.entry_count();
  std::vector<IdString> names;
  // Starting at 100000 keeps all numbers six digits long, so text order is the same as numeric
  // order.
  for (int i = 0; i < 5000; ++i) names.emplace_back(("names_test_ctx_" + std::to_string(100000 + i)).c_str());
  EXPECT_EQ(table.entry_count(), count + 5000);
  for (int i = 0; i < 5000; ++i) {
    IdStringEntry* entry = table.lookup(("names_test_ctx_" + std::to_string(100000 + i)).c_str(), false);
    // Fatal on mismatch, because lookup may return null and the next line dereferences the entry.
    ASSERT_EQ(entry, names[i].entry()) << i;
    EXPECT_EQ(entry->sequence_number, count + 1 + i);
  }
}

// Bytes from 0x80 up count as signed: 0x80 is -128 and 0xff is -1, giving 97 - 1 = 96.
TEST(IdString, HighBytesCountNegative) {
  EXPECT_EQ(id_string_char_sum("\x80"), -128);
  EXPECT_EQ(id_string_char_sum("a\xff"), 97 - 1);
  IdString high("\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(IdString("\xc3\xa9t\xc3\xa9"), high);
}

TEST(IdString, LookupWithoutCreateFindsNothingNew) {
  IdStringTable& table = IdStringTable::instance();
  int32_t count = table.entry_count();
  EXPECT_EQ(table.lookup("names_test_never_interned", false), nullptr);
  EXPECT_EQ(table.entry_count(), count);
  IdString made("names_test_interned_now");
  EXPECT_EQ(table.lookup("names_test_interned_now", false), made.entry());
}

TEST(IdString, EmptyNameAndLength) {
  EXPECT_EQ(IdString(), emptyIdString);
  EXPECT_EQ(IdString(""), emptyIdString);
  EXPECT_TRUE(IdString().is_empty());
  EXPECT_EQ(IdString("four").length(), 4);
  EXPECT_EQ(IdString(String("from string")), IdString("from string"));
}

// hash_ulong adds the value shifted right by 10 and by 2: 1024 gives 1 + 256 = 257. A name hashes
// its character sum, so "a" gives 0 + 24 = 24.
TEST(Hashes, Values) {
  EXPECT_EQ(IdString("").hash(), 0u);
  EXPECT_EQ(hash_ulong(1024), 257u);
  EXPECT_EQ(hash_ulong(0xffffffffu), (0xffffffffu >> 10) + (0xffffffffu >> 2));
  EXPECT_EQ(IdString("a").hash(), hash_ulong(97));
  EXPECT_EQ(IdString("\x80").hash(), hash_ulong(static_cast<uint32_t>(-128)));
}

TEST(HashMap, FindsWhatWasEntered) {
  suif_hash_map<int> map(100);
  map.enter_value(7, 70);
  map.enter_value(1024, 1);
  // Entering an existing key replaces its value, so the map ends with two entries, not three.
  map.enter_value(7, 71);
  ASSERT_NE(map.find(7), nullptr);
  EXPECT_EQ(*map.find(7), 71);
  EXPECT_EQ(*map.find(1024), 1);
  EXPECT_EQ(map.find(8), nullptr);
  EXPECT_EQ(map.size(), 2u);
}

TEST(String, CopyThenAppendLeavesTheOriginal) {
  String a("base");
  String b(a);
  b.append("_more");
  b += '!';
  EXPECT_STREQ(a.c_str(), "base");
  EXPECT_STREQ(b.c_str(), "base_more!");
  String c;
  c = a;
  c = "replaced";
  EXPECT_STREQ(a.c_str(), "base");
  EXPECT_STREQ(c.c_str(), "replaced");
}

TEST(String, NullIsEmpty) {
  String s(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.length(), 0);
  EXPECT_STREQ(s.c_str(), "");
}

TEST(String, FromNumbersAndNames) {
  EXPECT_STREQ(String(-42L).c_str(), "-42");
  EXPECT_STREQ(String(IdString("suif_tmp")).c_str(), "suif_tmp");
  String counter = String("suif_tmp") + String(7L);
  EXPECT_STREQ(counter.c_str(), "suif_tmp7");
  String self("ab");
  // Source and destination are the same object here, so the append must not lose or re-read the
  // text while it grows.
  self.append(self);
  EXPECT_STREQ(self.c_str(), "abab");
}

struct CompareCase {
  const char* a;
  const char* b;
  int sign;
};

TEST(String, ComparisonTable) {
  const CompareCase cases[] = {
      {"abc", "abc", 0},
      {"abc", "abd", -1},
      {"b", "a", 1},
      {"ab", "abc", -1}, // the longer text is greater
      {"abc", "ab", 1},
      {"\x80", "a", -1}, // bytes compare signed
      {"", "", 0},
      {"", "a", -1},
  };
  for (const auto& c : cases) {
    int r = compare(String(c.a), String(c.b));
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
  // The result is the difference at the first differing character; the end of the shorter text
  // counts as 0, so 0 - 'c'.
  EXPECT_EQ(compare(String("ab"), String("abc")), -'c');
  EXPECT_EQ(compare(String("abd"), String("abc")), 1);
  EXPECT_TRUE(String("same") == String("same"));
  EXPECT_FALSE(String("same") == String("same "));
}

} // namespace
