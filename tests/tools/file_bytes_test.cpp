// The bytes of the files the front end writes stay the same from build to
// build unless a change means them to move: object files and dumps of the
// IEEE library, and object files, elaborated design files and their dumps for
// a sample of the conformance cases and a design that uses the IEEE library,
// are compared with the digests checked in beside this test.
//
// Paths of the scratch and build directories inside the files (an object
// file records its source's absolute path) are replaced by a fixed token
// before the digest is taken, so the digests do not depend on where the
// tree is built.
//
// To remake the digests after an intended change of a file format, run the
// test with KV_FILE_DIGESTS_WRITE set to the digest file's path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "conformance_cases.h"
#include "design_file_bytes.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string digest_file = std::string(TESTS_SOURCE_DIR) + "/tools/file_digests.txt";
// Every n-th compliant conformance case (in name order) forms the sample
// when the digests are remade.
const size_t sample_step = 12;

std::string replaced(std::string bytes, const std::string& what, const std::string& with) {
    if (what.empty()) return bytes;
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + with.size()))
        bytes.replace(at, what.size(), with);
    return bytes;
}

// 64-bit FNV-1a of the bytes with the directory paths replaced.
std::string digest(std::string bytes, const std::vector<std::string>& dirs) {
    for (const std::string& dir : dirs) bytes = replaced(bytes, dir, "<dir>");
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char text[17];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)h);
    return text;
}

// The identifier table at `at` with its entries in id order. The writers
// put the entries in the order of the table's hash buckets, and the tables
// hold names made from paths (an object file the names of the object files
// it uses, a design file a name made from its own path), so the order moves
// with the scratch directory; what the entries are does not.
std::string ids_in_order(const std::string& bytes, size_t at) {
    auto int_at = [&](size_t p) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | (unsigned char)bytes[p + i];
        return v;
    };
    if (at + 4 > bytes.size()) return bytes;
    uint32_t count = int_at(at);
    std::vector<std::pair<uint32_t, std::string>> entries;
    size_t p = at + 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (p + 4 > bytes.size()) return bytes;
        size_t end = bytes.find('\0', p + 4);
        if (end == std::string::npos) return bytes;
        entries.push_back({int_at(p), bytes.substr(p, end + 1 - p)});
        p = end + 1;
    }
    std::sort(entries.begin(), entries.end());
    std::string sorted = bytes.substr(0, at + 4);
    for (const auto& entry : entries) sorted += entry.second;
    return sorted + bytes.substr(p);
}

// Runs a tool; a run that hangs is tried once more, since a forked child of
// this many-threaded test can, rarely, stall before it starts the tool.
RunResult run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd) {
    const int timeout_seconds = 60;
    RunResult r = run_tool(program, args, cwd, {}, "", timeout_seconds);
    if (r.timed_out) r = run_tool(program, args, cwd, {}, "", timeout_seconds);
    return r;
}

// An object file's header, before its source name.
const size_t OBJECT_HEADER_BYTES = 7;

// Digest of a dump printed by a developer tool; "failed" when the tool did
// not decode the whole file.
std::string dump_digest(const std::string& tool, const std::string& file, const std::string& cwd,
                        const std::vector<std::string>& dirs) {
    RunResult r = run(tool_path(tool), {file}, cwd);
    return r.exit_code == 0 ? digest(r.out, dirs) : "failed";
}

// The scratch installation that holds the IEEE library of the runs.
std::string install_dir;

using Digests = std::map<std::string, std::string>;  // "<item> <file kind>" -> digest

// Digests of a written file and of its dump: the file with its identifier
// table in id order (object files after the header and source name, design
// files from the start) and the dump of that canonical copy.
void add_digests(Digests& out, const std::string& item, const ScratchDir& dir, const std::string& file,
                 const std::vector<std::string>& dirs) {
    bool design = fs::path(file).extension() == ".zq";
    std::string bytes = read_file(file);
    // A design file's check sums the bytes in the order written, so it
    // moves with that order: the digest is of the records, and the dump
    // reads the canonical records under a check of their own.
    if (design) bytes = design_records(bytes);
    size_t table = design ? 0 : bytes.find('\0', OBJECT_HEADER_BYTES) + 1;
    std::string canonical = table == 0 && !design ? bytes : ids_in_order(bytes, table);
    std::string copy = design ? "canonical.zq" : "canonical.an";
    dir.write(copy, design ? with_design_check(canonical) : canonical);
    out[item + (design ? " zq" : " an")] = digest(canonical, dirs);
    out[item + (design ? " zq-dump" : " an-dump")] =
        dump_digest(design ? "zqdump" : "andump", dir.at(copy), dir.path(), dirs);
}

std::string last_entity(const std::string& source) {
    static const std::regex entity_head(R"(^\s*entity\s+(\w+)\s+is\b)", std::regex::icase);
    std::string name, line;
    std::istringstream lines(source);
    std::smatch m;
    while (std::getline(lines, line))
        if (std::regex_search(line, m, entity_head)) name = m[1];
    return name;
}

