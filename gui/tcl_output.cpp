#include "tcl_output.h"

#include <tcl.h>

#include <cerrno>
#include <cstdio>

namespace {

std::string pending;  // text written since the last line feed

void deliver(const std::string& line) {
    if (tcl_output_sink()) tcl_output_sink()(line);
    else print_to_stdout(line);
}

int output_proc(ClientData, const char* buffer, int length, int*) {
    pending.append(buffer, static_cast<size_t>(length));
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        deliver(line);
    }
    return length;
}

int close_proc(ClientData, Tcl_Interp*) {
    if (!pending.empty()) deliver(pending);
    pending.clear();
    return 0;
}

int input_proc(ClientData, char*, int, int* error) {
    *error = EINVAL;
    return -1;
}

void watch_proc(ClientData, int) {}

int handle_proc(ClientData, int, ClientData*) { return TCL_ERROR; }

Tcl_ChannelType channel_type = {
    "console output", TCL_CHANNEL_VERSION_5, close_proc, input_proc, output_proc,
    nullptr, nullptr, nullptr, watch_proc, handle_proc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr};

}  // namespace

std::function<void(const std::string&)>& tcl_output_sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

void print_to_stdout(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void install_tcl_output() {
    Tcl_Channel channel = Tcl_CreateChannel(&channel_type, "stdout", nullptr, TCL_WRITABLE);
    // Each write reaches the sink at once, in order with what the program
    // itself prints.
    Tcl_SetChannelOption(nullptr, channel, "-buffering", "none");
    Tcl_SetChannelOption(nullptr, channel, "-translation", "lf");
    // Held by the program, so that no interpreter closes it when it goes.
    Tcl_RegisterChannel(nullptr, channel);
    Tcl_SetStdChannel(channel, TCL_STDOUT);
}
