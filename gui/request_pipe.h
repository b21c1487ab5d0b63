// The byte streams between the GUI thread and the kernel thread: one pipe
// each way carrying 4-byte little-endian codes and the payloads of the
// initialise and run requests.
#pragma once

#include <cstdint>
#include <string>

namespace request_codes {
// GUI to kernel thread.
constexpr uint32_t initialise = 0;
constexpr uint32_t run = 1;
// Kernel thread to GUI.
constexpr uint32_t finished = 0;
constexpr uint32_t not_responding = 1;
constexpr uint32_t exception = 2;
constexpr uint32_t read_line = 3;
constexpr uint32_t print_line = 4;
constexpr uint32_t show_message = 5;
constexpr uint32_t progress_tick = 6;
// An event callback to run on the GUI thread; the echo follows its result.
constexpr uint32_t event_callback = 7;
}  // namespace request_codes

// The longest setup-file name an initialise request carries (without its NUL).
constexpr size_t max_setup_name_length = 1023;

// One anonymous pipe; both ends are closed with the object.
class byte_pipe {
public:
    byte_pipe();  // throws std::runtime_error when the pipe cannot be made
    ~byte_pipe();
    byte_pipe(const byte_pipe&) = delete;
    byte_pipe& operator=(const byte_pipe&) = delete;

    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }

private:
    int fds_[2];
};

// Whole-buffer transfers that retry after signals; false on end of file or
// error.
bool read_exact(int fd, void* buffer, size_t size);
bool write_all(int fd, const void* buffer, size_t size);

bool write_code(int fd, uint32_t code);
bool read_code(int fd, uint32_t* code);

// The bytes of an initialise request: code, reload flag, the name and its
// NUL (a single NUL for no name). The caller checks the name's length.
std::string encode_initialise_request(bool reload, const char* setup_name);
// The bytes of a run request: code and the 8-byte duration.
std::string encode_run_request(uint64_t duration_fs);

// Reads the setup name of an initialise request up to and including its NUL;
// false when the stream ends or the name exceeds max_setup_name_length.
bool read_setup_name(int fd, std::string* name);
