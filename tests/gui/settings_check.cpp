// Developer tool: reads a settings file as the interactive simulator does
// at start-up and writes it back as it does at the end, without a window,
// so that damaged settings files can be tried by the thousand:
//
//   settings_check <file>
//
// Prints the one line the simulator reports for a damaged file (nothing
// for a sound one), then the layout the windows would take on a
// 1280x1024 screen. Exit code 0 when the text written back is sound and
// reads as the layout written; 1 with the reason otherwise.
#include <cstdio>
#include <string>

#include "layout_settings.h"
#include "settings_file.h"

namespace {

// The keys of a parsed settings file, as the simulator's own store gives them.
class parsed_store : public settings_store {
public:
    explicit parsed_store(const parsed_settings& parsed) : parsed_(parsed) {}
    std::optional<std::string> read(const std::string& key) override {
        auto it = parsed_.values.find(settings_key(key));
        if (it == parsed_.values.end()) return std::nullopt;
        return it->second.value;
    }
    void write(const std::string& key, const std::string& value) override { written.emplace_back(key, value); }
    int line_of(const std::string& key) override {
        auto it = parsed_.values.find(settings_key(key));
        return it == parsed_.values.end() ? 0 : it->second.line;
    }
    std::vector<std::pair<std::string, std::string>> written;

private:
    const parsed_settings& parsed_;
};

const frame_geometry screen{1280, 1024, 0, 0};
const frame_geometry built{600, 450, 10, 10};

int fail(const std::string& why) {
    std::fprintf(stderr, "settings_check: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: settings_check <file>");
    const std::string path = argv[1];
    std::string text, why;
    parsed_settings parsed;
    if (!read_settings_text(path, text, why)) parsed.damage = "cannot be read (" + why + ")";
    else parsed = parse_settings(text, "skvr");
    parsed_store store(parsed);
    const layout_read layout = read_layout(store);
    if (!parsed.damage.empty())
        std::printf("%s\n", settings_damage_line(path, parsed.damage_line, parsed.damage, "the default layout is used").c_str());
    else if (!layout.damage.empty())
        std::printf("%s\n", settings_damage_line(path, layout.damage_line, layout.damage,
                                                 "the window keeps its default there").c_str());

    layout_written out;
    out.main = fit_within(layout.main.value_or(built), screen);
    out.mode = layout.mode;
    out.trace = fit_within(layout.trace.value_or(built), out.main);
    out.watch = fit_within(layout.watch.value_or(built), out.main);
    out.textio = fit_within(layout.textio.value_or(built), out.main);
    out.trace_layout = layout.trace_layout.value_or(20);
    std::printf("main %s mode %d trace %s watch %s textio %s names %d\n", format_geometry(out.main).c_str(),
                static_cast<int>(out.mode.value_or(arrangement::tiled)), format_geometry(out.trace).c_str(),
                format_geometry(out.watch).c_str(), format_geometry(out.textio).c_str(), out.trace_layout);

    // What the simulator writes at the end must read back as written.
    write_layout(store, out);
    const std::string written = settings_text_with(text, "skvr", store.written);
    const parsed_settings again = parse_settings(written, "skvr");
    if (!again.damage.empty()) return fail("the text written back is damaged: " + again.damage);
    parsed_store reread(again);
    const layout_read back = read_layout(reread);
    if (!back.damage.empty()) return fail("the layout written back is damaged: " + back.damage);
    if (!(back.main && *back.main == out.main) || back.trace_layout != out.trace_layout)
        return fail("the layout written back reads otherwise");
    return 0;
}
