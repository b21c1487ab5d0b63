// The commands typed into the Tcl console, for Up and Down in its entry
// line: Up shows the one before, Down the one after, and Down past the
// newest gives back what was being typed before the first Up.
#pragma once

#include <string>
#include <vector>

class command_history {
public:
    static constexpr size_t kept = 200;

    // A command that was run: kept unless empty or the same as the newest;
    // the next Up starts from the newest again.
    void add(const std::string& command);
    // The text the entry shows after Up, given what it shows now; the
    // current text when there is nothing older.
    std::string up(const std::string& current);
    // The text after Down; the current text when Up was not used.
    std::string down(const std::string& current);
    size_t size() const { return commands_.size(); }

private:
    std::vector<std::string> commands_;
    size_t position_ = 0;  // == size(): below the newest, at the draft
    std::string draft_;
};
