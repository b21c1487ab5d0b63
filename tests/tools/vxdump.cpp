// Developer tool: prints a design image (.vx) as text and checks its
// structure, for the tests and for looking at images by hand:
//
//   design <name>
//   names <count>
//   hierarchy                         the records, blocks indented:
//     B <name> ... E
//     S|L <name> req=<code> value=<word> sinfo=<word> flags=0x<byte>
//         [bounds=<dir>,<left>,<right>] [slice=<offset>,<length>] related=<n1>/<n2>
//       <type description>
//   image data=<data size> size=<image size>
//   rebase <count> / imports <count>  then one offset (and kind) a line
//   types                             top-level descriptions, newest first
//   lines <count>                     only when the image has a line table,
//     <code offset> line=<n> file=<name> kind=<k>   one an entry
//   init <offsets> | pairs <procedure>,<context> ...
//
// A type description prints as "type <kind> <name>", then its body:
// "parent=", "literals=<n> <names>", "dims=<n> [<dir> <low> <high>]...",
// and the element and nested descriptions indented below it.
//
//   vxdump <file>
//
// Exit code 0 for a well-formed image; 1 with the reason on standard error
// otherwise: a wrong signature, a section out of order, a count or offset
// outside the file or the image, an initialisation entry outside the code.
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "image_format.h"

using namespace image_format;

namespace {

// Thrown from any depth of the parse once the file breaks a rule. Only main catches it, so a
// caller in between never sees a half-read value, and the lines printed before the throw stay in
// the output.
struct malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A little-endian cursor over the whole file in memory. Each advance of `at` follows a need() for
// the same number of bytes, so `at` never passes the end of `bytes`; code that moves `at` directly
// must keep to that.
struct reader_t {
    std::vector<uint8_t> bytes;
    size_t at = 0;

