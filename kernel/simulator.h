// The simulation kernel as the simulators see it: one object that loads a
// design image, initialises it, runs it, and answers what the front ends ask
// of the design (its hierarchy, values, watches, breakpoints and files).
//
// There is one simulator per process: the kernel table of the loaded design
// and the generated code that reads it are global by nature, so the object
// is reached through instance(). Everything the kernel keeps about a design
// lives in one state object at a fixed place, which unload and reset start
// over as a whole. The front
// end's hooks (printing, errors, input lines, displays) are installed with
// install_front_end_hooks, and a kernel entry that may end in a fatal error
// runs under run_with_recovery_point (both in front_end_hooks.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "front_end_hooks.h"
#include "hierarchy_nodes.h"
#include "kernel_abi.h"
#include "sim_time_value.h"
#include "type_descriptors.h"
#include "value_history.h"

struct process_record;

// The options the simulators take from their command lines, carried into
// every new state of the kernel.
struct simulation_options {
    // Severities below this one (and below failure) are not shown (-v).
    int32_t severity_threshold = 0;
    // The timing checks report nothing and find no violation (-i).
    bool vital_checks_disabled = false;
    bool print_time = false;        // batch option -V: print the time at every advance
    sim_time run_step = 100000000;  // the interactive Step command's duration: 100 ns
};

class simulator {
public:
    static simulator& instance();
    simulator(const simulator&) = delete;
    simulator& operator=(const simulator&) = delete;

    // Start-up, once per process: the installation folder, the kernel's
    // imports and the temporaries' arena.
    void start_up();
    void set_options(const simulation_options& options);

    // Life of a design.
    bool load(const char* image);  // false when a fatal error ended the load
    // Runs every initialisation entry, then the setup file (may be null);
    // restart keeps watches and breakpoints by name and skips watch lines.
    void initialise(const char* setup, bool restart);
    // Lets go of the design; keep_displays keeps the watches for a reload.
    void unload(bool keep_displays);
    // Starts the whole state over: no design, no watches, no settings of
    // the setup file; the options and breakpoint names are kept.
    void reset();
    bool loaded() const;
    const char* design_name() const;
    // Whether a code address lies in the loaded image (not the kernel's).
    bool in_image(uintptr_t address) const;
    // Prepares the calling thread to run generated code.
    void prepare_thread();

    // Running: a step over `duration` (time_never: until nothing is left).
    void run(sim_time duration);
    void step_source(int into);  // one source statement, into calls or over
    void stop();  // asks a running step to end at its next process boundary
    bool stop_requested() const;
    int32_t state() const;  // kernel_abi::kState*
    void set_state(int32_t state);
    int64_t progress() const;  // grows while an initialisation or step goes on
    int run_percent() const;
    // False while a step until nothing is left runs: it has no share done.
    bool run_has_end() const;
    sim_time now() const;
    sim_time reached_time() const;  // now at the end of the last step
    uint32_t code_address() const;  // where the running process resumes

    // Settings of the setup file and the interactive commands.
    sim_time run_step() const;
    void set_run_step(sim_time step);
    // The view interval a setup file asked for (femtoseconds), taken once.
    double take_view_interval();
    const std::string& dump_file_name() const;
    int setup_error_count() const;
    void setup_error(const char* text);  // reported and counted

    // Hierarchy and names.
    interface_t* top() const;  // first top-level node
    // The signal named at the start of text (see consumed), or null.
    interface_t* lookup(const char* text, int* consumed = nullptr) const;
    interface_t* hex_view_of(interface_t* object) const;
    bool takes_stimulus_file(const interface_t* object) const;
    const char* name_of(uint32_t id) const;

    // Types and values. Texts stay valid until the next call on the thread.
    simtype_t* resolve(simtype_t* type) const;
    bool is_array(simtype_t* type) const;
    uint32_t value_size(simtype_t* type, const void* value) const;
    const void* array_data(simtype_t* type, const void* value) const;
    uint32_t element_count(simtype_t* type, const void* value) const;
    char** enum_literals(simtype_t* type) const;  // malloc'ed, null-terminated
    const char* value_text(simtype_t* type, const void* value) const;
    const char* element_text(simtype_t* type, const void* value, uint32_t n) const;
    // Schedules the value the text gives on the signal after the delay.
    bool schedule(interface_t* object, const char* text, sim_time delay);

    // Watches (watch 1) and traces (0), and the lock their histories' readers take.
    int add_watch(interface_t* object, int watch);
    void remove_watch(const char* name, int watch);
    std::mutex& history_lock();
    // A routine run at every event of the signal at signal_address.
    process_record* add_event_callback(int32_t (*routine)(int32_t), int32_t argument, uint32_t signal_address);
    void remove_event_callback(process_record* process);

    // Breakpoints and source lines ("file:line" positions).
    int add_breakpoint(const char* position, char* out, size_t out_size);
    int remove_breakpoint(const char* name);
    bool find_breakpoint(const char* name) const;
    void current_position(char* out, size_t out_size) const;
    bool has_line_table() const;
    bool code_to_line(uint32_t address, int32_t* line, const char** file, int* kind) const;
    uint32_t position_to_address(const char* position, int32_t* found_line) const;
    const char** source_files(int* count) const;  // malloc'ed array

    // Files: setup, stimulus and dump files, the design's own files.
    void read_setup_file(const char* name, bool restart);
    void read_stimulus_file(const char* name, interface_t* object);
    void write_dump_file(const char* name);
    void close_design_files();
    void flush_design_files();

    // The simulators' file search and its path helpers.
    static FILE* search_fopen(const char* name, const char* mode);
    static char* find_file_path(const char* name);  // malloc'ed, or null
    static void strip_extension(std::string& path);
    static void set_extension(std::string& path, const char* extension);
    static void strip_directory(std::string& path);
    // The next line of a text file without its LF or CR LF; false at the end.
    static bool read_text_line(FILE* f, std::string* line);

    // Time as text: in units of 10^-digits (malloc'ed), or with a unit word.
    static char* time_text(sim_time t, int digits);
    static const char* time_unit_text(sim_time t, int exponent);
    static bool parse_time(const char* text, sim_time* t);

private:
    simulator() = default;
};
