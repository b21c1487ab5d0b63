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
  // Words that generated code reaches.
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
  kKtTmpmark = 236,
  kKtTmprelease = 240,
  kKtQuickScheduleArray = 244,
  kKtTmpPosition = 248,  // address of the temporary arena's current position
  // Words the kernel keeps for itself; generated code never touches them.
  kKtSensitivity = 16,         // sensitivity array for _set_wait and the schedulers
  kKtTransactionDepends = 20,  // transaction-dependents list, same users
  kKtSetWait = 24,
  kKtDelay = 64,  // 8 bytes: the delay for _schedule_delayed, low word first
  kKtNewObject = 76,
  kKtSavedStackSize = 80,     // also: base flag address of a scheduled target
  kKtSavedStackPointer = 84,  // also: second value address of a scheduled target
  kKtInitArray = 92,
  kKtPackArray = 96,
  kKtConcat = 148,
  kKtCopyComposite = 152,
  kKtSafeMalloc = 156,
  kKtNewUvect = 184,
  kKtDoNothing = 208,  // an empty routine
};

// Who uses a kernel-table word.
enum class KernelWordUse : uint8_t {
  kGenerated,  // generated code reads it or calls through it
  kKernel,     // the kernel's own word, written by the kernel at initialisation
  kUnused,     // keeps the image's filler; nobody reads it
};

// Every one of the 64 words, in offset order. The image file carries filler
// here; the kernel writes each used word every time it initialises a design.
// During the initialisation pass the words +32, +208 and +212 lead to the
// kernel's initial-driver routine instead of their routines below.
struct KernelTableWord {
  uint32_t offset;
  KernelWordUse use;
  const char* content;
};

constexpr KernelTableWord kKernelTableLayout[] = {
    {0, KernelWordUse::kGenerated, "_time_now, low word of the current time"},
    {4, KernelWordUse::kGenerated, "_time_now, high word of the current time"},
    {8, KernelWordUse::kGenerated, "_timeout: 1 when the running process was woken by its timeout"},
    {12, KernelWordUse::kGenerated, "_halt"},
    {16, KernelWordUse::kKernel, "current sensitivity array"},
    {20, KernelWordUse::kKernel, "current transaction-dependents list"},
    {24, KernelWordUse::kKernel, "_set_wait"},
    {28, KernelWordUse::kUnused, "filler"},
    {32, KernelWordUse::kGenerated, "_schedule_delayed"},
    {36, KernelWordUse::kGenerated, "_tmpmem"},
    {40, KernelWordUse::kGenerated, "_cont_wait"},
    {44, KernelWordUse::kUnused, "filler"},
    {48, KernelWordUse::kGenerated, "_assert_violation"},
    {52, KernelWordUse::kUnused, "filler"},
    {56, KernelWordUse::kKernel, "zero"},
    {60, KernelWordUse::kKernel, "zero"},
    {64, KernelWordUse::kKernel, "delay of _schedule_delayed, low word"},
    {68, KernelWordUse::kKernel, "delay of _schedule_delayed, high word"},
    {72, KernelWordUse::kUnused, "filler"},
    {76, KernelWordUse::kKernel, "_new_object"},
    {80, KernelWordUse::kKernel, "saved stack size of the resumed process; base flag address of a scheduled target"},
    {84, KernelWordUse::kKernel, "saved stack pointer of the resumed process; second value address of a scheduled target"},
    {88, KernelWordUse::kKernel, "zero"},
    {92, KernelWordUse::kKernel, "init_array"},
    {96, KernelWordUse::kKernel, "_pack_array"},
    {100, KernelWordUse::kGenerated, "_array_shift"},
    {104, KernelWordUse::kGenerated, "_open_file"},
    {108, KernelWordUse::kGenerated, "_close_file"},
    {112, KernelWordUse::kGenerated, "_read1"},
    {116, KernelWordUse::kGenerated, "_read2"},
    {120, KernelWordUse::kGenerated, "_write"},
    {124, KernelWordUse::kGenerated, "_endfile"},
    {128, KernelWordUse::kGenerated, "_readline"},
    {132, KernelWordUse::kGenerated, "_writeline"},
    {136, KernelWordUse::kGenerated, "_readf"},
    {140, KernelWordUse::kGenerated, "_writef1, _writef2, _writef3 (one routine)"},
    {144, KernelWordUse::kGenerated, "_endline"},
    {148, KernelWordUse::kKernel, "_concat"},
    {152, KernelWordUse::kKernel, "_copy_composite"},
    {156, KernelWordUse::kKernel, "safe_malloc"},
    {160, KernelWordUse::kGenerated, "_do_std_wait"},
    {164, KernelWordUse::kGenerated, "_deallocate"},
    {168, KernelWordUse::kGenerated, "_value_f"},
    {172, KernelWordUse::kGenerated, "_closefile93"},
    {176, KernelWordUse::kGenerated, "_openfile93a"},
    {180, KernelWordUse::kGenerated, "_openfile93b"},
    {184, KernelWordUse::kKernel, "_new_uvect"},
    {188, KernelWordUse::kGenerated, "_image_i, _image_f (one routine)"},
    {192, KernelWordUse::kGenerated, "_value_i"},
    {196, KernelWordUse::kGenerated, "_getmem"},
    {200, KernelWordUse::kGenerated, "_freemem"},
    {204, KernelWordUse::kGenerated, "_do_sp_wait"},
    {208, KernelWordUse::kKernel, "do_nothing, an empty routine"},
    {212, KernelWordUse::kGenerated, "_schedule_4_x"},
    {216, KernelWordUse::kGenerated, "_vital_glitch"},
    {220, KernelWordUse::kGenerated, "_vital_RRC"},
    {224, KernelWordUse::kGenerated, "_vital_SHC"},
    {228, KernelWordUse::kGenerated, "_vital_PPC"},
    {232, KernelWordUse::kGenerated, "_vital_CD"},
    {236, KernelWordUse::kGenerated, "_tmpmark"},
    {240, KernelWordUse::kGenerated, "_tmprelease"},
    {244, KernelWordUse::kGenerated, "_quick_schedule_array"},
    {248, KernelWordUse::kGenerated, "_tmpposition: address of the temporary arena's current position"},
    {252, KernelWordUse::kUnused, "filler"},
};
static_assert(sizeof(kKernelTableLayout) / sizeof(kKernelTableLayout[0]) == kKernelTableWords,
              "one description per kernel-table word");

