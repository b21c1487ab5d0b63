#include "fault_signals.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "assertions.h"
#include "hooks.h"
#include "process.h"
#include "process_stack.h"
#include "source_lines.h"

namespace {

constexpr size_t signal_stack_bytes = 64 * 1024;

thread_local bool thread_prepared = false;
std::once_flag handlers_installed;

thread_local uintptr_t signal_stack_base = 0;

// Whether the fault came from code running on this thread's signal stack:
// from the fault path itself, after damaged code wrote over the kernel's
// own state (its hooks, its recovery points).
bool inside_fault_path(const void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__i386__)
    const uintptr_t sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_ESP]);
#else
    const uintptr_t sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#endif
    return signal_stack_base && sp - signal_stack_base < signal_stack_bytes;
}

// Addresses below this are never mapped: an access there went through a
// null access value (plus the offset of a record element).
constexpr uintptr_t null_page_end = 0x10000;

void on_fault(int signal_number, siginfo_t* info, void* context) {
    // A fault with no kernel entry to return to is not ours: let the
    // default action take the program down as it would without us.
    if (!recovery_point::current()) {
        signal(signal_number, SIG_DFL);
        raise(signal_number);
        return;
    }
    if (inside_fault_path(context)) {
        // Nothing of the kernel can be trusted any more: the message goes
        // out directly and the program ends.
        const char* message = fault_message(signal_number, info->si_code, info->si_addr);
        ssize_t ignored = write(1, message, strlen(message));
        ignored = write(1, ".\n", 2);
        (void)ignored;
        _exit(1);
    }
    auto* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    if (const char* what = design_fault(signal_number, info->si_code, info->si_addr,
                                        static_cast<uint32_t>(registers[REG_ESP]))) {
        // The handler then returns into abandon_process, which ends the process.
        halt_with_message(what, static_cast<uint32_t>(registers[REG_EIP]));
        // Leave on the kernel's stack: a process that overflowed its own
        // has no room left for the routine's first call.
        registers[REG_ESP] = static_cast<greg_t>(coroutine_state.kernel_sp);
        registers[REG_EIP] = static_cast<greg_t>(reinterpret_cast<uintptr_t>(&abandon_process));
        return;
    }
    sim_fatal(fault_message(signal_number, info->si_code, info->si_addr));
}

void install_handlers() {
    struct sigaction action = {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
    sigaction(SIGFPE, &action, nullptr);
    // A damaged image can reach an invalid opcode or a stray int3; the
    // breakpoints call into the kernel and raise neither.
    sigaction(SIGILL, &action, nullptr);
    sigaction(SIGTRAP, &action, nullptr);
    // The C library aborts when damaged code passes it a bad block or
    // overwrote the heap; inside a kernel entry that ends the run too.
    sigaction(SIGABRT, &action, nullptr);
}

}  // namespace

const char* design_fault(int signal_number, int code, const void* address, uint32_t stack_pointer) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    if (signal_number == SIGSEGV && in_process_stack_guard(at)) return "Stack overflow (recursion too deep)";
    if (!on_process_stack(stack_pointer)) return nullptr;
    if (signal_number == SIGFPE && code == FPE_INTDIV) return "Division by zero";
    if (signal_number == SIGFPE && code == FPE_INTOVF) return "Value out of range";
    if ((signal_number == SIGSEGV || signal_number == SIGBUS) && at < null_page_end) return "Null access dereferenced";
    return nullptr;
}

const char* fault_message(int signal_number, int code, const void* address) {
    if (signal_number == SIGFPE)
        return code == FPE_INTDIV ? "S0001 : Internal error: division by zero"
                                  : "S0001 : Internal error: arithmetic overflow";
    if (in_process_stack_guard(reinterpret_cast<uintptr_t>(address))) return "S0001 : Internal error: stack overflow";
    return "S0001 : Internal error: access violation";
}

void prepare_generated_code_thread() {
    if (!thread_prepared) {
        // The handler needs a stack of its own: a process that overflowed
        // the process stack has none left.
        stack_t stack = {};
        stack.ss_sp = malloc(signal_stack_bytes);
        stack.ss_size = signal_stack_bytes;
        if (stack.ss_sp && sigaltstack(&stack, nullptr) == 0) {
            thread_prepared = true;
            signal_stack_base = reinterpret_cast<uintptr_t>(stack.ss_sp);
        }
    }
    std::call_once(handlers_installed, install_handlers);
    init_process_stack();
    const uint16_t control = 0x027F;  // all exceptions masked, 53-bit precision, round to nearest
    asm volatile("fldcw %0" : : "m"(control));
}