    void need(size_t n) {
        // The count is compared with the bytes left, not `at + n` with the size, so a huge count
        // from the file cannot wrap round and pass. The subtraction itself cannot wrap while `at`
        // stays within the bytes.
        if (bytes.size() - at < n) throw malformed("truncated at byte " + std::to_string(at));
    }
    uint8_t u8() {
        need(1);
        return bytes[at++];
    }
    uint32_t u32() {
        need(4);
        // Each byte is widened before its shift, so a top byte of 0x80 or more does not shift into
        // the sign of an int. The bytes 04 03 02 01 give 0x01020304.
        uint32_t v = (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
                     (uint32_t)bytes[at + 3] << 24;
        at += 4;
        return v;
    }
    int32_t i32() { return (int32_t)u32(); }
    // The closing zero is consumed but not returned. Text without one runs to the end of the file,
    // where u8() throws.
    std::string text() {
        std::string s;
        for (;;) {
            uint8_t c = u8();
            if (c == 0) return s;
            s += (char)c;
        }
    }
};

reader_t in;
// Filled from the name table before the first record that refers to a name is read. An id listed
// twice keeps its later text.
std::map<uint32_t, std::string> names;
// Set when the image section is reached; check_field() and the in_code() tests depend on it, so
// they may run only after that.
ImageHead head{};

// An id that the table lacks is not an error: 57 prints as "#57". The table is searched first, so
// an entry for the anonymous id would win over the fixed text.
std::string name(uint32_t id) {
    auto it = names.find(id);
    if (it != names.end()) return it->second;
    return id == kAnonymousNameId ? "<anonymous>" : "#" + std::to_string(id);
}

std::string pad(int depth) { return std::string(2 * depth, ' '); }

const char* kind_name(uint32_t kind) {
    switch (kind) {
    case kTypeInteger: return "integer";
    case kTypeReal: return "real";
    case kTypeBit: return "bit";
    case kTypeTime: return "time";
    case kTypeString: return "string";
    case kTypeBoolean: return "boolean";
    case kTypeCharacter: return "character";
    case kTypeReference: return "reference";
    case kTypeDerived: return "derived";
    case kTypeEnumeration: return "enumeration";
    case kTypeRecord: return "record";
    case kTypeConstrainedArray: return "array";
    case kTypeUnconstrainedArray: return "unconstrained_array";
    case kTypeAccess: return "access";
    case kTypeFile: return "file";
    default: throw malformed("type kind " + std::to_string(kind));
    }
}

// One description; false for the end header of the top-level list.
bool print_type(int depth, bool top_level) {
    // All three words must be zero to end the list, and only at the top level; in a nested
    // description zeros are taken as a header like any other.
    uint32_t word = in.u32();
    uint32_t id = in.u32();
    uint32_t unit = in.u32();
    if (top_level && word == 0 && id == 0 && unit == 0) return false;
    uint32_t kind = header_kind(word);
    // kind_name() throws on an unknown kind before the body is touched. The length of a body
    // depends on its kind, so there would be no way to find the next description.
    std::string line = pad(depth) + "type " + kind_name(kind) + " " + name(id);
    if (header_flags(word) & kTypeHasUnconstrained) line += " has_unconstrained";
    switch (kind) {
    case kTypeDerived:
        printf("%s parent=%s\n", line.c_str(), name(in.u32()).c_str());
        return true;
    case kTypeEnumeration: {
        std::string literals;
        int count = 0;
        // No count is stored: a zero id ends the list and the literals are counted on the way. The
        // words 5, 9, 0 print as literals=2.
        for (uint32_t lit; (lit = in.u32()) != 0; ++count) literals += " " + name(lit);
        printf("%s literals=%d%s\n", line.c_str(), count, literals.c_str());
        return true;
    }
    case kTypeRecord:
        printf("%s\n", line.c_str());
        // Each element is a name id followed at once by its full description, so the recursive
        // call must consume exactly that description for the next id to be read from the right
        // place.
        for (uint32_t element; (element = in.u32()) != 0;) {
            printf("%selement %s\n", pad(depth + 1).c_str(), name(element).c_str());
            print_type(depth + 2, false);
        }
        return true;
    case kTypeConstrainedArray: {
        uint32_t dims = in.u32();
        // A dimension takes three words, so 3 dimensions need 36 bytes. Checking them together
        // refuses a corrupt count before the loop starts to build the line.
        in.need((size_t)dims * 12);
        line += " dims=" + std::to_string(dims);
        for (uint32_t i = 0; i < dims; ++i) {
            // Initialisers in one declaration run from left to right, which keeps the reads in
            // file order; arguments of a single call would have no such guarantee.
            int32_t direction = in.i32(), low = in.i32(), high = in.i32();
            line += " [" + std::to_string(direction) + " " + std::to_string(low) + " " + std::to_string(high) + "]";
        }
        printf("%s\n", line.c_str());
        print_type(depth + 1, false);
        return true;
    }
    case kTypeUnconstrainedArray:
        printf("%s dims=%u\n", line.c_str(), in.u32());
        print_type(depth + 1, false);
        return true;
    case kTypeAccess: case kTypeFile:
        printf("%s\n", line.c_str());
        print_type(depth + 1, false);
        return true;
    // The remaining kinds are complete with their header; nothing more is read for them.
    default:
        printf("%s\n", line.c_str());
        return true;
    }
}

// Reads records until the end tag of this level: `top` selects the tag that closes the whole
// hierarchy, otherwise the one that closes a block. The nested call consumes its block's end tag,
// so the caller goes on with the next sibling.
void print_hierarchy_level(int depth, bool top) {
    for (;;) {
        uint8_t tag = in.u8();
        if (tag == (top ? kHierarchyEnd : kBlockEnd)) return;
        if (tag == kBlockBegin) {
            printf("%sB %s\n", pad(depth).c_str(), name(in.u32()).c_str());
            print_hierarchy_level(depth + 1, false);
            printf("%sE\n", pad(depth).c_str());
            continue;
        }
        if (tag != kObject && tag != kSliceAlias) throw malformed("hierarchy record " + std::to_string(tag));
        std::string id = name(in.u32());
        uint32_t requirement = in.u32(), value = in.u32(), sinfo = in.u32();
        uint8_t flags = in.u8();
        char line[256];
        snprintf(line, sizeof line, "%c %s req=%u value=%u sinfo=%u flags=0x%02x", tag, id.c_str(), requirement,
                 value, sinfo, flags);
        std::string text = pad(depth) + line;
        // The bounds are in the file only when the flag is set, and the slice words only when the
        // record is also an alias. Reading either in other cases would shift everything after it.
        if (flags & kFlagArray) {
            int direction = in.u8();
            int32_t left = in.i32(), right = in.i32();
            text += " bounds=" + std::to_string(direction) + "," + std::to_string(left) + "," + std::to_string(right);
            if (tag == kSliceAlias) {
                int32_t offset = in.i32(), length = in.i32();
                text += " slice=" + std::to_string(offset) + "," + std::to_string(length);
            }
        }
        // Two lists follow, each a count and that many words. Only the counts are printed; the
        // words are skipped after a check, so a count of 3 moves the cursor by 12 bytes.
        uint32_t counts[2];
        for (uint32_t& n : counts) {
            n = in.u32();
            in.need((size_t)n * 4);
            in.at += (size_t)n * 4;
        }
        printf("%s related=%u/%u\n", text.c_str(), counts[0], counts[1]);
        print_type(depth + 1, false);
    }
}

void expect_tag(uint32_t want, const char* what) {
    uint32_t tag = in.u32();
    if (tag != want) throw malformed(std::string(what) + ": tag " + std::to_string(tag));
}

void check_field(uint32_t offset, const char* what) {
    if (offset == 0 || !field_in_image(offset, head)) throw malformed(std::string(what) + " outside the image");
}

void dump() {
    // A file shorter than the signature is reported as truncated, whatever its bytes are.
    in.need(kSignatureSize);
    for (uint8_t b : kSignature)
        if (in.u8() != b) throw malformed("not a design image");
    if (in.u8() != kVersion) throw malformed("another format version");
    printf("design %s\n", in.text().c_str());

    expect_tag(kSectionNames, "name table");
    uint32_t count = in.u32();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = in.u32();
        names[id] = in.text();
    }
    printf("names %u\nhierarchy\n", count);
    print_hierarchy_level(1, true);