// Runtime entry name and its table offset, for the assembler's binding of
// the entries to their words. One datum is not a runtime entry:
// _tmpposition, which a loop reads to call _tmprelease only when the arena
// moved past its mark.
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
    {"_tmpmark", kKtTmpmark},
    {"_tmprelease", kKtTmprelease},
    {"_quick_schedule_array", kKtQuickScheduleArray},
    {"_tmpposition", kKtTmpPosition},
};

// ---------------------------------------------------------------------------
// Import kinds: what the loader binds a 4-byte field to. A routine's field is
// a rel32 call operand, a datum's field an absolute address.
// ---------------------------------------------------------------------------
enum ImportKind : int32_t {
  kImportNone = -1,
  kImportThiswait = 1,        // datum: the current process record pointer
  kImportPrimedAssign = 2,    // datum: the pointer to the update record to fill next
  kImportQuickSchedule40 = 3,
  kImportForeignThunk = 4,
  // 5 to 12: precompiled cell-library services. This code generator never
  // writes them; the loader binds them for images that carry them.
  kImportCellActivate = 5,       // move an evaluation record to the active list
  kImportCellFanout = 6,         // schedule an output's fan-out
  kImportCellHierarchyNode = 7,  // make a hierarchy node for a cell object
  kImportCellInit = 8,           // initialise one cell instance
  kImportCellSchedulePin = 9,
  kImportCellExport = 10,        // look up an export of the loaded library
  kImportCellStart = 11,         // run the engine from cell time 0
  kImportCellRun = 12,           // run the engine from a start time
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
  kImportRcontext = 26,           // datum: the running process's context pointer
};

constexpr int32_t kFirstImportKind = 1;
constexpr int32_t kLastImportKind = 26;

// How the loader patches a field of an import kind: a datum's field gets
// the object's address added; a routine's field gets (routine address minus
// the address just after the field) added, making it a rel32 operand.
enum class ImportNature : uint8_t { kData, kCode };

struct ImportKindInfo {
  int32_t kind;
  ImportNature nature;
  const char* target;  // the kernel object or routine it is bound to
};

