#include "fault_signals.h"

#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "hooks.h"
#include "process_stack.h"

namespace {

constexpr size_t signal_stack_bytes = 64 * 1024;

thread_local bool thread_prepared = false;
std::once_flag handlers_installed;

void on_fault(int signal_number, siginfo_t* info, void*) {
    // A fault with no kernel entry to return to is not ours: let the
    // default action take the program down as it would without us.
    if (!recovery_point::current()) {
        signal(signal_number, SIG_DFL);
        raise(signal_number);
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
}

}  // namespace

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
        if (stack.ss_sp && sigaltstack(&stack, nullptr) == 0) thread_prepared = true;
    }
    std::call_once(handlers_installed, install_handlers);
    init_process_stack();
    const uint16_t control = 0x027F;  // all exceptions masked, 53-bit precision, round to nearest
    asm volatile("fldcw %0" : : "m"(control));
}
