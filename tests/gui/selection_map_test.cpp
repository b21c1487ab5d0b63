// The selection map of the hierarchy browser: which blocks and signals it
// holds, how the kernel's selection hook, the display lists and the Tcl
// commands set its marks, and what ticking a box starts or stops.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "browse_design.h"
#include "hierarchy.h"
#include "hooks.h"
#include "image_format.h"
#include "selection_map.h"
#include "trace_model.h"

namespace {

// A hand-made hierarchy node.
struct node_maker {
    // The maker owns the nodes and their infos, so the raw pointers it hands out last as long as
    // it does. Growing these vectors moves the unique_ptrs, not the objects they point to.
    std::vector<std::unique_ptr<interface_t>> nodes;
    std::vector<std::unique_ptr<object_info_t>> infos;
    // A deque leaves its elements in place on push_back. In a vector, growth could move short
    // strings together with their characters and leave path_name dangling.
    std::deque<std::string> names;  // stable texts

    // Children must be made before their parent, and a child can belong to one parent only,
    // because its single next_sibling link is set here.
    interface_t* make(const std::string& path, uint8_t kind, std::vector<interface_t*> children = {}) {
        names.push_back(path);
        auto n = std::make_unique<interface_t>();
        // Zeroing leaves the links null and has_range false, so the code below sets just what
        // differs from that.
        memset(n.get(), 0, sizeof(interface_t));
        n->path_name = &names.back()[0];
        n->kind = kind;
        // Other kinds keep a null info.
        if (kind == interface_object) {
            infos.push_back(std::make_unique<object_info_t>());
            n->info = infos.back().get();
        }
        // Links the children in the order given: for a, b, c the parent points to a, a to b and b
        // to c, while c keeps the null that ends the list.
        for (size_t i = 0; i < children.size(); ++i) {
            if (i == 0) n->first_child = children[0];
            if (i + 1 < children.size()) children[i]->next_sibling = children[i + 1];
        }
        nodes.push_back(std::move(n));
        return nodes.back().get();
    }
};

std::vector<std::string> signal_names(const select_block& b) {
    std::vector<std::string> out;
    for (auto& s : b.signals) out.push_back(s.name);
    return out;
}

TEST(SelectionMap, BlocksAndSignalsFollowTheHierarchyWithoutUnknownBlocksOrSlices) {
    node_maker m;
    interface_t* slice = m.make("top.bus_part", interface_object);
    // The range flag is what makes this node a slice, so bus_part must be missing from the signals
    // expected below, while the whole bus is there.
    slice->has_range = true;
    // Two blocks must vanish together with their signals: one by its hidden kind, the other, of
    // the ordinary block kind, by its name UNKNOWN.
    interface_t* top = m.make(
        "top", interface_block,
        {m.make("top.clk", interface_object),
         m.make("top.u1", interface_block, {m.make("top.u1.q", interface_object), m.make("top.u1.d", interface_object)}),
         m.make("top.unknown", interface_hidden, {m.make("top.unknown.x", interface_object)}),
         m.make("top.UNKNOWN", interface_block, {m.make("top.UNKNOWN.y", interface_object)}), slice,
         m.make("top.bus", interface_object)});
    auto map = build_select_map("design", top);
    EXPECT_EQ(map->name, "design");
    EXPECT_TRUE(map->expanded);
    // The root is not drawn: one block named by the design holds the top level.
    ASSERT_EQ(map->children.size(), 1u);
    const select_block& d = map->children[0];
    EXPECT_EQ(d.name, "design");
    EXPECT_TRUE(d.expanded);
    EXPECT_TRUE(d.signals.empty());
    ASSERT_EQ(d.children.size(), 1u);
    const select_block& t = d.children[0];
    EXPECT_EQ(t.name, "top");
    EXPECT_FALSE(t.expanded);
    EXPECT_EQ(signal_names(t), (std::vector<std::string>{"clk", "bus"}));
    // Just u1 is left of the three inner blocks, and x and y did not move up into top's signals
    // either.
    ASSERT_EQ(t.children.size(), 1u);
    EXPECT_EQ(t.children[0].name, "u1");
    EXPECT_EQ(signal_names(t.children[0]), (std::vector<std::string>{"q", "d"}));
    for (int column : {kWatchColumn, kTraceColumn}) EXPECT_FALSE(t.signals[0].marks[column]);
}

using namespace browse_design;

// Searches depth first, a block's own signals before its children, and returns the first match
// when a name occurs twice. The pointer leads into the map itself, so changes made through it are
// seen by the code under test.
select_signal* find_signal(select_block& b, const std::string& name) {
    for (auto& s : b.signals)
        if (s.name == name) return &s;
    for (auto& c : b.children)
        if (select_signal* s = find_signal(c, name)) return s;
    return nullptr;
}

// The browse design with the interactive simulator's display hooks; the
// kernel's selection hook marks the map under test.
class selection_test : public browse_design_test {
protected:
    // The order matters: current() is set before the hooks that use it are installed, and the map
    // is built after start(), when the hierarchy it copies exists.
    void SetUp() override {
        browse_design_test::SetUp();
        displays().clear();
        current() = this;
        front_end_hooks table = {};
        table.error = [](const char* text) { current()->errors.push_back(text); };
        set_display_hooks(table);
        displays().on_select_mark = [](const interface_t* object, int watch) {
            // The map is still null while start() runs, so marks reported that early are dropped.
            if (current()->map) mark_signal(*current()->map, object, watch);
        };
        install_front_end_hooks(&table);
        start();
        map = build_select_map("top", hierarchy_list());
    }
    // The base class is torn down while current() and the hook are still in place, so a callback
    // during it finds a live fixture. The hook goes before current() is reset, since it
    // dereferences that pointer.
    void TearDown() override {
        browse_design_test::TearDown();
        displays().on_select_mark = nullptr;
        displays().clear();
        current() = nullptr;
    }
    // The hook lambdas capture nothing and reach the running test through this pointer. It is a
    // reference to a static, so SetUp and TearDown can assign to it.
    static selection_test*& current() {
        static selection_test* test = nullptr;
        return test;
    }