// Analyses a design file and elaborates its last entity; the digests of
// what was written.
Digests design_digests(const std::string& name, const std::string& source) {
    ScratchDir dir;
    dir.write(name, source);
    Digests d;
    // A run that fails is recorded as such, so that a case that stops
    // analysing or elaborating shows as a difference of its own.
    auto failed = [&](const std::string& tool, const RunResult& r) {
        d[name + " " + tool] = "exit-" + std::to_string(r.exit_code) + "-signal-" + std::to_string(r.signal);
        std::cerr << name << ": " << tool << " failed\n" << r.out << r.err;
    };
    RunResult a = run(tool_path("velmor"), {name}, dir.path());
    std::string an = fs::path(name).stem().string() + ".an";
    std::string zq;
    if (a.exit_code == 0 && dir.exists(an)) {
        RunResult e = run(tool_path("brisken"), {"out.zq", an, last_entity(source)}, dir.path());
        if (e.exit_code == 0) zq = "out.zq";
        else failed("brisken", e);
    } else {
        failed("velmor", a);
    }
    std::vector<std::string> dirs{dir.path(), SUITE_BUILD_DIR, install_dir};
    if (dir.exists(an)) add_digests(d, name, dir, dir.at(an), dirs);
    if (!zq.empty()) add_digests(d, name, dir, dir.at(zq), dirs);
    // The elaborator numbers identifiers in the order of the identifier
    // tables of the object files it reads, and the IEEE library's tables
    // hold the installation's paths: a design that uses it keeps only the
    // digest of its design file's dump.
    if (source.find("library ieee") != std::string::npos) d.erase(name + " zq");
    return d;
}

// Analyses the IEEE packages as the build does (the design files the build
// joined from their sources, in the same order) into lib/ of a scratch
// installation, and digests what was written. The build's own lib/ is not
// used: re-analysing into an index that already names the packages, as an
// incremental build does, gives other bytes than a fresh build.
Digests ieee_library_digests(const ScratchDir& install) {
    install.mkdir("lib");
    std::string lib = install.at("lib");
    std::string sources = std::string(SUITE_BUILD_DIR) + "/ieee_sources/";
    std::vector<std::string> dirs{install.path(), SUITE_BUILD_DIR};
    Digests d;
    for (const char* package : {"stdlogic", "numeric_std", "numeric_bit", "math_real"}) {
        std::string object = lib + "/" + package + ".an";
        RunResult r = run(tool_path("velmor"), {"-L" + lib, "-O" + lib + "/ieee.lib", sources + package + ".vhd", object},
                          sources);
        EXPECT_EQ(r.exit_code, 0) << package << "\n" << r.out;
    }
    for (const char* file : {"stdlogic.an", "numeric_std.an", "numeric_bit.an", "math_real.an"}) {
        std::string path = lib + "/" + file;
        std::string item = std::string("ieee/") + file;
        add_digests(d, item, install, path, dirs);
    }
    d["ieee/ieee.lib lib"] = digest(read_file(lib + "/ieee.lib"), dirs);
    d["ieee/ieee.lib dump"] = dump_digest("andump", lib + "/ieee.lib", lib, dirs);
    return d;
}

Digests read_digests(const std::string& path) {
    Digests d;
    std::ifstream in(path);
    std::string item, kind, value;
    while (in >> item >> kind >> value) d[item + " " + kind] = value;
    return d;
}

std::string item_of(const std::string& key) { return key.substr(0, key.find(' ')); }

TEST(FileBytesTest, WrittenFilesMatchTheCheckedInDigests) {
    fs::path root = fs::path(SHARED_DIR) / "conformance" / "vests" / "billowitch" / "compliant";
    // The scratch installation's registry gives the IEEE library to every
    // run. It is set here, before the runs start on several threads, not in
    // each forked child.
    ScratchDir install;
    install.write("registry.ini", "[Software\\Oxbury\\Korvane-QRX]\nInstallPath=" + install.path() + "\n");
    setenv("OXBURY_REGISTRY", install.at("registry.ini").c_str(), 1);
    install_dir = install.path();
    Digests actual = ieee_library_digests(install);
    std::vector<ConformanceCase> all = conformance_cases_in(root, 0);
    ASSERT_GT(all.size(), 800u);
    const char* write_to = std::getenv("KV_FILE_DIGESTS_WRITE");
    Digests expected = write_to ? Digests{} : read_digests(digest_file);
    if (!write_to) {
        ASSERT_GT(expected.size(), 100u) << "no digests in " << digest_file;
    }

    // The cases to run: a fixed sample when the digests are remade, else
    // those the digest file names.
    std::set<std::string> wanted;
    for (const auto& entry : expected) wanted.insert(item_of(entry.first));
    std::vector<ConformanceCase> cases;
    for (size_t i = 0; i < all.size(); ++i) {
        bool in_sample = write_to ? i % sample_step == 0 : wanted.count(all[i].name) != 0;
        if (in_sample) cases.push_back(all[i]);
    }
    cases.push_back({"ieee_counter.vhd", std::string(TESTS_SOURCE_DIR) + "/analyzer/fixtures/statements/ieee_counter.vhd", 0});

    std::vector<Digests> per_case = run_conformance_cases<Digests>(
        cases, [](const ConformanceCase& c) { return design_digests(c.name, read_file(c.path)); });
    for (const Digests& d : per_case) actual.insert(d.begin(), d.end());

    if (write_to) {
        std::ofstream out(write_to);
        for (const auto& entry : actual) out << entry.first << " " << entry.second << "\n";
        GTEST_SKIP() << "digests written to " << write_to;
    }
    std::vector<std::string> differ;
    for (const auto& entry : expected) {
        auto found = actual.find(entry.first);
        std::string got = found == actual.end() ? "absent" : found->second;
        if (got != entry.second) differ.push_back(entry.first + ": " + got + ", expected " + entry.second);
    }
    for (const auto& entry : actual)
        if (!expected.count(entry.first)) differ.push_back(entry.first + ": written, not expected");
    std::string shown;
    for (size_t i = 0; i < differ.size() && i < 40; ++i) shown += "\n  " + differ[i];
    EXPECT_TRUE(differ.empty()) << differ.size() << " files differ:" << shown;
}

}  // namespace
