#include "test_items.h"

#include <wx/toplevel.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <map>

namespace {

const char* report_path() {
    const char* path = std::getenv("ORNVALE_TEST_ITEMS");
    return path && *path ? path : nullptr;
}

// The screen position of a top-level window's own X window, the origin of
// the positions a test's pointer moves to. The toolkit is reached by name,
// as the console's embedding reaches it: its headers are not part of the build.
bool top_level_origin(wxWindow* top, int& x, int& y) {
    using window_fn = void* (*)(void*);
    using origin_fn = int (*)(void*, int*, int*);
    static auto window_of = reinterpret_cast<window_fn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static auto origin_of = reinterpret_cast<origin_fn>(dlsym(RTLD_DEFAULT, "gdk_window_get_origin"));
    if (!window_of || !origin_of || !top->GetHandle()) return false;
    void* gdk_window = window_of(top->GetHandle());
    if (!gdk_window) return false;
    origin_of(gdk_window, &x, &y);
    return true;
}

// Every group reported so far, keyed by its window's title and its name.
std::map<std::string, std::pair<std::string, std::vector<list_item>>>& reported() {
    static std::map<std::string, std::pair<std::string, std::vector<list_item>>> groups;
    return groups;
}

void write_report(const char* path) {
    std::string text;
    for (const auto& [key, group] : reported())
        for (const list_item& item : group.second)
            text += group.first + "\t" + item.name + "\t" + item.state + "\t" + std::to_string(item.x) + " " +
                    std::to_string(item.y) + " " + std::to_string(item.width) + " " + std::to_string(item.height) +
                    "\n";
    const std::string temporary = std::string(path) + ".new";
    if (FILE* f = std::fopen(temporary.c_str(), "w")) {
        const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) == 0 && written) std::rename(temporary.c_str(), path);
    }
}

}  // namespace

bool items_reported() { return report_path() != nullptr; }

void report_items(wxWindow* window, const std::string& group, const std::vector<list_item>& items) {
    const char* path = report_path();
    if (!path) return;
    wxWindow* top = wxGetTopLevelParent(window);
    int top_x = 0, top_y = 0;
    if (!top || !top_level_origin(top, top_x, top_y)) return;
    const wxPoint client = window->ClientToScreen(wxPoint(0, 0));
    const std::string title = top->GetLabel().utf8_string();
    std::vector<list_item> placed = items;
    for (list_item& item : placed) {
        item.x += client.x - top_x;
        item.y += client.y - top_y;
    }
    reported()[title + "\t" + group] = {title, std::move(placed)};
    write_report(path);
}
