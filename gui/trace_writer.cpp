#include "trace_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output_file.h"
#include "sim_time.h"
#include "simtypes.h"
#include "watches.h"

namespace {

constexpr uint32_t max_vector_bits = 64;

// A float as "%f" when that reads back as the same float, else with the
// digits it needs.
std::string real_text(float f) {
    char text[64];
    snprintf(text, sizeof text, "%f", static_cast<double>(f));
    if (strtof(text, nullptr) != f) snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    return text;
}

// A bit-like vector as the number the reader turns back into its elements
// (the leftmost the most significant), or false.
bool vector_number(const display_entry& entry, const void* value, std::string* out) {
    if (entry.zero_index != 0 || entry.one_index != 1 || !entry.has(display_char_literals)) return false;
    const uint32_t count = element_count(entry.vector_type, value);
    if (count == 0 || count > max_vector_bits) return false;
    const uint8_t* at = static_cast<const uint8_t*>(array_data(entry.vector_type, value));
    const uint32_t size = entry.has(display_byte_values) ? 1 : 4;
    uint64_t bits = 0;
    for (uint32_t i = 0; i < count; ++i, at += size) {
        uint32_t v = 0;
        memcpy(&v, at, size);
        if (v > 1) return false;
        bits = (bits << 1) | v;
    }
    *out = std::to_string(static_cast<int64_t>(bits));
    return true;
}

}  // namespace

bool trace_file_text(const display_entry& entry, std::string* text, std::string* reason) {
    const std::string refusal = "Trace " + entry.name + " cannot be saved: a trace file cannot give back ";
    if (entry.kind == display_kind::time) {
        *reason = refusal + "its time values";
        return false;
    }
    if (entry.has_slice) {
        *reason = refusal + "the values of a slice";
        return false;
    }
    const bool hex_view = entry.has(display_hex_view);
    if (entry.has(display_vector) && !hex_view && entry.kind == display_kind::character) {
        *reason = refusal + "a string";
        return false;
    }
    text->clear();
    if (!entry.history) return true;
    for (const value_history* e = entry.history->next; e; e = e->next) {
        if (!e->value) continue;
        std::string value;
        if (hex_view) {
            int32_t word;
            memcpy(&word, e->value, 4);
            value = std::to_string(word);
        } else if (entry.has(display_vector)) {
            if (!vector_number(entry, e->value, &value)) {
                *reason = refusal + "the value " + format_value(entry, e->value) +
                          " (only vectors of up to 64 elements '0' and '1' of type bit)";
                return false;
            }
        } else if (entry.kind == display_kind::real) {
            float f;
            memcpy(&f, e->value, 4);
            value = real_text(f);
        } else {
            value = std::to_string(static_cast<int32_t>(stored_scalar(entry, e->value)));
        }
        char* time = time_to_text(e->time, 6);
        *text += std::string(time) + "ns " + value + "\n";
        free(time);
    }
    return true;
}

trace_save_result save_trace_file(const std::string& file, const std::string& signal, const display_list& traces) {
    const display_entry* entry = nullptr;
    for (auto& e : traces)
        if (e->name == signal) {
            entry = e.get();
            break;
        }
    if (!entry) return {trace_save_status::no_such_trace, ""};
    std::string text, reason;
    if (!trace_file_text(*entry, &text, &reason)) return {trace_save_status::cannot_read_back, reason};
    // The file appears only when it is complete.
    output_file_t out;
    FILE* f = open_output_file(&out, file.c_str());
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || !commit_output_file(&out)) {
        discard_output_file(&out);
        return {trace_save_status::cannot_create, "S0009 : Could not create trace file"};
    }
    return {trace_save_status::written, ""};
}
