// Reads a dump file back for tests: the end time, then per recorded object
// its name and its (time, value) entries; the file must end exactly after
// the last end mark.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct dump_entry {
    uint64_t time;
    uint32_t value;
    bool operator==(const dump_entry& o) const { return time == o.time && value == o.value; }
};

struct dump_object {
    std::string name;
    std::vector<dump_entry> entries;
};

struct dump_contents {
    bool well_formed = false;
    uint64_t end_time = 0;
    std::vector<dump_object> objects;
};

inline dump_contents read_dump(const std::string& bytes) {
    dump_contents d;
    size_t at = 0;
    auto u32 = [&](uint32_t* v) {
        if (at + 4 > bytes.size()) return false;
        memcpy(v, bytes.data() + at, 4);
        at += 4;
        return true;
    };
    auto u64 = [&](uint64_t* v) {
        if (at + 8 > bytes.size()) return false;
        memcpy(v, bytes.data() + at, 8);
        at += 8;
        return true;
    };
    if (!u64(&d.end_time)) return d;
    while (at < bytes.size()) {
        dump_object o;
        const size_t nul = bytes.find('\0', at);
        if (nul == std::string::npos) return d;
        o.name = bytes.substr(at, nul - at);
        at = nul + 1;
        for (;;) {
            uint64_t time;
            if (!u64(&time)) return d;
            if (time == ~uint64_t(0)) break;
            uint32_t value;
            if (!u32(&value)) return d;
            o.entries.push_back({time, value});
        }
        d.objects.push_back(o);
    }
    d.well_formed = true;
    return d;
}

// The contents as text, one line per object: "name: time=value ..." with
// times in nanoseconds.
inline std::string dump_text(const dump_contents& d) {
    std::string s = "end " + std::to_string(d.end_time / 1000000) + "\n";
    for (const dump_object& o : d.objects) {
        s += o.name + ":";
        for (const dump_entry& e : o.entries) s += " " + std::to_string(e.time / 1000000) + "=" + std::to_string(e.value);
        s += "\n";
    }
    return s;
}
