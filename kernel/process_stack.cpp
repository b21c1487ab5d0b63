/*
 * Runs process procedures on one separately mapped stack and lets a subprogram deep inside one
 * wait and continue later. run_on_process_stack stores the kernel's esp and switches over; a plain
 * return or abandon_process switches back through that stored value. At a wait, _do_sp_wait has
 * save_stack copy the frames into the process record before _subprogram_suspend drops them; later
 * resume_call has restore_stack copy them back and jumps into the subprogram. The steps share
 * coroutine_state and _thiswait, and init_process_stack must come before the first switch. One
 * word holds the kernel's esp, so runs cannot nest.
 */
#include "process_stack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asm_got.h"
#include "assertions.h"
#include "hooks.h"
#include "kernel_state.h"
#include "kernel_memory.h"
#include "process.h"

// The process stack is mapped once per program and the routines below reach
// these words by symbol (generated code by their import addresses): they
// stay outside the simulation state.
coroutine_words coroutine_state;

static_assert(offsetof(coroutine_words, saved_sp) == 0, "the routines below use these offsets");
static_assert(offsetof(coroutine_words, frame_size) == 4, "");
static_assert(offsetof(coroutine_words, base_frame) == 8, "");
static_assert(offsetof(coroutine_words, stack_top) == 12, "");
static_assert(offsetof(coroutine_words, kernel_sp) == 16, "");
static_assert(offsetof(coroutine_words, suspend_frame) == 20, "");
static_assert(offsetof(coroutine_words, resume_address) == 24, "");
// _subprogram_suspend moves the word at 4 to 76 and puts the word at 24, plus 4, in its place, so
// the next resume enters the process's tail first and resume_call then picks up 76.
static_assert(offsetof(process_record, code) == 4 && offsetof(process_record, suspend_trailer) == 20 &&
                  offsetof(process_record, resume_header) == 24 && offsetof(process_record, saved_regs) == 64 &&
                  offsetof(process_record, subprogram_resume) == 76,
              "the routines below use these offsets");
// One testl with 0x30 covers both flags, 0x10 | 0x20.
static_assert(kernel_abi::kWaitSensitivityList == 0x10 && kernel_abi::kWaitInFunction == 0x20,
              "_do_sp_wait tests flags 0x10 and 0x20");
static_assert(kernel_abi::kKtSavedStackSize == 80, "resume_call reads the saved size at +80");

// The routines that move between the kernel's stack and the process stack.
// They reach the kernel's data through the global offset table so that the
// programs stay position independent.
asm("    .pushsection .text\n" KERNEL_ASM_LOAD_GOT_MACRO R"(

# void run_on_process_stack(uint32_t code)
    .globl run_on_process_stack
    .type run_on_process_stack, @function
run_on_process_stack:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    LOAD_GOT %ecx
    movl 8(%ebp), %eax
    movl %esp, coroutine_state@GOTOFF+16(%ecx)
    movl coroutine_state@GOTOFF+12(%ecx), %esp
    call *%eax
.Lback_in_kernel:
    LOAD_GOT %ecx
    movl coroutine_state@GOTOFF+16(%ecx), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .size run_on_process_stack, .-run_on_process_stack

# void abandon_process(): the running process ends where it is: the kernel
# goes on where run_on_process_stack returns. The x87 registers the process
# left in use are freed.
    .globl abandon_process
    .type abandon_process, @function
abandon_process:
    emms
    jmp .Lback_in_kernel
    .size abandon_process, .-abandon_process

# void _do_sp_wait(address, depends, timeout): its own frame is the suspend
# frame; the stack above its 12 bytes of arguments is saved, then it goes on
# as _do_std_wait with the same arguments. In a process with a sensitivity
# list (flag 0x10 of its record) and in a procedure called by a function
# (flag 0x20) a procedure may not wait: the design halts.
    .globl _do_sp_wait
    .type _do_sp_wait, @function
_do_sp_wait:
    pushl %ebp
    movl %esp, %ebp
    LOAD_GOT %ecx
    movl _thiswait@GOTOFF(%ecx), %eax
    testl $0x30, (%eax)
    jz 1f
    call wait_not_allowed@PLT
1:
    movl %ebp, coroutine_state@GOTOFF+20(%ecx)
    pushl $12
    call save_stack@PLT
    addl $4, %esp
    popl %ebp
    jmp _do_std_wait@PLT
    .size _do_sp_wait, .-_do_sp_wait

# void _subprogram_suspend(): drop every frame down to the process frame,
# keep the subprogram's resume address in the process record, continue the
# process at its resume tail next time and leave the process procedure
# through its trailer.
    .globl _subprogram_suspend
    .type _subprogram_suspend, @function
_subprogram_suspend:
    LOAD_GOT %ecx
    movl _thiswait@GOTOFF(%ecx), %eax
    movl %ebx, 64(%eax)
    movl %esi, 68(%eax)
    movl %edi, 72(%eax)
    movl coroutine_state@GOTOFF+8(%ecx), %ebp
    movl coroutine_state@GOTOFF(%ecx), %esp
    movl 4(%eax), %ecx
    movl %ecx, 76(%eax)
    movl 24(%eax), %edx
    addl $4, %edx
    movl %edx, 4(%eax)
    jmp *20(%eax)
    .size _subprogram_suspend, .-_subprogram_suspend

# resume_call: entered from the resume tail (which loads its unused slot
# word into eax) with the process frame rebuilt at B; the resume address is
# the one _subprogram_suspend kept in the process record. The saved frames
# go back below B, then the waiting subprogram continues with its registers.
    .globl resume_call
    .type resume_call, @function
resume_call:
    LOAD_GOT %ecx
    movl _thiswait@GOTOFF(%ecx), %eax
    movl 76(%eax), %eax
    movl %eax, coroutine_state@GOTOFF+24(%ecx)
    movl coroutine_state@GOTOFF+8(%ecx), %ebp
    movl kernel_table@GOTOFF(%ecx), %edx
    movl %ebp, %esp
    subl 80(%edx), %esp
    call restore_stack@PLT
    LOAD_GOT %ecx
    movl _thiswait@GOTOFF(%ecx), %eax
    movl 64(%eax), %ebx
    movl 68(%eax), %esi
    movl 72(%eax), %edi
    movl coroutine_state@GOTOFF+24(%ecx), %eax
    popl %ebp
    jmp *%eax
    .size resume_call, .-resume_call

    .purgem LOAD_GOT
    .popsection
)");

