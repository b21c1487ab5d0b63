// Everything the kernel keeps about the design being simulated, in one
// object: the loaded image and what was read from it, the scheduler's lists,
// queues and pools, the run loop's words, the temporary arena, breakpoints,
// the cell engine, open files, what the setup file set, and the session the
// user set up (options, watches, breakpoint names). Each part is built by its
// constructor and releases what it holds in its destructor, so starting over
// is one operation: the object is destroyed and constructed anew in place.
//
// The object sits at one fixed address for the whole program. The few words
// that generated code reaches by address or the process stack routines by
// symbol are kept outside it (the kernel table pointer below, and those in
// process.h, signal_update.h, process_stack.h, breakpoints.cpp), and so are
// the bindings made once at program start (kernel table routines, import
// bindings, hooks). The kernel library's static data test lists them all.
#pragma once

#include <atomic>
#include <deque>
#include <cstdint>
#include <list>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "breakpoints.h"
#include "bucket_bits.h"
#include "cell_library.h"
#include "kernel_abi.h"
#include "pool.h"
#include "process.h"
#include "signal_update.h"
#include "simulator.h"
#include "sim_time.h"
#include "source_lines.h"
#include "transactions.h"

struct file_record;
struct interface_t;
struct simtype_t;
struct watch_record;
struct shared_library;
class image_reader;

// Constructs a part again where it is: its destructor releases what it
// holds, its constructor gives every start value. The address stays.
template <class Part>
void renew(Part& part) {
    part.~Part();
    new (&part) Part();
}

// ---- the run loop and the words other threads read ----
struct run_part {
    // 1: the run list holds dependents procedures; 2: woken or postponed
    // processes; 3: update the signals and, when nothing is due, advance time.
    int32_t cycle_phase = 3;
    // The current time at the end of the previous step (or initialisation);
    // a front end reads it on another thread, so it is one 64-bit word.
    std::atomic<sim_time> reached_time{0};
    // Read by the front end for the progress of a step, on another thread.
    std::atomic<sim_time> stop_time{0};
    std::atomic<sim_time> run_start_time{0};
    // 1 from the first run step on; 0 after initialisation.
    int32_t kernel_running = 0;
    // Source stepping: stops the step after every process run.
    bool step_flag = false;
    // Receives "Simulation complete".
    char kernel_message[256] = {};
    // The time of the delta cycles being counted and their number after the first.
    sim_time delta_time = time_never;
    uint32_t delta_count = 0;
    // The current time before the last advance.
    sim_time previous_time = 0;
    // Words that another thread reads (and, for the stop flag, writes)
    // while a run step goes on.
    std::atomic<int32_t> kernel_state{kernel_abi::kStateReady};
    std::atomic<int32_t> stop_flag{0};
    std::atomic<uint32_t> progress_counter{0};
    std::atomic<uint32_t> current_code_address{0};
    // Initialisation entries run so far; -1 after the pass. Read by the
    // interactive front end's watchdog.
    std::atomic<int32_t> init_counter{-1};
    // Set by failures and by "Simulation complete": ends the run step.
    bool halt_flag = false;
};

// ---- processes, waits and wakes ----
constexpr uint32_t watch_point_bits = 14;
constexpr uint32_t watch_point_buckets = 1u << watch_point_bits;
constexpr uint32_t static_wake_buckets = 8192;
constexpr uint32_t static_wake_chunk_entries = 5000;

// The static wake table: one entry per dependents procedure queued in this
// cycle, so that each runs once however many of its signals changed.
struct static_wake_entry {
    uint32_t code;
    int32_t flag;
    static_wake_entry* next;
};
struct static_wake_chunk {
    static_wake_entry entries[static_wake_chunk_entries];
    uint32_t used;
    static_wake_chunk* previous;
};

struct process_part {
    process_part();
    ~process_part();
    process_part(const process_part&) = delete;
    process_part& operator=(const process_part&) = delete;