constexpr ImportKindInfo kImportKinds[] = {
    {kImportThiswait, ImportNature::kData, "_thiswait, the current process record"},
    {kImportPrimedAssign, ImportNature::kData, "_primed_assign, the update record to fill next"},
    {kImportQuickSchedule40, ImportNature::kCode, "_quick_schedule_4_0"},
    {kImportForeignThunk, ImportNature::kCode, "_foreign_thunk"},
    {kImportCellActivate, ImportNature::kCode, "cell library: activate an evaluation record"},
    {kImportCellFanout, ImportNature::kCode, "cell library: schedule an output's fan-out"},
    {kImportCellHierarchyNode, ImportNature::kCode, "cell library: make a hierarchy node"},
    {kImportCellInit, ImportNature::kCode, "cell library: init_qn_sim"},
    {kImportCellSchedulePin, ImportNature::kCode, "cell library: schedule_pin"},
    {kImportCellExport, ImportNature::kCode, "cell library: export by name"},
    {kImportCellStart, ImportNature::kCode, "cell library: run from cell time 0"},
    {kImportCellRun, ImportNature::kCode, "cell library: run from a start time"},
    {kImportAssignImmediately, ImportNature::kCode, "_assign_immediately"},
    {kImportSubprogramSuspend, ImportNature::kCode, "_subprogram_suspend"},
    {kImportQuickNonEvent, ImportNature::kCode, "_quick_non_event"},
    {kImportAllocateEvent, ImportNature::kCode, "_allocate_event"},
    {kImportArrayCmp, ImportNature::kCode, "_array_cmp"},
    {kImportResume, ImportNature::kCode, "resume call at the start of a process procedure"},
    {kImportTmulR, ImportNature::kCode, "_tmul_r"},
    {kImportTdivR, ImportNature::kCode, "_tdiv_r"},
    {kImportTdivT, ImportNature::kCode, "_tdiv_t"},
    {kImportExpI, ImportNature::kCode, "_exp_i"},
    {kImportExpF, ImportNature::kCode, "_exp_f"},
    {kImportSavedStackPointer, ImportNature::kData, "saved stack pointer of the running process"},
    {kImportFrameSize, ImportNature::kData, "frame size of the running process"},
    {kImportRcontext, ImportNature::kData, "_rcontext, context pointer of the running process"},
};
static_assert(sizeof(kImportKinds) / sizeof(kImportKinds[0]) == kLastImportKind,
              "one description per import kind");

constexpr bool is_import_kind(int32_t kind) {
  return kind >= kFirstImportKind && kind <= kLastImportKind;
}
constexpr bool is_data_import(int32_t kind) {
  return kind == kImportThiswait || kind == kImportPrimedAssign || kind == kImportSavedStackPointer ||
         kind == kImportFrameSize || kind == kImportRcontext;
}

// ---------------------------------------------------------------------------
// The 67 runtime entries, in the order the code generator declares them.
// _tmpmark and _tmprelease let a loop give back the temporary memory of each
// iteration, so that a long loop runs in constant memory.
// _quick_schedule_array (model, destination, value, length, first element
// block, element block stride, base signal's block, base signal's value,
// transaction dependents) takes a zero-delay assignment of a whole byte
// array as one record of the cycle.
// A signature is: an optional '*' (reached through a kernel-table word, so
// declared as a pointer to the procedure), the name, then "(letters):result"
// for a procedure or ":letter" for a variable. Letters: v void, vp pointer,
// i int32, ip pointer to int32, c int8, cp byte pointer, r 32-bit float,
// t time (passed by address), a/ap _assign_t, w/wp _wait_t.
//
// Where the declared argument list and the kernel's routine differed, the
// list is the one the kernel reads: _allocate_event takes the value size,
// _cont_wait the resume address and the timed flag, _schedule_delayed
// (model, size, address, flag address, value), _readf (kind word, line,
// destination, GOOD address), and _image_i/_image_f the address of the value.
// ---------------------------------------------------------------------------
enum class EntryReach : uint8_t {
  kImport,          // a fixup of the entry's import kind
  kKernelWord,      // an indirect call through a kernel-table word
  kKernelValue,     // a value kept in the kernel table, read in place
  kInlineSequence,  // bytes the assembler lays in place of the call
  kCodeTemplate,    // a routine the assembler lays into the image
};

constexpr int32_t kNoTableOffset = -1;

struct RuntimeEntry {
  const char* name;
  const char* signature;
  EntryReach reach;
  int8_t params;         // parameter count; -1 for a variable
  int32_t import_kind;   // kImportNone when not reached by import
  int32_t table_offset;  // kernel-table byte offset, or kNoTableOffset
};

constexpr int32_t kRuntimeEntryCount = 67;

