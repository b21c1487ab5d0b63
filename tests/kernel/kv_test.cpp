// The batch simulator end to end: its command line, and small design images
// whose processes report at given times, run through load, initialisation
// and the simulation cycle.
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_builder.h"
#include "image_writer.h"
#include "kernel_abi.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

using test_image::dword;
using test_image::image_builder;

// Printed first on standard output unless -q is given. Usage and option errors come before it, so
// those cases expect no banner, while a missing image is reported after it.
const std::string banner = "Tessaron Batch Version 6.0";
const std::string usage = "usage: kv [options] <time> <bin file> [config file]";

// A process that waits `at_ns` (none when 0), then reports `message` with
// `severity` from line `line` (negative: a report statement) and waits for
// ever.
struct reporter {
    // Scaled by 1000000 in 32 bits with a zero upper half, so the largest usable delay is 4294 ns.
    uint32_t at_ns;
    // 0 to 3 for note, warning, error and failure; a 3 halts the design and makes the exit code 1.
    int32_t severity;
    // The sign selects the wording and the absolute value is printed: -3 gives "(design.vhd:3)
    // Report note", 4 gives "(design.vhd:4) Assertion note".
    int32_t line;
    std::string message;
};

// Each process is a small state machine: a state dword in the data area tells its first activation
// from the one after the delay, because both start at the same entry address.
class design_image : public image_builder {
public:
    // Processes enter the initialisation list in the order given, and all of them run once during
    // initialisation, before time advances.
    explicit design_image(const std::vector<reporter>& processes) {
        std::vector<uint32_t> entries;
        for (const reporter& r : processes) entries.push_back(add_process(r));
        set_init_lists(entries);
    }

private:
    uint32_t add_process(const reporter& r) {
        // A process without a delay starts in state 1, so its very first activation takes the jump
        // and reports during initialisation.
        const uint32_t state = add_data(dword(r.at_ns == 0 ? 1 : 0));
        // The delay is a 64-bit value, low dword first, in units of a millionth of a nanosecond:
        // 20 ns becomes 20000000 followed by 0.
        const uint32_t delay = add_data(dword(r.at_ns * 1000000u) + dword(0));
        const uint32_t message = add_string(r.message);
        const uint32_t entry = code_;
        code("\x55\x89\xE5");  // push ebp; mov ebp, esp
        // The zero byte is passed with an explicit length, since a string made from a plain
        // literal would end at the NUL and drop it from the instruction.
        code("\x83\x3D"), address(state), code(std::string("\x00", 1));  // cmp dword [state], 0
        code("\x75"), code(std::string(1, '\x00'));                       // jne report
        // Offset of the jump's one-byte displacement, still zero here and filled in once the
        // report code's position is known.
        const uint32_t jump = code_ - 1;
        // The state must change before the wait: the process resumes at its entry, and only a
        // nonzero state sends it on to the report instead of into the same wait again.
        code("\xC7\x05"), address(state), code(dword(1));  // mov dword [state], 1
        push_address(delay);
        push_address(zero_);
        // The resume address is the process's own entry, so no separate resume code is needed.
        push_address(entry);
        call_table_word(kernel_abi::kKtDoStdWait);
        // The caller removes the three arguments, then the process returns to the kernel; the time
        // passes outside this code.
        code("\x83\xC4\x0C\x5D\xC3");  // add esp, 12; pop ebp; ret
        // A short jump counts from the byte after its displacement, so the wait sequence it skips
        // must stay within 127 bytes.
        w_.image[jump] = static_cast<char>(code_ - (jump + 1));
        report(message, r.severity, r.line);
        // A null delay address in place of a pointer to a time makes this a wait without a
        // timeout, so the process never reports twice.
        push(0);
        push_address(zero_);
        push_address(entry);
        call_table_word(kernel_abi::kKtDoStdWait);
        code("\x83\xC4\x0C\x5D\xC3");
        return entry;
    }
};

