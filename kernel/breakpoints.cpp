/*
 * Stops a process of the design at chosen code addresses and later continues it as if nothing had
 * happened. Planting swaps five bytes of code for a call and keeps the originals in the patch
 * table; the call leads through trap_BP to breakpoint_trapped, which copies the process stack and
 * the kernel words aside. resume_from_breakpoint puts them back and leaves through a trampoline,
 * so the trap can stay planted while the instructions it displaced still run. The patch table, the
 * stopped process and the follow breakpoints are simulation state, while the user's list is in the
 * session part. An address has to pass can_patch before it is planted.
 */
#include "breakpoints.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <string>

#include "asm_got.h"
#include "exec_memory.h"
#include "hooks.h"
#include "image_format.h"
#include "image_loader.h"
#include "instruction_length.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "name_table.h"
#include "process.h"
#include "process_stack.h"
#include "run_loop.h"
#include "source_lines.h"
#include "step_planning.h"

extern "C" {
// Called from trap_BP with the address of the saved x87 state, the lowest part of the saved
// context. It has to return normally, as trap_BP then leaves the process stack itself.
void breakpoint_trapped(uint32_t sp);
void continue_stopped_context();
// The stack pointer of the context continue_stopped_context restores; the
// routine reads it by symbol, so it stays outside the simulation state.
uint32_t stopped_context_sp = 0;
}

// The trap and its way back. trap_BP is entered by the call planted in the
// code, on the process stack: it saves the flags, the eight general
// registers and the whole x87 state below the return address, and lets
// breakpoint_trapped keep that stack aside. It then leaves as the process
// procedure would at a wait: through the return address at the top of the
// process stack, into run_on_process_stack. continue_stopped_context runs
// through run_on_process_stack too, once the stack is back in place, and
// returns through the saved context to the trampoline.
asm("    .pushsection .text\n" KERNEL_ASM_LOAD_GOT_MACRO R"(

    .globl trap_BP
    .type trap_BP, @function
trap_BP:
    pushfl
    pushal
    subl $108, %esp
    fnsave (%esp)
    fldcw (%esp)
    cld
    movl %esp, %eax
    pushl %eax
    call breakpoint_trapped@PLT
    LOAD_GOT %ecx
    movl coroutine_state@GOTOFF+12(%ecx), %esp
    subl $4, %esp
    ret
    .size trap_BP, .-trap_BP

    .globl continue_stopped_context
    .type continue_stopped_context, @function
continue_stopped_context:
    LOAD_GOT %ecx
    movl stopped_context_sp@GOTOFF(%ecx), %esp
    frstor (%esp)
    addl $108, %esp
    popal
    popfl
    ret
    .size continue_stopped_context, .-continue_stopped_context

    .purgem LOAD_GOT
    .popsection
)");