    select_signal& entry(const std::string& name) {
        select_signal* s = find_signal(*map, name);
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }
    // Flips a mark as a click does, then lets the browser act on it.
    toggle_outcome click(const std::string& name, int column, const std::string& refusal = "") {
        select_signal& s = entry(name);
        // toggle_signal expects the mark to hold the wanted state already. When it refuses, it has
        // to put the mark back, which the tests below check.
        s.marks[column] = !s.marks[column];
        return toggle_signal(s, column, refusal);
    }
    // Adds " (hex)" to entries shown through their hex view, so that a test can tell the view from
    // the plain vector.
    static std::vector<std::string> names(const display_list& list) {
        std::vector<std::string> out;
        for (auto& e : list) out.push_back(e->name + (e->has(display_hex_view) ? " (hex)" : ""));
        return out;
    }

    std::unique_ptr<select_block> map;
    std::vector<std::string> errors;
};

TEST_F(selection_test, TickingTraceOrWatchStartsItAndUntickingStopsIt) {
    // An 8-bit vector traces its hex view; a 4-bit one the vector itself.
    struct row {
        const char* name;
        int column;
        const char* shown;
    };
    // Each row ticks and then unticks its signal, so the next row starts from empty lists. That is
    // why v8 can appear in both columns.
    for (const row& r : std::vector<row>{{"v8", kTraceColumn, "top.v8 (hex)"},
                                         {"v4", kTraceColumn, "top.v4"},
                                         {"clk", kWatchColumn, "top.clk"},
                                         {"v8", kWatchColumn, "top.v8 (hex)"},
                                         {"s", kTraceColumn, "top.sub.s"}}) {
        SCOPED_TRACE(std::string(r.name) + " column " + std::to_string(r.column));
        // A reference, not a copy, so the size read after unticking is that of the live list.
        const display_list& list = r.column == kTraceColumn ? displays().traces() : displays().watches();
        toggle_outcome on = click(r.name, r.column);
        EXPECT_TRUE(on.changed);
        EXPECT_EQ(on.message, "");
        EXPECT_TRUE(entry(r.name).marks[r.column]);
        ASSERT_FALSE(list.empty());
        // With the lists empty before each row, the front entry is the one this click added.
        EXPECT_EQ(names(list).front(), r.shown);
        const size_t before = list.size();
        toggle_outcome off = click(r.name, r.column);
        EXPECT_TRUE(off.changed);
        EXPECT_FALSE(entry(r.name).marks[r.column]);
        EXPECT_EQ(list.size(), before - 1);
    }
    EXPECT_TRUE(displays().traces().empty());
    EXPECT_TRUE(displays().watches().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(selection_test, ARecordGivesTheMessageAndStaysUnticked) {
    // The click sets the mark first, so a clear mark afterwards shows that the refusal reset it.
    for (int column : {kWatchColumn, kTraceColumn}) {
        toggle_outcome outcome = click("rec", column);
        EXPECT_EQ(outcome.message,
                  "Cannot watch or trace record values.  Use the right mouse button to view its current value.");
        EXPECT_FALSE(outcome.changed);
        EXPECT_FALSE(entry("rec").marks[column]);
    }
    EXPECT_TRUE(displays().traces().empty());
    EXPECT_TRUE(displays().watches().empty());
}

TEST_F(selection_test, ABusySimulatorRefusesAndTheBoxGoesBack) {
    // A refusal text that is not empty comes back as the message, and no trace is started.
    toggle_outcome outcome = click("clk", kTraceColumn, "Simulator is already running.");
    EXPECT_EQ(outcome.message, "Simulator is already running.");
    EXPECT_FALSE(outcome.changed);
    EXPECT_FALSE(entry("clk").marks[kTraceColumn]);
    EXPECT_TRUE(displays().traces().empty());
}

TEST_F(selection_test, SetupFileLinesMarkTheMapAndARepeatedLineKeepsOneRecording) {
    // The second v8 line must set the trace again rather than flip it: the mark stays on and the
    // list holds one entry, not two or none.
    dir.write("twice.env", "top.v8 trace\ntop.v8 trace\ntop.clk watch\n");
    read_startup_file(dir.at("twice.env").c_str(), 0);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(entry("v8").marks[kTraceColumn]);
    EXPECT_FALSE(entry("v8").marks[kWatchColumn]);
    EXPECT_TRUE(entry("clk").marks[kWatchColumn]);
    EXPECT_EQ(names(displays().traces()), (std::vector<std::string>{"top.v8 (hex)"}));
    EXPECT_EQ(names(displays().watches()), (std::vector<std::string>{"top.clk"}));
}

TEST_F(selection_test, AMapBuiltAfterALoadTakesItsMarksFromTheDisplayLists) {
    // The second argument picks the list: 0 records a trace and 1 a watch, as the marks checked
    // below show.
    add_kwatch(hex_view_of(node("top.v8")), 0);
    add_kwatch(node("top.sub.s"), 1);
    // The hook marks the fixture's own map and never this one, so the marks found here must come
    // from apply_display_marks.
    auto fresh = build_select_map("top", hierarchy_list());
    apply_display_marks(*fresh, displays());
    // The list holds the hex view, yet the mark lands on the vector v8, since the map has no entry
    // for the view.
    EXPECT_TRUE(find_signal(*fresh, "v8")->marks[kTraceColumn]);
    EXPECT_FALSE(find_signal(*fresh, "v8")->marks[kWatchColumn]);
    EXPECT_TRUE(find_signal(*fresh, "s")->marks[kWatchColumn]);
    EXPECT_FALSE(find_signal(*fresh, "clk")->marks[kTraceColumn]);
}

TEST_F(selection_test, TclChangesSetTheMarkToTheNewState) {
    // A hex view's name marks its vector; switching off clears the mark.
    set_marks_by_name(*map, "top.v8.hex", kTraceColumn, true);
    EXPECT_TRUE(entry("v8").marks[kTraceColumn]);
    // The state is passed in and not flipped, so the caller has to say which way the change went.
    set_marks_by_name(*map, "top.v8.hex", kTraceColumn, false);
    EXPECT_FALSE(entry("v8").marks[kTraceColumn]);
    set_marks_by_name(*map, "top.sub.s", kWatchColumn, true);
    EXPECT_TRUE(entry("s").marks[kWatchColumn]);
    // The reverse mapping: a hex view is recorded under its vector's name, without the .hex
    // ending, and a plain vector under its own.
    EXPECT_EQ(recording_name(hex_view_of(node("top.v8"))), "top.v8");
    EXPECT_EQ(recording_name(node("top.v4")), "top.v4");
}

}  // namespace