// A process that calls three subprogram levels deep, each with a local;
// the innermost waits 10 ns inside the subprogram, keeping a value in ebx.
// When it resumes, each level adds its local to its caller's through a
// pointer, and the process reports whether the sum came out whole.
class deep_wait_image : public image_builder {
public:
    // The strings and the delay come first because the code below embeds their addresses, and the
    // levels are built innermost first because each one calls an offset that must already be
    // known.
    deep_wait_image() {
        intact_ = add_string("frames intact");
        lost_ = add_string("frames lost");
        delay_ = add_data(dword(10 * 1000000) + dword(0));
        const uint32_t f3 = level(300000, 0);
        const uint32_t f2 = level(20000, f3);
        const uint32_t f1 = level(1000, f2);
        set_init_lists({process(f1)});
    }

private:
    // Fills in a dword emitted earlier as a placeholder: an image offset for fields left by
    // address(0), a relative displacement for the near jump to the trailer.
    void patch(uint32_t field, uint32_t value) { w_.put(field, dword(value)); }
    // Makes a short jump land at the current end of the code, so call it exactly when the target
    // is about to be emitted, at most 127 bytes after the field.
    void patch8(uint32_t field) { w_.image[field] = static_cast<char>(code_ - (field + 1)); }

    // Emits one subprogram taking a pointer to its caller's local. A zero callee marks the
    // innermost level, which waits; the others pass the address of their own local down and find
    // the deeper sum added to it on return.
    uint32_t level(uint32_t own, uint32_t callee) {
        const uint32_t entry = code_;
        // The local lives at [ebp-4] and the caller's ebx is saved just below it; the epilogue's
        // pop relies on esp being back at that slot.
        code("\x55\x89\xE5\x83\xEC\x04\x53");  // push ebp; mov ebp, esp; sub esp, 4; push ebx
        code("\xC7\x45\xFC" + dword(own));      // mov dword [ebp-4], own
        if (callee) {
            code("\x8D\x45\xFC\x50");  // lea eax, [ebp-4]; push eax
            call(callee);
            // The local is read again after the call because the callee changed it through the
            // pointer.
            code("\x83\xC4\x04\x8B\x45\xFC");  // add esp, 4; mov eax, [ebp-4]
        } else {
            // This 7 exists only in a register during the wait, so the final sum also shows
            // whether ebx survives suspending and resuming.
            code("\xBB" + dword(7));  // mov ebx, 7
            push_address(delay_);
            push_address(zero_);
            // Pushes the resume address as an immediate operand; its value is patched below, when
            // the end of the suspend call is known.
            code("\x68");
            const uint32_t resume = code_;
            address(0);
            call_table_word(kernel_abi::kKtDoSpWait);
            // The wait's arguments are dropped before suspending, so the stack is at the depth the
            // code after the resume point expects.
            code("\x83\xC4\x0C\xE8");  // add esp, 12; call _subprogram_suspend
            import(kernel_abi::kImportSubprogramSuspend);
            // Execution continues directly after the suspend call, with this level's frame and the
            // frames of its callers in place again.
            patch(resume, code_);
            code("\x8B\x45\xFC\x01\xD8");  // mov eax, [ebp-4]; add eax, ebx
        }
        // Adds eax to the caller's local. Going outwards: 300000 + 7 = 300007 into the middle
        // level makes 320007, into the outer level 321007, and into the process's 100 gives
        // 321107.
        code("\x8B\x4D\x08\x01\x01\x5B\xC9\xC3");  // mov ecx, [ebp+8]; add [ecx], eax; pop ebx; leave; ret
        return entry;
    }

    // The prologue and the frame save, as the process procedure starts and
    // as its resume sequences repeat it.
    void header() {
        // Builds a frame with 8 bytes of locals, pushes ebx, esi and edi, and stores esp only
        // after those pushes, so the saved stack pointer lies below the whole frame.
        code("\x55\x89\xE5\x83\xEC\x08\x53\x56\x57\x89\x25");
        import(kernel_abi::kImportSavedStackPointer);
        code("\xC7\x05");
        import(kernel_abi::kImportFrameSize);
        // The frame size is the same 8 bytes that the prologue subtracts from esp; change both
        // together.
        code(dword(8));
    }

