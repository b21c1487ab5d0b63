/*
 * Turns one trace's recorded changes into text and saves it. save_trace_file looks the entry up by
 * name, has trace_file_text build the whole text in memory, with value_text choosing each value's
 * form, and only then opens the output. A failure to open, write or commit discards the output.
 */
#include "trace_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output_file.h"
#include "simulator.h"

namespace {

// A float as "%f" when that reads back as the same float, else with the
// digits it needs.
std::string real_text(float f) {
    char text[64];
    snprintf(text, sizeof text, "%f", static_cast<double>(f));
    // Six decimals keep 0.1f as 0.100000, but 1e-7f would print as 0.000000 and read back as zero;
    // nine significant digits are enough to identify any finite float.
    if (strtof(text, nullptr) != f) snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    return text;
}

std::string value_text(const display_entry& entry, const void* value) {
    // Tested before display_vector, so an entry with both flags gives a signed decimal number.
    if (entry.has(display_hex_view)) {
        int32_t word;
        memcpy(&word, value, 4);
        return std::to_string(word);
    }
    if (entry.has(display_vector)) return format_value(entry, value);
    switch (entry.kind) {
    case display_kind::real: {
        float f;
        memcpy(&f, value, 4);
        return real_text(f);
    }
    case display_kind::time: {
        uint64_t fs;
        memcpy(&fs, value, 8);
        return std::to_string(fs);
    }
    default:
        return std::to_string(static_cast<int32_t>(stored_scalar(entry, value)));
    }
}

}  // namespace

std::string trace_file_text(const display_entry& entry) {
    std::string text;
    if (!entry.history) return text;
    // The walk starts after the head node, whose own value is not written; with nothing after it
    // the text stays empty.
    for (const value_history* e = entry.history->next; e; e = e->next) {
        if (!e->value) continue;
        char* time = simulator::time_text(e->time, 6);
        text += std::string(time) + "ns " + value_text(entry, e->value) + "\n";
        free(time);
    }
    return text;
}

trace_save_result save_trace_file(const std::string& file, const std::string& signal, const display_list& traces) {
    const display_entry* entry = nullptr;
    for (auto& e : traces)
        if (e->name == signal) {
            entry = e.get();
            break;
        }
    if (!entry) return {trace_save_status::no_such_trace, ""};
    const std::string text = trace_file_text(*entry);
    // The file appears only when it is complete.
    output_file_t out;
    FILE* f = open_output_file(&out, file.c_str());
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || !commit_output_file(&out)) {
        discard_output_file(&out);
        return {trace_save_status::cannot_create, "S0009 : Could not create trace file"};
    }
    return {trace_save_status::written, ""};
}
