#include "window_placement.h"

#include <wx/display.h>

#include <dlfcn.h>

frame_geometry usable_screen_area(const wxWindow* window) {
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    if (index == wxNOT_FOUND) index = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    return {area.width, area.height, area.x, area.y};
}

void place_over(wxTopLevelWindow* window, const wxWindow* frame) {
    const wxRect r = window->GetRect();
    frame_geometry g{r.width, r.height, r.x, r.y};
    if (frame) {
        const wxRect over = frame->GetScreenRect();
        g.x = over.x + (over.width - r.width) / 2;
        g.y = over.y + (over.height - r.height) / 2;
    }
    set_geometry_on_screen(window, g);
}

void set_geometry_on_screen(wxTopLevelWindow* window, const frame_geometry& g) {
    const frame_geometry fitted = fit_within(g, usable_screen_area(window));
    window->SetSize(fitted.x, fitted.y, fitted.width, fitted.height);
}

namespace {

// The toolkit is reached by name, as the console's embedding reaches it:
// its headers are not part of the build.
void* gdk_window_of(const wxWindow* window) {
    using window_fn = void* (*)(void*);
    static auto window_of = reinterpret_cast<window_fn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    return window_of && window->GetHandle() ? window_of(window->GetHandle()) : nullptr;
}

// The rectangle of the window's own X window on the screen, without
// decorations; none when it cannot be found.
std::optional<frame_geometry> bare_geometry(const wxTopLevelWindow* window) {
    using origin_fn = int (*)(void*, int*, int*);
    using extent_fn = int (*)(void*);
    static auto origin_of = reinterpret_cast<origin_fn>(dlsym(RTLD_DEFAULT, "gdk_window_get_origin"));
    static auto width_of = reinterpret_cast<extent_fn>(dlsym(RTLD_DEFAULT, "gdk_window_get_width"));
    static auto height_of = reinterpret_cast<extent_fn>(dlsym(RTLD_DEFAULT, "gdk_window_get_height"));
    void* gdk_window = gdk_window_of(window);
    if (!gdk_window || !origin_of || !width_of || !height_of) return std::nullopt;
    frame_geometry g{width_of(gdk_window), height_of(gdk_window), 0, 0};
    origin_of(gdk_window, &g.x, &g.y);
    return g;
}

}  // namespace

bool window_manager_present() {
    // The windowing system's description of a window, as its library lays
    // it out; only the event masks are read.
    struct window_attributes {
        int x, y, width, height, border_width, depth;
        void* visual;
        unsigned long root;
        int window_class, bit_gravity, win_gravity, backing_store;
        unsigned long backing_planes, backing_pixel;
        int save_under;
        unsigned long colormap;
        int map_installed, map_state;
        long all_event_masks, your_event_mask, do_not_propagate_mask;
        int override_redirect;
        void* screen;
    };
    constexpr long substructure_redirect = 1L << 20;
    using display_fn = void* (*)(void*);
    using root_fn = unsigned long (*)(void*);
    using attributes_fn = int (*)(void*, unsigned long, window_attributes*);
    using default_fn = void* (*)();
    static auto default_display = reinterpret_cast<default_fn>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static auto x_display_of = reinterpret_cast<display_fn>(dlsym(RTLD_DEFAULT, "gdk_x11_display_get_xdisplay"));
    static auto default_root = reinterpret_cast<root_fn>(dlsym(RTLD_DEFAULT, "XDefaultRootWindow"));
    static auto attributes_of = reinterpret_cast<attributes_fn>(dlsym(RTLD_DEFAULT, "XGetWindowAttributes"));
    if (!default_display || !x_display_of || !default_root || !attributes_of || !default_display()) return false;
    void* display = x_display_of(default_display());
    window_attributes root{};
    if (!display || !attributes_of(display, default_root(display), &root)) return false;
    // A window manager is the one client that takes the root window's
    // substructure redirection.
    return (root.all_event_masks & substructure_redirect) != 0;
}