    // Lays out the process as body, endless wait, trailer, slot and resume sequence. Several of
    // these refer forward, so their fields are emitted as zero and patched as the targets appear.
    uint32_t process(uint32_t f1) {
        const uint32_t entry = code_;
        header();
        code("\xA1");  // mov eax, [_thiswait]
        import(kernel_abi::kImportThiswait);
        // Stores the trailer's address at offset 0x14 of the current process record, and below it
        // the slot's address at 0x18. Both are set before the first call, since the wait happens
        // inside it.
        code("\xC7\x40\x14");
        const uint32_t trailer_field = code_;
        address(0);
        code("\xC7\x40\x18");
        const uint32_t slot_field = code_;
        address(0);
        // The process contributes 100 of its own, so a damaged outermost frame shows in the sum as
        // well.
        code("\xC7\x45\xFC" + dword(100));  // mov dword [ebp-4], 100
        code("\x8D\x45\xFC\x50");          // lea eax, [ebp-4]; push eax
        call(f1);
        // 321107 is 100 + 1000 + 20000 + 300000 + 7, one distinct contribution per frame plus the
        // register value; any other result takes the jump to the "frames lost" report.
        code("\x83\xC4\x04\x8B\x45\xFC\x3D" + dword(321107));  // add esp, 4; mov eax, [ebp-4]; cmp eax, sum
        code("\x75");
        const uint32_t to_lost = code_;
        code(std::string(1, '\0'));
        report(intact_, 0, 1);
        code("\xEB");
        const uint32_t to_wait = code_;
        code(std::string(1, '\0'));
        patch8(to_lost);
        // Severity 3 makes a wrong sum halt the run with exit code 1, not just print another line.
        report(lost_, 3, 2);
        patch8(to_wait);
        // wait; (for ever) then round the loop to the same wait
        const uint32_t wait = code_;
        push(0);
        push_address(zero_);
        code("\x68");
        const uint32_t resume = code_;
        address(0);
        call_table_word(kernel_abi::kKtDoStdWait);
        // After scheduling the wait, the process leaves through the trailer by a near jump, whose
        // displacement is patched once the trailer exists.
        code("\x83\xC4\x0C\xE9");
        const uint32_t to_trailer = code_;
        code(dword(0));
        // Resuming from the endless wait enters here, where the frame is built anew before jumping
        // back to wait again.
        patch(resume, code_);
        header();
        // code_ is read before the jump is emitted, so the five bytes of the jump are added by
        // hand. The target lies behind, and the unsigned difference wraps to the negative
        // displacement needed.
        code("\xE9" + dword(wait - (code_ + 5)));
        const uint32_t trailer = code_;
        // Undoes the header in reverse order: the three registers, then the frame. It must match
        // the pushes there.
        code("\x5F\x5E\x5B\xC9\xC3");  // pop edi; pop esi; pop ebx; leave; ret
        // A near jump counts from the end of its four-byte displacement, hence the 4.
        patch(to_trailer, trailer - (to_trailer + 4));
        patch(trailer_field, trailer);
        // The slot is a dword in the code area, zero at first, with the resume sequence directly
        // behind it.
        const uint32_t slot = code_;
        code(dword(0));
        patch(slot_field, slot);
        header();
        // Loads the slot's content, not its address, as the value handed to the resume routine in
        // eax. No code follows the call, so that routine must not return here.
        code("\x8B\x05");  // mov eax, [slot]; call the resume routine
        address(slot);
        code("\xE8");
        import(kernel_abi::kImportResume);
        return entry;
    }

    uint32_t intact_ = 0, lost_ = 0, delay_ = 0;
};

// One process of raw machine code, run by the initialisation.
class raw_image : public image_builder {
public:
    // The bytes run as they are, without prologue or wait, so code that is meant to finish needs
    // its own ret.
    explicit raw_image(const std::string& machine_code) {
        const uint32_t entry = code_;
        code(machine_code);
        set_init_lists({entry});
    }
};