constexpr RuntimeEntry kRuntimeEntries[] = {
    {"_foreign_thunk", "_foreign_thunk(i,vp):vp", EntryReach::kImport, 2, kImportForeignThunk, kNoTableOffset},
    // The two frame sequences use kinds 24 and 25 for their addresses.
    {"_save_frame_instr", "_save_frame_instr():v", EntryReach::kInlineSequence, 0, kImportNone, kNoTableOffset},
    {"_resume_instr", "_resume_instr():v", EntryReach::kInlineSequence, 0, kImportNone, kNoTableOffset},
    {"_subprogram_suspend", "_subprogram_suspend():v", EntryReach::kImport, 0, kImportSubprogramSuspend, kNoTableOffset},
    {"_select_int", "_select_int(i,i,i):i", EntryReach::kInlineSequence, 3, kImportNone, kNoTableOffset},
    {"_tmul_i", "_tmul_i(t,t,i):v", EntryReach::kCodeTemplate, 3, kImportNone, kNoTableOffset},
    {"_tmul_r", "_tmul_r(t,t,r):v", EntryReach::kImport, 3, kImportTmulR, kNoTableOffset},
    {"_tdiv_i", "_tdiv_i(t,t,i):v", EntryReach::kCodeTemplate, 3, kImportNone, kNoTableOffset},
    {"_tdiv_r", "_tdiv_r(t,t,r):v", EntryReach::kImport, 3, kImportTdivR, kNoTableOffset},
    {"_tdiv_t", "_tdiv_t(t,t):i", EntryReach::kImport, 2, kImportTdivT, kNoTableOffset},
    {"_tadd", "_tadd(t,t,t):v", EntryReach::kCodeTemplate, 3, kImportNone, kNoTableOffset},
    {"_tsub", "_tsub(t,t,t):v", EntryReach::kCodeTemplate, 3, kImportNone, kNoTableOffset},
    {"_exp_i", "_exp_i(i,i):i", EntryReach::kImport, 2, kImportExpI, kNoTableOffset},
    // The call site gives _exp_f's result the type of its left operand (real).
    {"_exp_f", "_exp_f(r,i):i", EntryReach::kImport, 2, kImportExpF, kNoTableOffset},
    {"_mod", "_mod(i,i):i", EntryReach::kCodeTemplate, 2, kImportNone, kNoTableOffset},
    {"_rem", "_rem(i,i):i", EntryReach::kCodeTemplate, 2, kImportNone, kNoTableOffset},
    {"_memcpy", "_memcpy(vp,vp,i):v", EntryReach::kCodeTemplate, 3, kImportNone, kNoTableOffset},
    {"_array_shift", "*_array_shift(i,ip,ip,i,i):v", EntryReach::kKernelWord, 5, kImportNone, kKtArrayShift},
    {"_tmpmem", "*_tmpmem(i):vp", EntryReach::kKernelWord, 1, kImportNone, kKtTmpmem},
    {"_array_cmp", "_array_cmp(i,vp,i,vp,i,i):i", EntryReach::kImport, 6, kImportArrayCmp, kNoTableOffset},
    {"_do_std_wait", "*_do_std_wait(i,vp,vp):v", EntryReach::kKernelWord, 3, kImportNone, kKtDoStdWait},
    {"_thiswait", "_thiswait:wp", EntryReach::kImport, -1, kImportThiswait, kNoTableOffset},
    {"_quick_non_event", "_quick_non_event(vp):v", EntryReach::kImport, 1, kImportQuickNonEvent, kNoTableOffset},
    {"_allocate_event", "_allocate_event(i):cp", EntryReach::kImport, 1, kImportAllocateEvent, kNoTableOffset},
    {"_schedule_4_x", "*_schedule_4_x(vp):v", EntryReach::kKernelWord, 1, kImportNone, kKtSchedule4X},
    {"_schedule_delayed", "*_schedule_delayed(i,i,vp,vp,vp):v", EntryReach::kKernelWord, 5, kImportNone, kKtScheduleDelayed},
    {"_memcmp", "_memcmp(vp,vp,i):i", EntryReach::kCodeTemplate, 3, kImportNone, kNoTableOffset},
    {"_cont_wait", "*_cont_wait(i,i):v", EntryReach::kKernelWord, 2, kImportNone, kKtContWait},
    {"_do_sp_wait", "*_do_sp_wait(i,vp,vp):v", EntryReach::kKernelWord, 3, kImportNone, kKtDoSpWait},
    {"_quick_schedule_4_0", "_quick_schedule_4_0(i):v", EntryReach::kImport, 1, kImportQuickSchedule40, kNoTableOffset},
    {"_primed_assign", "_primed_assign:ap", EntryReach::kImport, -1, kImportPrimedAssign, kNoTableOffset},
    {"_assign_immediately", "_assign_immediately(i):v", EntryReach::kImport, 1, kImportAssignImmediately, kNoTableOffset},
    {"_readline", "*_readline(i,vp):v", EntryReach::kKernelWord, 2, kImportNone, kKtReadline},
    {"_readf", "*_readf(i,vp,vp,ip):v", EntryReach::kKernelWord, 4, kImportNone, kKtReadf},
    {"_writeline", "*_writeline(i,vp):v", EntryReach::kKernelWord, 2, kImportNone, kKtWriteline},
    {"_writef1", "*_writef1(i,vp,vp,i,i):v", EntryReach::kKernelWord, 5, kImportNone, kKtWritef},
    {"_writef2", "*_writef2(i,vp,vp,i,i,i):v", EntryReach::kKernelWord, 6, kImportNone, kKtWritef},
    {"_writef3", "*_writef3(i,vp,t,i,i,t):v", EntryReach::kKernelWord, 6, kImportNone, kKtWritef},
    {"_endline", "*_endline(vp):i", EntryReach::kKernelWord, 1, kImportNone, kKtEndline},
    {"_time_now", "_time_now:t", EntryReach::kKernelValue, -1, kImportNone, kKtTimeNow},
    {"_timeout", "_timeout:i", EntryReach::kKernelValue, -1, kImportNone, kKtTimeout},
    {"_assert_violation", "*_assert_violation(vp,vp,i,i):v", EntryReach::kKernelWord, 4, kImportNone, kKtAssertViolation},
    {"_getmem", "*_getmem(i):vp", EntryReach::kKernelWord, 1, kImportNone, kKtGetmem},
    {"_freemem", "*_freemem(vp):v", EntryReach::kKernelWord, 1, kImportNone, kKtFreemem},
    {"_halt", "*_halt(vp,i,i):v", EntryReach::kKernelWord, 3, kImportNone, kKtHalt},
    {"_open_file", "*_open_file(vp,i,vp):i", EntryReach::kKernelWord, 3, kImportNone, kKtOpenFile},
    {"_close_file", "*_close_file(i):i", EntryReach::kKernelWord, 1, kImportNone, kKtCloseFile},
    {"_read1", "*_read1(i,vp):v", EntryReach::kKernelWord, 2, kImportNone, kKtRead1},
    {"_read2", "*_read2(i,vp,ip):v", EntryReach::kKernelWord, 3, kImportNone, kKtRead2},
    {"_write", "*_write(i,vp):v", EntryReach::kKernelWord, 2, kImportNone, kKtWrite},
    {"_endfile", "*_endfile(i):i", EntryReach::kKernelWord, 1, kImportNone, kKtEndfile},
    {"_closefile93", "*_closefile93(i):v", EntryReach::kKernelWord, 1, kImportNone, kKtClosefile93},
    {"_openfile93a", "*_openfile93a(i,vp,i):v", EntryReach::kKernelWord, 3, kImportNone, kKtOpenfile93a},
    {"_openfile93b", "*_openfile93b(ip,i,vp,i):v", EntryReach::kKernelWord, 4, kImportNone, kKtOpenfile93b},
    {"_image_i", "*_image_i(vp,vp):vp", EntryReach::kKernelWord, 2, kImportNone, kKtImage},
    {"_image_f", "*_image_f(vp,vp):vp", EntryReach::kKernelWord, 2, kImportNone, kKtImage},
    {"_value_i", "*_value_i(vp,vp):i", EntryReach::kKernelWord, 2, kImportNone, kKtValueI},
    {"_value_f", "*_value_f(vp,vp):r", EntryReach::kKernelWord, 2, kImportNone, kKtValueF},
    {"_deallocate", "*_deallocate(vp):v", EntryReach::kKernelWord, 1, kImportNone, kKtDeallocate},
    {"_vital_glitch", "*_vital_glitch(vp,vp,cp,vp,t,i,i,i,i):v", EntryReach::kKernelWord, 9, kImportNone, kKtVitalGlitch},
    {"_vital_CD", "*_vital_CD(i,i,vp,i):t", EntryReach::kKernelWord, 4, kImportNone, kKtVitalCD},
    {"_vital_RRC", "*_vital_RRC(ip,vp,i,vp,t,i,vp,t,t,t,i,i,i,vp,i,i,i):v", EntryReach::kKernelWord, 17, kImportNone, kKtVitalRRC},
    {"_vital_SHC", "*_vital_SHC(ip,vp,i,vp,t,i,vp,t,t,t,t,t,i,i,vp,i,i,i):v", EntryReach::kKernelWord, 18, kImportNone, kKtVitalSHC},
    {"_vital_PPC", "*_vital_PPC(ip,vp,i,vp,t,t,t,t,i,vp,i,i,i):v", EntryReach::kKernelWord, 13, kImportNone, kKtVitalPPC},
    {"_tmpmark", "*_tmpmark():vp", EntryReach::kKernelWord, 0, kImportNone, kKtTmpmark},
    {"_tmprelease", "*_tmprelease(vp):v", EntryReach::kKernelWord, 1, kImportNone, kKtTmprelease},
    {"_quick_schedule_array", "*_quick_schedule_array(i,cp,cp,i,cp,i,cp,cp,ip):v", EntryReach::kKernelWord, 9, kImportNone,
     kKtQuickScheduleArray},
};
static_assert(sizeof(kRuntimeEntries) / sizeof(kRuntimeEntries[0]) == kRuntimeEntryCount,
              "the runtime interface has 67 entries");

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
// Runtime records. Generated code and the kernel read and write them in
// place, in one 32-bit address space: every address is 4 bytes, a time is
// two 32-bit words (low word first) aligned to 4, a REAL is a 32-bit float.
// ---------------------------------------------------------------------------
static_assert(sizeof(void*) == 4, "generated code and the kernel share 32-bit addresses");

