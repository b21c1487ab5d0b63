/*
 * Gives front ends one object through which to drive the kernel: most methods pass straight to a
 * kernel function or read a word of the simulation state. The methods here keep the design's data
 * in that state, so whatever replaces the state changes what they all answer. The usual order is
 * start_up once, then load, initialise and run, and finally unload or reset, which build a fresh
 * state and carry the session across. While a run goes on, another thread can follow and stop it
 * through the atomic words of the run part.
 */
#include "simulator.h"

#include "assertions.h"
#include "breakpoints.h"
#include "dump_file.h"
#include "fault_signals.h"
#include "file_objects.h"
#include "file_search.h"
#include "hierarchy.h"
#include "image_loader.h"
#include "kernel_init.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "name_table.h"
#include "process.h"
#include "run_loop.h"
#include "setup_file.h"
#include "simulation_state.h"
#include "simtypes.h"
#include "source_lines.h"
#include "stimulus_file.h"
#include "text_lines.h"
#include "text_schedule.h"
#include "textio.h"
#include "watches.h"

// The object is built on the first call, so code that runs during static initialisation in other
// files can already use it.
simulator& simulator::instance() {
    static simulator one;
    return one;
}

void simulator::start_up() {
    static bool started = false;
    if (started) return;
    // Set before the work, so a nested or repeated call returns at once. The import bindings lie
    // outside the simulation state, which is why unload and reset need no second start_up.
    started = true;
    get_install_path();
    register_scheduler_imports();
    init_tmpmem();
}

void simulator::set_options(const simulation_options& options) {
    // The Step command's duration stays what the session set.
    const sim_time step = sim_options().run_step;
    // The assignment overwrites the whole structure, run_step included, hence the copy taken
    // before and put back after. With a session step of 50 and 10 in the argument, 50 remains;
    // set_run_step is the way to change it.
    sim_options() = options;
    sim_options().run_step = step;
}

bool simulator::load(const char* image) { return load_bin(image) != 0; }

void simulator::initialise(const char* setup, bool restart) { init_kernel(setup, restart ? 1 : 0); }

void simulator::unload(bool keep_displays) {
    // With no image nothing happens at all: the watches stay even when keep_displays is false.
    if (!image_base()) return;
    // Must come before the reset, which moves the session, watches included, into the new state.
    if (!keep_displays) clear_kwatches();
    reset_simulation_state();
}

// Unlike unload, this does not ask for an image, so it also clears what was set up before a load.
// Options and the names of user breakpoints survive in the session.
void simulator::reset() {
    clear_kwatches();
    reset_simulation_state();
}

bool simulator::loaded() const { return image_base() != nullptr; }
// The leading :: selects the kernel function; without it the name would find this method, which
// would call itself without end. The same holds for the other methods that share a kernel
// function's name.
const char* simulator::design_name() const { return ::design_name(); }

bool simulator::in_image(uintptr_t address) const {
    const uintptr_t base = reinterpret_cast<uintptr_t>(image_base());
    // Testing address >= base first keeps the subtraction from wrapping, and comparing the
    // difference avoids a base + size that could overflow. With base 0x400000 and size 0x1000,
    // 0x400FFF is inside and 0x401000 is not.
    return base && address >= base && address - base < image_size();
}

void simulator::prepare_thread() { prepare_generated_code_thread(); }

void simulator::run(sim_time duration) { run_kernel(&duration); }
void simulator::step_source(int into) { ::step_source(into); }
// Only raises the flag and returns without waiting, so the run may still be going on afterwards.
void simulator::stop() { run_state().stop_flag = 1; }
bool simulator::stop_requested() const { return run_state().stop_flag != 0; }
int32_t simulator::state() const { return run_state().kernel_state; }
void simulator::set_state(int32_t state) { run_state().kernel_state = state; }

// The cast comes before the addition because int32_t plus uint32_t would be unsigned: -1 and 0
// would give 4294967295 instead of -1. After the initialisation pass the first counter is -1, so a
// progress counter of 10 yields 9; compare successive results rather than reading one as a count.
int64_t simulator::progress() const {
    // Both counters only grow within a request; their sum serves either kind.
    return static_cast<int64_t>(run_state().init_counter.load()) + run_state().progress_counter.load();
}

int simulator::run_percent() const { return run_progress(); }
// The stop time starts at 0, so this is also true before the first run.
bool simulator::run_has_end() const { return run_state().stop_time != time_never; }
sim_time simulator::now() const { return current_time(); }
sim_time simulator::reached_time() const { return run_state().reached_time; }
uint32_t simulator::code_address() const { return run_state().current_code_address; }

sim_time simulator::run_step() const { return sim_options().run_step; }
void simulator::set_run_step(sim_time step) { sim_options().run_step = step; }

