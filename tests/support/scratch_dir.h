// A temporary working directory for one test, removed when the test ends.
#pragma once
#include <string>
#include <vector>

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // Absolute path of a name inside the directory.
    std::string at(const std::string& name) const;
    // Writes a file (creating parent directories) with the given bytes.
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    void mkdir(const std::string& name) const;
    // Every regular file below the directory, as sorted relative paths.
    std::vector<std::string> files() const;

private:
    std::string path_;
};

// Reads a whole file; an empty string when it cannot be read.
std::string read_file(const std::string& path);
