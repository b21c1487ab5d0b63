// Stimulus files as transactions on the signal they drive, and dump files
// as bytes.
#include "stimulus_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dump_file.h"
#include "dump_reader.h"
#include "kernel_state.h"
#include "signal_design.h"
#include "signal_update.h"
#include "transactions.h"

using namespace signal_design;

namespace {

// apply() hands stimulus text for one signal to the trace file reader, and pending() turns what
// the reader scheduled into strings that a test compares as a whole list, order included.
class stimulus_file_test : public signal_design_test {
protected:
    // The pending transactions as "time ns @offset=value", with "/period"
    // for periodic ones; offsets relative to the image base.
    std::vector<std::string> pending() {
        std::vector<std::string> out;
        for (transaction_record* r = first_transaction(); r; r = r->list_next) {
            uint32_t v = 0;
            // At most 4 bytes are copied into a zeroed word, so a one-byte bit reads as 0 or 1 and
            // an integer reads as unsigned: -3 comes out as 4294967293. For an 8-byte value this
            // would show just part of it.
            memcpy(&v, r->value, r->typesize < 4 ? r->typesize : 4);
            // The division drops any part of a time below 1 ns, so stimuli compared this way
            // should use whole nanoseconds.
            std::string s = std::to_string(time_of(r) / ns) + "@" +
                            std::to_string(r->address - at(0)) + "=" + std::to_string(v);
            if (r->model & kernel_abi::kModelPeriodic) s += "/" + std::to_string(load_time(r->step) / ns);
            out.push_back(s);
        }
        return out;
    }
    // The text goes to the same file name on each call, which is why the refusal test can expect
    // the path of stim.txt in its messages.
    void apply(const char* signal, const std::string& text) {
        dir.write("stim.txt", text);
        read_trace_file(dir.at("stim.txt").c_str(), node(signal));
    }
};

std::string offset(uint32_t at) { return std::to_string(at); }

TEST_F(stimulus_file_test, stimulus_table) {
    const std::string clk = offset(clk_at), count = offset(count_at);
    // Elements of a bit vector lie one byte apart and each gets its own transaction, so one
    // stimulus line for data yields four entries.
    const std::string d0 = offset(data_at), d1 = offset(data_at + 1), d2 = offset(data_at + 2), d3 = offset(data_at + 3);
    struct stimulus_case {
        const char* name;
        const char* signal;
        std::string text;
        std::vector<std::string> scheduled;
        std::vector<std::string> errors;
    };
    // In the vector rows 10 is binary 1010, giving d0 to d3 the values 1, 0, 1, 0. 16 would need a
    // fifth bit and is refused, while -1 is accepted as all ones. A semicolon starts a comment in
    // the first column; after a blank it is taken as a stimulus line without a value. A bad line
    // does not stop the lines after it.
    const std::vector<stimulus_case> cases = {
        {"a value now", "top.clk", "0 1\n", {"0@" + clk + "=1"}, {}},
        {"a periodic value", "top.clk", "10ns + 20ns x 0\n", {"10@" + clk + "=0/20"}, {}},
        {"a period without blanks", "top.clk", "10ns+20ns x 1\n", {"10@" + clk + "=1/20"}, {}},
        {"an integer, with comments and blank lines", "top.count",
         "; first\n\n   \n5ns 42\n7ns -3\n ; not a comment\n",
         {"5@" + count + "=42", "7@" + count + "=" + std::to_string(uint32_t(-3))},
         {"S0021 : Missing signal value in trace file"}},
        {"a 4-bit vector: the leftmost element takes the highest bit", "top.data", "5ns 10\n",
         {"5@" + d0 + "=1", "5@" + d1 + "=0", "5@" + d2 + "=1", "5@" + d3 + "=0"}, {}},
        {"a value wider than the vector", "top.data", "5ns 16\n6ns -16\n", {},
         {"S0022 : Invalid value for a bit type in trace file"}},
        {"a negative value that fits", "top.data", "5ns -1\n",
         {"5@" + d0 + "=1", "5@" + d1 + "=1", "5@" + d2 + "=1", "5@" + d3 + "=1"}, {}},
        {"a blank inside the time", "top.clk", "10 ns 1\n", {}, {"S0021 : Missing signal value in trace file"}},
        {"a bit value other than 0 or 1", "top.clk", "1ns 2\n2ns 1\n", {"2@" + clk + "=1"},
         {"S0022 : Invalid value for a bit type in trace file"}},
        {"a missing x still schedules", "top.clk", "1ns + 5ns 1\n", {"1@" + clk + "=1/5"},
         {"S0020 : Missing x in trace file"}},
        {"only the last problem is reported", "top.clk", "1ns + 5ns 1\n2ns\n3ns 0\n",
         {"1@" + clk + "=1/5", "3@" + clk + "=0"}, {"S0021 : Missing signal value in trace file"}},
        {"a period of 0 is refused", "top.clk", "1ns + 0ns x 1\n", {}, {"S0021 : Missing signal value in trace file"}},
        {"CR LF line ends", "top.clk", "1ns 1\r\n2ns 0\r\n", {"1@" + clk + "=1", "2@" + clk + "=0"}, {}},
    };
    start();
    for (const stimulus_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The design is started once for the whole table, so transactions and messages left by the
        // previous case must go before the next one is applied.
        renew(sim_state().scheduler.transactions);
        hooks.errors.clear();
        apply(c.signal, c.text);
        EXPECT_EQ(pending(), c.scheduled);
        EXPECT_EQ(hooks.errors, c.errors);
    }
}

// A value the signal's type cannot hold, or a number with more text after
// it, is refused; the message names the type, the file and the line.
TEST_F(stimulus_file_test, values_not_of_the_signals_type_are_refused_with_their_line) {
    const std::string count = offset(count_at), clk = offset(clk_at);
    // The text doubles as the trace label. The line counts from 1 and is the one that the message
    // must name.
    struct refused_case {
        const char* signal;
        std::string text;
        std::vector<std::string> scheduled;
        std::string type;
        int line;
    };
    // 2147483648 is 2^31, one more than an integer holds, while -2147483648 just fits and
    // pending() shows its bits as unsigned 2147483648. Good lines before or after a refused one
    // still schedule, and a blank after the number, as in "0 ", is accepted.
    const std::vector<refused_case> cases = {
        {"top.count", "1ns 3000000000\n", {}, "integer", 1},
        {"top.count", "1ns 2147483648\n2ns -2147483648\n", {"2@" + count + "=2147483648"}, "integer", 1},
        {"top.count", "1ns 5\n2ns 12abc\n", {"1@" + count + "=5"}, "integer", 2},
        {"top.count", "1ns 1.9\n", {}, "integer", 1},
        {"top.count", "1ns 99999999999999999999\n", {}, "integer", 1},
        {"top.clk", "1ns 1x\n2ns 0 \n", {"2@" + clk + "=0"}, "bit", 1},
        {"top.level", "1ns 1e99\n", {}, "real", 1},
        {"top.level", "1ns 2.5z\n", {}, "real", 1},
        {"top.data", "1ns 5q\n", {}, "bit_vector", 1},
    };
    start();
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.text);
        renew(sim_state().scheduler.transactions);
        hooks.errors.clear();
        apply(c.signal, c.text);
        EXPECT_EQ(pending(), c.scheduled);
        // The whole list is compared, so a second message for the same file would fail the case
        // too.
        EXPECT_EQ(hooks.errors, (std::vector<std::string>{"S0022 : Invalid value for type " + c.type + " in trace file " +
                                                          dir.at("stim.txt") + "(" + std::to_string(c.line) + ")"}));
    }
}