    expect_tag(kSectionImage, "image");
    head.data_size = in.u32();
    head.image_size = in.u32();
    // Later checks measure offsets against these two sizes, so they must be consistent before any
    // offset is tested.
    if (head.data_size < kGlobalsStart || head.data_size > head.image_size)
        throw malformed("data size " + std::to_string(head.data_size));
    in.need(head.image_size);
    in.at += head.image_size;
    printf("image data=%u size=%u\n", head.data_size, head.image_size);

    expect_tag(kSectionRebase, "rebase list");
    // The list has an end mark and no count, so the offsets are gathered first to print their
    // number ahead of them.
    std::vector<uint32_t> rebase;
    for (uint32_t offset; (offset = in.u32()) != kListEnd;) {
        check_field(offset, "rebase offset");
        rebase.push_back(offset);
    }
    printf("rebase %zu\n", rebase.size());
    for (uint32_t offset : rebase) printf("  %u\n", offset);

    expect_tag(kSectionImports, "import list");
    std::vector<ImportPair> imports;
    for (uint32_t offset; (offset = in.u32()) != kListEnd;) {
        // A kind follows each offset, but the end mark stands alone, so the kind is read only
        // inside the loop.
        int32_t kind = in.i32();
        check_field(offset, "import offset");
        if (kind < 1 || kind > 26) throw malformed("import kind " + std::to_string(kind));
        imports.push_back({offset, kind});
    }
    printf("imports %zu\n", imports.size());
    for (const ImportPair& p : imports) printf("  %u kind=%d\n", p.offset, p.kind);
    expect_tag(kSectionEnd, "end of the load sections");

