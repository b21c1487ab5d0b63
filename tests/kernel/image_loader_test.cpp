/*
 * Builds small design images, loads them from a scratch file with load_bin, and checks either the
 * loaded state or the fatal message. The fixture's writer starts as a minimal valid image; a test
 * alters it, bytes() seals it with the check trailer, and load() writes the file, remembers its
 * path and returns 1 for success or 0 for refusal. Tests that edit finished bytes must seal them
 * again, or the trailer check would hide the check under test. The loaded image and the name table
 * are global state, so the teardown unloads them. Tests that call into an image run its i386 code
 * inside the test process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "capture_hooks.h"
#include "hierarchy.h"
#include "image_loader.h"
#include "image_reader.h"
#include "image_writer.h"
#include "kernel_abi.h"
#include "name_table.h"
#include "scratch_dir.h"
#include "sim_time.h"

using namespace test_image;

namespace {

// One 4096-byte page above the image start, so a test can choose whether code and data share a
// page by changing data_size alone.
constexpr uint32_t code_at = 0x1000;

object_record object_of_type(const std::string& type) {
    object_record r;
    r.type = type;
    return r;
}

class ImageLoader : public testing::Test {
protected:
    ScratchDir dir;
    capture_hooks hooks;
    image_writer w;

    // Offsets below 0x300 are globals and those from 0x300 up count as code. Putting one byte at
    // 0x1000 grows the image to 0x1001 bytes, with zeros in the gap.
    void SetUp() override {
        w.data_size = 0x300;
        w.put(code_at, std::string{'\xC3'});  // ret
    }
    // Runs after refused loads too, and after a test that has already unloaded, so unload_bin has
    // to cope with nothing being loaded.
    void TearDown() override { unload_bin(); }

    // Loads the bytes from a file; the result of load_bin.
    int load(const std::string& bytes, const std::string& name = "design.vx") {
        // The path is stored before the load, because damaged() needs it when the load fails.
        write_file(dir.at(name), bytes);
        path = dir.at(name);
        return load_bin(path.c_str());
    }
    // Gives the latest message, so a test that loads repeatedly clears hooks.fatals first;
    // otherwise a message from an earlier load could satisfy the check.
    std::string fatal() const { return hooks.fatals.empty() ? "(none)" : hooks.fatals.back(); }
    // The message of a damaged image, naming the file last loaded.
    std::string damaged() const { return "S0011 : " + path + " is not a executable VHDL program (damaged or written by another version)"; }
    // Needs a loaded image and does not check the offset. The memcpy allows operands that are not
    // aligned, such as those inside instructions.
    uint32_t field(uint32_t offset) const {
        uint32_t v;
        memcpy(&v, image_base() + offset, 4);
        return v;
    }
    std::string path;
};

TEST_F(ImageLoader, MissingFileIsS0005) {
    EXPECT_EQ(load_bin(dir.at("missing.vx").c_str()), 0);
    EXPECT_EQ(fatal(), "S0005 : Could not open binary file");
}

TEST_F(ImageLoader, TextFileIsS0011NamingTheFile) {
    EXPECT_EQ(load("entity e is end;\n", "e.vhd"), 0);
    // The message lacks the note in brackets that damaged() adds: a file without the signature is
    // told apart from a damaged image, although it has no trailer either.
    EXPECT_EQ(fatal(), "S0011 : " + dir.at("e.vhd") + " is not a executable VHDL program");
}

TEST_F(ImageLoader, OtherVersionIsS0032NamingTheFile) {
    // The file is sealed after this change, so its trailer is valid and the version byte is the
    // one thing wrong.
    w.version = 4;
    EXPECT_EQ(load(w.bytes()), 0);
    EXPECT_EQ(fatal(), "S0032 : " + path + " was compiled with a previous incompatible version");
}

TEST_F(ImageLoader, ValidImageLoadsAndLeavesTheFileAtTheInitialisationRecords) {
    w.design = "counter";
    w.names = {{300, "counter"}, {301, "clk"}};
    w.put(code_at, std::string{'\xC3'});
    EXPECT_EQ(load(w.bytes()), 1) << fatal();
    EXPECT_STREQ(design_name(), "counter");
    ASSERT_NE(image_base(), nullptr);
    EXPECT_EQ(image_size(), code_at + 1);
    EXPECT_EQ(image_data_size(), 0x300u);
    EXPECT_STREQ(name_of_id(301), "clk");
    ASSERT_NE(image_file(), nullptr);
    // Loading stops right after the section end tag. With no line table in this image, the type
    // records come next, ready for the initialisation to read on.
    EXPECT_EQ(image_file()->read_dword(), uint32_t(image_format::kInitTypes));
}

TEST_F(ImageLoader, FixupsAreAppliedAsComputed) {
    // Static storage keeps the bound address valid even if the ASSERT below returns before the
    // binding is reset.
    static uint32_t kernel_word = 0;
    set_import_binding(kernel_abi::kImportThiswait, &kernel_word);
    w.put(0x300, dword(0x1234));           // rebased: an image offset
    w.put(code_at, dword(0));              // code kind: rel32 operand
    w.put(code_at + 8, dword(12));         // data kind: address + addend
    w.rebase = {0x300};
    w.imports = {{code_at, kernel_abi::kImportExpI}, {code_at + 8, kernel_abi::kImportThiswait}};
    ASSERT_EQ(load(w.bytes()), 1) << fatal();
    uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image_base()));
    EXPECT_EQ(field(0x300), base + 0x1234);
    // A call operand counts from the end of its own four bytes, hence the target minus (base +
    // code_at + 4). The data import below instead adds the address to the 12 already stored in the
    // field.
    EXPECT_EQ(field(code_at), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&_exp_i)) - (base + code_at + 4));
    EXPECT_EQ(field(code_at + 8), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&kernel_word)) + 12);
    set_import_binding(kernel_abi::kImportThiswait, nullptr);
}

TEST_F(ImageLoader, LinkedCodeRunsAndCallsTheKernel) {
    // 0x1000: push 10; push 2; call _exp_i; add esp, 8; add eax, [global]; ret
    std::string code = "\x6A\x0A\x6A\x02\xE8" + dword(0) + "\x83\xC4\x08\x03\x05" + dword(0x304) + "\xC3";
    // Operand positions follow from the instruction lengths: two pushes take 4 bytes and the call
    // opcode 1, so its operand is at +5; add esp ends at +12 and the two opcode bytes of the last
    // add put its address at +14.
    w.put(code_at, code);
    w.put(0x304, dword(5));  // the global the code adds
    w.imports = {{code_at + 5, kernel_abi::kImportExpI}};
    w.rebase = {code_at + 14};
    ASSERT_EQ(load(w.bytes()), 1) << fatal();
    auto fn = reinterpret_cast<int (*)()>(image_code_address(code_at));
    // Arguments are pushed last first, so the call is _exp_i(2, 10) = 1024, and the global adds 5.
    EXPECT_EQ(fn(), 1029);
}

// The access rights of the mapping that holds `address`, as /proc/self/maps
// gives them ("rw-", "r-x", ...), or "" when no mapping holds it.
std::string rights_at(const void* address) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    FILE* maps = fopen("/proc/self/maps", "r");
    if (!maps) return "";
    char line[512];
    std::string rights;
    // Stops at the first mapping that holds the address. The upper bound of a range is exclusive,
    // and the fourth permission character (private or shared) is dropped.
    while (rights.empty() && fgets(line, sizeof line, maps)) {
        unsigned long long from = 0, to = 0;
        char perms[8] = {};
        if (sscanf(line, "%llx-%llx %4s", &from, &to, perms) == 3 && a >= from && a < to)
            rights.assign(perms, 3);
    }
    fclose(maps);
    return rights;
}

TEST_F(ImageLoader, CodePagesAreExecutableAndDataPagesWritableNeverBoth) {
    // Ends the data exactly on a page boundary, so the two parts can have different rights; with
    // the fixture's 0x300 the first page would hold both.
    w.data_size = code_at;
    w.put(0x300, dword(7));
    w.put(code_at, "\xB8" + dword(1) + "\xC3");  // mov eax, 1; ret
    ASSERT_EQ(load(w.bytes()), 1) << fatal();
    EXPECT_EQ(rights_at(image_base()), "rw-");
    EXPECT_EQ(rights_at(image_base() + code_at), "r-x");
    // A patch goes through the loader and leaves the page as it was.
    const std::string patched = "\xB8" + dword(2);
    // The patch covers the 5 bytes of the mov and leaves the ret after it in place, so the call
    // below returns the new value 2.
    write_image_code(image_base() + code_at, patched.data(), static_cast<uint32_t>(patched.size()));
    EXPECT_EQ(rights_at(image_base() + code_at), "r-x");
    EXPECT_EQ(reinterpret_cast<int (*)()>(image_code_address(code_at))(), 2);
}

TEST_F(ImageLoader, AnImageWhoseCodeSharesAPageWithItsDataStaysWritableAndExecutable) {
    w.put(code_at, "\xB8" + dword(1) + "\xC3");
    ASSERT_EQ(load(w.bytes()), 1) << fatal();
    // Data ends at 0x300 and code starts there, in the middle of the first page, so that page
    // needs write and execute rights together.
    EXPECT_EQ(rights_at(image_base()), "rwx");
    const std::string patched = "\xB8" + dword(3);
    write_image_code(image_base() + code_at, patched.data(), static_cast<uint32_t>(patched.size()));
    EXPECT_EQ(reinterpret_cast<int (*)()>(image_code_address(code_at))(), 3);
    EXPECT_EQ(rights_at(image_base()), "rwx");
}

TEST_F(ImageLoader, CodeAddressesOutsideTheCodeAreRefused) {
    w.put(code_at, std::string{'\xC3'});
    ASSERT_EQ(load(w.bytes()), 1);
    EXPECT_EQ(image_code_address(code_at), image_base() + code_at);
    EXPECT_EQ(image_global_address(0x104), image_base() + 0x104);
    // The code range is 0x300 up to, but not including, 0x1001. The first three offsets lie in the
    // data, code_at + 1 is just past the end, and the last two are far outside on either side.
    for (int32_t offset : {0, 0x100, 0x2FF, int32_t(code_at + 1), -1, 0x7FFFFFFF}) {
        std::string message;
        EXPECT_FALSE(run_with_recovery_point([offset] { image_code_address(offset); }, &message)) << offset;
        EXPECT_EQ(message, "S0001 : Internal error: code address outside the image");
    }
    std::string message;
    // 0x300 is the data size, hence the first offset that is no longer a global.
    EXPECT_FALSE(run_with_recovery_point([] { image_global_address(0x300); }, &message));
}

struct bad_image_case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(image_writer&);
};

TEST_F(ImageLoader, BadFixupsAndSectionsAreRefused) {
    // The image is 0x1004 bytes long in these cases unless a change resizes it. A rebase at size -
    // 3 = 0x1001 therefore has three bytes left for a four-byte field.
    const bad_image_case cases[] = {
        {"rebase past the end", [](image_writer& w) { w.rebase = {uint32_t(w.image.size() - 3)}; }},
        {"rebase far past the end", [](image_writer& w) { w.rebase = {0x7FFFFFF0}; }},
        {"import past the end", [](image_writer& w) { w.imports = {{uint32_t(w.image.size()), 22}}; }},
        {"import kind 27", [](image_writer& w) { w.imports = {{code_at, 27}}; }},
        {"import kind -1", [](image_writer& w) { w.imports = {{code_at, -1}}; }},
        {"import kind nobody bound", [](image_writer& w) { w.imports = {{code_at, kernel_abi::kImportForeignThunk}}; }},
        {"globals past the image", [](image_writer& w) { w.data_size = uint32_t(w.image.size() + 1); }},
        {"image smaller than the kernel table", [](image_writer& w) { w.image.resize(100), w.data_size = 100; }},
        {"unknown hierarchy record", [](image_writer& w) { w.hierarchy = "X"; }},
        {"block end at the top level", [](image_writer& w) { w.hierarchy = "E"; }},
        {"unknown type kind", [](image_writer& w) { w.hierarchy = object(object_of_type(type_header(9, 126))); }},
    };
    for (const bad_image_case& c : cases) {
        image_writer bad;
        bad.data_size = 0x300;
        // Leaves exactly four bytes from code_at, so an import there fits and the cases with a bad
        // kind fail on the kind, not on the range.
        bad.put(code_at + 3, std::string{'\xC3'});
        c.change(bad);
        hooks.fatals.clear();
        EXPECT_EQ(load(bad.bytes()), 0) << c.what;
        EXPECT_EQ(fatal(), damaged()) << c.what;
    }
}

TEST_F(ImageLoader, UnknownSectionTagsAndAMissingImageAreRefused) {
    for (uint32_t tag : {2u, 3u, 7u, 0xFFFFFFFFu}) {
        std::string bytes = w.unsealed_bytes();
        // Signature and version take 6 bytes, then the design name and its zero: for "top" the
        // first section tag is at 10.
        size_t names_at = 6 + w.design.size() + 1;
        bytes.replace(names_at, 4, dword(tag));
        hooks.fatals.clear();
        EXPECT_EQ(load(with_check_trailer(bytes)), 0) << tag;
        EXPECT_EQ(fatal(), damaged()) << tag;
    }
    // A header followed directly by a zero tag, with neither a names section nor an image.
    std::string no_image = std::string(reinterpret_cast<const char*>(image_format::kSignature), 5) + byte(5) +
                           "top" + byte(0) + dword(0);
    EXPECT_EQ(load(with_check_trailer(no_image)), 0);
    EXPECT_EQ(fatal(), damaged());
}

TEST_F(ImageLoader, TruncationAnywhereIsAnErrorNamingTheFileNeverAHang) {
    w.names = {{300, "top"}, {301, "s"}};
    object_record s;
    s.name_id = 301;
    s.value_word = 0x301;
    s.related2 = {code_at + 1};
    w.hierarchy = block(300, object(s));
    // The four zero bytes after the ret are the operand that the import at code_at + 1 fills.
    w.put(code_at, std::string{'\xC3'} + dword(0));
    w.rebase = {0x300};
    w.imports = {{code_at + 1, kernel_abi::kImportExpI}};
    size_t load_end = 0;
    std::vector<size_t> boundaries;
    const std::string bytes = w.unsealed_bytes(&load_end, &boundaries);
    // Cut at every part boundary, a byte either side, and half-way between.
    std::vector<size_t> sizes;
    for (size_t i = 0; i < boundaries.size(); ++i) {
        size_t b = boundaries[i];
        // The first boundary is at 6, after signature and version, so b - 1 cannot wrap below
        // zero.
        sizes.insert(sizes.end(), {b - 1, b, b + 1});
        if (i + 1 < boundaries.size()) sizes.push_back((b + boundaries[i + 1]) / 2);
    }
    for (size_t size : sizes) {
        // From load_end on, the part that load_bin reads is complete and the load would succeed.
        if (size >= load_end) continue;
        hooks.fatals.clear();
        // Sealed, so that the cut is found by the reading, not the trailer;
        // a cut inside the signature and version stays bare (the trailer's
        // bytes would read as a version byte).
        std::string cut = bytes.substr(0, size);
        if (size > sizeof image_format::kSignature) cut = with_check_trailer(cut);
        ASSERT_EQ(load(cut), 0) << size;
        EXPECT_EQ(fatal(), damaged()) << size;
    }
    // The counterpart of the cuts: a file that ends right after the section end tag loads, so
    // load_bin does not need the initialisation records.
    EXPECT_EQ(load(with_check_trailer(bytes.substr(0, load_end))), 1);
}

// Every image the code generator writes ends with its check trailer: a
// file without it, cut short or with bytes added is refused as damaged
// before anything of it is used.
TEST_F(ImageLoader, AnImageWithoutItsValidTrailerIsRefused) {
    const std::string sealed = w.bytes();
    const std::string unsealed = w.unsealed_bytes();
    std::string wrong_sum = sealed, changed = sealed;
    // The sum is the last dword, low byte first, so this flips a bit of its highest byte.
    wrong_sum.back() ^= 1;
    // The file is 4176 bytes without its trailer, so this hits byte 2088. The image starts at 31,
    // which makes it image offset 0x809, a filler zero that no fixup uses: the sum alone can
    // reveal the change.
    changed[unsealed.size() / 2] ^= 0x5A;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"no trailer", unsealed},
        {"cut by 8 bytes", sealed.substr(0, sealed.size() - 8)},
        {"cut by 1 byte", sealed.substr(0, sealed.size() - 1)},
        {"one byte added", sealed + "x"},
        {"8 bytes added", sealed + dword(0) + dword(0)},
        {"a byte of the image changed", changed},
        {"the sum changed", wrong_sum},
    };
    for (const Case& c : cases) {
        hooks.fatals.clear();
        EXPECT_EQ(load(c.bytes), 0) << c.what;
        EXPECT_EQ(fatal(), damaged()) << c.what;
        unload_bin();
    }
    // The unchanged file still loads after all the refusals, so these came from the alterations.
    EXPECT_EQ(load(sealed), 1) << fatal();
}

TEST_F(ImageLoader, HugeCountsAreCheckedAgainstTheFile) {
    object_record s;
    s.name_id = 301;
    w.hierarchy = object(s);
    std::string bytes = w.unsealed_bytes();
    // The image size claims 2 GB.
    std::string big = bytes;
    // Searching for the tag together with the data size finds the image header; the image size is
    // the third dword, 8 bytes on.
    size_t image_at = bytes.find(dword(image_format::kSectionImage) + dword(w.data_size));
    big.replace(image_at + 8, 4, dword(0x7FFFFFFF));
    EXPECT_EQ(load(with_check_trailer(big)), 0);
    EXPECT_EQ(fatal(), damaged());
}

TEST_F(ImageLoader, UnloadFreesEverything) {
    w.names = {{300, "top"}};
    object_record top_object;
    top_object.name_id = 300;
    w.hierarchy = block(300, object(top_object));
    ASSERT_EQ(load(w.bytes()), 1) << fatal();
    EXPECT_NE(hierarchy_list(), nullptr);
    unload_bin();
    EXPECT_EQ(image_base(), nullptr);
    EXPECT_EQ(image_file(), nullptr);
    EXPECT_EQ(hierarchy_list(), nullptr);
    // After unloading, name lookups give an empty string, not null.
    EXPECT_STREQ(name_of_id(300), "");
    EXPECT_STREQ(design_name(), "");
}

TEST(NameTable, LiteralsAndLookupsRegardlessOfCase) {
    add_name("Counter", 300);
    add_name("std_logic", 1300);  // the same bucket as 276
    add_name("clk", 276);
    // 199 was never added: ids from 134 on stand for character literals, here code 65.
    // literal_name returns allocated memory that the caller frees.
    char* a = literal_name(134 + 65);
    EXPECT_STREQ(a, "'A'");
    free(a);
    char* c = literal_name(276);
    EXPECT_STREQ(c, "clk");
    free(c);
    EXPECT_EQ(id_of_name("COUNTER"), 300u);
    EXPECT_EQ(id_of_name("STD_LOGIC"), 1300u);
    // 0 means that the name is not in the table.
    EXPECT_EQ(id_of_name("none"), 0u);
    EXPECT_STREQ(name_of_id(1300), "std_logic");
    EXPECT_STREQ(name_of_id(999), "");
    EXPECT_EQ(largest_name_id(), 1300u);
    // This test has no fixture to unload anything, so it empties the shared table itself.
    clear_name_table();
    EXPECT_STREQ(name_of_id(300), "");
}

}  // namespace
