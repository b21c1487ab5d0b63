/*
 * Gives a test its own new directory under the system's temporary path, resolves file names
 * against it, and deletes the tree on destruction.
 */
#include "scratch_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "kqtest.XXXXXX").string();
    // mkdtemp fills in the X's inside tmpl itself, so path_ can be set only afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch directory");
    path_ = tmpl;
}

ScratchDir::~ScratchDir() {
    // With ec, a failed removal is ignored; an exception leaving a destructor would end the test
    // program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string ScratchDir::at(const std::string& name) const { return path_ + "/" + name; }

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
    fs::path p = at(name);
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << bytes;
    // A failed open shows up here too.
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::string ScratchDir::read(const std::string& name) const { return read_file(at(name)); }

bool ScratchDir::exists(const std::string& name) const { return fs::exists(at(name)); }

void ScratchDir::mkdir(const std::string& name) const { fs::create_directories(at(name)); }

std::vector<std::string> ScratchDir::files() const {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(path_))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), path_).string());
    // Directory iteration has no specified order.
    std::sort(out.begin(), out.end());
    return out;
}

// Copies until end of file without asking for the size, which /proc files report as 0.
std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
