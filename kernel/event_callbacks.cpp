/*
 * Lets a plain function be run as a process: each callback gets a process record whose code is a
 * small generated stub, a signal it depends on and an optional timeout. The stub calls the
 * function and passes its result to callback_return, which settles the record's wait flags and
 * clears kernel words before the stub returns. free_event_callback detaches the record and
 * releases its stub and list.
 */
#include <cstdlib>
#include <cstring>

#include "exec_memory.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "process.h"

namespace {

constexpr size_t stub_bytes = 24;

void put_word(uint8_t* at, uint32_t value) { memcpy(at, &value, 4); }
uint32_t address_of(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// mov eax, argument; push eax; call routine; add esp, 4; push eax;
// call callback_return; add esp, 4; ret
uint8_t* make_stub(int32_t (*routine)(int32_t), int32_t argument) {
    uint8_t* stub = static_cast<uint8_t*>(map_executable(stub_bytes));
    if (!stub) fatal_out_of_memory();
    const uint8_t bytes[stub_bytes] = {0xB8, 0, 0, 0, 0, 0x50, 0xE8, 0, 0, 0, 0, 0x83,
                                       0xC4, 0x04, 0x50, 0xE8, 0, 0, 0, 0, 0x83, 0xC4, 0x04, 0xC3};
    memcpy(stub, bytes, stub_bytes);
    put_word(stub + 1, static_cast<uint32_t>(argument));
    // A call holds its target relative to the next instruction, hence stub + 11 for the operand at
    // 7 and stub + 20 for the one at 16. The stub therefore works only at this address.
    put_word(stub + 7, address_of(reinterpret_cast<const void*>(routine)) - address_of(stub + 11));
    put_word(stub + 16, address_of(reinterpret_cast<const void*>(&callback_return)) - address_of(stub + 20));
    return stub;
}

}  // namespace

process_record* new_event_callback(int32_t (*routine)(int32_t), int32_t argument, const sim_time* timeout,
                                   uint32_t signal_address) {
    process_record* process = take_process_record();
    process->flags = kernel_abi::kWaitPostponed;
    process->code = address_of(make_stub(routine, argument));
    uint32_t* depends = static_cast<uint32_t*>(safe_malloc(2 * sizeof(uint32_t)));
    depends[0] = signal_address;
    depends[1] = 0;
    process->depends = depends;
    set_watchers(process);
    const sim_time t = timeout ? *timeout : time_never;
    if (t == time_never) {
        store_time(process->time, time_never);
        process->flags |= kernel_abi::kWaitWaiting;
    } else {
        const sim_time now = current_time();
        // Compared by subtraction because now + t could overflow; a sum past the end is held at
        // time_never.
        store_time(process->time, t > time_never - now ? time_never : now + t);
        process->flags |= kernel_abi::kWaitTimed;
        insert_timeout(process);
    }
    return process;
}

extern "C" void callback_return(int32_t keep) {
    process_record* process = _thiswait;
    if (process) {
        // The timed flag goes whatever the result; a nonzero keep then marks the record as waiting
        // without a time limit.
        process->flags &= ~kernel_abi::kWaitTimed;
        if (keep) process->flags |= kernel_abi::kWaitWaiting;
    }
    set_kernel_word(kernel_abi::kKtSensitivity, 0);
    set_kernel_word(kernel_abi::kKtTransactionDepends, 0);
    run_state().current_code_address = 0;
}

void free_event_callback(process_record* process) {
    // Detach first: the stub and the list are released only afterwards, and the record last
    // because both are reached through it.
    drop_wakes(process);
    remove_timeout(process);
    remove_watchers(process);
    unmap_executable(reinterpret_cast<void*>(static_cast<uintptr_t>(process->code)), stub_bytes);
    free(const_cast<uint32_t*>(process->depends));
    give_process_record(process);
}