namespace {

// One opcode byte and a four-byte displacement: the length of the planted call, and so also the
// distance from the patched address to the return address it pushes.
constexpr size_t kPatchSize = breakpoint_patch_size;
// What trap_BP pushes below the return address: x87 state, eight registers,
// the flags.
constexpr uint32_t kFpuStateSize = 108;
// pushal leaves edi lowest, then esi, then ebp, so ebp is two words above the x87 state: 108 + 8 =
// 116. Changing the order of the pushes in trap_BP changes this offset.
constexpr uint32_t kSavedEbp = kFpuStateSize + 8;
// Above the x87 state come 32 bytes of registers and 4 of flags, which puts the return address of
// the planted call at 108 + 32 + 4 = 144.
constexpr uint32_t kReturnSlot = kFpuStateSize + 32 + 4;
// Has to hold the moved instructions and the five-byte jump behind them, which leaves at most 59
// bytes for the instructions.
constexpr size_t kTrampolineSize = 64;

breakpoint_part& state() { return sim_state().breakpoints; }
std::list<named_breakpoint>& user_breakpoints() { return sim_state().session.user_breakpoints; }

uint8_t* at(uint32_t address) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)); }
uint32_t address_of(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// The image holds its data first and its code behind it, so code addresses run from code_low up
// to, but not including, code_high.
uint32_t code_low() { return address_of(image_base()) + image_data_size(); }
uint32_t code_high() { return address_of(image_base()) + image_size(); }

void write_trap_call(uint32_t address) {
    // A near call counts its displacement from the instruction after it. With trap_BP at 0x5000
    // and the patch at 0x3000 it is 0x5000 - 0x3005 = 0x1FFB; a target below the patch works too,
    // through 32-bit wraparound.
    const uint32_t displacement = address_of(reinterpret_cast<void*>(&trap_BP)) - (address + kPatchSize);
    uint8_t call[kPatchSize] = {0xE8};
    memcpy(call + 1, &displacement, 4);
    write_image_code(at(address), call, kPatchSize);
}

void restore_code(uint32_t address, const code_patch& p) { write_image_code(at(address), p.saved, kPatchSize); }

// The instructions at `address` as they would be copied to the trampoline.
bool relocate_from(uint32_t address, uint32_t to, std::vector<uint8_t>* out, size_t* taken) {
    uint8_t code[32] = {};
    // Near the end of the image fewer than 32 bytes are left to read. The rest of the buffer stays
    // zero, and the test of *taken against n refuses an instruction that would run into that
    // padding.
    const uint32_t n = code_high() - address < sizeof code ? code_high() - address : sizeof code;
    read_original_code(address, code, n);
    return relocate_instructions(code, address, to, kPatchSize, out, taken) && *taken <= n;
}

// Whether a trap call fits at the address. An address already patched is accepted, since plant
// then only raises a count. Otherwise the five bytes must lie within the code, touch no other
// patch and consist of instructions that can be moved. With a patch at 0x1000, 0x1003 is refused
// because the patch reaches up to 0x1005, while 0x1005 itself is not an overlap.
bool can_patch(uint32_t address) {
    if (!image_base() || address < code_low() || address > code_high() - kPatchSize) return false;
    if (state().patches.count(address)) return true;
    auto next = state().patches.lower_bound(address);
    if (next != state().patches.end() && next->first < address + kPatchSize) return false;
    if (next != state().patches.begin() && std::prev(next)->first + kPatchSize > address) return false;
    std::vector<uint8_t> copy;
    size_t taken;
    // A trial run whose copy is thrown away. Before the first stop there is no trampoline yet, so
    // the address itself serves as the destination.
    return relocate_from(address, address_of(state().trampoline ? state().trampoline : at(address)), &copy, &taken);
}

// Counts one more owner of the patch, a user breakpoint or a follow breakpoint; only the first
// owner changes the code. Each call needs a matching unplant with the same `user` value.
void plant(uint32_t address, bool user) {
    code_patch& p = state().patches[address];
    if (p.users + p.follows == 0) {
        // Has to come before the trap call is written. As can_patch refuses overlaps, these bytes
        // are the design's own and not part of another trap.
        memcpy(p.saved, at(address), kPatchSize);
        write_trap_call(address);
    }
    (user ? p.users : p.follows)++;
}

// Gives back one owner's count; the code stays patched while another owner remains. An address
// without a patch is ignored.
void unplant(uint32_t address, bool user) {
    auto it = state().patches.find(address);
    if (it == state().patches.end()) return;
    code_patch& p = it->second;
    (user ? p.users : p.follows)--;
    if (p.users + p.follows > 0) return;
    // A lifted patch already has the original bytes in the image, so only its entry has to go.
    if (!p.lifted) restore_code(address, p);
    state().patches.erase(it);
}

std::string position_name(const char* file, int32_t line) {
    char number[16];
    snprintf(number, sizeof number, "%d", line);
    return std::string(file) + ":" + number;
}

// Cuts the text to fit and always ends it with a null character; with a size of zero nothing is
// written.
void copy_out(const std::string& text, char* out, size_t out_size) {
    if (out_size == 0) return;
    snprintf(out, out_size, "%s", text.c_str());
}

named_breakpoint* user_breakpoint_at(uint32_t address) {
    for (named_breakpoint& b : user_breakpoints())
        if (b.address == address) return &b;
    return nullptr;
}

// Makes the trampoline continue the stopped process at `address`: the
// displaced instructions and a jump back past them when a breakpoint is
// still there, else a jump straight to the address.
void build_trampoline(uint32_t address) {
    // Mapped at the first resume and then reused, its contents rewritten each time.
    if (!state().trampoline) {
        state().trampoline = static_cast<uint8_t*>(map_executable(kTrampolineSize));
        if (!state().trampoline) fatal_out_of_memory();
    }
    std::vector<uint8_t> code;
    size_t taken = 0;
    auto it = state().patches.find(address);
    if (it != state().patches.end()) {
        code_patch& p = it->second;
        // The patch is normally still lifted from the stop. It is not when the breakpoint was
        // removed and added again while the process was stopped, which planted a fresh trap.
        if (!p.lifted) restore_code(address, p);
        if (!relocate_from(address, address_of(state().trampoline), &code, &taken) || code.size() + 5 > kTrampolineSize)
            sim_fatal("S0001 : Internal error: trap_BP");
        // Arms the breakpoint again before the process continues, so the next pass through this
        // address stops too; the process itself gets past it by running the moved copy.
        write_trap_call(address);
        p.lifted = false;
    }
    const uint32_t jump = address_of(state().trampoline) + static_cast<uint32_t>(code.size());
    // The jump goes to the first instruction that was not moved. With the trampoline at 0x9000, 6
    // bytes taken from 0x3000 and a copy of 7 bytes, the jump is at 0x9007 and the displacement is
    // 0x3006 - 0x900C, wrapped to 32 bits. Without a patch nothing is taken or copied, and the
    // jump leads straight to the address.
    const uint32_t displacement = (address + static_cast<uint32_t>(taken)) - (jump + 5);
    code.push_back(0xE9);
    for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>(displacement >> (8 * i)));
    patch_code(state().trampoline, code.data(), code.size());
}

}  // namespace

