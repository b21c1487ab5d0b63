// What generated code and the kernel agree on: the words of the kernel
// table at the start of a design image, the records of the fixup file, the
// import kinds the loader binds, and the byte sequences the assembler lays
// inline. Both sides include this one header; everything has a fixed width.
#ifndef KERNEL_SHARED_KERNEL_ABI_H
#define KERNEL_SHARED_KERNEL_ABI_H

#include <cstddef>
#include <cstdint>

namespace kernel_abi {

// ---------------------------------------------------------------------------
// Kernel table: the first 256 bytes (64 words) of every design image. The
// assembler reserves it; the kernel fills it when it loads a design. Byte
// offsets of the entries that generated code reaches through the table.
// ---------------------------------------------------------------------------
constexpr uint32_t kKernelTableSize = 256;
constexpr uint32_t kKernelTableWords = kKernelTableSize / 4;

enum KernelTableOffset : uint32_t {
  kKtTimeNow = 0,  // 8 bytes: the current simulation time
  kKtTimeout = 8,
  kKtHalt = 12,
  kKtScheduleDelayed = 32,
  kKtTmpmem = 36,
  kKtContWait = 40,
  kKtAssertViolation = 48,
  kKtArrayShift = 100,
  kKtOpenFile = 104,
  kKtCloseFile = 108,
  kKtRead1 = 112,
  kKtRead2 = 116,
  kKtWrite = 120,
  kKtEndfile = 124,
  kKtReadline = 128,
  kKtWriteline = 132,
  kKtReadf = 136,
  kKtWritef = 140,  // _writef1, _writef2 and _writef3 share the word
  kKtEndline = 144,
  kKtDoStdWait = 160,
  kKtDeallocate = 164,
  kKtValueF = 168,
  kKtClosefile93 = 172,
  kKtOpenfile93a = 176,
  kKtOpenfile93b = 180,
  kKtImage = 188,  // _image_i and _image_f share the word
  kKtValueI = 192,
  kKtGetmem = 196,
  kKtFreemem = 200,
  kKtDoSpWait = 204,
  kKtSchedule4X = 212,
  kKtVitalGlitch = 216,
  kKtVitalRRC = 220,
  kKtVitalSHC = 224,
  kKtVitalPPC = 228,
  kKtVitalCD = 232,
};

// Runtime entry name and its table offset, for the assembler's binding of
// the entries to their words.
struct KernelTableEntry {
  const char* name;
  uint32_t offset;
};

constexpr KernelTableEntry kKernelTableEntries[] = {
    {"_time_now", kKtTimeNow},
    {"_timeout", kKtTimeout},
    {"_halt", kKtHalt},
    {"_schedule_delayed", kKtScheduleDelayed},
    {"_tmpmem", kKtTmpmem},
    {"_cont_wait", kKtContWait},
    {"_assert_violation", kKtAssertViolation},
    {"_array_shift", kKtArrayShift},
    {"_open_file", kKtOpenFile},
    {"_close_file", kKtCloseFile},
    {"_read1", kKtRead1},
    {"_read2", kKtRead2},
    {"_write", kKtWrite},
    {"_endfile", kKtEndfile},
    {"_readline", kKtReadline},
    {"_writeline", kKtWriteline},
    {"_readf", kKtReadf},
    {"_writef1", kKtWritef},
    {"_writef2", kKtWritef},
    {"_writef3", kKtWritef},
    {"_endline", kKtEndline},
    {"_do_std_wait", kKtDoStdWait},
    {"_deallocate", kKtDeallocate},
    {"_value_f", kKtValueF},
    {"_closefile93", kKtClosefile93},
    {"_openfile93a", kKtOpenfile93a},
    {"_openfile93b", kKtOpenfile93b},
    {"_image_i", kKtImage},
    {"_image_f", kKtImage},
    {"_value_i", kKtValueI},
    {"_getmem", kKtGetmem},
    {"_freemem", kKtFreemem},
    {"_do_sp_wait", kKtDoSpWait},
    {"_schedule_4_x", kKtSchedule4X},
    {"_vital_glitch", kKtVitalGlitch},
    {"_vital_RRC", kKtVitalRRC},
    {"_vital_SHC", kKtVitalSHC},
    {"_vital_PPC", kKtVitalPPC},
    {"_vital_CD", kKtVitalCD},
};

// ---------------------------------------------------------------------------
// Import kinds: what the loader binds a 4-byte field to. A routine's field is
// a rel32 call operand, a datum's field an absolute address.
// ---------------------------------------------------------------------------
enum ImportKind : int32_t {
  kImportNone = -1,
  kImportThiswait = 1,
  kImportPrimedAssign = 2,
  kImportQuickSchedule40 = 3,
  kImportForeignThunk = 4,
  kImportAssignImmediately = 13,
  kImportSubprogramSuspend = 14,
  kImportQuickNonEvent = 15,
  kImportAllocateEvent = 16,
  kImportArrayCmp = 17,
  kImportResume = 18,  // the kernel's process resume routine
  kImportTmulR = 19,
  kImportTdivR = 20,
  kImportTdivT = 21,
  kImportExpI = 22,
  kImportExpF = 23,
  kImportSavedStackPointer = 24,  // datum: the saved stack pointer word
  kImportFrameSize = 25,          // datum: the frame size word
  kImportRcontext = 26,
};

// ---------------------------------------------------------------------------
// Fixup file records: 12 bytes each, little-endian.
// ---------------------------------------------------------------------------
enum FixupTag : uint8_t {
  kFixupReloc = 1,   // 4 bytes at `offset` hold an image address to rebase
  kFixupImport = 3,  // 4 bytes at `offset` are bound to import `kind`
};

struct FixupRecord {
  uint8_t tag;
  uint8_t unused[3];
  int32_t kind;     // import kind; not used with kFixupReloc
  uint32_t offset;  // image offset of the 4-byte field
};
static_assert(sizeof(FixupRecord) == 12, "fixup records are 12 bytes");
static_assert(offsetof(FixupRecord, kind) == 4, "import kind at byte 4");
static_assert(offsetof(FixupRecord, offset) == 8, "image offset at byte 8");

// ---------------------------------------------------------------------------
// Inline sequences laid by the assembler in place of calls.
// ---------------------------------------------------------------------------

// _select_int(cond, a, b), arguments pushed by the caller, which removes
// them: eax := cond != 0 ? a : b, esp unchanged across the sequence.
constexpr uint8_t kSelectIntSequence[] = {
    0x58,                    // pop eax            (cond)
    0x83, 0xF8, 0x00,        // cmp eax, 0
    0x75, 0x06,              // jne +6
    0x8B, 0x44, 0x24, 0x04,  // mov eax, [esp+4]   (b)
    0xEB, 0x03,              // jmp +3
    0x8B, 0x04, 0x24,        // mov eax, [esp]     (a)
    0x83, 0xEC, 0x04,        // sub esp, 4
};
static_assert(sizeof(kSelectIntSequence) == 18, "select sequence is 18 bytes");

// _save_frame_instr: mov [saved sp], esp; mov dword [frame size], n.
// The two addresses are bound through kImportSavedStackPointer and
// kImportFrameSize; n is the procedure's frame size.
constexpr uint32_t kSaveFrameSize = 16;
constexpr uint32_t kSaveFrameSpField = 2;         // offset of the first address
constexpr uint32_t kSaveFrameSizeField = 8;       // offset of the second address
constexpr uint32_t kSaveFrameValueField = 12;     // offset of n
// Measured back from the end of a resume header (which ends with the
// sequence): where the two bound addresses lie.
constexpr uint32_t kSaveFrameSpFromEnd = kSaveFrameSize - kSaveFrameSpField;      // 14
constexpr uint32_t kSaveFrameSizeFromEnd = kSaveFrameSize - kSaveFrameSizeField;  // 8
static_assert(kSaveFrameSpFromEnd == 14 && kSaveFrameSizeFromEnd == 8,
              "save-frame fields sit 14 and 8 bytes before its end");

// Process resume tail: a 4-byte slot the kernel fills, a copy of the resume
// header, then mov eax, [slot] (8B 05 addr32) and call resume (E8 rel32).
constexpr uint32_t kResumeSlotSize = 4;
constexpr uint8_t kResumeLoadSlot[] = {0x8B, 0x05};
constexpr uint8_t kResumeCall = 0xE8;

}  // namespace kernel_abi

#endif  // KERNEL_SHARED_KERNEL_ABI_H