namespace {

// Both bounds are 0 until the stack is mapped, which makes the guard range empty.
uintptr_t stack_guard_low = 0;
uintptr_t stack_guard_high = 0;

// Callers carry on as if their check had passed, so this must not return.
[[noreturn]] void broken_stack(const char* routine) {
    static char text[80];
    snprintf(text, sizeof text, "S0001 : Internal error: %s", routine);
    sim_fatal(text);
}

}  // namespace

// A non-zero stack_top marks the stack as mapped, so repeated calls do nothing. For a block at
// 0x10000000 and 4096-byte pages, the guard ends at 0x10001000, the top is 0x10801000 and the base
// frame is 0x10800FF8.
void init_process_stack() {
    if (coroutine_state.stack_top) return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    void* block = mmap(nullptr, process_stack_bytes + page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) fatal_out_of_memory();
    // The lowest page stays inaccessible: a process that runs off the stack
    // faults there instead of overwriting other memory.
    mprotect(block, page, PROT_NONE);
    stack_guard_low = reinterpret_cast<uintptr_t>(block);
    stack_guard_high = stack_guard_low + page;
    const uint32_t top = static_cast<uint32_t>(stack_guard_high + process_stack_bytes);
    coroutine_state.stack_top = top;
    // run_on_process_stack calls the process with esp at the top: the call
    // pushes the return address and the prologue the caller's frame pointer.
    coroutine_state.base_frame = top - 8;
}

bool in_process_stack_guard(uintptr_t address) {
    return address >= stack_guard_low && address < stack_guard_high;
}

// The top itself counts as inside, since esp equals it just before the process is called.
bool on_process_stack(uintptr_t address) {
    return address >= stack_guard_high && address <= coroutine_state.stack_top;
}

// The address of its own frame tells which stack is in use. On the process stack control does not
// come back, and no destructors of the frames left behind run.
void leave_failed_process() {
    if (on_process_stack(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)))) abandon_process();
}

// The result is the last byte of the call instruction, not its first.
uint32_t design_call_site() {
    // The kernel keeps its frame pointers: each frame holds the caller's
    // frame pointer and then the return address.
    uintptr_t frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // Both words of a frame must lie below the top before they are read.
    while (on_process_stack(frame) && frame + 8 <= coroutine_state.stack_top) {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(frame);
        // The byte before the return address belongs to the call itself.
        if (in_design_code(words[1] - 1)) return words[1] - 1;
        // Callers' frames lie at higher addresses; a link that does not climb would make the walk
        // leave the chain or go round forever.
        if (words[0] <= frame) break;
        frame = words[0];
    }
    return 0;
}