bool stopped_process::read_word(uint32_t address, uint32_t* word) const {
    // All four bytes must lie in the copy: with 200 bytes kept, the word at sp + 196 is the last
    // that can be read.
    if (address < sp || address - sp + 4 > stack.size()) return false;
    memcpy(word, stack.data() + (address - sp), 4);
    return true;
}

// Taken from the registers that trap_BP pushed; 0 when the copy does not hold that word.
uint32_t stopped_process::frame_pointer() const {
    uint32_t ebp = 0;
    read_word(sp + kSavedEbp, &ebp);
    return ebp;
}

void read_original_code(uint32_t address, uint8_t* out, size_t n) {
    // Copies the image as it stands, traps included. The loop then starts at address - 4, since a
    // patch that begins there still has its last byte at the address.
    memcpy(out, at(address), n);
    // Overlay the saved bytes of every patch that the range touches.
    for (auto it = state().patches.lower_bound(address >= kPatchSize ? address - kPatchSize + 1 : 0);
         it != state().patches.end() && it->first < address + n; ++it) {
        // The image has the original bytes here already.
        if (it->second.lifted) continue;
        for (size_t i = 0; i < kPatchSize; ++i) {
            const uint32_t a = it->first + static_cast<uint32_t>(i);
            // Only the overlap is replaced. Reading 4 bytes at 0x1002 with a patch at 0x1000 takes
            // saved[2] to saved[4] into out[0] to out[2]; out[3] keeps the image's byte.
            if (a >= address && a < address + n) out[a - address] = it->second.saved[i];
        }
    }
}

// Runs on the process stack that it copies. It finds the patch from the return address, records
// which breakpoint was hit and stores all that resume_from_breakpoint needs.
extern "C" void breakpoint_trapped(uint32_t sp) {
    uint32_t return_address;
    memcpy(&return_address, at(sp + kReturnSlot), 4);
    // The call pushed the address behind itself: a trap at 0x3000 leaves 0x3005 on the stack.
    const uint32_t address = return_address - kPatchSize;
    auto it = state().patches.find(address);
    if (it == state().patches.end() || it->second.lifted) sim_fatal("S0001 : Internal error: trap_BP");
    // When a follow breakpoint and a user breakpoint share the address, the follow breakpoint
    // gives the name that is reported.
    const named_breakpoint* hit = nullptr;
    for (const named_breakpoint& b : state().follow_breakpoints)
        if (!hit && b.address == address) hit = &b;
    if (!hit) hit = user_breakpoint_at(address);
    if (!hit) sim_fatal("S0001 : Internal error: trap_BP");
    state().last_hit = hit->name;
    restore_code(address, it->second);
    // Tells unplant, read_original_code and build_trampoline that the trap is out of the code
    // while the entry and its counts remain.
    it->second.lifted = true;

    state().stopped.address = address;
    state().stopped.sp = sp;
    // The copy starts at the saved context and ends at the top of the stack, so it holds the
    // registers and flags as well as the process's frames.
    state().stopped.stack.assign(at(sp), at(coroutine_state.stack_top));
    state().stopped.process = _thiswait;
    state().stopped.context = _rcontext;
    state().stopped.saved_sp = coroutine_state.saved_sp;
    state().stopped.frame_size = coroutine_state.frame_size;
    state().stopped.saved_stack_size = get_kernel_word(kernel_abi::kKtSavedStackSize);
    state().stopped.saved_stack_pointer = get_kernel_word(kernel_abi::kKtSavedStackPointer);
    state().stopped.timeout = get_kernel_word(kernel_abi::kKtTimeout);
    state().is_stopped = true;
    run_state().stop_flag = 1;
}

