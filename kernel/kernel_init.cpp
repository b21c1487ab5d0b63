/*
 * Brings a loaded design to the point where it can run. init_kernel binds the table of words at
 * the image's base through which generated code reaches the kernel, reads the remaining records of
 * the image file, and has init_pass run the initialisation entries listed there. Assignments made
 * by those entries are collected as transactions and applied together at the end of the pass,
 * after which finish_initialisation sets up the first cycle. Import bindings and registered
 * entries must be in place beforehand. Fatal errors come back to a recovery point and leave the
 * design in the defunct state.
 */
#include "kernel_init.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "assertions.h"
#include "breakpoints.h"
#include "cell_library.h"
#include "composite_objects.h"
#include "composite_values.h"
#include "fault_signals.h"
#include "file_objects.h"
#include "foreign_calls.h"
#include "hierarchy.h"
#include "hooks.h"
#include "image_loader.h"
#include "image_reader.h"
#include "kernel_memory.h"
#include "image_format.h"
#include "kernel_state.h"
#include "process.h"
#include "process_stack.h"
#include "run_loop.h"
#include "signal_update.h"
#include "simtypes.h"
#include "source_lines.h"
#include "textio.h"
#include "text_schedule.h"
#include "transactions.h"
#include "vital_timing.h"
#include "watches.h"

// Bound once at program start, like the routines below: kept outside the
// simulation state so that they survive every reset.
void (*setup_file_reader)(const char* name, int restart) = nullptr;

