/*
 * Checks the pane_host class without a window system. The host is built on a pane_frames
 * implementation that draws nothing and writes down each request it gets, so a test drives the
 * host and then compares both its state (pane order, active pane, arrangement) and the exact
 * sequence of requests. Information flows back the other way through a table of placements, which
 * a test fills in to act as a user who has moved or maximised a child frame.
 */
#include <gtest/gtest.h>

#include <map>

#include "pane_host.h"

namespace {

// Records what the host asks of the window system.
class recording_frames : public pane_frames {
public:
    // One entry per request, in order: a verb and the pane's name, such as "create A", or "tile"
    // alone because it concerns no single pane. Tests clear it after their set-up so that only the
    // step under test is compared.
    std::vector<std::string> calls;
    // Keyed by pane name. A pane without an entry counts as docked, so tests set only the panes
    // that differ.
    std::map<std::string, pane_placement> placement;

    void create_child(pane& p) override { record("create", p); }
    void delete_child(pane& p) override { record("delete", p); }
    void show_window(pane& p) override { record("show", p); }
    void hide_window(pane& p) override { record("hide", p); }
    void activate_child(pane& p) override { record("activate", p); }
    void maximise_child(pane& p) override { record("maximise", p); }
    void restore_child(pane& p) override { record("restore", p); }
    void tile_children() override { calls.push_back("tile"); }
    pane_placement placement_of(const pane& p) override {
        auto it = placement.find(p.name);
        return it == placement.end() ? pane_placement::docked : it->second;
    }

private:
    void record(const char* what, const pane& p) { calls.push_back(std::string(what) + " " + p.name); }
};

// Lists the names in the host's own order, which puts the newest pane first.
std::vector<std::string> names(const pane_host& host) {
    std::vector<std::string> out;
    for (auto& p : host.panes()) out.push_back(p->name);
    return out;
}

// Only its address matters: the tests hand it to attach_pane and never read its value.
int window;  // stands for a window

TEST(PaneHost, NewPanesGoFirstAndBecomeActive) {
    recording_frames frames;
    pane_host host(frames);
    pane* a = host.create_pane("TextIO");
    host.create_pane("Watch");
    pane* c = host.create_pane("Trace");
    EXPECT_EQ(names(host), (std::vector<std::string>{"Trace", "Watch", "TextIO"}));
    EXPECT_EQ(host.active_pane(), c);
    // Recorded only: no child frame is activated.
    EXPECT_EQ(frames.calls, (std::vector<std::string>{"create TextIO", "create Watch", "create Trace"}));
    // Trace is already active, so giving TextIO its window shows it but moves no activity.
    host.attach_pane(a, &window);
    EXPECT_EQ(a->window, &window);
    EXPECT_EQ(host.active_pane(), c);
    EXPECT_EQ(frames.calls.back(), "show TextIO");
    EXPECT_EQ(host.find_pane("Watch")->name, "Watch");
    EXPECT_EQ(host.find_pane("Tk"), nullptr);
}

TEST(PaneHost, AttachingToAHostWithoutActivePaneActivatesIt) {
    recording_frames frames;
    pane_host host(frames);
    pane* a = host.create_pane("A");
    host.remove_pane(a);
    EXPECT_EQ(host.active_pane(), nullptr);
    pane* b = host.create_pane("B");
    // B became active when it was created. Reporting a null focus first keeps the last check from
    // passing merely because of that.
    host.child_focused(nullptr);
    host.attach_pane(b, &window);
    EXPECT_EQ(host.active_pane(), b);
}

TEST(PaneHost, RemovingPanesPassesTheActivityOn) {
    struct row {
        std::string active, removed;
        std::string active_after;  // "" none
    };
    // List order: C B A (newest first).
    for (auto& r : std::vector<row>{{"B", "B", "A"},    // the next pane
                                    {"A", "A", "B"},    // the last: the previous one
                                    {"C", "C", "B"},
                                    {"C", "A", "C"}}) {  // another pane: activity stays
        SCOPED_TRACE(r.active + " " + r.removed);
        recording_frames frames;
        pane_host host(frames);
        host.create_pane("A");
        host.create_pane("B");
        host.create_pane("C");
        host.activate_pane(host.find_pane(r.active));
        pane* removed = host.find_pane(r.removed);
        // With a window attached, removal has to ask for "hide" before "delete". The "show" this
        // causes is cleared with the set-up calls.
        host.attach_pane(removed, &window);
        frames.calls.clear();
        host.remove_pane(removed);
        EXPECT_EQ(host.active_pane() ? host.active_pane()->name : "", r.active_after);
        // No "activate" appears even when the activity passes on: the host changes its active pane
        // without a request to the frames.
        EXPECT_EQ(frames.calls, (std::vector<std::string>{"hide " + r.removed, "delete " + r.removed}));
        EXPECT_EQ(host.panes().size(), 2u);
    }
    recording_frames frames;
    pane_host host(frames);
    host.remove_pane(host.create_pane("Only"));
    EXPECT_EQ(host.active_pane(), nullptr);
    EXPECT_EQ(frames.calls, (std::vector<std::string>{"create Only", "delete Only"}));  // no window to hide
}

TEST(PaneHost, ActivatingReturnsThePreviousPane) {
    recording_frames frames;
    pane_host host(frames);
    pane* a = host.create_pane("A");
    pane* b = host.create_pane("B");
    frames.calls.clear();
    EXPECT_EQ(host.activate_pane(a), b);
    // Activating the pane that is already active returns that same pane and sends no second
    // request.
    EXPECT_EQ(host.activate_pane(a), a);
    EXPECT_EQ(frames.calls, (std::vector<std::string>{"activate A"}));
}

TEST(PaneHost, TiledArrangementTilesAgainOnEveryChange) {
    recording_frames frames;
    pane_host host(frames);
    host.create_pane("A");
    host.set_child_area({0, 0, 600, 400});
    EXPECT_TRUE(frames.calls.size() == 1);  // normal: no tiling
    host.set_arrangement(arrangement::tiled);
    host.set_child_area({0, 0, 800, 400});
    host.refit_client_area();
    host.create_pane("B");
    host.set_arrangement(arrangement::tiled);  // unchanged: nothing
    // The three "tile" entries after "create A" come from the change to tiled, the new area and
    // the refit; the last one follows the creation of B.
    EXPECT_EQ(frames.calls,
              (std::vector<std::string>{"create A", "tile", "tile", "tile", "create B", "tile"}));
    EXPECT_EQ(host.area().width, 800);
}

TEST(PaneHost, MaximisedArrangementFollowsTheActivePane) {
    recording_frames frames;
    pane_host host(frames);
    pane* a = host.create_pane("A");
    host.set_arrangement(arrangement::maximised);
    host.activate_pane(host.create_pane("B"));
    host.set_arrangement(arrangement::normal);
    host.set_arrangement(arrangement::maximised);
    // B is created while A is maximised, so A is maximised again. Activating B sends only
    // "activate B", and from then on "restore" and "maximise" name B.
    EXPECT_EQ(frames.calls, (std::vector<std::string>{"create A", "maximise A", "create B", "maximise A", "activate B",
                                                      "restore B", "maximise B"}));
    EXPECT_NE(host.active_pane(), a);
}

// A pane made while another is maximised (the console's Tk pane over the
// Trace) joins behind it: the maximised pane stays in front and active.
TEST(PaneHost, APaneMadeInTheMaximisedArrangementStaysBehindTheMaximisedOne) {
    recording_frames frames;
    pane_host host(frames);
    host.set_arrangement(arrangement::maximised);
    // With no active pane yet, the first one becomes active and is maximised, unlike Tk after it.
    pane* trace = host.create_pane("Trace");
    host.create_pane("Tk");
    EXPECT_EQ(host.active_pane(), trace);
    EXPECT_EQ(frames.calls, (std::vector<std::string>{"create Trace", "maximise Trace", "create Tk", "maximise Trace"}));
}

TEST(PaneHost, ArrangementIsReadFromTheChildFrames) {
    recording_frames frames;
    pane_host host(frames);
    host.set_arrangement(arrangement::maximised);
    EXPECT_EQ(host.get_arrangement(), arrangement::maximised);  // no panes: as stored
    host.create_pane("A");
    host.create_pane("B");
    // Once there are panes, their placements override the stored value: all docked reads as tiled,
    // although maximised was set. One floating pane makes it normal, and a maximised pane
    // outweighs a floating one.
    EXPECT_EQ(host.get_arrangement(), arrangement::tiled);
    frames.placement["A"] = pane_placement::floating;
    EXPECT_EQ(host.get_arrangement(), arrangement::normal);
    frames.placement["B"] = pane_placement::maximised;
    EXPECT_EQ(host.get_arrangement(), arrangement::maximised);
}

// The user maximised a pane other than the active one (its button takes no
// focus): the arrangement is maximised and that pane the active one, so
// the next start maximises it again.
TEST(PaneHost, AMaximisedPaneThatWasNotActiveMakesTheArrangementMaximised) {
    recording_frames frames;
    pane_host host(frames);
    pane* a = host.create_pane("A");
    host.create_pane("B");
    host.activate_pane(a);
    frames.placement["B"] = pane_placement::maximised;
    // This call also moves the activity from A to B, so it has to come before the check of the
    // active pane.
    EXPECT_EQ(host.get_arrangement(), arrangement::maximised);
    EXPECT_EQ(host.active_pane()->name, "B");
}

TEST(PaneHost, CloseBoxIsRefused) {
    recording_frames frames;
    pane_host host(frames);
    pane* a = host.create_pane("A");
    EXPECT_FALSE(host.may_close_child(a));
    EXPECT_EQ(host.panes().size(), 1u);
}

TEST(PaneHost, DestroyingTheHostDeletesEveryChild) {
    // The recorder outlives the inner block because the host still sends it requests while being
    // destroyed. The children go in list order, newest first.
    recording_frames frames;
    {
        pane_host host(frames);
        host.create_pane("A");
        host.create_pane("B");
        frames.calls.clear();
    }
    EXPECT_EQ(frames.calls, (std::vector<std::string>{"delete B", "delete A"}));
}

}  // namespace