TEST_F(stimulus_file_test, a_real_signal_takes_a_float) {
    start();
    apply("top.level", "3ns 2.5\n");
    ASSERT_NE(first_transaction(), nullptr);
    // pending() would print the bit pattern of the float as an integer, so the bytes are copied
    // back into a float here. 2.5 has an exact binary form, which makes the plain equality valid.
    float f;
    memcpy(&f, first_transaction()->value, 4);
    EXPECT_EQ(f, 2.5f);
}

TEST_F(stimulus_file_test, a_40_bit_vector_takes_a_64_bit_value) {
    start();
    apply("top.long", "1ns 549755813888\n");  // 2^39: only the leftmost element is 1
    // The value 2^39 does not fit in 32 bits, so a conversion through a 32-bit integer would lose
    // the one bit that is set. The list has the leftmost element first.
    std::vector<uint32_t> values;
    for (transaction_record* r = first_transaction(); r; r = r->list_next) values.push_back(r->value[0]);
    ASSERT_EQ(values.size(), 40u);
    EXPECT_EQ(values[0], 1u);
    // Together with the check of the first element, a count of one shows that none of the other 39
    // elements is 1.
    EXPECT_EQ(std::count(values.begin(), values.end(), 1u), 1);
    EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(stimulus_file_test, stimulus_values_reach_the_signal_and_repeat) {
    start();
    // Within the 30 ns run the value is due at 5, 15 and 25 ns, which makes 35 ns the next time.
    apply("top.clk", "5ns + 10ns x 1\n");
    run_for(30 * ns);
    EXPECT_EQ(*at(clk_at), 1);
    // Three periods went by: one pending transaction remains, at 35 ns.
    ASSERT_NE(first_transaction(), nullptr);
    EXPECT_EQ(time_of(first_transaction()), 35 * ns);
}

TEST_F(stimulus_file_test, a_dump_holds_the_end_time_and_each_records_entries) {
    start();
    // The records appear in the dump in the order in which they are added here.
    add_kwatch(node("top.clk"), 0);
    // Watching the hex view makes the vector one number per entry, so 4660 appears once and not as
    // separate bits.
    add_kwatch(hex_view_of(node("top.wide")), 1);
    add_kwatch(node("top.pair"), 0);  // 8-byte values: no entries
    apply("top.clk", "10ns 1\n20ns 0\n");
    apply("top.wide", "15ns 4660\n");
    run_for(40 * ns);
    write_dump_file(dir.at("run.dmp").c_str());
    const dump_contents d = read_dump(dir.read("run.dmp"));
    ASSERT_TRUE(d.well_formed);
    EXPECT_EQ(dump_text(d), "end 40\n"
                            "top.clk: 0=0 10=1 20=0\n"
                            "top.wide: 15=4660\n"
                            "top.pair:\n");
}

// A slice alias of wide, part (wide(11 downto 4)), is watched by its own
// elements: the hex view of its node would show the whole of wide.
TEST_F(stimulus_file_test, a_slice_alias_is_watched_without_its_signals_hex_view) {
    // The alias has the bounds and the address of wide itself; the slice fields narrow it. Offset
    // 4 from the left bound 15 gives 11, and 8 elements from there end at 4.
    object_record part = bit_vector(311, 15, 0, wide_at);
    part.slice = true;
    part.slice_offset = 4;
    part.slice_length = 8;
    // The name and the hierarchy are changed before start(), so that the design it starts already
    // contains part.
    w.names.push_back({311, "part"});
    // After the block's tag and name: the last declared child.
    w.hierarchy.insert(5, object(part));
    start();
    ASSERT_NE(node("top.part"), nullptr);
    EXPECT_TRUE(node("top.part")->has_range);
    // For the slice hex_view_of() gives back the node it was passed. The next check is the
    // contrast: the full vector does have a separate view.
    EXPECT_EQ(hex_view_of(node("top.part")), node("top.part"));
    EXPECT_NE(hex_view_of(node("top.wide")), node("top.wide"));
}

TEST_F(stimulus_file_test, a_dump_without_records_is_the_end_time_alone) {
    start();
    run_for(25 * ns);
    write_dump_file(dir.at("empty.dmp").c_str());
    const std::string bytes = dir.read("empty.dmp");
    // Without records the file is just the 64-bit end time, 8 bytes, with nothing before or after
    // it.
    ASSERT_EQ(bytes.size(), 8u);
    uint64_t t;
    memcpy(&t, bytes.data(), 8);
    EXPECT_EQ(t, 25 * ns);
}

TEST_F(stimulus_file_test, a_dump_that_cannot_be_written_is_fatal_and_leaves_no_file) {
    start();
    std::string message;
    const std::string path = dir.at("no/such/dir/run.dmp");
    // The fatal error leaves write_dump_file() without a normal return, so the call runs under a
    // recovery point, which yields false and the message.
    EXPECT_FALSE(run_with_recovery_point([&] { write_dump_file(path.c_str()); }, &message));
    EXPECT_EQ(message, "S0005 : Could not open dump file");
    EXPECT_TRUE(dir.files().size() == 1u);  // the image alone
}

}  // namespace
