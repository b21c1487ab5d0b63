/*
 * Text reaches the view model through add, which then calls the added hook and last mirrors the
 * text line by line. Both hooks may be empty. run and source add their heading before evaluating,
 * so what a script outputs meanwhile lands between the heading and the result.
 */
#include "console_transcript.h"

console_transcript::console_transcript(text_view_model& lines, std::function<void(const std::string&)> mirror,
                                       std::function<void()> added)
    : lines_(lines), mirror_(std::move(mirror)), added_(std::move(added)) {
    lines_.set_line_limit(kept_lines);
}

void console_transcript::add(const std::string& text) {
    lines_.add_text(text);
    if (added_) added_();
    if (!mirror_) return;
    size_t start = 0;
    // "a\nb\n" is mirrored as "a", "b" and an empty line; empty text still mirrors one empty line.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        mirror_(text.substr(start, nl - start));
    mirror_(text.substr(start));
}

void console_transcript::run(const std::string& command,
                             const std::function<std::string(const std::string&)>& evaluate) {
    add("% " + command);
    // Evaluated from a copy: a command typed while this one runs (during a
    // run's progress ticks) cannot change the text being evaluated.
    const std::string text = command;
    add(evaluate(text));
}

void console_transcript::source(const std::string& path,
                                const std::function<std::string(const std::string&)>& evaluate_file) {
    add("source " + path);
    add(evaluate_file(path));
}

void console_transcript::error(const std::string& text) { add("Error: " + text); }