// A 64-bit count of femtoseconds as generated code holds it.
struct TimeWords {
  uint32_t low;
  uint32_t high;
};
static_assert(sizeof(TimeWords) == 8 && alignof(TimeWords) == 4, "a time is two aligned words");

constexpr uint64_t time_value(TimeWords t) { return (uint64_t{t.high} << 32) | t.low; }
constexpr TimeWords make_time(uint64_t fs) {
  return TimeWords{static_cast<uint32_t>(fs), static_cast<uint32_t>(fs >> 32)};
}
// "Never": the all-ones time (no timeout, nothing pending).
constexpr uint64_t kTimeNever = ~uint64_t{0};

// Signal descriptor: what generated code holds for a signal port or a signal
// parameter instead of the signal's own variables.
struct _sd_t {
  void* address;         // the signal's value
  void* driver;          // the driver's value (the address transactions key on)
  void* sinfo;           // the signal-information block, or null (code 0)
  void* baseflag;        // flags byte of the base signal's block
  void* address2;        // second value address woken on an event
  int32_t* t_depends;    // transaction-dependents list (zero-terminated)
  int32_t requirements;  // the requirement code (shifted by 16 into a model word)
};
static_assert(sizeof(_sd_t) == 28, "_sd_t is 28 bytes");
static_assert(offsetof(_sd_t, address) == 0 && offsetof(_sd_t, driver) == 4 &&
                  offsetof(_sd_t, sinfo) == 8 && offsetof(_sd_t, baseflag) == 12 &&
                  offsetof(_sd_t, address2) == 16 && offsetof(_sd_t, t_depends) == 20 &&
                  offsetof(_sd_t, requirements) == 24,
              "_sd_t field offsets");