void resume_from_breakpoint() {
    if (!state().is_stopped) return;
    // Cleared before the process runs, because it can reach another breakpoint before
    // run_on_process_stack returns; clearing it afterwards would lose that new stop.
    state().is_stopped = false;
    build_trampoline(state().stopped.address);
    _thiswait = state().stopped.process;
    _rcontext = state().stopped.context;
    coroutine_state.saved_sp = state().stopped.saved_sp;
    coroutine_state.frame_size = state().stopped.frame_size;
    set_kernel_word(kernel_abi::kKtSavedStackSize, state().stopped.saved_stack_size);
    set_kernel_word(kernel_abi::kKtSavedStackPointer, state().stopped.saved_stack_pointer);
    set_kernel_word(kernel_abi::kKtTimeout, state().stopped.timeout);
    // The design's own address is recorded, not the trampoline's, although execution goes through
    // the trampoline first.
    run_state().current_code_address.store(state().stopped.address, std::memory_order_relaxed);
    memcpy(at(state().stopped.sp), state().stopped.stack.data(), state().stopped.stack.size());
    const uint32_t target = address_of(state().trampoline);
    // Has to follow the copy above, which brings back the old return address. The final ret of
    // continue_stopped_context then enters the trampoline with registers and flags already
    // restored.
    memcpy(at(state().stopped.sp + kReturnSlot), &target, 4);
    stopped_context_sp = state().stopped.sp;
    run_on_process_stack(address_of(reinterpret_cast<void*>(&continue_stopped_context)));
    _thiswait = nullptr;
}

bool stopped_at_breakpoint() { return state().is_stopped; }
const stopped_process* stopped_state() { return state().is_stopped ? &state().stopped : nullptr; }
const char* last_breakpoint_hit() { return state().last_hit.c_str(); }

int add_breakpoint(const char* position, char* out, size_t out_size) {
    int32_t line = 0;
    const uint32_t address = position_to_address(position, &line);
    // The last colon separates the line number, so a file name may itself contain colons.
    const char* colon = strrchr(position, ':');
    if (address == ~uint32_t(0) || !colon) {
        copy_out("error:-1", out, out_size);
        return 0;
    }
    // Adding a breakpoint twice gives the existing name and takes no second count, so one removal
    // is enough.
    if (named_breakpoint* existing = user_breakpoint_at(address)) {
        copy_out(existing->name, out, out_size);
        return 1;
    }
    if (!can_patch(address)) {
        copy_out("error:-1", out, out_size);
        return 0;
    }
    // Named with the file's name as the design has it, however it was typed.
    const std::string name = position_name(name_of_id(id_of_name(std::string(position, colon).c_str())), line);
    plant(address, true);
    user_breakpoints().push_front({name, address});
    copy_out(name, out, out_size);
    return 1;
}

int remove_breakpoint(const char* name) {
    for (auto it = user_breakpoints().begin(); it != user_breakpoints().end(); ++it) {
        if (it->name != name) continue;
        // An entry with address 0 has no patch planted and only its name is dropped. Removal also
        // works while the process is stopped here: build_trampoline then finds no patch and jumps
        // straight back.
        if (it->address) unplant(it->address, true);
        user_breakpoints().erase(it);
        return 1;
    }
    return 0;
}

bool find_breakpoint(const char* name) {
    for (const named_breakpoint& b : user_breakpoints())
        if (b.name == name) return true;
    return false;
}

// Every entry pushed here holds one follow count, even when an address is planted twice, so
// remove_follow_breakpoints has to go through the whole list.
bool plant_follow_breakpoint(uint32_t address, int32_t line, const char* file) {
    if (!can_patch(address)) return false;
    plant(address, false);
    state().follow_breakpoints.push_front({position_name(file, line), address});
    return true;
}