// Each test gets its own scratch directory, which is also the working directory of kv, so images
// and arguments use plain file names.
class kv_test : public ::testing::Test {
protected:
    RunResult kv(const std::vector<std::string>& args) { return run_tool(tool_path("kv"), args, dir_.path()); }
    // Writing under an existing name replaces the image, which lets a loop reuse one file name.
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
    // No a.vx is ever written, so these cases also show that bad arguments are reported before the
    // image is opened.
    const error_case cases[] = {
        {{"10ns"}, {usage}},
        {{"-q", "-v2"}, {usage}},
        {{"-x", "10ns", "a.vx"}, {"Invalid option."}},
        {{"-", "10ns", "a.vx"}, {"Invalid option."}},
        {{"-qv3", "10ns", "a.vx"}, {"Invalid option."}},
        {{"-Vx", "10ns", "a.vx"}, {"Invalid option."}},
        // Severity levels are 0 to 3; anything else is refused, not read as 0.
        {{"-v9", "10ns", "a.vx"}, {"Invalid option -v9: the severity level is 0, 1, 2 or 3."}},
        {{"-v", "10ns", "a.vx"}, {"Invalid option -v: the severity level is 0, 1, 2 or 3."}},
        {{"-vx", "10ns", "a.vx"}, {"Invalid option -vx: the severity level is 0, 1, 2 or 3."}},
        {{"-v-1", "10ns", "a.vx"}, {"Invalid option -v-1: the severity level is 0, 1, 2 or 3."}},
        // Nothing may follow the setup file.
        {{"10ns", "a.vx", "setup.txt", "extra"}, {usage}},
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

// Standard output on a full disk (/dev/full): whichever way the run ends,
// kv says on standard error why its output is lost and exits with 1.
TEST_F(kv_test, standard_output_on_a_full_disk_is_reported) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    design("d.vx", {{0, 0, -3, "starting"}, {20, 1, -7, "at twenty"}});
    design("halts.vx", {{5, 3, 4, "stop"}});
    const std::vector<std::vector<std::string>> cases = {
        {"100ns", "d.vx"},      // a run that completes
        {"100ns", "halts.vx"},  // a failure halts the design
        {"10ns", "missing.vx"}, // a fatal error
        {"-x", "10ns", "d.vx"}, // an invalid option
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        // The shell takes the word after the command text as $0, here the path of kv, and the rest
        // as "$@". With exec, kv replaces the shell and the exit code is its own.
        std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" > /dev/full", tool_path("kv")};
        shell.insert(shell.end(), args.begin(), args.end());
        RunResult r = run_tool("/bin/sh", shell, dir_.path());
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_EQ(r.err, "kv: cannot write standard output: No space left on device\n");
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
    // A leading "!" lets the run continue past the given time, so the report at 50 ns appears
    // although the limit is 40 ns.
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
            // A failure is printed and halts at every threshold. Below that the threshold decides:
            // with -v2, severity 1 prints nothing and severity 2 prints its line without the
            // "Error" prefix.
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
    // Both processes are initialised, but the halt comes before time advances, so the one waiting
    // for 10 ns never reports.
    design("d.vx", {{0, 3, 2, "bad start"}, {10, 0, 5, "never"}});
    RunResult r = kv({"-q", "100ns", "d.vx"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{"Error (design.vhd:2) Assertion failure: bad start.", "Halted."}));
}

TEST_F(kv_test, running_to_the_end_after_a_halt_still_fails) {
    design("d.vx", {{30, 3, 8, "stop here"}, {60, 0, 9, "never"}});
    // The "!" does not carry the run past a halt: the report due at 60 ns stays out.
    RunResult r = kv({"-q", "!100ns", "d.vx"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{"Error (design.vhd:8) Assertion failure: stop here.", "Halted."}));
}

TEST_F(kv_test, print_time_shows_each_advance) {
    design("d.vx", {{10, 0, 1, "a"}, {25, 0, 2, "b"}});
    RunResult r = kv({"-q", "-V", "50ns", "d.vx"});
    EXPECT_EQ(r.exit_code, 0);
    // Each time is printed before the reports made at it. Nothing is due at the 50 ns limit, so no
    // line shows it.
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"10", "(design.vhd:1) Assertion note: a", "25",
                                                          "(design.vhd:2) Assertion note: b"}));
}

TEST_F(kv_test, a_corrupt_image_is_refused) {
    std::string bytes = design_image({{0, 0, 1, "x"}}).bytes();
    dir_.write("short.vx", bytes.substr(0, bytes.size() / 2));
    RunResult r = kv({"-q", "10ns", "short.vx"});
    EXPECT_EQ(r.exit_code, 1);
    // Signal 0 means kv ended by itself and did not crash on the damaged file.
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.out.empty());
}