// Bounds of one array dimension.
struct _array_info_t {
  int8_t direction;  // 1 ascending, 0 descending; bytes 1-3 are padding
  int32_t left;
  int32_t right;
  int32_t length;  // number of elements, 0 for a null range
};
static_assert(sizeof(_array_info_t) == 16, "_array_info_t is 16 bytes");
static_assert(offsetof(_array_info_t, direction) == 0 && offsetof(_array_info_t, left) == 4 &&
                  offsetof(_array_info_t, right) == 8 && offsetof(_array_info_t, length) == 12,
              "_array_info_t field offsets");

// Value of an array whose type is not statically constrained: the data
// pointer, then the bounds held inline, one _array_info_t per dimension
// (declared with one; a value of n dimensions has 4 + 16 n bytes).
struct _uvect_t {
  void* data;
  _array_info_t info[1];
};
static_assert(sizeof(_uvect_t) == 20, "_uvect_t is 20 bytes");
static_assert(offsetof(_uvect_t, data) == 0 && offsetof(_uvect_t, info) == 4,
              "_uvect_t field offsets");
constexpr uint32_t uvect_size(uint32_t dimensions) {
  return 4 + dimensions * static_cast<uint32_t>(sizeof(_array_info_t));
}

// Wait descriptor: the first six fields of the kernel's process record;
// `_thiswait` points to the running one. The kernel's own fields follow.
struct _wait_t {
  int32_t flags;            // kWait* bits below
  int32_t code;             // where the process continues when resumed
  TimeWords time;             // the timeout: a delay from generated code, absolute once queued
  int32_t depends;          // address of the sensitivity array (signal value addresses, 0-ended)
  int32_t suspend_trailer;  // code address of the procedure's return path
  int32_t resume_header;    // code address of the procedure's resume sequence
};
static_assert(sizeof(_wait_t) == 28, "_wait_t is 28 bytes");
static_assert(offsetof(_wait_t, flags) == 0 && offsetof(_wait_t, code) == 4 &&
                  offsetof(_wait_t, time) == 8 && offsetof(_wait_t, depends) == 16 &&
                  offsetof(_wait_t, suspend_trailer) == 20 && offsetof(_wait_t, resume_header) == 24,
              "_wait_t field offsets");

