// The batch simulator end to end: its command line, and small design images
// whose processes report at given times, run through load, initialisation
// and the simulation cycle.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_writer.h"
#include "kernel_abi.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

using test_image::dword;

const std::string banner = "Tessaron Batch Version 6.0";
const std::string usage = "usage: kv [options] <time> <bin file> [config file]";

// A process that waits `at_ns` (none when 0), then reports `message` with
// `severity` from line `line` (negative: a report statement) and waits for
// ever.
struct reporter {
    uint32_t at_ns;
    int32_t severity;
    int32_t line;
    std::string message;
};

// Builds the image bytes: data after the kernel table, code after the data.
class design_image {
public:
    explicit design_image(const std::vector<reporter>& processes) {
        w_.data_size = 4096;
        data_ = 256;
        zero_ = add_data(dword(0));
        const uint32_t location = add_string("design.vhd:");
        code_ = w_.data_size;
        std::string lists;
        for (const reporter& r : processes) lists += dword(add_process(r, location));
        w_.init_lists = lists + dword(uint32_t(-1));
    }
    std::string bytes() const { return w_.bytes(); }

private:
    uint32_t add_data(const std::string& bytes) {
        const uint32_t at = data_;
        w_.put(at, bytes);
        data_ += (static_cast<uint32_t>(bytes.size()) + 3) / 4 * 4;
        return at;
    }
    // Characters, then the string value that points at them.
    uint32_t add_string(const std::string& text) {
        const uint32_t chars = add_data(text + '\0');
        const uint32_t n = static_cast<uint32_t>(text.size());
        const uint32_t value = add_data(dword(chars) + dword(1) + dword(1) + dword(n) + dword(n));
        w_.rebase.push_back(value);
        return value;
    }
    void code(const std::string& bytes) {
        w_.put(code_, bytes);
        code_ += static_cast<uint32_t>(bytes.size());
    }
    // An absolute address inside the image: rebased when the image loads.
    void address(uint32_t offset) {
        w_.rebase.push_back(code_);
        code(dword(offset));
    }
    void push_address(uint32_t offset) {
        code("\x68");
        address(offset);
    }
    void push(uint32_t value) { code("\x68" + dword(value)); }
    void call_table_word(uint32_t offset) {
        code("\xFF\x15");
        address(offset);
    }

    uint32_t add_process(const reporter& r, uint32_t location) {
        const uint32_t state = add_data(dword(r.at_ns == 0 ? 1 : 0));
        const uint32_t delay = add_data(dword(r.at_ns * 1000000u) + dword(0));
        const uint32_t message = add_string(r.message);
        const uint32_t entry = code_;
        code("\x55\x89\xE5");  // push ebp; mov ebp, esp
        code("\x83\x3D"), address(state), code(std::string("\x00", 1));  // cmp dword [state], 0
        code("\x75"), code(std::string(1, '\x00'));                       // jne report
        const uint32_t jump = code_ - 1;
        code("\xC7\x05"), address(state), code(dword(1));  // mov dword [state], 1
        push_address(delay);
        push_address(zero_);
        push_address(entry);
        call_table_word(kernel_abi::kKtDoStdWait);
        code("\x83\xC4\x0C\x5D\xC3");  // add esp, 12; pop ebp; ret
        w_.image[jump] = static_cast<char>(code_ - (jump + 1));
        push(static_cast<uint32_t>(r.line));
        push(static_cast<uint32_t>(r.severity));
        push_address(location);
        push_address(message);
        call_table_word(kernel_abi::kKtAssertViolation);
        code("\x83\xC4\x10");  // add esp, 16
        push(0);
        push_address(zero_);
        push_address(entry);
        call_table_word(kernel_abi::kKtDoStdWait);
        code("\x83\xC4\x0C\x5D\xC3");
        return entry;
    }

    test_image::image_writer w_;
    uint32_t data_ = 0, code_ = 0, zero_ = 0;
};