    wake_list run_list;          // being run
    wake_list static_wake_list;  // dependents procedures woken this cycle
    wake_list woken_list;        // processes woken this cycle
    wake_list postponed_list;    // postponed processes woken
    record_pool<process_record, 100, &process_record::timeout_next> process_pool;
    record_pool<watcher_entry, 100, &watcher_entry::point_next> watcher_pool;
    record_pool<watch_point, 100, &watch_point::next> point_pool;
    record_pool<wake_node, 100, &wake_node::next> wake_pool;
    // Watched addresses by a multiplicative hash of the whole address, so
    // that the neighbouring elements of one vector spread over the buckets.
    watch_point* point_table[watch_point_buckets] = {};
    // Set for the addresses (modulo the bit count) that ever had a watch
    // point since the initialisation: a clear bit tells an event at once
    // that nobody waits on its address, so the elements of a vector that
    // only the whole signal's waiters watch cost no hash lookup.
    bucket_bits<65536> watched_bits;
    // Timed processes in ascending time; among equal times the newest first.
    process_record* timeout_head = nullptr;
    static_wake_entry* static_wake_table[static_wake_buckets] = {};
    uint16_t used_buckets[static_wake_buckets] = {};
    uint32_t used_bucket_count = 0;
    static_wake_chunk* current_chunk = nullptr;
    // Code addresses that may run as static wakes: [code_low, code_high).
    uint32_t code_low = 0;
    uint32_t code_high = ~uint32_t(0);
};

// ---- transactions and the event queue ----
constexpr uint32_t driver_buckets = 8192;

// A distinct pending time: the node points at the last record of its group.
struct time_node {
    sim_time time;
    transaction_record* last;
    time_node* parent;
    time_node* left;  // also the pool link
    time_node* right;
};

struct transaction_part {
    transaction_part() = default;
    ~transaction_part();
    transaction_part(const transaction_part&) = delete;
    transaction_part& operator=(const transaction_part&) = delete;

    record_pool<transaction_record, 1000, &transaction_record::list_next> small_record_pool;
    record_pool<time_node, 1000, &time_node::left> node_pool;
    transaction_record* list_head = nullptr;
    // The last record of the earliest time group.
    transaction_record* cursor = nullptr;
    time_node* tree_root = nullptr;
    // The node of the latest pending time: a fixed delay schedules there or
    // after it, which then costs no search.
    time_node* latest = nullptr;
    transaction_record* driver_table[driver_buckets] = {};
    // Set for the driver buckets that hold a transaction.
    bucket_bits<driver_buckets> filled_drivers;
    // Records for longer values given back, by the room of their value (16,
    // 32, ... 4096 bytes), linked through list_next: the transactions of a
    // vector assigned with a delay reuse them instead of a heap allocation
    // each.
    static constexpr uint32_t long_classes = 9;
    transaction_record* free_long[long_classes] = {};
};

// ---- signal update ----
constexpr uint32_t update_block_records = 2048;
constexpr uint32_t update_hash_buckets = 8192;
constexpr uint32_t active_block_entries = 256;

struct overflow_block {
    update_record records[update_block_records];
    overflow_block* next;
};

// Flags bytes that got their active bit in this cycle.
struct active_block {
    uint8_t* flags[active_block_entries];
    uint32_t count;
    active_block* previous;
};

struct update_part {
    update_part();
    ~update_part();
    update_part(const update_part&) = delete;
    update_part& operator=(const update_part&) = delete;

    // The cycle's update records: the first block, then overflow blocks.
    update_record* first_block = nullptr;
    uint32_t first_capacity = 0;
    overflow_block* overflow_first = nullptr;
    overflow_block* overflow_current = nullptr;
    uint32_t update_count = 0;
    update_record* update_hash[update_hash_buckets] = {};
    // The length of the longest whole byte array record of the cycle; 0 when
    // the cycle has none.
    int32_t longest_whole = 0;
    // Set for the bytes the cycle's records assign (a whole record sets all of
    // its bytes): a byte whose bit is clear has no record, so most searches end
    // before they begin. Finer than the update hash, so that the bytes of one
    // design's signals seldom share a bit.
    bucket_bits<65536> assigned_bits;
    active_block* active_current = nullptr;
    // Value buffers of whole array records given back, by size class (8,
    // 16, ... 4096 bytes; a free buffer's first word links the next one):
    // a vector assigned every cycle reuses its buffer instead of a heap
    // allocation per assignment.
    static constexpr uint32_t value_classes = 10;
    uint8_t* free_values[value_classes] = {};
};

// What init_kernel starts over for every initialisation of a loaded design.
struct scheduler_state {
    process_part processes;
    transaction_part transactions;
    update_part updates;
    run_part run;
};

