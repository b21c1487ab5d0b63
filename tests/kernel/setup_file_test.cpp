// Setup files and hierarchical name lookup over a small signal design.
#include <string>
#include <vector>

#include "kernel_state.h"
#include "signal_design.h"
#include "signal_update.h"
#include "transactions.h"

using namespace signal_design;

namespace {

// A scratch setup file is written, the signal design is started with it, and what the file left
// behind is compared: captured messages, watch records, run step and dump name. recorded()
// flattens the watch list into strings, in list order, so that it can be compared in one step. The
// lookup tests need no file and search the loaded hierarchy directly. Setup state, options and
// watches are global, so a test that starts the design repeatedly has to reset them and unload the
// image in between.
std::vector<std::string> recorded() {
    std::vector<std::string> out;
    for (watch_record* r = watch_list(); r; r = r->next)
        out.push_back(std::string(r->name) + (r->flags & watch_trace ? " trace" : " watch"));
    return out;
}

class setup_file_test : public signal_design_test {};

TEST_F(setup_file_test, lookup_path_table) {
    start();
    struct lookup_case {
        const char* text;
        const char* found;  // null: not found
        // Counts the blanks around the name as well as the name: "  top.count   trace" gives 2 + 9
        // + 3 = 14, the position where the next word starts.
        int consumed;
    };
    const lookup_case cases[] = {
        {"top.clk", "top.clk", 7},
        {"TOP.Clk watch", "top.clk", 8},      // case-insensitive; the blank is consumed
        {"  top.count   trace", "top.count", 14},  // leading and trailing blanks
        {"top.data(3) trace", "top.data(3)", 12},  // an element
        {"top.data.hex", "top.data.hex", 12},
        {"top.g(3).x", "top.g(3).x", 10},          // a generate block
        {"top.G(3).X stim.txt", "top.g(3).x", 11},
        {"top", nullptr, 3},                        // a block is not a signal
        {"top.g(3)", nullptr, 8},
        {"top.nothing", nullptr, 11},
        {"top.clk.more", nullptr, 12},              // a scalar has no parts
        {"top.data(9)", nullptr, 11},
        {"top.unknown", nullptr, 11},               // hidden objects are skipped
        {"", nullptr, 0},
    };
    for (const lookup_case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string before = c.text;
        // No count can be -1, so a lookup that leaves it unset shows up.
        int consumed = -1;
        interface_t* n = lookup_path(c.text, &consumed);
        if (c.found) {
            ASSERT_NE(n, nullptr);
            EXPECT_STREQ(n->path_name, c.found);
            EXPECT_EQ(consumed, c.consumed);
        } else {
            EXPECT_EQ(n, nullptr);
        }
        EXPECT_EQ(before, c.text);  // the text is left as it was
    }
}

TEST_F(setup_file_test, hex_view_of_picks_the_hex_child_of_5_to_32_bit_vectors) {
    start();
    EXPECT_STREQ(hex_view_of(node("top.wide"))->path_name, "top.wide.hex");  // 16 bits
    // top.data has a hex child too, as the lookup table shows, but its 4 bits are too few. The
    // vector itself comes back then, not null.
    EXPECT_STREQ(hex_view_of(node("top.data"))->path_name, "top.data");      // 4 bits
    EXPECT_STREQ(hex_view_of(node("top.long"))->path_name, "top.long");      // 40 bits
    EXPECT_STREQ(hex_view_of(node("top.pair"))->path_name, "top.pair");      // not bits
    EXPECT_STREQ(hex_view_of(node("top.clk"))->path_name, "top.clk");
}

// One setup file and what it must leave behind. Errors and records are compared in order, the step
// is in femtoseconds, and an empty dump means that no dump file was named.
struct setup_case {
    const char* name;
    std::string text;
    std::vector<std::string> errors;
    std::vector<std::string> records;
    sim_time step;
    std::string dump;
};

TEST_F(setup_file_test, setup_file_table) {
    // Expected wherever a file sets no valid step; the loop puts it back after each case.
    const sim_time default_step = 100 * ns;
    // A number without a unit counts femtoseconds: "250 step" gives 250, while "20ns step" gives
    // 20 * 1000000. Bad lines are reported and skipped, so one file can give errors and still set
    // a step or a watch.
    const std::vector<setup_case> cases = {
        {"a time with a blank before its unit is an unknown command", "100 ns step\n",
         {"S0023 : Unknown command in setup file"}, {}, default_step, ""},
        {"step", "100ns step\n", {}, {}, 100 * ns, ""},
        {"a step no simulation reaches", "10ns step\n9223372036854775807ns step\n1e400ns view\n",
         {"S0023 : Invalid time value in setup file run.env(2)", "S0023 : Invalid time value in setup file run.env(3)"},
         {}, 10 * ns, ""},
        {"a dump name with blanks", "~dump d u.dmp \n", {}, {}, default_step, "d u.dmp"},
        {"step in femtoseconds, view", "250 step\n2us view\n", {}, {}, 250, ""},
        {"a step word compares with case", "5ns STEP\n", {"S0023 : Unknown command in setup file"}, {}, default_step, ""},
        {"comments, blank lines and CR LF line ends", "# a comment\r\n\r\n   \r\n20ns step\r\n", {}, {}, 20 * ns, ""},
        {"an indented dump command is ignored", "  ~dump out.dmp\n~other\n", {}, {}, default_step, ""},
        {"dump", "~dump   out.dmp  \n", {}, {}, default_step, "out.dmp"},
        {"a 16-bit vector watch goes to its hex view, a 4-bit one to the vector",
         "top.wide watch\ntop.data WATCH\ntop.data(3) trace\n", {},
         {"top.wide watch", "top.data watch", "top.data(3) trace"}, default_step, ""},
        {"a name alone", "top.clk\ntop.clk   \n",
         {"S0025 : Missing trace file name", "S0025 : Missing trace file name"}, {}, default_step, ""},
        {"an unknown name", "top.nothing watch\ntop watch\n",
         {"S0024 : Invalid selected name", "S0024 : Invalid selected name"}, {}, default_step, ""},
        {"a stimulus file on a composite of integers", "top.pair pair.txt\n",
         {"S0026 : Only vectors of bit type can use a vector trace file"}, {}, default_step, ""},
        {"a missing stimulus file", "top.clk missing.txt\n", {"S0005 : Could not open trace file"}, {},
         default_step, ""},
        {"errors do not stop the later lines", "bad name\n10ns step\ntop.count trace\n",
         {"S0024 : Invalid selected name"}, {"top.count trace"}, 10 * ns, ""},
        {"traceall walks the blocks and skips hidden objects", "~traceall\n", {},
         {"top.clk trace", "top.data trace", "top.wide trace", "top.count trace", "top.level trace",
          "top.g(3).x trace", "top.pair trace", "top.long trace"},
         default_step, ""},
    };
    for (const setup_case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("run.env", c.text);
        hooks.errors.clear();
        start("run.env");
        // Messages name the setup file as it was given: its full path here.
        std::vector<std::string> errors = c.errors;
        for (std::string& e : errors) {
            const size_t at = e.find("setup file run.env(");
            // "setup file " has 11 characters and "run.env" has 7, so the bare name is replaced by
            // its full path and the line number in brackets stays.
            if (at != std::string::npos) e.replace(at + 11, 7, dir.at("run.env"));
        }
        EXPECT_EQ(hooks.errors, errors);
        // The counter must agree with the messages, so no error is counted silently or reported
        // twice.
        EXPECT_EQ(sim_state().setup.setup_error_count, static_cast<int>(c.errors.size()));
        EXPECT_EQ(recorded(), c.records);
        EXPECT_EQ(sim_options().run_step, c.step);
        EXPECT_EQ(sim_state().setup.dump_file_name, c.dump);
        clear_kwatches();
        renew(sim_state().setup);
        // TearDown does not restore the options, so a step left here would carry over into the
        // next case and into later tests.
        sim_options().run_step = default_step;
        unload_bin();
    }
}

TEST_F(setup_file_test, view_interval_is_kept_in_femtoseconds) {
    dir.write("run.env", "2us view\n");
    start("run.env");
    // 2 us are 2 * 10^9 femtoseconds.
    EXPECT_EQ(sim_state().setup.view_interval, 2e9);
}

TEST_F(setup_file_test, with_the_restart_flag_watch_and_trace_lines_do_nothing_but_stimuli_apply) {
    dir.write("clk.txt", "5ns 1\n");
    dir.write("run.env", "top.count watch\ntop.clk trace\ntop.clk " + dir.at("clk.txt") + "\n");
    // The design starts without a setup file, so that the call below, with its restart flag of 1,
    // is the one that reads it.
    start();
    read_startup_file(dir.at("run.env").c_str(), 1);
    EXPECT_TRUE(hooks.errors.empty());
    EXPECT_EQ(watch_list(), nullptr);
    ASSERT_NE(first_transaction(), nullptr);
    EXPECT_EQ(time_of(first_transaction()), 5 * ns);
}

TEST_F(setup_file_test, a_missing_setup_file_is_reported_and_nothing_else_happens) {
    // start() also checks that there was no fatal message: a missing setup file is an ordinary
    // error, and the design is still loaded and initialised.
    start("absent.env");
    EXPECT_EQ(hooks.errors, std::vector<std::string>{"S0005 : Could not open startup file"});
    EXPECT_EQ(sim_state().setup.setup_error_count, 1);
}

TEST_F(setup_file_test, watch_and_trace_commands_tell_the_front_end) {
    // Static, because the hook is a plain function pointer and its lambda can capture nothing.
    static std::vector<std::string> marks;
    marks.clear();
    // The hooks not set below stay null.
    front_end_hooks table = {};
    table.error = [](const char*) {};
    table.select_mark = [](interface_t* object, int watch) {
        marks.push_back(std::string(object->path_name) + " " + std::to_string(watch));
    };
    install_front_end_hooks(&table);
    dir.write("run.env", "top.wide watch\ntop.clk trace\n");
    start("run.env");
    // The table is a local variable, so it is taken out while it still exists.
    install_front_end_hooks(nullptr);
    // A watch is marked with 1 and a trace with 0. The mark names the hex view, although the watch
    // record of the same command is listed as top.wide in the table above.
    EXPECT_EQ(marks, (std::vector<std::string>{"top.wide.hex 1", "top.clk 0"}));
}

TEST_F(setup_file_test, a_very_long_line_is_read_whole) {
    // If the line were cut, its rest would be read as a line of its own and bring a second error.
    dir.write("run.env", "top.clk " + std::string(3000, 'a') + "\n");
    start("run.env");
    EXPECT_EQ(hooks.errors, std::vector<std::string>{"S0005 : Could not open trace file"});
}

}  // namespace
