// A test front end: installs hooks that record what the kernel prints and
// reports, and feeds it input lines. Restores the default hooks when it goes.
#pragma once

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "hooks.h"

class capture_hooks {
public:
    capture_hooks() {
        active() = this;
        front_end_hooks table = {};
        table.print = [](const char* t) { active()->printed.push_back(t); };
        table.error = [](const char* t) { active()->errors.push_back(t); };
        table.fatal = [](const char* t) { active()->fatals.push_back(t); };
        table.readline = []() -> char* {
            std::deque<std::string>& in = active()->input;
            std::string line;
            if (!in.empty()) {
                line = in.front();
                in.pop_front();
            }
            return strdup(line.c_str());
        };
        install_front_end_hooks(&table);
    }
    ~capture_hooks() {
        install_front_end_hooks(nullptr);
        active() = nullptr;
    }

    std::vector<std::string> printed, errors, fatals;
    std::deque<std::string> input;

private:
    static capture_hooks*& active() {
        static capture_hooks* hooks = nullptr;
        return hooks;
    }
};