// Damaged images, each refused before any of its code runs with the one
// message of a damaged file, naming it, and exit code 1.
TEST_F(kv_test, damaged_images_are_refused_with_one_message) {
    using namespace test_image;
    const design_image good({{0, 0, 1, "x"}});
    const image_writer& base = good.writer();
    const uint32_t end_of_image = static_cast<uint32_t>(base.image.size());
    // Builds a hierarchy holding a single object, so that a case varies only the address, the
    // flags or the type.
    auto object_with = [](uint32_t value_word, uint8_t flags, const std::string& type) {
        object_record r;
        r.name_id = 300;
        r.value_word = value_word;
        r.flags = flags;
        r.right = 3;
        r.type = type;
        return object(r);
    };
    const uint8_t array_flags = image_format::kClassInteger | image_format::kFlagArray;
    const std::string int_type = scalar_type(image_format::kTypeInteger, 263);
    struct damaged_case {
        const char* what;
        // The writer is taken by value: each case damages its own copy and the base stays intact
        // for the next.
        std::function<std::string(image_writer)> file;
    };
    const damaged_case cases[] = {
        {"cut in half", [](image_writer w) { std::string b = w.bytes(); return b.substr(0, b.size() / 2); }},
        {"cut in half, then given a trailer",
         [](image_writer w) {
             // The trailer is computed over the shortened content and therefore matches, so the
             // cut has to be noticed while reading the sections.
             std::string b = w.unsealed_bytes();
             return with_check_trailer(b.substr(0, b.size() / 2));
         }},
        {"cut by its trailer", [](image_writer w) { return w.unsealed_bytes(); }},
        {"cut by one byte", [](image_writer w) { std::string b = w.bytes(); return b.substr(0, b.size() - 1); }},
        {"a byte appended", [](image_writer w) { return w.bytes() + byte(0); }},
        {"a code byte changed under the check trailer",
         [&](image_writer w) {
             std::vector<size_t> parts;
             std::string b = with_check_trailer(w.unsealed_bytes(nullptr, &parts));
             // parts holds the offsets at which pieces of the file start. Code follows the data
             // inside the image, so data_size bytes past the image content is the first code byte.
             size_t at = parts[4] + w.data_size;  // the first code byte
             // The change is made after the trailer was computed; flipping one bit guarantees a
             // different byte whatever it was.
             b[at] = static_cast<char>(b[at] ^ 0x40);
             return b;
         }},
        {"the check sum changed",
         [](image_writer w) {
             std::string b = w.bytes();
             b[b.size() - 1] = static_cast<char>(b[b.size() - 1] ^ 1);
             return b;
         }},
        {"an unknown load section",
         [](image_writer w) {
             std::vector<size_t> parts;
             std::string b = w.unsealed_bytes(nullptr, &parts);
             b.replace(parts[5], 4, dword(9));  // the rebase section's tag
             return with_check_trailer(b);
         }},
        {"two image sections",
         [](image_writer w) {
             std::vector<size_t> parts;
             std::string b = w.unsealed_bytes(nullptr, &parts);
             // The image section, from its tag to its last byte, twice.
             return with_check_trailer(b.substr(0, parts[5]) + b.substr(parts[3], parts[5] - parts[3]) +
                                       b.substr(parts[5]));
         }},
        {"data size past the image size",
         [&](image_writer w) {
             w.data_size = end_of_image + 4;
             return w.bytes();
         }},
        {"a rebase offset past the image",
         [&](image_writer w) {
             // The offset itself is inside the image, but the dword to be rebased there would
             // reach two bytes past its end.
             w.rebase.push_back(end_of_image - 2);
             return w.bytes();
         }},
        {"an import of an unknown kind",
         [](image_writer w) {
             // The place is valid, the first code byte, so only the kind 99 can cause the refusal.
             w.imports.emplace_back(w.data_size, 99);
             return w.bytes();
         }},
        {"a hierarchy record of an unknown kind",
         [](image_writer w) {
             w.hierarchy = "Z";
             return w.bytes();
         }},
        {"a type description of an unknown kind",
         [&](image_writer w) {
             w.hierarchy = object_with(0, image_format::kClassInteger, type_header(99, 700));
             return w.bytes();
         }},
        {"an object's address past the image",
         [&](image_writer w) {
             w.hierarchy = object_with(end_of_image + 1, image_format::kClassInteger, int_type);
             return w.bytes();
         }},
        {"an array object's elements past the image",
         [&](image_writer w) {
             // The address is valid with four bytes left behind it; only the extent of the
             // elements goes past the end.
             w.hierarchy = object_with(end_of_image - 4, array_flags,
                                       array_type(126, {{1, 0, 3}}, int_type));
             return w.bytes();
         }},
        {"an array object whose type is no array",
         [&](image_writer w) {
             w.hierarchy = object_with(w.data_size - 16, array_flags, int_type);
             return w.bytes();
         }},
        {"a reference to a type the image does not describe",
         [&](image_writer w) {
             // Type 700 is referred to but never added to the image's types, unlike in the next
             // case, where it exists and contains itself.
             w.hierarchy = object_with(0, image_format::kClassInteger, reference_type(700));
             return w.bytes();
         }},
        {"a record type that holds itself",
         [&](image_writer w) {
             w.types = record_type(700, {{701, reference_type(700)}});
             w.hierarchy = object_with(0, image_format::kClassInteger, reference_type(700));
             return w.bytes();
         }},
        {"an initialisation entry outside the code",
         [](image_writer w) {
             // Offset 8 lies in the data, before the first code byte; the -2 and -1 that close the
             // lists are in order.
             w.init_lists = dword(8) + dword(uint32_t(-2)) + dword(uint32_t(-1));
             return w.bytes();
         }},
        {"initialisation lists without their end",
         [](image_writer w) {
             // The -2 is there but the final -1 is not, so a reader must stop at the end of the
             // section.
             w.init_lists = dword(uint32_t(-2));
             return w.bytes();
         }},
    };
    const std::vector<std::string> refused = {
        "S0011 : d.vx is not a executable VHDL program (damaged or written by another version)."};
    for (const damaged_case& c : cases) {
        SCOPED_TRACE(c.what);
        dir_.write("d.vx", c.file(base));
        RunResult r = kv({"-q", "10ns", "d.vx"});
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(lines_of(r.out), refused);
    }
    // The same image undamaged runs.
    dir_.write("d.vx", good.bytes());
    EXPECT_EQ(kv({"-q", "10ns", "d.vx"}).exit_code, 0);
}

