// Message boxes of the interactive simulator.
//
// For automated tests only: when the environment variable
// ORNVALE_TEST_MESSAGES is set to a value other than "" and "0", a message box is not
// shown; its caption and text go to standard error as "<caption>: <text>"
// and the call returns at once, so a scripted run never waits for a click.
// The window library's own log messages then go to standard error too, and
// the lines of the TextIO window are copied to standard output.
#pragma once

#include <string>

// A box with one OK button, centred; returns when it is closed.
void show_message(const std::string& text, const std::string& caption = "Message");

// True under the test variable: the lines shown in the TextIO window are
// copied to standard output, so a scripted run can check them.
bool test_transcript();

// Under the test variable, sends the window library's log to standard error.
void route_library_messages();

// Shows the text with the caption "Fatal error" and ends the program.
[[noreturn]] void fatal_error_box(const std::string& text);