namespace {

// Table offsets are in bytes, so 64 words cover offsets 0 to 252.
constexpr uint32_t table_words = 64;

// The routines that parts of the kernel register once at program start, for
// every design after: not part of the simulation state.
void* registered_entries[table_words];
// The t_depends list of every transaction made from an update; shared, hence constant.
const uint32_t empty_dependents[] = {0};

extern "C" void do_nothing() {}

// A word no part of the kernel serves: generated code that calls it gets
// an error instead of a jump into the image's filler.
template <uint32_t offset>
void missing_entry() {
    static char text[64];
    snprintf(text, sizeof text, "S0001 : Internal error: kernel table word %u", offset);
    sim_fatal(text);
}

// One missing_entry instance for each offset, so that the error can name the word that was called.
template <uint32_t... offsets>
struct missing_table {
    static constexpr void (*routines[sizeof...(offsets)])() = {&missing_entry<offsets>...};
};

// Turns word indexes into byte offsets: index 5 gives the routine that reports 20.
template <uint32_t... words>
constexpr auto make_missing(std::integer_sequence<uint32_t, words...>) {
    return missing_table<(words * 4)...>{};
}

using missing_routines = decltype(make_missing(std::make_integer_sequence<uint32_t, table_words>{}));

// Table words are 32 bits wide, so addresses are cut to that size.
inline uint32_t address_of(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
template <class F>
inline uint32_t routine(F* f) {
    return address_of(reinterpret_cast<const void*>(f));
}

// The routines of the kernel's own words.
void bind_scheduler_words() {
    set_kernel_word(kernel_abi::kKtHalt, routine(&_halt));
    set_kernel_word(kernel_abi::kKtSetWait, routine(&_set_wait));
    set_kernel_word(kernel_abi::kKtScheduleDelayed, routine(&_schedule_delayed));
    set_kernel_word(kernel_abi::kKtTmpmem, routine(&_tmpmem));
    set_kernel_word(kernel_abi::kKtTmpmark, routine(&_tmpmark));
    set_kernel_word(kernel_abi::kKtTmprelease, routine(&_tmprelease));
    set_kernel_word(kernel_abi::kKtQuickScheduleArray, routine(&_quick_schedule_array));
    set_kernel_word(kernel_abi::kKtContWait, routine(&_cont_wait));
    set_kernel_word(kernel_abi::kKtAssertViolation, routine(&assert_violation));
    set_kernel_word(kernel_abi::kKtSafeMalloc, routine(&safe_malloc));
    set_kernel_word(kernel_abi::kKtDoStdWait, routine(&_do_std_wait));
    set_kernel_word(kernel_abi::kKtDeallocate, routine(&_deallocate));
    set_kernel_word(kernel_abi::kKtGetmem, routine(&_getmem));
    set_kernel_word(kernel_abi::kKtFreemem, routine(&_freemem));
    set_kernel_word(kernel_abi::kKtDoSpWait, routine(&_do_sp_wait));
    set_kernel_word(kernel_abi::kKtDoNothing, routine(&do_nothing));
    set_kernel_word(kernel_abi::kKtSchedule4X, routine(&_schedule_4_x));
}

// Words that hold data or that the kernel uses for itself: never routines.
bool is_data_word(uint32_t offset) {
    // These are byte offsets, not word indexes. bind_kernel_table passes over them, so neither a
    // registered routine nor a missing_entry lands in a word that holds data.
    return offset < 12 || offset == 16 || offset == 20 || offset == 28 || offset == 44 || offset == 52 ||
           (offset >= 56 && offset <= 72) || offset == 80 || offset == 84 || offset == 88 || offset >= 248;
}

transaction_record* transaction_from_update(const update_record* u) {
    transaction_record* r = _allocate_event(u->typesize);
    store_time(r->time, current_time());
    store_time(r->step, 0);
    r->model = u->model;
    r->typesize = u->typesize;
    r->address = u->address;
    r->flagaddr = u->flagaddr;
    // The value is copied into the record, so the transaction does not depend on the update's
    // storage. A size of zero or less copies nothing.
    if (u->typesize > 0) memcpy(r->inline_value, u->value, static_cast<size_t>(u->typesize));
    r->value = r->inline_value;
    r->baseflag = u->baseflag;
    r->resume_addr = u->address2;
    r->depends = u->depends;
    r->t_depends = empty_dependents;
    return r;
}

// The zero-delay assignments of one initialisation entry become
// transactions at the current time, applied at the end of the pass.
void drivers_from_updates() {
    take_updates([](update_record* u) { insert_transaction(transaction_from_update(u), nullptr); });
}

// An initialisation entry outside the image, or lists that end early: while
// the image file is read, the file is damaged.
[[noreturn]] void bad_entry() {
    if (image_reader* in = image_file()) in->damaged();
    sim_fatal("S0001 : Internal error: init_kernel");
}


// Runs one entry with the current process, or a fresh record for it. A
// record the entry did not keep waiting goes back to the pool.
void run_entry(int32_t offset, uint32_t code_low, uint32_t code_high, void* context) {
    const uint32_t code = address_of(kernel_table) + static_cast<uint32_t>(offset);
    // The casts also refuse negative offsets: -4 becomes 0xFFFFFFFC, which is above any code_high
    // that fits an image. The upper bound is exclusive.
    if (static_cast<uint32_t>(offset) < code_low || static_cast<uint32_t>(offset) >= code_high) bad_entry();
    // A record that is already current is used as it stands; `context` goes only into a fresh one.
    process_record* process = _thiswait;
    if (!process) {
        process = take_process_record();
        process->context = context;
        _thiswait = process;
    }
    resume_process(code);
    // Either wait flag, or a watcher, means that something will still resume this record, so it
    // must stay out of the pool.
    if (!(process->flags & (kernel_abi::kWaitWaiting | kernel_abi::kWaitTimed)) && !process->watchers) give_process_record(process);
    clear_active_flags();
    drivers_from_updates();
    // Counts the entries run in this pass; init_pass starts it at 0 and sets it to -1 at the end.
    ++run_state().init_counter;
}

}  // namespace

void register_kernel_entry(uint32_t offset, void* routine) {
    // Offsets beyond the table or not on a word boundary are ignored. Registering an offset again
    // replaces the earlier routine, and the table of an image sees it at the next
    // bind_kernel_table.
    if (offset < table_words * 4 && offset % 4 == 0) registered_entries[offset / 4] = routine;
}

void bind_kernel_table(uint32_t* base) {
    kernel_table = base;
    for (uint32_t w = 0; w < table_words; ++w) {
        const uint32_t offset = w * 4;
        if (is_data_word(offset)) continue;
        set_kernel_word(offset, registered_entries[w] ? address_of(registered_entries[w])
                                                      : routine(missing_routines::routines[w]));
    }
    // Must follow the loop, which has filled these words with registered or missing routines that
    // the kernel's own now replace.
    bind_scheduler_words();
    // The word holds the address of the position, not its value, so it needs no update when the
    // position moves.
    set_kernel_word(kernel_abi::kKtTmpPosition, address_of(&sim_state().arena.position));
    set_current_time(0);
    set_kernel_word(kernel_abi::kKtTimeout, 0);
    set_kernel_word(kernel_abi::kKtSensitivity, 0);
    set_kernel_word(kernel_abi::kKtTransactionDepends, 0);
    set_kernel_word(56, 0);
    set_kernel_word(60, 0);
    set_kernel_word(88, 0);
}

void reset_scheduler() { renew(sim_state().scheduler); }

// Stands in for three scheduling words of the table while init_pass runs. Zero-delay records are
// put in at the current time after preempt_transport has dealt with the same address; the rest are
// scheduled in the normal way.
extern "C" void initial_driver(transaction_record* record) {
    record->value = record->inline_value;
    if (record->model & kernel_abi::kModelZeroDelay) {
        // Initial values take effect at time 0 whatever came before.
        insert_transaction(record, preempt_transport(record->address, current_time()));
        return;
    }
    // Called directly, because the table word for this routine leads back here during the pass.
    _schedule_4_x(record);
}

// Reads two lists of words. The first holds code offsets and ends with -1, or with -2 when a
// second list follows; the second holds pairs of code offset and context offset and ends with -1.
// So 0x500, -2, 0x540, 0x100, -1 runs 0x500 with the static context and then 0x540 with the
// context at base + 0x100.
void init_pass(const dword_reader& next, uint32_t code_low, uint32_t code_high, uint32_t data_high) {
    run_state().init_counter = 0;
    prepare_generated_code_thread();
    // Kept so that the normal routines can go back into the table when the pass is over.
    const uint32_t saved[3] = {get_kernel_word(kernel_abi::kKtScheduleDelayed), get_kernel_word(kernel_abi::kKtDoNothing),
                               get_kernel_word(kernel_abi::kKtSchedule4X)};
    const bool completed = run_with_recovery_point([&] {
        for (uint32_t offset : {kernel_abi::kKtScheduleDelayed, kernel_abi::kKtDoNothing, kernel_abi::kKtSchedule4X})
            set_kernel_word(offset, routine(&initial_driver));
        _thiswait = nullptr;
        auto read = [&next] {
            int32_t word;
            if (!next(&word)) bad_entry();
            return word;
        };
        int32_t word = read();
        for (; word != -1 && word != -2; word = read()) {
            // Leaves the word just read in `word`, so the reading after the pass goes on from
            // there to the closing -1.
            if (run_state().halt_flag) break;
            if (word >= 0) run_entry(word, code_low, code_high, &sim_state().table.static_zero_context);
        }
        if (word == -2) {
            for (word = read(); word != -1; word = read()) {
                // Read before the halt test and the sign test, so that a skipped entry takes its
                // context with it and the pairs stay in step.
                const int32_t context = read();
                if (run_state().halt_flag) break;
                if (word < 0) continue;
                // A context must lie in the data part of the image, below data_high.
                if (context < 0 || static_cast<uint32_t>(context) >= data_high) bad_entry();
                _rcontext = reinterpret_cast<uint8_t*>(kernel_table) + context;
                run_entry(word, code_low, code_high, _rcontext);
            }
        }
        // Runs once, after the last entry, so no entry sees the initial assignments of another
        // applied halfway through the pass.
        apply_due_transactions();
        // What a halt left unread, up to the end of the lists.
        while (word != -1) word = read();
        run_state().init_counter = -1;
        set_kernel_word(kernel_abi::kKtScheduleDelayed, saved[0]);
        set_kernel_word(kernel_abi::kKtDoNothing, saved[1]);
        set_kernel_word(kernel_abi::kKtSchedule4X, saved[2]);
    });
    // init_kernel learns of a failed pass through this state, because the error has already been
    // caught here.
    if (!completed) run_state().kernel_state = kernel_abi::kStateDefunct;
}

void finish_initialisation() {
    run_state().cycle_phase = 3;
    process_part& processes = process_state();
    // The transactions of the initialisation have been applied: a process
    // that waits for 0 ns resumes with the processes they woke.
    if (first_timeout() <= current_time()) wake_timeouts();
    if (!processes.run_list.empty() || !processes.static_wake_list.empty() || !processes.woken_list.empty() ||
        !processes.postponed_list.empty()) {
        // Phase 1 is set when at least one of the four lists holds a process; otherwise the phase
        // stays 3.
        run_state().cycle_phase = 1;
        processes.run_list = processes.static_wake_list;
        clear_static_wakes();
    }
    int32_t running = kernel_abi::kStateRunning;
    // Only a running design becomes ready. A halt or another state set during the initialisation
    // is kept.
    run_state().kernel_state.compare_exchange_strong(running, kernel_abi::kStateReady);
    run_state().reached_time = current_time();
}

// The design goes with everything else of the state; the front end's later
// unload finds nothing left.
void detach_design() { reset_simulation_state(); }

// Has to run before an image is loaded, since an image that uses an unbound import kind is
// refused. Variables are bound by their address, so generated code reads and writes the kernel's
// own copy.
void register_scheduler_imports() {
    using namespace kernel_abi;
    set_import_binding(kImportThiswait, &_thiswait);
    set_import_binding(kImportPrimedAssign, &_primed_assign);
    set_import_binding(kImportQuickSchedule40, reinterpret_cast<void*>(&_quick_schedule_4_0));
    set_import_binding(kImportAssignImmediately, reinterpret_cast<void*>(&_assign_immediately));
    set_import_binding(kImportSubprogramSuspend, reinterpret_cast<void*>(&_subprogram_suspend));
    set_import_binding(kImportQuickNonEvent, reinterpret_cast<void*>(&_quick_non_event));
    set_import_binding(kImportAllocateEvent, reinterpret_cast<void*>(&_allocate_event));
    set_import_binding(kImportResume, reinterpret_cast<void*>(&resume_call));
    set_import_binding(kImportSavedStackPointer, &coroutine_state.saved_sp);
    set_import_binding(kImportFrameSize, &coroutine_state.frame_size);
    set_import_binding(kImportRcontext, &_rcontext);
    register_foreign_call_imports();
    register_cell_library_imports();
    set_force_routine(force_scalar);
    register_composite_entries();
    register_composite_object_entries();
    register_file_entries();
    register_textio_entries();
    register_watch_services();
    register_vital_entries();
}

// The order matters: the table is bound before any entry runs, and the line and type records are
// read before the hierarchy check and the entries, because all of them come from the same file in
// sequence.
void init_kernel(const char* setup, int restart) {
    uint32_t* base = reinterpret_cast<uint32_t*>(image_base());
    const bool completed = run_with_recovery_point([&] {
        if (!base || !image_file()) bad_entry();
        set_design_failure_action(fail_design);
        // One below the base, so it cannot equal the address of anything in the image: a base of
        // 0x10000000 gives 0x0FFFFFFF.
        sim_state().table.skipped_dependent = address_of(base) - 1;
        bind_kernel_table(base);
        // What a previous run left is released.
        reset_scheduler();
        const uint32_t data_size = image_data_size();
        const uint32_t size = image_size();
        // Code follows the data in the image. With a data size of 0x1000 and a size of 0x5000, the
        // range is base + 0x1000 up to base + 0x5000; init_pass gets the same bounds as offsets.
        set_code_range(address_of(base) + data_size, address_of(base) + size);

        image_reader& in = *image_file();
        // Line and type records may come in any order and number until the end tag. An unknown tag
        // ends the load, as nothing here tells how many bytes to skip.
        for (uint32_t tag = in.read_dword(); tag != image_format::kInitEnd; tag = in.read_dword()) {
            if (tag == image_format::kInitLines) {
                read_line_table(in);
            } else if (tag == image_format::kInitTypes) {
                read_simtypes(in);
                resolve_simtypes();
            } else {
                in.damaged();
            }
        }
        check_hierarchy(in);
        // Set before the pass, because finish_initialisation moves only a running design on to
        // ready.
        run_state().kernel_state = kernel_abi::kStateRunning;
        init_pass(
            [&in](int32_t* word) {
                // Fewer than four bytes left is reported as the end of the words, which init_pass
                // turns into the error for a damaged file.
                if (in.remaining() < 4) return false;
                *word = in.read_int();
                return true;
            },
            data_size, size, data_size);
    });
    if (!completed) run_state().kernel_state = kernel_abi::kStateDefunct;
    // Tests the state and not `completed`: an error inside init_pass is caught by its own recovery
    // point, so `completed` can be true for a defunct design.
    if (run_state().kernel_state != kernel_abi::kStateDefunct) finish_initialisation();
    // A new design keeps none of the user's watches and breakpoints; a
    // restart re-establishes them by name.
    replant_user_breakpoints(restart);
    if (!restart) clear_kwatches();
    // Outside the recovery point, so the file is closed after a failed initialisation too.
    close_image_file();
    run_state().reached_time = current_time();
    const int32_t state = run_state().kernel_state;
    // A halted or defunct design gets no hierarchy relocation, setup file or restored watches.
    if (state != kernel_abi::kStateHalted && state != kernel_abi::kStateDefunct) {
        if (!hierarchy_relocated()) relocate_hierarchy();
        if (setup && *setup) {
            if (setup_file_reader)
                setup_file_reader(setup, restart);
            else
                sim_error("Setup files are not read by this kernel");
        }
        // Comes last, when the hierarchy has been relocated and the setup file has been handed
        // over.
        if (restart) restart_kwatches();
    }
}
