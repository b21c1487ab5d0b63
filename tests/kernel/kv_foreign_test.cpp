// The batch simulator runs a design whose function is foreign: the process
// calls it through the thunk twice from one call site and reports whether
// the results came out right; broken foreign attribute texts end the run with their
// message and exit code 1. The same holds for a VHDL design whose package
// functions carry the FOREIGN attribute, compiled through the whole chain.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_format.h"
#include "line_image.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

using test_image::dword;

// 5 ns in: sum := 0; for 2 times: sum := sum + f(4) where f is `foreign_text`;
// report "foreign ok" when sum = 14 (f adding three), else fail.
class foreign_design : public line_image::line_builder {
public:
    explicit foreign_design(const std::string& foreign_text) {
        const uint32_t chars = add_data(foreign_text + '\0');
        const uint32_t ok = add_string("foreign ok");
        const uint32_t wrong = add_string("foreign wrong");
        const uint32_t sum = add_data(dword(0));
        process_start(5);
        code("\xBE" + dword(2));  // mov esi, 2
        const uint32_t loop = code_offset();
        push_address(chars);
        push(static_cast<uint32_t>(foreign_text.size()));
        code("\xE8"), import(kernel_abi::kImportForeignThunk);  // call _foreign_thunk
        code("\x83\xC4\x08\x6A\x04\xFF\xD0\x83\xC4\x04");      // add esp, 8; push 4; call eax; add esp, 4
        code("\x01\x05"), address(sum);                          // add [sum], eax
        code("\x4E\x75"), code(std::string(1, static_cast<char>(loop - (code_offset() + 1))));  // dec esi; jnz loop
        code("\x83\x3D"), address(sum), code("\x0E");  // cmp dword [sum], 14
        code("\x75");
        const uint32_t to_wrong = code_offset();
        code(std::string(1, '\0'));
        report(ok, 0, 3);
        code("\xEB");
        const uint32_t to_end = code_offset();
        code(std::string(1, '\0'));
        w_.image[to_wrong] = static_cast<char>(code_offset() - (to_wrong + 1));
        report(wrong, 3, 4);
        w_.image[to_end] = static_cast<char>(code_offset() - (to_end + 1));
        wait_return(0);
    }
};

class kv_foreign_test : public ::testing::Test {
protected:
    void SetUp() override { dir_.write("mathlib.so", read_file(FOREIGN_LIBRARY)); }
    RunResult kv(const std::string& foreign_text) {
        dir_.write("foreign.vx", foreign_design(foreign_text).bytes());
        return run_tool(tool_path("kv"), {"-q", "10ns", "foreign.vx"}, dir_.path());
    }
    ScratchDir dir_;
};

TEST_F(kv_foreign_test, a_function_of_a_shared_library_computes_the_results) {
    RunResult r = kv("dll:mathlib.dll?add_three");
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"(design.vhd:3) Assertion note: foreign ok"}));
    // A function with other results fails the design's check.
    r = kv("dll:mathlib.dll?times_two");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"Error (design.vhd:4) Assertion failure: foreign wrong.",
                                                          "Halted."}));
}

TEST_F(kv_foreign_test, broken_foreign_texts_end_the_run) {
    const std::pair<std::string, std::string> cases[] = {
        {"dll:mathlib.dll", "S0031 : Missing ? in foreign call specification dll:mathlib.dll."},
        {"dll:nolib.dll?add_three", "S0032 : cannot open shared library nolib.dll."},
        {"dll:mathlib.dll?nothing", "S0033 : nothing symbol not found in shared library mathlib.dll."},
        {"linked:add_three", "S0033 : add_three symbol not linked."},
        {"c:add_three", "S0030 : Unknown foreign call protocol c:add_three."},
    };
    for (const auto& [foreign_text, message] : cases) {
        SCOPED_TRACE(foreign_text);
        RunResult r = kv(foreign_text);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{message}));
    }
}

// The same through the whole chain: a VHDL package whose functions carry
// the FOREIGN attribute, compiled by the analyzer, elaborator and code
// generator; `text` replaces the first function's foreign text.
class kv_foreign_vhdl_test : public kv_foreign_test {
protected:
    RunResult compile_and_run(const std::string& text) {
        std::string source = read_file(std::string(TESTS_SOURCE_DIR) + "/kernel/fixtures/foreign.vhd");
        const std::string original = "dll:mathlib.dll?add_three";
        const size_t at = source.find(original);
        EXPECT_NE(at, std::string::npos);
        source.replace(at, original.size(), text);
        dir_.write("foreign.vhd", source);
        const std::vector<std::vector<std::string>> steps = {
            {"velmor", "foreign.vhd"},
            {"brisken", "foreign.zq", "foreign.an", "foreign_top"},
            {"tavex", "foreign.zq", "foreign.vx"},
        };
        for (const auto& s : steps) {
            const RunResult r = run_tool(tool_path(s[0]), {s.begin() + 1, s.end()}, dir_.path());
            EXPECT_EQ(r.exit_code, 0) << s[0] << ": " << r.out << r.err;
        }
        return run_tool(tool_path("kv"), {"-q", "10ns", "foreign.vx"}, dir_.path());
    }
};

TEST_F(kv_foreign_vhdl_test, foreign_functions_of_a_vhdl_package_compute_the_results) {
    const RunResult r = compile_and_run("dll:mathlib.dll?add_three");
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    // Two calls from one site (the second through the patched call), then a
    // call of the other function on a foreign result.
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"(foreign.vhd:34) Report note: sum=14 twice=8"}));
}

TEST_F(kv_foreign_vhdl_test, broken_foreign_attributes_end_the_run_with_their_message) {
    const std::pair<std::string, std::string> cases[] = {
        {"dll:mathlib.dll", "S0031 : Missing ? in foreign call specification dll:mathlib.dll."},
        {"dll:nolib.dll?add_three", "S0032 : cannot open shared library nolib.dll."},
        {"dll:mathlib.dll?add_four", "S0033 : add_four symbol not found in shared library mathlib.dll."},
        {"DLL:mathlib.dll?add_three", "S0030 : Unknown foreign call protocol DLL:mathlib.dll?add_three."},
    };
    for (const auto& [foreign_text, message] : cases) {
        SCOPED_TRACE(foreign_text);
        const RunResult r = compile_and_run(foreign_text);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{message}));
    }
}

}  // namespace