    expect_tag(kInitTypes, "type descriptions");
    printf("types\n");
    while (print_type(1, true)) {
    }
    // The line table is optional, so this tag is examined here instead of by expect_tag(). After a
    // table the next tag is read into the same variable for the end test.
    uint32_t tag = in.u32();
    if (tag == kInitLines) {
        uint32_t entries = in.u32();
        printf("lines %u\n", entries);
        uint32_t sums[3] = {0, 0, 0};  // code offset, line, file name id
        for (uint32_t e = 0; e < entries; ++e) {
            for (uint32_t& sum : sums) {
                // A byte is the delta itself unless it is one of two markers, which announce a
                // 16-bit or a 32-bit value. After the word marker, the bytes 2C 01 give 300.
                uint8_t b = in.u8();
                uint32_t delta = b;
                if (b == kDeltaWord) {
                    delta = in.u8();
                    delta |= uint32_t(in.u8()) << 8;
                } else if (b == kDeltaDword) {
                    delta = in.u32();
                }
                sum += delta;
            }
            // Stored whole in every entry, not as a difference.
            const uint8_t kind = in.u8();
            printf("  %u line=%u file=%s kind=%u\n", sums[0], sums[1], name(sums[2]).c_str(), kind);
        }
        tag = in.u32();
    }
    if (tag != kInitEnd) throw malformed("initialisation records: tag " + std::to_string(tag));

    // Both lists are read and checked before either is printed, so a bad entry in the second also
    // keeps the first from the output.
    std::string run = "init";
    for (int32_t entry; (entry = in.i32()) != kPairsFollow;) {
        if (!in_code((uint32_t)entry, head)) throw malformed("initialisation entry outside the code");
        run += " " + std::to_string(entry);
    }
    std::string pairs = "pairs";
    for (int32_t entry; (entry = in.i32()) != kInitListsEnd;) {
        int32_t context = in.i32();
        // The entry must lie in the code, the context in the data from kGlobalsStart up to but not
        // including data_size.
        if (!in_code((uint32_t)entry, head) || context < (int32_t)kGlobalsStart || (uint32_t)context >= head.data_size)
            throw malformed("context pair outside the image");
        pairs += " " + std::to_string(entry) + "," + std::to_string(context);
    }
    printf("%s\n%s\n", run.c_str(), pairs.c_str());
    // The check trailer: its tag and the sum of every byte before it.
    const size_t summed = in.at;
    // The trailer may be absent: with no bytes left both tests pass over it, and any other
    // remainder is refused below. `summed` was taken before the tag is read, so the trailer is not
    // part of its own sum.
    if (in.bytes.size() - in.at == kCheckTrailerSize) {
        if (in.u32() != kCheckTag) throw malformed("bytes after the initialisation lists");
        if (in.u32() != check_sum(0, in.bytes.data(), summed)) throw malformed("check sum differs");
        printf("check sum\n");
    }
    if (in.at != in.bytes.size()) throw malformed("bytes after the initialisation lists");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: vxdump <file.vx>\n");
        return 2;
    }
    // The whole file is read first: a device or a FIFO could go on for ever.
    struct stat info;
    // A failed stat is let through, so that a missing file is reported by the failed open below.
    if (stat(argv[1], &info) == 0 && !S_ISREG(info.st_mode)) {
        fprintf(stderr, "vxdump: %s is not a file\n", argv[1]);
        return 1;
    }
    FILE* f = fopen(argv[1], "rb");
    if (!f) {
        fprintf(stderr, "vxdump: cannot open %s\n", argv[1]);
        return 1;
    }
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) in.bytes.insert(in.bytes.end(), buffer, buffer + n);
    fclose(f);
    try {
        dump();
    } catch (const malformed& e) {
        // Standard output is flushed first so that the partial dump comes before the reason when
        // both streams go to the same place.
        fflush(stdout);
        fprintf(stderr, "vxdump: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