// ---- the temporary arena of generated code ----
struct arena_block {
    char* data;
    size_t used;
    size_t size;
    arena_block* next;
};

struct arena_part {
    arena_part() = default;
    ~arena_part();
    arena_part(const arena_part&) = delete;
    arena_part& operator=(const arena_part&) = delete;

    // The first block is made on first use and kept; the current block is the last one.
    arena_block* first_block = nullptr;
    arena_block* current_block = nullptr;
    // Where the next temporary goes: the current block's data plus its used
    // bytes, kept with them. Generated code reads it through the kernel
    // table to skip the release of a loop iteration that made nothing.
    char* position = nullptr;

    // Values released by DEALLOCATE, oldest first, freed only once they
    // leave this window: while an address is here no allocation can hand
    // it out again, so a second DEALLOCATE of it is known for what it is.
    std::deque<void*> released;
    std::unordered_set<void*> released_set;
    size_t released_bytes = 0;
    // Bytes of the blocks in the chain now, and the most they ever held.
    size_t held_bytes = 0;
    size_t peak_bytes = 0;
};

// ---- the kernel table ----
// The kernel table of the design being simulated (the image base). The
// process stack routines read it by symbol, so the word stays outside the
// state; the table part points it at its own table when it is built.
extern "C" uint32_t* kernel_table;

struct table_part {
    // Stands in for a design's kernel table until one is bound, so that the
    // current time can always be read; aligned as the current time needs.
    alignas(8) uint32_t no_design_table[64] = {};
    // Marks an empty entry in dependents lists: the image base minus 1.
    uint32_t skipped_dependent = ~uint32_t(0);
    // The context of initialisation entries that have none of their own.
    uint32_t static_zero_context = 0;

    table_part() { kernel_table = no_design_table; }
    table_part(const table_part&) = delete;
    table_part& operator=(const table_part&) = delete;
};

// ---- the loaded image and what was read from it ----
struct image_part {
    image_part() = default;
    ~image_part();
    image_part(const image_part&) = delete;
    image_part& operator=(const image_part&) = delete;

    image_reader* file = nullptr;
    char* name = nullptr;
    char* base = nullptr;
    uint32_t size = 0;
    uint32_t data_size = 0;
    bool code_protected = false;  // code pages read+execute, data read+write
};

struct name_entry {
    uint32_t id;
    char* text;
    name_entry* next;
};
constexpr uint32_t name_bucket_count = 1024;

struct name_part {
    name_part() = default;
    ~name_part();
    name_part(const name_part&) = delete;
    name_part& operator=(const name_part&) = delete;

    name_entry* buckets[name_bucket_count] = {};
    // The same texts by id: a design of many generate iterations has as many
    // names, more than the buckets keep short.
    std::unordered_map<uint32_t, const char*> text_of_id;
    uint32_t largest_id = 0;
};

struct hierarchy_part {
    hierarchy_part() = default;
    ~hierarchy_part();
    hierarchy_part(const hierarchy_part&) = delete;
    hierarchy_part& operator=(const hierarchy_part&) = delete;

    int32_t shared_empty_list[1] = {0};
    interface_t* top_level = nullptr;
    bool relocated = false;
};

struct type_part {
    type_part() = default;
    ~type_part();
    type_part(const type_part&) = delete;
    type_part& operator=(const type_part&) = delete;

    simtype_t* all_list = nullptr;
    simtype_t* top_list = nullptr;
    simtype_t* standard_list = nullptr;
};

struct line_part {
    std::vector<line_file_group> groups;
    bool table_loaded = false;
};

// ---- breakpoints ----
constexpr size_t breakpoint_patch_size = 5;

struct code_patch {
    uint8_t saved[breakpoint_patch_size];
    int users = 0;
    int follows = 0;
    bool lifted = false;  // the original bytes are back while a process is stopped here
};

struct named_breakpoint {
    std::string name;
    uint32_t address;  // 0 while not planted
};

struct breakpoint_part {
    breakpoint_part() = default;
    ~breakpoint_part();
    breakpoint_part(const breakpoint_part&) = delete;
    breakpoint_part& operator=(const breakpoint_part&) = delete;