void remove_follow_breakpoints() {
    // A user breakpoint at the same address keeps its own count, so its trap stays in the code.
    for (const named_breakpoint& b : state().follow_breakpoints) unplant(b.address, false);
    state().follow_breakpoints.clear();
}

std::vector<std::pair<uint32_t, std::string>> follow_breakpoint_list() {
    std::vector<std::pair<uint32_t, std::string>> list;
    // New entries go to the front of the list, so walking it backwards gives the oldest first.
    for (auto b = state().follow_breakpoints.rbegin(); b != state().follow_breakpoints.rend(); ++b)
        list.emplace_back(b->address, b->name);
    return list;
}

void current_position(char* out, size_t out_size) {
    uint32_t address;
    // A stopped process comes before the run list, as it is the one that continues first.
    if (state().is_stopped)
        address = state().stopped.address;
    else if (!process_state().run_list.empty())
        address = process_state().run_list.first->code;
    else
        return copy_out("error:-1", out, out_size);
    int32_t line;
    const char* file;
    int kind;
    if (!code_to_line(address, &line, &file, &kind)) return copy_out("error:-1", out, out_size);
    if (kind == image_format::kStmtNegatedLine) line = -line;
    copy_out(position_name(file, line), out, out_size);
}

void step_source(int into) {
    uint32_t start;
    const stopped_process* stack = nullptr;
    if (state().is_stopped) {
        start = state().stopped.address;
        stack = &state().stopped;
    } else {
        // With no process due, the kernel first moves on to the next one that will run, so that
        // the step has a starting point; if there is still none, nothing happens.
        if (process_state().run_list.empty()) advance_to_next_process();
        if (process_state().run_list.empty()) return;
        start = process_state().run_list.first->code;
    }
    bool planted = false;
    // If planning the step fails part way, some follow breakpoints may already be planted; they
    // are taken out before the state is marked defunct.
    if (!run_with_recovery_point([&] { planted = set_follow_BPs(into != 0, start, stack); })) {
        remove_follow_breakpoints();
        run_state().kernel_state = kernel_abi::kStateDefunct;
        return;
    }
    const sim_time forever = time_never;
    // A step into goes to the next statement of any process: the process
    // runs on its own, and when it waits before reaching a follow
    // breakpoint, the step ends where the next process to run resumes.
    if (planted && !into) {
        run_kernel(&forever);
    } else {
        // Also used for a step over for which no follow breakpoint could be planted. The flag is
        // set only around this run, so later runs are not steps.
        run_state().step_flag = true;
        run_kernel(&forever);
        run_state().step_flag = false;
    }
    // The traps of a step last for that step only, whether or not one of them was hit.
    remove_follow_breakpoints();
    // When a step into ends with no process stopped and an empty run list, this finds the next
    // process, so that current_position has a place to report.
    if (into && !state().is_stopped && run_state().kernel_state == kernel_abi::kStateReady &&
        process_state().run_list.empty())
        advance_to_next_process();
}

// The patches live in the image that goes with the state.
breakpoint_part::~breakpoint_part() {
    if (trampoline) unmap_executable(trampoline, kTrampolineSize);
}

void replant_user_breakpoints(int restart) {
    if (!restart) {
        // Each planted entry gives back its user count before the list is cleared; otherwise its
        // trap would stay in the code with no name to report.
        for (const named_breakpoint& b : user_breakpoints())
            if (b.address) unplant(b.address, true);
        user_breakpoints().clear();
        return;
    }
    for (auto it = user_breakpoints().begin(); it != user_breakpoints().end();) {
        int32_t line;
        // An entry that still has an address keeps it along with its patch; one with address 0 is
        // looked up again by its "file:line" name.
        const uint32_t address = it->address ? it->address : position_to_address(it->name.c_str(), &line);
        if (it->address || (address != ~uint32_t(0) && can_patch(address))) {
            if (!it->address) plant(address, true);
            it->address = address;
            ++it;
        } else {
            // A name that leads to no code, or to code that cannot take a trap, loses its
            // breakpoint; erase gives the next entry, so the loop goes on without skipping any.
            it = user_breakpoints().erase(it);
        }
    }
}
