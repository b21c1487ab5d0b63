// The design image file (".vx"): the code generator's only product and the
// simulators' only input. This header fixes every byte of it, so that the
// image writer and the kernel's loader agree without further reading.
//
// All numbers are little-endian; a dword is 4 bytes, signed where negative
// values are named. The fixed parts of records are given as packed structs
// whose sizes and offsets are the file's; variable parts (texts, counted
// lists, nested descriptions) are described beside them.
//
// A file is, in this order:
//   1. the signature: kSignature, then the version byte kVersion;
//   2. the design name: the top entity's name, then one NUL byte;
//   3. the load sections, each a dword tag and a body, in the order of
//      kLoadSectionOrder, then the dword 0 (read by the loader);
//   4. the initialisation records, each a dword tag and a body: the type
//      descriptions, then the line table only when it was requested, then
//      the dword 0 (read by the kernel's initialisation);
//   5. the initialisation lists, with no tag, ending with the dword -1;
//   6. the check trailer: kCheckTag, then the CRC-32 of every byte before
//      the trailer (see below).
//
// A reader checks every count, length and offset against the file and the
// image size, and rejects a truncated file; it never writes outside the
// image block nor loops on a stale value.
#ifndef KERNEL_SHARED_IMAGE_FORMAT_H
#define KERNEL_SHARED_IMAGE_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "check_sum.h"
#include "kernel_abi.h"