class kv_test : public ::testing::Test {
protected:
    RunResult kv(const std::vector<std::string>& args) { return run_tool(tool_path("kv"), args, dir_.path()); }
    void design(const std::string& name, const std::vector<reporter>& processes) {
        dir_.write(name, design_image(processes).bytes());
    }
    ScratchDir dir_;
};

TEST_F(kv_test, command_line_errors) {
    struct error_case {
        std::vector<std::string> args;
        std::vector<std::string> lines;
    };
    const error_case cases[] = {
        {{"10ns"}, {usage}},
        {{"-q", "-v2"}, {usage}},
        {{"-x", "10ns", "a.vx"}, {"Invalid option."}},
        {{"10xs", "a.vx"}, {"Error Unknown unit.", "Invalid time value."}},
        {{"10ns"}, {usage}},
        {{"-q", "10ns"}, {usage}},
        {{"10ns", "missing.vx"}, {banner, "S0005 : Could not open binary file."}},
        // The time is one argument: "ns" is taken as the image.
        {{"10", "ns", "a.vx"}, {banner, "S0005 : Could not open binary file."}},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        RunResult r = kv(c.args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(lines_of(r.out), c.lines);
    }
}

TEST_F(kv_test, runs_a_design_and_prints_its_reports) {
    design("d.vx", {{0, 0, -3, "starting"}, {20, 1, -7, "at twenty"}});
    RunResult r = kv({"100ns", "d.vx"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{banner, "(design.vhd:3) Report note: starting",
                                                          "(design.vhd:7) Report warning: at twenty"}));
}

TEST_F(kv_test, a_report_after_the_run_time_is_not_reached) {
    design("d.vx", {{50, 0, 9, "late"}});
    RunResult r = kv({"-q", "40ns", "d.vx"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    r = kv({"-q", "!40ns", "d.vx"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"(design.vhd:9) Assertion note: late"}));
}

TEST_F(kv_test, severity_threshold_table) {
    const char* const words[] = {"note", "warning", "error", "failure"};
    for (int threshold = 0; threshold <= 3; ++threshold) {
        for (int severity = 0; severity <= 3; ++severity) {
            SCOPED_TRACE("-v" + std::to_string(threshold) + " severity " + std::to_string(severity));
            design("d.vx", {{10, severity, 4, "checked"}});
            RunResult r = kv({"-q", "-v" + std::to_string(threshold), "100ns", "d.vx"});
            const std::string text = std::string("(design.vhd:4) Assertion ") + words[severity] + ": checked";
            std::vector<std::string> expected;
            if (severity == 3)
                expected = {"Error " + text + ".", "Halted."};
            else if (severity >= threshold)
                expected = {text};
            EXPECT_EQ(lines_of(r.out), expected);
            EXPECT_EQ(r.exit_code, severity == 3 ? 1 : 0);
        }
    }
}

TEST_F(kv_test, a_failure_during_initialisation_halts_before_the_run) {
    design("d.vx", {{0, 3, 2, "bad start"}, {10, 0, 5, "never"}});
    RunResult r = kv({"-q", "100ns", "d.vx"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{"Error (design.vhd:2) Assertion failure: bad start.", "Halted."}));
}

TEST_F(kv_test, running_to_the_end_after_a_halt_still_fails) {
    design("d.vx", {{30, 3, 8, "stop here"}, {60, 0, 9, "never"}});
    RunResult r = kv({"-q", "!100ns", "d.vx"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{"Error (design.vhd:8) Assertion failure: stop here.", "Halted."}));
}

TEST_F(kv_test, print_time_shows_each_advance) {
    design("d.vx", {{10, 0, 1, "a"}, {25, 0, 2, "b"}});
    RunResult r = kv({"-q", "-V", "50ns", "d.vx"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"10", "(design.vhd:1) Assertion note: a", "25",
                                                          "(design.vhd:2) Assertion note: b"}));
}

TEST_F(kv_test, a_corrupt_image_is_refused) {
    std::string bytes = design_image({{0, 0, 1, "x"}}).bytes();
    dir_.write("short.vx", bytes.substr(0, bytes.size() / 2));
    RunResult r = kv({"-q", "10ns", "short.vx"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.out.empty());
}

}  // namespace
