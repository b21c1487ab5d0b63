// Breakpoints in a loaded image with a line table: a position maps to the
// start of the first statement with code, the run stops there, the process
// goes on with its registers, flags and x87 stack intact, and removal leaves
// the exact original bytes.
#include "breakpoints.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "image_format.h"
#include "image_loader.h"
#include "kernel_state.h"
#include "line_image.h"
#include "source_lines.h"

namespace {

using namespace line_image;
using test_image::dword;
using namespace image_format;

// top.vhd: a process that, 10 ns in, runs
//   line 8:  counter := 1
//   line 12: counter := counter + 2
//   line 13: ebx := 7; push a and b on the x87 stack
//   line 14: result := a * b (from the x87 stack)
//   line 15: counter := counter + ebx; compare counter with 10
//   line 16: if equal, flag := 1 (a short conditional jump on those flags)
//   line 17: wait for ever
class stop_design : public line_builder {
public:
    stop_design() {
        counter = add_data(dword(0));
        flag = add_data(dword(0));
        result = add_data(dword(0));
        const float fa = 1.1f, fb = 3.3f;
        uint32_t wa, wb;
        memcpy(&wa, &fa, 4);
        memcpy(&wb, &fb, 4);
        a = add_data(dword(wa));
        b = add_data(dword(wb));
        process_start(10);
        mark(5, kStmtProcessStart);
        code("\xC7\x05"), address(counter), code(dword(1));  // mov dword [counter], 1
        mark(8, kStmtPlain);
        code("\x83\x05"), address(counter), code("\x02");  // add dword [counter], 2
        mark(12, kStmtPlain);
        code("\xBB" + dword(7));                              // mov ebx, 7
        code("\xD9\x05"), address(a), code("\xD9\x05"), address(b);  // fld a; fld b
        mark(13, kStmtPlain);
        code("\xDE\xC9\xD9\x1D"), address(result);  // fmulp; fstp dword [result]
        mark(14, kStmtPlain);
        code("\x01\x1D"), address(counter);  // add [counter], ebx
        code("\xA1"), address(counter);      // mov eax, [counter]
        code("\x83\xF8\x0A");                // cmp eax, 10
        mark(15, kStmtPlain);
        code("\x75\x0A\xC7\x05"), address(flag), code(dword(1));  // jne +10; mov dword [flag], 1
        mark(16, kStmtPlain);
        wait_return(0);
        mark(17, kStmtWait);
    }
    uint32_t counter, flag, result, a, b;
};


// top.vhd: a process that, 10 ns in, runs
//   line 8:  counter := 1
//   line 9:  result := f(5)
//   line 10: counter := counter + 2
//   line 11: wait for ever
// with f at lines 20 to 22: line 21 doubles its argument, line 22 returns.
class call_design : public line_builder {
public:
    call_design() {
        counter = add_data(dword(0));
        result = add_data(dword(0));
        f = code_offset();
        code("\x55\x89\xE5");  // push ebp; mov ebp, esp
        mark(20, kStmtSubprogramStart);
        code("\x8B\x45\x08\x01\xC0");  // mov eax, [ebp+8]; add eax, eax
        mark(21, kStmtPlain);
        code("\x5D\xC3");  // pop ebp; ret
        mark(22, kStmtReturn);
        process_start(10);
        mark(5, kStmtProcessStart);
        code("\xC7\x05"), address(counter), code(dword(1));
        mark(8, kStmtPlain);
        code("\x6A\x05"), call(f);  // push 5; call f
        mark(9, kStmtCall);
        code("\x83\xC4\x04\xA3"), address(result);  // add esp, 4; mov [result], eax
        mark(9, kStmtPlain);
        code("\x83\x05"), address(counter), code("\x02");
        mark(10, kStmtPlain);
        wait_return(0);
        mark(11, kStmtWait);
    }
    uint32_t counter, result, f;
};

class breakpoints_test : public line_image_test {
protected:
    // Removes the last breakpoint, checks the code is as loaded, and lets
    // the process run on to its end.
    void finish_without(const char* name, const std::string& original) {
        EXPECT_EQ(remove_breakpoint(name), 1);
        EXPECT_EQ(code_bytes(), original);
        run_for(100 * ns);
        EXPECT_FALSE(stopped_at_breakpoint());
    }
};

TEST_F(breakpoints_test, the_line_table_maps_lines_and_addresses) {
    stop_design d;
    load(d);
    ASSERT_TRUE(has_line_table());
    int count = 0;
    const char** files = source_file_list(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(files[0], "top.vhd");
    free(files);

    struct position_case {
        const char* where;
        const char* name;
    };
    const position_case cases[] = {
        {"top.vhd:8", "top.vhd:8"},
        {"top.vhd:10", "top.vhd:12"},  // no code on 10 or 11: the next line with code
        {"top.vhd:1", "top.vhd:8"},    // the process start is no target
        {"TOP.vhd:16", "top.vhd:16"},  // named as the design names its file
        {"top.vhd:99", "error:-1"},
        {"other.vhd:8", "error:-1"},
        {"top.vhd", "error:-1"},
        {"top.vhd:x", "error:-1"},
    };
    for (const position_case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(add(c.where), c.name);
        remove_breakpoint(c.name);
    }
    int32_t line;
    const char* file;
    int kind;
    ASSERT_TRUE(code_to_line(address_at(d.code_offset()) - 1, &line, &file, &kind));
    EXPECT_EQ(line, 17);
    EXPECT_EQ(kind, kStmtWait);
    EXPECT_FALSE(code_to_line(address_at(d.code_offset()) + 100000, &line, &file, &kind));
}

TEST_F(breakpoints_test, the_run_stops_at_each_breakpoint_and_goes_on_intact) {
    stop_design d;
    load(d);
    const std::string original = code_bytes();
    EXPECT_EQ(add("top.vhd:10"), "top.vhd:12");
    EXPECT_EQ(add("top.vhd:14"), "top.vhd:14");
    EXPECT_EQ(add("top.vhd:16"), "top.vhd:16");
    EXPECT_NE(code_bytes(), original);

    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(current_time(), 10 * ns);
    EXPECT_STREQ(last_breakpoint_hit(), "top.vhd:12");
    EXPECT_EQ(position(), "top.vhd:12");
    EXPECT_EQ(value_at<int32_t>(d.counter), 1);

    // The next stop has two values on the x87 stack; the one after it
    // depends on the flags of a comparison made before the trap.
    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(position(), "top.vhd:14");
    EXPECT_EQ(value_at<int32_t>(d.counter), 3);
    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(position(), "top.vhd:16");
    run_for(100 * ns);
    EXPECT_FALSE(stopped_at_breakpoint());
    EXPECT_EQ(value_at<int32_t>(d.counter), 10);
    EXPECT_EQ(value_at<int32_t>(d.flag), 1);
    const float with_breakpoints = value_at<float>(d.result);
    EXPECT_TRUE(hooks_.fatals.empty());

    for (const char* name : {"top.vhd:12", "top.vhd:14", "top.vhd:16"}) EXPECT_EQ(remove_breakpoint(name), 1);
    EXPECT_EQ(remove_breakpoint("top.vhd:12"), 0);
    EXPECT_EQ(code_bytes(), original);

    // The same design without breakpoints computes the same bits.
    unload_bin();
    load(d);
    run_for(100 * ns);
    EXPECT_EQ(value_at<int32_t>(d.flag), 1);
    const float without = value_at<float>(d.result);
    EXPECT_EQ(memcmp(&with_breakpoints, &without, 4), 0);
    EXPECT_FLOAT_EQ(without, 1.1f * 3.3f);
}

TEST_F(breakpoints_test, breakpoints_on_one_address_share_one_patch) {
    stop_design d;
    load(d);
    const std::string original = code_bytes();
    EXPECT_EQ(add("top.vhd:9"), "top.vhd:12");
    EXPECT_EQ(add("top.vhd:12"), "top.vhd:12");
    EXPECT_TRUE(find_breakpoint("top.vhd:12"));
    int32_t line = 0;
    const uint32_t at = position_to_address("top.vhd:12", &line);
    // A follow breakpoint on the same address neither saves the trap call as
    // original bytes nor takes the user's patch away with it.
    ASSERT_TRUE(plant_follow_breakpoint(at, 12, "top.vhd"));
    ASSERT_TRUE(plant_follow_breakpoint(at, 12, "top.vhd"));
    remove_follow_breakpoints();
    EXPECT_NE(code_bytes(), original);
    EXPECT_EQ(remove_breakpoint("top.vhd:12"), 1);
    EXPECT_FALSE(find_breakpoint("top.vhd:12"));
    EXPECT_EQ(code_bytes(), original);
    // Overlapping patches are refused: the address 2 bytes on.
    ASSERT_TRUE(plant_follow_breakpoint(at, 12, "top.vhd"));
    EXPECT_FALSE(plant_follow_breakpoint(at + 2, 12, "top.vhd"));
    remove_follow_breakpoints();
    EXPECT_EQ(code_bytes(), original);
}

TEST_F(breakpoints_test, a_step_over_a_plain_statement_stops_at_the_next) {
    stop_design d;
    load(d);
    const std::string original = code_bytes();
    add("top.vhd:12");
    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    step_source(0);
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(position(), "top.vhd:13");
    EXPECT_EQ(value_at<int32_t>(d.counter), 3);
    EXPECT_TRUE(follow_breakpoint_list().empty());
    step_source(0);
    EXPECT_EQ(position(), "top.vhd:14");
    finish_without("top.vhd:12", original);
    EXPECT_EQ(value_at<int32_t>(d.flag), 1);
}

TEST_F(breakpoints_test, a_trap_without_a_breakpoint_is_an_internal_error) {
    stop_design d;
    load(d);
    int32_t line = 0;
    const uint32_t at = position_to_address("top.vhd:12", &line);
    // A stray call to the trap, as a lost patch would leave.
    uint8_t* code = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(at));
    const uint32_t displacement =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&trap_BP)) - (at + 5);
    uint8_t call[5] = {0xE8};
    memcpy(call + 1, &displacement, 4);
    write_image_code(code, call, sizeof call);
    run_for(100 * ns);
    ASSERT_EQ(hooks_.fatals.size(), 1u);
    EXPECT_EQ(hooks_.fatals[0], "S0001 : Internal error: trap_BP");
    EXPECT_EQ(run_state().kernel_state.load(), kernel_abi::kStateDefunct);
}