// _do_sp_wait relies on this not returning: its next instruction uses ecx, which a call may
// overwrite. With both flags set, the function message is the one given.
extern "C" void wait_not_allowed() {
    halt_design();
    if (_thiswait->flags & kernel_abi::kWaitInFunction)
        sim_error("S0012 : Simulation halted Wait statement in a procedure called by a function");
    else
        sim_error("S0012 : Simulation halted Wait statement in a procedure called by a process with a sensitivity list");
    leave_failed_process();
}

extern "C" void save_stack(uint32_t argument_bytes) {
    process_record* process = _thiswait;
    const uint32_t frame = coroutine_state.suspend_frame;
    const uint32_t base = coroutine_state.base_frame;
    // Skips the wait entry's saved frame pointer, its return address and its arguments, so the
    // copy starts where esp stands once the wait has returned and its arguments are gone.
    const uint32_t start = frame + 8 + argument_bytes;
    if (!process || start > base || (base - start) % 4 != 0) broken_stack("save_stack");
    const uint32_t size = base - start + 4;

    uint8_t* buffer;
    // Only when start equals base: nothing lies between them, and the single word is the link to
    // the process frame.
    if (size == 4) {
        buffer = reinterpret_cast<uint8_t*>(&process->inline_save);
    } else {
        // The buffer only grows. Its old contents are not needed, so it is freed and allocated
        // anew rather than resized.
        if (size > process->heap_save_size) {
            free(process->heap_save);
            process->heap_save = nullptr;
            process->heap_save = static_cast<uint8_t*>(safe_malloc(size));
            process->heap_save_size = size;
        }
        buffer = process->heap_save;
    }
    uint32_t* words = reinterpret_cast<uint32_t*>(buffer);
    // The chain's first link comes from the wait entry's own frame, which is otherwise left out;
    // the copy from start follows it at offset 4.
    words[0] = *reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(frame));
    memcpy(buffer + 4, reinterpret_cast<const void*>(static_cast<uintptr_t>(start)), base - start);

    // Make the frame-pointer chain relative to the buffer: each saved frame
    // pointer becomes its frame's position in the buffer.
    uint32_t position = 0;
    // With base 0x1000 and start 0xFD4 the size is 48. A first link of 0xFE0 becomes 16, and the
    // word at offset 16, holding 0x1000, becomes 48, which ends the walk. The last link therefore
    // equals the size.
    for (;;) {
        const uint32_t pointer = words[position / 4];
        if (pointer < start || pointer > base || (pointer - start) % 4 != 0) broken_stack("save_stack");
        const uint32_t relative = pointer - start + 4;
        words[position / 4] = relative;
        if (pointer == base) break;
        // Positions must rise strictly, which keeps the walk inside the buffer and makes it end.
        if (relative <= position) broken_stack("save_stack");
        position = relative;
    }
    process->saved_stack = buffer;
    process->saved_size = size;
}

// Undoes save_stack at the same addresses. Its own frame must lie below the region it writes,
// which is why resume_call lowers esp by the saved size before the call.
extern "C" void restore_stack() {
    const uint32_t base = coroutine_state.base_frame;
    // resume_call subtracts this same word from B, so low below matches the esp it popped its
    // frame pointer from.
    const uint32_t size = get_kernel_word(kernel_abi::kKtSavedStackSize);
    const uint8_t* buffer = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(get_kernel_word(kernel_abi::kKtSavedStackPointer)));
    const uint32_t frame_top = coroutine_state.saved_sp;
    const uint32_t locals = coroutine_state.frame_size;
    const uint32_t low = base - size;
    // These are unsigned differences, so the order of the tests matters: frame_top is known to lie
    // between low and base before it is subtracted. At least 4 bytes must remain below the process
    // frame, for the first link.
    if (!buffer || size < 4 || frame_top < low || frame_top > base || size - (base - frame_top) < 4 ||
        locals > base - frame_top)
        broken_stack("resume_call");

    // The frames below the process frame, then the process's locals; the
    // words between them (the registers the procedure saved) were pushed
    // afresh by its resume sequence.
    memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(low)), buffer, size - (base - frame_top));
    // With size 48, frame_top at base - 28 and 16 bytes of locals, the first copy takes 20 bytes
    // and this one the last 16; the 12 bytes between keep what the resume sequence pushed.
    memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(base - locals)), buffer + size - locals, locals);

    uint32_t* word = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(low));
    // Adding low turns each offset back into an address: with low 0xFD0, 16 gives 0xFE0 and 48
    // gives 0x1000, the base, where the walk stops.
    for (;;) {
        const uint32_t pointer = *word + low;
        *word = pointer;
        if (pointer == base) break;
        // A link must point above its own word and not past the base, or the next step would
        // rewrite memory outside the restored frames.
        if (pointer <= reinterpret_cast<uintptr_t>(word) || pointer > base) broken_stack("resume_call");
        word = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(pointer));
    }
}