enum WaitFlag : int32_t {
  kWaitTimed = 0x1,      // in the timeout list
  kWaitWaiting = 0x2,    // registered, may be woken
  kWaitFreeWoken = 0x4,  // the record goes back to its pool when woken
  kWaitPostponed = 0x8,  // a postponed process (set by generated code)
  kWaitSensitivityList = 0x10,  // a process with a sensitivity list (set by generated code)
  kWaitInFunction = 0x20,       // running a procedure called by a function (set by generated code)
};

// An immediate or zero-delay assignment: generated code fills the record
// `_primed_assign` points to, then calls _quick_schedule_4_0 or
// _assign_immediately. The kernel's update record starts with these fields.
struct _assign_t {
  int32_t model;       // model word (kModel* below)
  int32_t typesize;    // value size in bytes; 0 for a null transaction
  uint8_t* address;    // the driver's value
  uint8_t* flagaddr;   // the target's signal-information block
  uint8_t* baseflag;   // the base signal's block, or -1
  uint8_t* address2;   // second value address woken on an event, or -1
  uint8_t* value;      // the value, when it does not fit `dummy`
  int32_t dummy;       // the value itself when it is 4 bytes or less
  int32_t* depends;    // dependents list run on an event (zero-terminated)
};
static_assert(sizeof(_assign_t) == 36, "_assign_t is 36 bytes");
static_assert(offsetof(_assign_t, model) == 0 && offsetof(_assign_t, typesize) == 4 &&
                  offsetof(_assign_t, address) == 8 && offsetof(_assign_t, flagaddr) == 12 &&
                  offsetof(_assign_t, baseflag) == 16 && offsetof(_assign_t, address2) == 20 &&
                  offsetof(_assign_t, value) == 24 && offsetof(_assign_t, dummy) == 28 &&
                  offsetof(_assign_t, depends) == 32,
              "_assign_t field offsets");

// A scheduled transaction, from _allocate_event. The kernel's queue links
// (20 bytes) follow, and the value bytes start at kEventValueOffset.
struct _event_t {
  TimeWords time;          // the delay; the kernel adds the current time
  TimeWords step;          // period of a periodic stimulus, else 0
  int32_t pass;          // not used by the kernel
  int32_t model;         // model word
  int32_t typesize;      // value size in bytes; 0 for a null transaction
  uint8_t* value;        // the value (the inline area)
  uint8_t* address;      // the driver's value
  uint8_t* flagaddr;     // the target's signal-information block, or -1
  uint8_t* baseflag;     // the base signal's block, or -1
  uint8_t* resume_addr;  // second value address woken on an event, or -1
  int32_t* depends;      // run on an event (zero-terminated)
  int32_t* t_depends;    // run after every transaction (zero-terminated)
};
static_assert(sizeof(_event_t) == 56, "_event_t is 56 bytes");
static_assert(offsetof(_event_t, time) == 0 && offsetof(_event_t, step) == 8 &&
                  offsetof(_event_t, pass) == 16 && offsetof(_event_t, model) == 20 &&
                  offsetof(_event_t, typesize) == 24 && offsetof(_event_t, value) == 28 &&
                  offsetof(_event_t, address) == 32 && offsetof(_event_t, flagaddr) == 36 &&
                  offsetof(_event_t, baseflag) == 40 && offsetof(_event_t, resume_addr) == 44 &&
                  offsetof(_event_t, depends) == 48 && offsetof(_event_t, t_depends) == 52,
              "_event_t field offsets");

// Kernel links after the declared fields: previous and next in the time
// list, previous and next in the driver chain, the time-group node.
constexpr uint32_t kEventKernelLinksSize = 20;
// Where generated code stores the value of a scheduled transaction.
constexpr uint32_t kEventValueOffset = sizeof(_event_t) + kEventKernelLinksSize;
static_assert(kEventValueOffset == 76, "transaction values start at byte 76");

// Last-activity and last-event times kept for a signal (requirement code 2).
struct _timestamps_t {
  TimeWords last_active;
  TimeWords last_event;
};
static_assert(sizeof(_timestamps_t) == 16, "_timestamps_t is 16 bytes");
static_assert(offsetof(_timestamps_t, last_active) == 0 && offsetof(_timestamps_t, last_event) == 8,
              "_timestamps_t field offsets");

// ---------------------------------------------------------------------------
// Model word: written by generated code into the `model` field of _assign_t
// and _event_t; the kernel decides preemption, events and bookkeeping by it.
// ---------------------------------------------------------------------------
enum ModelBit : int32_t {
  kModelTransport = 0x1,     // transport delay; inertial when clear
  kModelZeroDelay = 0x2,     // no after clause
  kModelNull = 0x4,          // null transaction (no value)
  kModelMultiElement = 0x8,  // element of a waveform of several elements
  kModelDriver = 0x10,       // target is a driver signal of a resolved signal
  kModelPeriodic = 0x100,    // added by the kernel to a periodic stimulus
  kModelWholeArray = 0x200,  // added by the kernel: one update record holds a whole byte array
  kModelRejected = 0x400,    // added by the kernel: a zero-delay update that a later inertial assignment rejected
};
constexpr int kModelRequirementShift = 16;  // bits 16-18: the requirement code
constexpr int32_t kModelRequirementMask = 0x7 << kModelRequirementShift;

