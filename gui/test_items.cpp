#include "test_items.h"

#include <wx/toolbar.h>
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

// The rectangle of a tool bar's pos'th item from the origin of `top`, the
// tool bar's top-level window. The toolkit places the items itself; the
// window library keeps no rectangles of its tools.
bool tool_rect(wxToolBar* bar, wxWindow* top, size_t pos, list_item& item) {
    using nth_fn = void* (*)(void*, int);
    using translate_fn = int (*)(void*, void*, int, int, int*, int*);
    using extent_fn = int (*)(void*);
    static auto nth_item = reinterpret_cast<nth_fn>(dlsym(RTLD_DEFAULT, "gtk_toolbar_get_nth_item"));
    static auto translate = reinterpret_cast<translate_fn>(dlsym(RTLD_DEFAULT, "gtk_widget_translate_coordinates"));
    static auto width_of = reinterpret_cast<extent_fn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
    static auto height_of = reinterpret_cast<extent_fn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
    if (!nth_item || !translate || !width_of || !height_of || !top->GetHandle()) return false;
    void* widget = nth_item(bar->GTKGetToolbar(), static_cast<int>(pos));
    if (!widget || !translate(widget, top->GetHandle(), 0, 0, &item.x, &item.y)) return false;
    item.width = width_of(widget);
    item.height = height_of(widget);
    return item.width > 0 && item.height > 0;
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

void report_tools(wxToolBar* bar) {
    const char* path = report_path();
    wxWindow* top = bar ? wxGetTopLevelParent(bar) : nullptr;
    if (!path || !top) return;
    std::vector<list_item> tools;
    for (size_t pos = 0; pos < bar->GetToolsCount(); ++pos) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(pos));
        if (!tool || tool->IsSeparator()) continue;
        std::string label = tool->GetLabel().utf8_string();
        for (char& c : label)
            if (c == ' ') c = '_';
        list_item item{"tool:" + label, "", 0, 0, 0, 0};
        if (tool_rect(bar, top, pos, item)) tools.push_back(item);
    }
    const std::string title = top->GetLabel().utf8_string();
    reported()[title + "\ttools"] = {title, std::move(tools)};
    write_report(path);
}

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