TEST_F(breakpoints_test, steps_into_a_call_and_back_to_the_caller) {
    call_design d;
    load(d);
    const std::string original = code_bytes();
    EXPECT_EQ(add("top.vhd:9"), "top.vhd:9");
    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(position(), "top.vhd:9");
    struct step {
        int into;
        const char* position;
        int32_t result;
    };
    // Into f, its last statement back to the caller's statement (the call
    // returned, its result not yet stored), then the next statement.
    const step steps[] = {{1, "top.vhd:21", 0}, {0, "top.vhd:9", 0}, {0, "top.vhd:10", 10}};
    for (const step& s : steps) {
        SCOPED_TRACE(s.position);
        step_source(s.into);
        ASSERT_TRUE(stopped_at_breakpoint());
        EXPECT_EQ(position(), s.position);
        EXPECT_EQ(value_at<int32_t>(d.result), s.result);
    }
    EXPECT_TRUE(hooks_.fatals.empty());
    finish_without("top.vhd:9", original);
    EXPECT_EQ(value_at<int32_t>(d.counter), 3);
}

TEST_F(breakpoints_test, a_step_over_a_call_stops_after_it) {
    call_design d;
    load(d);
    add("top.vhd:9");
    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    step_source(0);
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(position(), "top.vhd:9");
    EXPECT_EQ(value_at<int32_t>(d.result), 0);
    step_source(0);
    EXPECT_EQ(position(), "top.vhd:10");
    EXPECT_EQ(value_at<int32_t>(d.result), 10);
    EXPECT_EQ(value_at<int32_t>(d.counter), 1);
}

TEST_F(breakpoints_test, a_restart_plants_the_breakpoints_again_in_the_new_code) {
    call_design d;
    load(d);
    add("top.vhd:10");
    unload_bin();
    dir_.write("top.vx", d.bytes());
    ASSERT_EQ(load_bin(dir_.at("top.vx").c_str()), 1);
    init_kernel(nullptr, 1);
    EXPECT_TRUE(find_breakpoint("top.vhd:10"));
    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(position(), "top.vhd:10");
    EXPECT_EQ(value_at<int32_t>(d.result), 10);
    // Without the restart flag they are gone.
    unload_bin();
    ASSERT_EQ(load_bin(dir_.at("top.vx").c_str()), 1);
    init_kernel(nullptr, 0);
    EXPECT_FALSE(find_breakpoint("top.vhd:10"));
    run_for(100 * ns);
    EXPECT_FALSE(stopped_at_breakpoint());
    EXPECT_EQ(value_at<int32_t>(d.counter), 3);
}

}  // namespace
