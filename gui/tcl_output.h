// Tcl's standard output channel of the interactive simulator: what scripts
// write with `puts` (the start script, commands typed into the console,
// refresh handlers and event callbacks alike) goes to one sink, line by
// line, instead of the program's standard output.
#pragma once

#include <functional>
#include <string>

// Makes the channel Tcl's standard output; every interpreter created after
// this writes to it. Called once, on the thread the interpreters live on.
void install_tcl_output();

// Receives each complete line (without its line feed); a last line without
// a line feed arrives when the channel is closed. Until it is set, lines go
// to the program's standard output.
std::function<void(const std::string&)>& tcl_output_sink();

// Writes a line to the program's own standard output.
void print_to_stdout(const std::string& line);