double simulator::take_view_interval() {
    const double interval = sim_state().setup.view_interval;
    // Clearing makes the request count once: after a setting of 2.5 the first call returns 2.5 and
    // the next 0, the same as when nothing was set.
    sim_state().setup.view_interval = 0;
    return interval;
}

// The reference points into the simulation state, so copy the string before unload or reset
// destroys it.
const std::string& simulator::dump_file_name() const { return sim_state().setup.dump_file_name; }
int simulator::setup_error_count() const { return sim_state().setup.setup_error_count; }
void simulator::setup_error(const char* text) { ::setup_error(text); }

interface_t* simulator::top() const { return hierarchy_list(); }
interface_t* simulator::lookup(const char* text, int* consumed) const { return lookup_path(text, consumed); }
interface_t* simulator::hex_view_of(interface_t* object) const { return ::hex_view_of(object); }
bool simulator::takes_stimulus_file(const interface_t* object) const { return takes_trace_file(object); }
const char* simulator::name_of(uint32_t id) const { return name_of_id(id); }

simtype_t* simulator::resolve(simtype_t* type) const { return resolve_simtype(type); }
bool simulator::is_array(simtype_t* type) const { return is_array_type(type); }
uint32_t simulator::value_size(simtype_t* type, const void* value) const { return ::value_size(type, value); }
const void* simulator::array_data(simtype_t* type, const void* value) const { return ::array_data(type, value); }
uint32_t simulator::element_count(simtype_t* type, const void* value) const { return ::element_count(type, value); }
char** simulator::enum_literals(simtype_t* type) const { return ::enum_literals(type); }
// Copy the text before asking for another value or element on the same thread, for instance when
// two values go into one message.
const char* simulator::value_text(simtype_t* type, const void* value) const { return value_image(type, value); }

const char* simulator::element_text(simtype_t* type, const void* value, uint32_t n) const {
    return element_image(type, value, n);
}

bool simulator::schedule(interface_t* object, const char* text, sim_time delay) {
    return schedule_from_text(object, text, &delay);
}

int simulator::add_watch(interface_t* object, int watch) { return add_kwatch(object, watch); }
void simulator::remove_watch(const char* name, int watch) { remove_kwatch(name, watch); }
std::mutex& simulator::history_lock() { return ::history_lock(); }

// Keep the returned record: remove_event_callback identifies the callback by it, not by routine or
// address.
process_record* simulator::add_event_callback(int32_t (*routine)(int32_t), int32_t argument,
                                              uint32_t signal_address) {
    return new_event_callback(routine, argument, nullptr, signal_address);
}

void simulator::remove_event_callback(process_record* process) { free_event_callback(process); }

int simulator::add_breakpoint(const char* position, char* out, size_t out_size) {
    return ::add_breakpoint(position, out, out_size);
}

int simulator::remove_breakpoint(const char* name) { return ::remove_breakpoint(name); }
bool simulator::find_breakpoint(const char* name) const { return ::find_breakpoint(name); }
void simulator::current_position(char* out, size_t out_size) const { ::current_position(out, out_size); }
bool simulator::has_line_table() const { return ::has_line_table(); }

bool simulator::code_to_line(uint32_t address, int32_t* line, const char** file, int* kind) const {
    return ::code_to_line(address, line, file, kind);
}

uint32_t simulator::position_to_address(const char* position, int32_t* found_line) const {
    return ::position_to_address(position, found_line);
}

const char** simulator::source_files(int* count) const { return source_file_list(count); }

void simulator::read_setup_file(const char* name, bool restart) { read_startup_file(name, restart ? 1 : 0); }
void simulator::read_stimulus_file(const char* name, interface_t* object) { read_trace_file(name, object); }
void simulator::write_dump_file(const char* name) { ::write_dump_file(name); }
// A reset closes these files too, but this does it while the design stays loaded.
void simulator::close_design_files() { ::close_design_files(); }
void simulator::flush_design_files() { ::flush_design_files(); }

FILE* simulator::search_fopen(const char* name, const char* mode) { return ::search_fopen(name, mode); }
char* simulator::find_file_path(const char* name) { return ::find_file_path(name); }
// Like set_extension and strip_directory, this edits the caller's string in place; copy it first
// if the full path is still needed.
void simulator::strip_extension(std::string& path) { ::strip_extension(path); }
void simulator::set_extension(std::string& path, const char* extension) { ::set_extension(path, extension); }
void simulator::strip_directory(std::string& path) { ::strip_directory(path); }
bool simulator::read_text_line(FILE* f, std::string* line) { return ::read_text_line(f, line); }

char* simulator::time_text(sim_time t, int digits) { return time_to_text(t, digits); }

const char* simulator::time_unit_text(sim_time t, int exponent) {
    const int64_t value = static_cast<int64_t>(t);
    return time_to_unit_text(&value, exponent);
}

bool simulator::parse_time(const char* text, sim_time* t) { return ::parse_time(text, t); }