namespace image_format {

// ---------------------------------------------------------------------------
// Signature and version. Five fixed bytes, then the format version. A file
// whose first five bytes match and whose sixth differs was written by an
// incompatible version of the code generator; any other first bytes mean
// the file is not a design image.
// ---------------------------------------------------------------------------
constexpr uint8_t kSignature[5] = {0x8A, 0x4B, 0x31, 0x1A, 0xEB};
constexpr uint8_t kVersion = 0x05;
constexpr uint32_t kSignatureSize = sizeof(kSignature) + 1;  // with the version

// ---------------------------------------------------------------------------
// Load sections: (dword tag, body), in kLoadSectionOrder, then the dword 0.
// The loader refuses tags 2, 3 and any other, and an image with no image
// section.
// ---------------------------------------------------------------------------
enum LoadSectionTag : uint32_t {
  kSectionEnd = 0,
  kSectionRebase = 1,   // rebase list
  kSectionImports = 4,  // import fixup list
  kSectionImage = 5,    // image bytes
  kSectionNames = 6,    // name table, then the hierarchy records
};
constexpr uint32_t kLoadSectionOrder[] = {kSectionNames, kSectionImage, kSectionRebase, kSectionImports};

// Section 6, part 1, the name table:
//   dword count; then count entries, each a dword identifier id followed by
//   the identifier's text and a NUL byte.
// Every non-reserved identifier is listed: the predefined ones, the
// std_logic names and every name of the design. The loader keeps them by id;
// every other id in the file (block, object, type, literal and unit names,
// source file names of the line table) is one of these.
constexpr uint32_t kAnonymousNameId = 126;       // an anonymous type
constexpr uint32_t kFirstCharacterNameId = 134;  // character literal of code 0
constexpr uint32_t kLastCharacterNameId = 261;   // character literal of code 127

// ---------------------------------------------------------------------------
// Section 6, part 2, the hierarchy: a sequence of records, each starting with
// one tag byte, ending with kHierarchyEnd. A block record holds its
// children's records and ends with kBlockEnd; a block without children is
// not written. Siblings come in the reverse of their declaration order. Two
// block records with the same name id at one level are one block: the
// loader merges their children. An object or block whose name reads
// "unknown" is kept but hidden from name lookups.
// ---------------------------------------------------------------------------
enum HierarchyTag : uint8_t {
  kBlockBegin = 'B',   // dword name id, the children's records, kBlockEnd
  kBlockEnd = 'E',
  kObject = 'S',       // a signal, or a variable or constant with storage
  kSliceAlias = 'L',   // an alias of a static slice of a signal
  kHierarchyEnd = 'D',
};
constexpr char kHiddenName[] = "unknown";

// An object or slice-alias record, after its tag byte:
//   ObjectRecordHead;
//   ArrayBounds, when the flags have kFlagArray;
//   SliceRange, for kSliceAlias only and when the flags have kFlagArray;
//   dword n1, then n1 related address words (group 1);
//   dword n2, then n2 related address words (group 2);
//   the type description of the object's type (below), nested inline.
//
// Address words are image offsets plus 1, and 0 for "none": the loader turns
// a word w into the address (image base + w - 1).
//
// The related signals name code the kernel runs for this signal when it puts
// a value on it from outside the design (stimulus files, forcing from the
// front end): each entry is the address word of a dependents procedure, the
// generated procedure that computes the signal's implicit signals and
// resolved value. Group 1 is run only when the value changes (the
// transaction's `depends`); group 2 after every transaction on the signal
// (its `t_depends`). The code generator writes group 1 empty and, for a
// signal that has a dependents procedure, that one procedure in group 2, as
// generated assignments to the signal do. The loader relocates every entry
// like the other address words and ends each in-memory list with 0; an
// empty group becomes the shared empty list. Objects that are not signals
// write both counts 0; an alias writes the lists of its signal.
struct __attribute__((packed)) ObjectRecordHead {
  uint32_t name_id;
  // The signal's requirement code (kernel_abi::RequirementBit, 0 to 7); 0
  // for a variable or constant. For an alias, the signal's code.
  uint32_t requirement;
  // Where the value lives: address word of the object, or for an alias the
  // signal's word plus the aliased element's byte offset.
  uint32_t value_word;
  // A signal's signal-information block (address word; 0 when the code is
  // 0 or for a variable); for an alias the signal's word plus the offset of
  // the element's block.
  uint32_t sinfo_word;
  uint8_t flags;  // ObjectFlag bits
};
static_assert(sizeof(ObjectRecordHead) == 17, "object record head is 17 bytes");
static_assert(offsetof(ObjectRecordHead, requirement) == 4 && offsetof(ObjectRecordHead, value_word) == 8 &&
                  offsetof(ObjectRecordHead, sinfo_word) == 12 && offsetof(ObjectRecordHead, flags) == 16,
              "object record head offsets");

// Flags byte of an object record.
enum ObjectFlag : uint8_t {
  kFlagValueClassMask = 0x07,  // ValueClass of the object (of its element for arrays)
  kFlagArray = 0x08,           // an array: ArrayBounds follow
  kFlagSignalBit0 = 0x40,      // signals: bit 0 of the signal symbol's flags
  kFlagSignalBit1 = 0x80,      // signals: bit 1 of the signal symbol's flags
};
// The loader widens the byte to a word and adds these in memory only; they
// never appear in a file.
constexpr uint32_t kFlagHexView = 0x10;    // the ".hex" child of an array
constexpr uint32_t kFlagCellPort = 0x20;   // a port of an accelerated cell

enum ValueClass : uint8_t {
  kClassOther = 0,
  kClassInteger = 1,  // integer, enumeration or physical
  kClassReal = 2,
  kClassBit = 3,
};

constexpr uint8_t value_class(uint8_t flags) { return flags & kFlagValueClassMask; }

// Bounds of an array object. A multi-dimensional array is shown as one
// ascending dimension: direction 1, left 0, right the element count - 1.
struct __attribute__((packed)) ArrayBounds {
  uint8_t direction;  // 1 ascending, 0 descending
  int32_t left;
  int32_t right;
};
static_assert(sizeof(ArrayBounds) == 9, "array bounds are 9 bytes");
static_assert(offsetof(ArrayBounds, left) == 1 && offsetof(ArrayBounds, right) == 5, "array bounds offsets");

// Where a slice alias lies in its signal: the first element's position
// counted from the signal's left bound, and the number of elements (never
// negative).
struct SliceRange {
  int32_t offset;
  int32_t length;
};
static_assert(sizeof(SliceRange) == 8 && offsetof(SliceRange, length) == 4, "slice range is two dwords");

constexpr uint32_t address_word(uint32_t image_offset) { return image_offset + 1; }
// Image offset of a non-zero address word.
constexpr uint32_t word_offset(uint32_t word) { return word - 1; }

// ---------------------------------------------------------------------------
// Section 5, image bytes: ImageHead, then image_size bytes. Layout of the
// image: bytes 0-255 the kernel table (filler in the file; the kernel writes
// the words it uses), then the global variables up to data_size, then the
// code templates, then the procedures, each starting at a multiple of 16.
// Code lies in [data_size, image_size).
// ---------------------------------------------------------------------------
struct ImageHead {
  uint32_t data_size;   // bytes of kernel table and global variables
  uint32_t image_size;  // total bytes that follow
};
static_assert(sizeof(ImageHead) == 8 && offsetof(ImageHead, image_size) == 4, "image head is two dwords");
constexpr uint32_t kGlobalsStart = kernel_abi::kKernelTableSize;
constexpr uint32_t kProcedureAlign = 16;

constexpr bool in_code(uint32_t offset, const ImageHead& head) {
  return offset >= head.data_size && offset < head.image_size;
}
// A 4-byte field at this offset lies wholly inside the image.
constexpr bool field_in_image(uint32_t offset, const ImageHead& head) {
  return head.image_size >= 4 && offset <= head.image_size - 4;
}

// ---------------------------------------------------------------------------
// Section 1, rebase list: dwords, each the image offset of a 4-byte field
// that holds an image offset; the loader adds the image base. Ends with the
// dword 0 (offset 0 lies in the kernel table and is never listed).
//
// Section 4, import list: ImportPair records, ended by a dword offset of 0
// (no kind follows it). The field holds an addend: for a data kind
// (kernel_abi::is_data_import) the loader adds the kernel object's address;
// for a code kind it adds (routine address - (field address + 4)), making the
// field a rel32 call or jump operand. A kind outside 1 to 26 is refused.
// ---------------------------------------------------------------------------
struct ImportPair {
  uint32_t offset;  // image offset of the 4-byte field
  int32_t kind;     // kernel_abi::ImportKind
};
static_assert(sizeof(ImportPair) == 8 && offsetof(ImportPair, kind) == 4, "import pair is two dwords");
constexpr uint32_t kListEnd = 0;

// ---------------------------------------------------------------------------
// Initialisation records: (dword tag, body), the type descriptions first,
// then the line table when it was requested, then the dword 0. Any other tag
// is refused.
// ---------------------------------------------------------------------------
enum InitRecordTag : uint32_t {
  kInitEnd = 0,
  kInitLines = 2,
  kInitTypes = 3,
};

// Record 3, simulation-type descriptions: top-level descriptions, newest
// first, each complete with its nested descriptions inline, then a header of
// three zero dwords (kind 0 ends the list).
//
// A description is a TypeHeader, then a body by kind:
//   kTypeInteger .. kTypeCharacter: none;
//   kTypeReference: none; refers to the top-level description with the
//     header's (name id, unit);
//   kTypeDerived: dword name id of the parent type, itself described at top
//     level (found by name id in any unit);
//   kTypeEnumeration: the literals' name ids in position order (position 0
//     first: the kernel numbers them as it reads them), then the dword 0;
//     at most 256 literals take one byte per value, more take four;
//   kTypeRecord: for each element, last element first, its dword name id and
//     its type's description; then the dword 0. The kernel puts each field
//     read at the front of its chain, so its chain, and the layout of the
//     value, runs in declaration order;
//   kTypeConstrainedArray: dword number of dimensions; per dimension in
//     index order a DimensionBounds; then the element type's description;
//   kTypeUnconstrainedArray: dword number of dimensions; then the element
//     type's description (values are reached through a _uvect_t);
//   kTypeAccess: the designated type's description;
//   kTypeFile: the file element type's description.
// ---------------------------------------------------------------------------
enum TypeKind : uint8_t {
  kTypeEndOfList = 0,
  kTypeInteger = 1,  // 4 bytes
  kTypeReal = 2,     // a 32-bit float
  kTypeBit = 3,      // 1 byte
  kTypeTime = 4,     // 8 bytes, low word first
  kTypeString = 5,   // through a _uvect_t
  kTypeBoolean = 6,  // 1 byte
  kTypeCharacter = 7,  // 1 byte
  kTypeReference = 10,
  kTypeDerived = 11,  // a subtype or physical type of a named parent
  kTypeEnumeration = 12,
  kTypeRecord = 13,
  kTypeConstrainedArray = 14,
  kTypeUnconstrainedArray = 15,
  kTypeAccess = 16,
  kTypeFile = 17,
};

// The first dword of a header: the kind in the low byte, the description
// flags above it. In memory the kernel adds flags of its own (read from an
// image, one-byte scalar, being resolved) above these; they are never
// written to a file.
enum TypeFlag : uint32_t {
  kTypeHasUnconstrained = 0x1,  // the type contains an unconstrained array
};

struct TypeHeader {
  uint32_t kind_and_flags;  // kind + 256 * flags
  uint32_t name_id;         // kAnonymousNameId for an anonymous type
  uint32_t unit;            // the type's owning unit number
};
static_assert(sizeof(TypeHeader) == 12 && offsetof(TypeHeader, name_id) == 4 && offsetof(TypeHeader, unit) == 8,
              "type header is three dwords");

constexpr uint32_t type_header_word(TypeKind kind, uint32_t flags) { return kind + 256 * flags; }
constexpr uint8_t header_kind(uint32_t word) { return static_cast<uint8_t>(word & 0xFF); }
constexpr uint32_t header_flags(uint32_t word) { return word >> 8; }

struct DimensionBounds {
  int32_t direction;  // 1 ascending, 0 descending
  int32_t low;
  int32_t high;  // below low for a null range
};
static_assert(sizeof(DimensionBounds) == 12 && offsetof(DimensionBounds, low) == 4 &&
                  offsetof(DimensionBounds, high) == 8,
              "dimension bounds are three dwords");

// Record 2, line table: dword entry count, then the entries. An entry is
// three delta-coded numbers, then one statement-kind byte. The numbers are
// the image offset of the end of the statement's code, the source line and
// the name id of the source file, each coded as its difference from the
// same number of the previous entry (0 before the first), modulo 2^32:
//   d < 0xFE:     one byte d;
//   d <= 0xFFFF:  kDeltaWord, then d in two bytes;
//   otherwise:    kDeltaDword, then d in four bytes (so is a backward step).
// A statement's code runs from the previous entry's offset up to its own.
constexpr uint8_t kDeltaWord = 0xFE;
constexpr uint8_t kDeltaDword = 0xFF;

// Bytes that a difference takes in the line table, prefix included.
constexpr uint32_t delta_size(uint32_t d) { return d < kDeltaWord ? 1 : d <= 0xFFFF ? 3 : 5; }

// Statement kinds of line-table entries: where the code generator emits the
// mark, and how stepping and breakpoints treat it. 11 opens a construct that
// 13 closes; 1 and 14 open a loop that 15 closes.
enum StatementKind : uint8_t {
  kStmtPlain = 0,            // after an assignment, next, exit, assertion, report, predefined call
  kStmtProcessStart = 1,     // start of a process body: head of a loop that never exits
  kStmtReturn = 2,           // a return, the end of a subprogram body
  kStmtNegatedLine = 4,      // not emitted; its line is reported negated
  kStmtSubprogramStart = 5,  // start of a subprogram body, after a loop: no user breakpoint
  kStmtCall = 6,             // a user subprogram call; the offset is the end of the call
  kStmtWait = 7,             // end of a wait's code
  kStmtIf = 11,              // before the condition of an if or selector of a case
  kStmtBranch = 12,          // start of a branch or case alternative
  kStmtEndIf = 13,           // after an if or case statement
  kStmtLoopBody = 14,        // start of a loop body
  kStmtLoopEnd = 15,         // end of a loop body or of a process body
};

// ---------------------------------------------------------------------------
// Initialisation lists (after the initialisation records, no tag): dwords.
//   1. the image offset of each postponed process's procedure;
//   2. signal entries: none. Images carry no signal label numbers here;
//      every entry before kPairsFollow is code the kernel runs;
//   3. the image offset of each other process's procedure that has no
//      instance context;
//   kPairsFollow;
//   then a ContextPair for each process that has a context;
//   kInitListsEnd.
// The kernel runs every entry before kPairsFollow once with a fresh process
// record, then every pair with `_rcontext` set to the context. A procedure
// offset must lie in the code ([data_size, image_size)) and a context offset
// in the globals; the kernel refuses any other entry.
// ---------------------------------------------------------------------------
constexpr int32_t kPairsFollow = -2;
constexpr int32_t kInitListsEnd = -1;

struct ContextPair {
  int32_t procedure;  // image offset of the process procedure
  int32_t context;    // image offset of the process's context variable
};
static_assert(sizeof(ContextPair) == 8 && offsetof(ContextPair, context) == 4, "context pair is two dwords");

// ---------------------------------------------------------------------------
// Check trailer: the last kCheckTrailerSize bytes of the file, the dword
// kCheckTag and the dword CRC-32 (the common reflected polynomial
// 0xEDB88320, start and final value 0xFFFFFFFF) of every byte before them.
// Damage to the code and data bytes cannot be seen from their form; the
// loader compares the sum before it reads anything else and refuses a file
// whose sum differs, and a file without the trailer.
// ---------------------------------------------------------------------------
constexpr uint32_t kCheckTag = 0x4D555343;  // "CSUM"
constexpr uint32_t kCheckTrailerSize = 8;

// Continues a CRC-32 over n more bytes; start with 0.
inline uint32_t check_sum(uint32_t sum, const uint8_t* bytes, size_t n) { return crc32_update(sum, bytes, n); }

}  // namespace image_format

#endif  // KERNEL_SHARED_IMAGE_FORMAT_H