constexpr int32_t model_requirement(int32_t model) {
  return (model & kModelRequirementMask) >> kModelRequirementShift;
}

// ---------------------------------------------------------------------------
// Requirement code: what a signal keeps besides its value, bits 17-19 of
// the signal symbol's flags word, 0 to 7, an OR of these.
// ---------------------------------------------------------------------------
enum RequirementBit : int32_t {
  kRequireFlags = 1,       // a flags byte (event and active flags)
  kRequireTimestamps = 2,  // last_active and last_event
  kRequireLastValue = 4,   // a copy of the previous value
};

// Bits of a signal symbol's flags word set while the design is read.
constexpr int kUsageRequirementShift = 17;
constexpr uint32_t kUsageRequirementMask = 0x7u << kUsageRequirementShift;  // 0xE0000
enum SignalUsageFlag : uint32_t {
  kUsageRequireFlags = 0x20000,
  kUsageRequireTimestamps = 0x40000,
  kUsageRequireLastValue = 0x80000,
  kUsageDriven = 0x100000,
  kUsageMultiplyDriven = 0x200000,
  kUsageRead = 0x400000,
  kUsageDescriptor = 0x800000,  // bit 23: generated code reaches it through an _sd_t
};

constexpr int32_t usage_requirement(uint32_t flags) {
  return static_cast<int32_t>((flags & kUsageRequirementMask) >> kUsageRequirementShift);
}

// Signal-information header by requirement code (the last value, bit 4,
// follows the header at the value's own alignment and plays no part here).
constexpr int32_t kSinfoSizeTable[8] = {0, 1, 16, 20, 0, 1, 16, 20};
constexpr int32_t kSinfoFlagsOffTable[8] = {0, 0, 0, 0, 0, 0, 0, 0};
constexpr int32_t kSinfoLastActiveTable[8] = {0, 1, 0, 4, 0, 1, 0, 4};
constexpr int32_t kSinfoLastEventTable[8] = {0, 1, 8, 12, 0, 1, 8, 12};

// Offset of a scalar signal's last value in its block, for a code with the
// last-value bit: the header size rounded up to the value's alignment.
constexpr int32_t sinfo_last_value_offset(int32_t code, int32_t value_align) {
  return (kSinfoSizeTable[code & 7] + value_align - 1) / value_align * value_align;
}

// Bits of a signal's flags byte.
enum SignalFlagBit : uint8_t {
  kSignalActive = 0x1,    // active in this cycle
  kSignalEvent = 0x2,     // event in this cycle
  kSignalDriverOn = 0x8,  // driver on (models with kModelDriver)
};

// ---------------------------------------------------------------------------
// Kernel state word, read by both front ends after every kernel request.
// ---------------------------------------------------------------------------
enum KernelState : int32_t {
  kStateRunning = 0,
  kStateReady = 1,
  kStateHalted = 2,
  kStateDefunct = 6,   // after a fatal error: load or initialise again
  kStateComplete = 7,  // nothing left to simulate
};

// Reasons of _halt, the run-time checks of generated code. Index, slice and
// value failures end the running process too; with kHaltEndsProcess added,
// any reason does.
enum HaltReason : int32_t {
  kHaltCase = 0,
  kHaltSelected = 1,
  kHaltSliceRange = 2,
  kHaltIndex = 3,
  kHaltLengthMismatch = 4,
  kHaltValueRange = 5,
  kHaltWaveformOrder = 6,  // waveform elements not in ascending order of time
  kHaltMissingReturn = 7,  // a function reached its end without a return statement
  kHaltNullAccess = 8,     // the object of a null access value named
  kHaltOutOfMemory = 9,    // _getmem gave no block: the run ends as out of memory, at the statement
  kHaltEndsProcess = 0x100,
};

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

// Process resume tail: a 4-byte slot (left zero: the kernel keeps the resume
// address in the process record, since code pages are not writable), a copy
// of the resume header, then mov eax, [slot] (8B 05 addr32) and call resume
// (E8 rel32).
constexpr uint32_t kResumeSlotSize = 4;
constexpr uint8_t kResumeLoadSlot[] = {0x8B, 0x05};
constexpr uint8_t kResumeCall = 0xE8;

}  // namespace kernel_abi

#endif  // KERNEL_SHARED_KERNEL_ABI_H