    std::map<uint32_t, code_patch> patches;
    std::list<named_breakpoint> follow_breakpoints;  // newest first
    stopped_process stopped;
    bool is_stopped = false;
    std::string last_hit;
    uint8_t* trampoline = nullptr;
};

// ---- accelerated cells ----
struct cell_library {
    shared_library* library;
    uint32_t* now;  // the library's lib_now
};

struct pin_event {
    uint32_t time;
    uint8_t value;
    cell_pin* pin;
    cell_record* record;
};

// The engine's queues; the records they link live in the image.
struct cell_engine {
    cell_engine() = default;
    ~cell_engine();
    cell_engine(const cell_engine&) = delete;
    cell_engine& operator=(const cell_engine&) = delete;

    double scale = 0;  // femtoseconds per cell time unit of the instance initialised last
    uint32_t engine_time = 0;
    uint32_t run_start = 0;
    // Time slots: the records due at each cell time, in a search tree by time.
    std::map<uint32_t, cell_record*> slots;
    cell_record* active = nullptr;
    std::list<pin_event> pin_events;  // in time order
};

struct cell_part {
    cell_part() = default;
    ~cell_part();
    cell_part(const cell_part&) = delete;
    cell_part& operator=(const cell_part&) = delete;

    // Libraries by number; the one of the last instance initialised answers
    // export lookups first. The libraries themselves stay loaded.
    std::map<int32_t, cell_library> libraries;
    int32_t current_number = -1;
    cell_engine engine;
};

// ---- files of the design ----
struct file_part {
    file_part();   // the standard input and output records
    ~file_part();  // closes (and flushes) every file the design opened
    file_part(const file_part&) = delete;
    file_part& operator=(const file_part&) = delete;

    file_record* file_table = nullptr;
    int32_t last_id = 2;
    bool input_ended = false;
    // A line of standard input that ENDFILE read to see whether one comes;
    // the next READLINE takes it (heap, or null).
    char* input_ahead = nullptr;
};

// ---- what the setup file set ----
struct setup_part {
    // Set by "view": read once by the interactive front end, then 0.
    double view_interval = 0;
    // Set by "dump": the batch simulator writes the file after the run.
    std::string dump_file_name;
    int setup_error_count = 0;
    // The setup file being read and its line, for messages that name them.
    std::string reading_name;
    int reading_line = 0;
};

// ---- the session: what the user set up ----

// The user's choices that a reload of the same design re-establishes by
// name (watches, breakpoints) and that a new design clears (init_kernel
// without restart). Moved from one state into the next.
struct session_part {
    session_part() = default;
    ~session_part();  // frees the watch records
    session_part(session_part&& other) noexcept;
    session_part& operator=(session_part&&) = delete;
    session_part(const session_part&) = delete;

    simulation_options options;
    watch_record* first_watch = nullptr;           // in order of creation
    std::list<named_breakpoint> user_breakpoints;  // newest first
};

struct simulation_state {
    simulation_state() = default;
    explicit simulation_state(session_part&& carried) : session(std::move(carried)) {}
    simulation_state(const simulation_state&) = delete;
    simulation_state& operator=(const simulation_state&) = delete;

    // Built first and destroyed last, in this order.
    session_part session;
    table_part table;
    arena_part arena;
    image_part image;
    name_part names;
    hierarchy_part hierarchy;
    type_part types;
    line_part lines;
    scheduler_state scheduler;
    breakpoint_part breakpoints;
    cell_part cells;
    file_part files;
    setup_part setup;
};

// Holds the one simulation state of the program at a fixed address. It is
// never destroyed at exit: by then the front end's windows and the loaded
// libraries the state points at may be gone.
union simulation_state_holder {
    simulation_state state;
    simulation_state_holder() : state() {}
    ~simulation_state_holder() {}
};
extern simulation_state_holder the_simulation;

inline simulation_state& sim_state() { return the_simulation.state; }

// The parts that most of the kernel reads.
inline run_part& run_state() { return the_simulation.state.scheduler.run; }
inline process_part& process_state() { return the_simulation.state.scheduler.processes; }
inline simulation_options& sim_options() { return the_simulation.state.session.options; }

// Destroys the state (closing the design's files, freeing the image, the
// pools and everything the scheduler holds) and constructs a fresh one in
// the same place. The session (options, watches, user breakpoints) moves
// into the new state. Only while no run step is going on.
void reset_simulation_state();
