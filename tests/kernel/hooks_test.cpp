/*
 * Checks the front-end hooks and the recovery points that catch fatal errors. Text passes through
 * sim_print, sim_error and sim_readline to whichever hooks are installed, either the capturing
 * ones or the defaults selected by a null argument. A fatal error goes to the hooks as well and
 * then unwinds to the innermost recovery point of its thread, whose runner returns false. Without
 * such a point it ends the process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "capture_hooks.h"
#include "hooks.h"
#include "scratch_dir.h"
#include "text_lines.h"

namespace {

TEST(Hooks, InstalledHooksReceiveTheTexts) {
    capture_hooks hooks;
    hooks.input.push_back("first line\n");
    sim_print("note: hello");
    sim_error("Unknown unit");
    char* line = sim_readline();
    EXPECT_STREQ(line, "first line\n");
    // Each line read belongs to the caller and is released with free, even the empty one returned
    // when input has ended.
    free(line);
    line = sim_readline();  // input ended: an empty line
    EXPECT_STREQ(line, "");
    free(line);
    EXPECT_EQ(hooks.printed, std::vector<std::string>{"note: hello"});
    EXPECT_EQ(hooks.errors, std::vector<std::string>{"Unknown unit"});
    EXPECT_EQ(sim_display_add(nullptr, "x", nullptr, 0, 1, 0, nullptr), 1);
}

TEST(Hooks, DefaultsPrintLinesAndErrorsOnStandardOutput) {
    install_front_end_hooks(nullptr);
    testing::internal::CaptureStdout();
    sim_print("a line");
    sim_error("Unknown unit");
    // The default error hook adds the word Error before the text and a full stop after it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a line\nError Unknown unit.\n");
}

TEST(RecoveryPoint, FatalErrorUnwindsToThePointWithItsText) {
    capture_hooks hooks;
    int reached = 0;
    std::string message;
    bool completed = run_with_recovery_point(
        [&] {
            reached = 1;
            sim_fatal("S0001 : Internal error: test");
            // Not reached, because sim_fatal does not return; reached therefore stays 1.
            reached = 2;
        },
        &message);
    EXPECT_FALSE(completed);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(message, "S0001 : Internal error: test");
    EXPECT_EQ(hooks.fatals, std::vector<std::string>{"S0001 : Internal error: test"});
    EXPECT_EQ(recovery_point::current(), nullptr);
}

TEST(RecoveryPoint, NestedPointsUnwindToTheInnermostAndThenRestore) {
    capture_hooks hooks;
    bool inner_completed = true;
    bool outer_completed = run_with_recovery_point([&] {
        recovery_point* outer = recovery_point::current();
        // The inner failure is used up at the inner point, so the outer run goes on and completes.
        inner_completed = run_with_recovery_point([] { sim_fatal("inner"); });
        EXPECT_EQ(recovery_point::current(), outer);
    });
    EXPECT_FALSE(inner_completed);
    EXPECT_TRUE(outer_completed);
    EXPECT_EQ(recovery_point::current(), nullptr);
}

TEST(RecoveryPoint, PointsBelongToTheirThread) {
    capture_hooks hooks;
    run_with_recovery_point([] {
        // Starts as a value that is neither null nor a real point, so a null afterwards proves
        // that the other thread stored it.
        recovery_point* seen_on_other_thread = reinterpret_cast<recovery_point*>(1);
        std::thread other([&] { seen_on_other_thread = recovery_point::current(); });
        other.join();
        EXPECT_EQ(seen_on_other_thread, nullptr);
        EXPECT_NE(recovery_point::current(), nullptr);
    });
}

TEST(RecoveryPointDeathTest, FatalErrorWithoutAPointNeverJumps) {
    // The statement runs in a child process, so its hook change does not reach this one. The text
    // is matched against the child's standard error.
    EXPECT_DEATH(
        {
            install_front_end_hooks(nullptr);
            sim_fatal("S0001 : Internal error: nowhere");
        },
        "S0001 : Internal error: nowhere");
}

}  // namespace

namespace {

// Standard input without a line end is read only as far as the longest line
// a design may take (and its line end), not to its end.
TEST(Hooks, DefaultReadlineStopsAfterTheLongestLine) {
    ScratchDir scratch;
    const std::string path = scratch.at("endless.txt");
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string block(1 << 20, 'a');
        // Writes at least 4 MiB beyond the limit before the first line end, so a reader that
        // looked for that line end would overshoot visibly.
        for (size_t written = 0; written < longest_text_line + (4u << 20); written += block.size())
            fwrite(block.data(), 1, block.size(), f);
        fputs("\nnext\n", f);
        fclose(f);
    }
    fflush(stdin);
    const int saved = dup(0);
    const int file = open(path.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    // Puts the file under descriptor 0, so the default hook reads it through the ordinary stdin.
    dup2(file, 0);
    close(file);
    clearerr(stdin);
    install_front_end_hooks(nullptr);
    char* line = sim_readline();
    EXPECT_EQ(strlen(line), longest_text_line + 2);
    free(line);
    // The stream position equals the length returned, so nothing past the limit was consumed.
    EXPECT_EQ(ftell(stdin), long(longest_text_line + 2));
    // Gives later tests the original standard input back.
    dup2(saved, 0);
    close(saved);
    clearerr(stdin);
}

}  // namespace
