// The transcript of the Tcl console: the commands typed, their results,
// the scripts sourced and the errors of the simulator's operations, in a
// text view model that keeps the last 50 lines.
#pragma once

#include <functional>
#include <string>

#include "text_view_model.h"

class console_transcript {
public:
    static constexpr int kept_lines = 50;

    // `mirror` sees every line added (tests copy them to a stream);
    // `added` is called after each addition (the view follows the end).
    explicit console_transcript(text_view_model& lines, std::function<void(const std::string&)> mirror = {},
                                std::function<void()> added = {});

    // "% command", then the evaluator's result: a result with line feeds
    // becomes several lines, one ending with a line feed ends with an empty line.
    void run(const std::string& command, const std::function<std::string(const std::string&)>& evaluate);
    // "source path", then the script's result.
    void source(const std::string& path, const std::function<std::string(const std::string&)>& evaluate_file);
    // "Error: text" of an operation of the simulator.
    void error(const std::string& text);
    // A line a script wrote to its standard output.
    void output(const std::string& line) { add(line); }
    void clear() {
        lines_.clear();
        if (added_) added_();
    }

private:
    void add(const std::string& text);

    text_view_model& lines_;
    std::function<void(const std::string&)> mirror_;
    std::function<void()> added_;
};