TEST_F(kv_test, faults_of_generated_code_are_reported_not_fatal_to_the_simulator) {
    // In order: idiv by a zeroed ecx, a store to address 0, a call whose displacement of -5
    // targets itself, and a store to 0x20000. The last is no null access, so it counts as an
    // internal error and prints no "Halted.". Codes with zero bytes carry an explicit length of
    // 11.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {std::string("\x31\xC9\xB8\x01\x00\x00\x00\x99\xF7\xF9\xC3", 11),
         {"Error S0012 : Simulation halted Division by zero.", "Halted."}},
        {std::string("\xC7\x05\x00\x00\x00\x00\x01\x00\x00\x00\xC3", 11),
         {"Error S0012 : Simulation halted Null access dereferenced.", "Halted."}},
        {"\xE8\xFB\xFF\xFF\xFF", {"Error S0012 : Simulation halted Stack overflow (recursion too deep).", "Halted."}},
        {std::string("\xC7\x05\x00\x00\x02\x00\x01\x00\x00\x00\xC3", 11),
         {"S0001 : Internal error: access violation."}},
    };
    for (const auto& [machine_code, messages] : cases) {
        SCOPED_TRACE(messages[0]);
        dir_.write("fault.vx", raw_image(machine_code).bytes());
        RunResult r = kv({"-q", "10ns", "fault.vx"});
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(lines_of(r.out), messages);
    }
}

// Damaged code: an invalid opcode (ud2) or a stray int3 ends the run with
// an internal error, not the simulator.
TEST_F(kv_test, invalid_instructions_and_traps_are_reported_not_fatal_to_the_simulator) {
    for (const std::string machine_code : {"\x0F\x0B", "\xCC\xC3"}) {
        dir_.write("fault.vx", raw_image(machine_code).bytes());
        RunResult r = kv({"-q", "10ns", "fault.vx"});
        EXPECT_EQ(r.signal, 0) << (int)(uint8_t)machine_code[0];
        EXPECT_EQ(r.exit_code, 1);
        ASSERT_EQ(lines_of(r.out).size(), 1u) << r.out;
        // Only the beginning is compared, because the rest of the message depends on the kind of
        // trap.
        EXPECT_EQ(lines_of(r.out)[0].rfind("S0001 : Internal error: ", 0), 0u) << r.out;
    }
}

TEST_F(kv_test, a_wait_three_subprograms_deep_resumes_with_its_frames) {
    dir_.write("deep.vx", deep_wait_image().bytes());
    // The innermost wait ends at 10 ns, well inside the 50 ns run; the process then waits for
    // ever, so exactly one report is expected.
    RunResult r = kv({"-q", "50ns", "deep.vx"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"(design.vhd:1) Assertion note: frames intact"}));
}

}  // namespace