std::optional<frame_geometry> framed_geometry(const wxTopLevelWindow* window) {
    // The frame is the window's ancestor that is a child of the root window
    // (the window itself where no window manager reparented it); its border
    // lies outside its own width and height.
    using xid = unsigned long;
    using display_fn = void* (*)(void*);
    using xid_fn = xid (*)(void*);
    using tree_fn = int (*)(void*, xid, xid*, xid*, xid**, unsigned*);
    using free_fn = int (*)(void*);
    using geometry_fn = int (*)(void*, xid, xid*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    static auto display_of = reinterpret_cast<display_fn>(dlsym(RTLD_DEFAULT, "gdk_window_get_display"));
    static auto x_display_of = reinterpret_cast<display_fn>(dlsym(RTLD_DEFAULT, "gdk_x11_display_get_xdisplay"));
    static auto xid_of = reinterpret_cast<xid_fn>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    static auto query_tree = reinterpret_cast<tree_fn>(dlsym(RTLD_DEFAULT, "XQueryTree"));
    static auto x_free = reinterpret_cast<free_fn>(dlsym(RTLD_DEFAULT, "XFree"));
    static auto get_geometry = reinterpret_cast<geometry_fn>(dlsym(RTLD_DEFAULT, "XGetGeometry"));
    void* gdk_window = gdk_window_of(window);
    if (!gdk_window || !display_of || !x_display_of || !xid_of || !query_tree || !x_free || !get_geometry)
        return std::nullopt;
    void* display = x_display_of(display_of(gdk_window));
    xid frame = xid_of(gdk_window);
    if (!display || !frame) return std::nullopt;
    for (;;) {
        xid root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!query_tree(display, frame, &root, &parent, &children, &count)) return std::nullopt;
        if (children) x_free(children);
        if (!parent || parent == root) break;
        frame = parent;
    }
    xid root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!get_geometry(display, frame, &root, &x, &y, &width, &height, &border, &depth)) return std::nullopt;
    return frame_geometry{static_cast<int>(width + 2 * border), static_cast<int>(height + 2 * border), x, y};
}

bool frame_fitter::fitted(wxTopLevelWindow* window) {
    const std::optional<frame_geometry> framed = framed_geometry(window), bare = bare_geometry(window);
    // Not framed yet (or there is no window manager, and set_geometry_on_screen
    // fitted the window itself).
    if (!framed || !bare || *framed == *bare) return false;
    const frame_geometry screen = usable_screen_area(window);
    if (fit_within(*framed, screen) == *framed || tries_left_ == 0) return true;
    // Until the window manager has carried out what was asked (the new size,
    // and the frame moved where it was to move), what is seen is the frame
    // from before.
    if (asked_) {
        const bool resized = bare->width == asked_->width && bare->height == asked_->height;
        const bool moved = framed->x != framed_when_asked_.x || framed->y != framed_when_asked_.y ||
                           (target_.x == framed_when_asked_.x && target_.y == framed_when_asked_.y);
        if (!resized || !moved) return false;
    }
    --tries_left_;
    frame_geometry ask = fit_framed_within(*bare, *framed, screen);
    target_ = ask;
    // A window manager that put the frame off where it was asked to be
    // (its border outside that corner) is asked that much further in.
    if (asked_) {
        ask.x += asked_->x - framed->x;
        ask.y += asked_->y - framed->y;
    }
    asked_ = ask;
    framed_when_asked_ = *framed;
    // Asked of the toolkit itself: such a window manager may not have told
    // the window library where it put the frame nor what its decorations
    // take, so the library's own sizes and position are not to be trusted.
    using resize_fn = void (*)(void*, int, int);
    static auto resize = reinterpret_cast<resize_fn>(dlsym(RTLD_DEFAULT, "gtk_window_resize"));
    static auto move = reinterpret_cast<resize_fn>(dlsym(RTLD_DEFAULT, "gtk_window_move"));
    if (!resize || !move) return true;
    resize(window->GetHandle(), ask.width, ask.height);
    move(window->GetHandle(), ask.x, ask.y);
    return false;
}
