/*
 * Builds a tree of blocks and signals from the kernel's hierarchy and keeps each signal's two
 * marks in step with the watches and traces being recorded. build_select_map makes the tree
 * through fill_block; the marking functions then walk it with each_signal. Marks set from outside
 * only change the tree, except that mark_signal may stop an older recording, while toggle_signal
 * starts or stops the recording itself. Kernel calls that find a hex view or change a recording
 * run inside run_with_recovery_point.
 */
#include "selection_map.h"

#include <cstring>
#include <strings.h>

#include "image_format.h"
#include "simulator.h"
#include "trace_model.h"

namespace {

simulator& sim() { return simulator::instance(); }

constexpr char kHexSuffix[] = ".hex";
// sizeof counts the closing zero, so 5 - 1 gives 4.
constexpr size_t kHexSuffixLength = sizeof kHexSuffix - 1;

std::string last_part(const char* path) {
    const char* dot = path ? strrchr(path, '.') : nullptr;
    return dot ? dot + 1 : path ? path : "";
}

bool is_hex_view(const interface_t* object) {
    return object->info && (object->info->flags & image_format::kFlagHexView);
}

// Walks a sibling chain and recurses through first_child for blocks; a null chain leaves the block
// empty. A hidden block is skipped with all that lies below it. Signals are taken only when they
// have an info record, which is_record needs later.
void fill_block(select_block& block, interface_t* node) {
    for (; node; node = node->next_sibling) {
        if (node->kind == interface_block) {
            std::string name = last_part(node->path_name);
            if (strcasecmp(name.c_str(), image_format::kHiddenName) == 0) continue;
            select_block child;
            child.name = name;
            fill_block(child, node->first_child);
            block.children.push_back(std::move(child));
        } else if (node->kind == interface_object && node->info && !node->has_range) {
            select_signal entry;
            entry.name = last_part(node->path_name);
            entry.object = node;
            block.signals.push_back(std::move(entry));
        }
    }
}

// Calls `visit` on every signal entry of the map.
template <class Visit>
void each_signal(select_block& block, Visit&& visit) {
    for (select_signal& s : block.signals) visit(s);
    for (select_block& b : block.children) each_signal(b, visit);
}

// Whether the entry shows the object: the object itself, or the vector of
// which it is the hex view.
bool shows(const select_signal& entry, const interface_t* object) {
    if (entry.object == object) return true;
    return is_hex_view(object) && entry.object->first_child == object;
}

bool is_record(const interface_t* object) {
    simtype_t* type = sim().resolve(object->info->type);
    return type && type->kind == image_format::kTypeRecord;
}

}  // namespace

std::unique_ptr<select_block> build_select_map(const std::string& design_name, interface_t* roots) {
    auto root = std::make_unique<select_block>();
    root->name = design_name;
    root->expanded = true;
    // The top level holds the design's own signals beside its blocks, and
    // the root is never drawn: a block named by the design shows them.
    select_block design;
    design.name = design_name;
    design.expanded = true;
    fill_block(design, roots);
    root->children.push_back(std::move(design));
    return root;
}

// A hex view "top.bus.hex" has 11 characters and is cut to 7, "top.bus". A plain signal whose name
// merely ends in ".hex" keeps it, since the flag is tested too.
std::string recording_name(const interface_t* object) {
    std::string name = object->path_name ? object->path_name : "";
    if (is_hex_view(object) && name.size() > kHexSuffixLength &&
        name.compare(name.size() - kHexSuffixLength, kHexSuffixLength, kHexSuffix) == 0)
        name.resize(name.size() - kHexSuffixLength);
    return name;
}

void mark_signal(select_block& root, const interface_t* object, int watch) {
    if (!object) return;
    const int column = mark_column(watch);
    each_signal(root, [&](select_signal& entry) {
        if (!shows(entry, object)) return;
        if (entry.marks[column]) {
            const std::string name = recording_name(object);
            run_with_recovery_point([&] { sim().remove_watch(name.c_str(), watch); });
        }
        entry.marks[column] = true;
    });
}

void set_marks_by_name(select_block& root, const std::string& full_name, int column, bool on) {
    each_signal(root, [&](select_signal& entry) {
        const std::string path = entry.object->path_name ? entry.object->path_name : "";
        // For the entry path "top.bus", both "top.bus" and "top.bus.hex" match; case counts here.
        if (full_name == path || full_name == path + kHexSuffix) entry.marks[column] = on;
    });
}

void apply_display_marks(select_block& root, display_model& model) {
    // Entries name what they show by the vector's name for a hex view too.
    std::lock_guard<std::mutex> guard(model.lock());
    for (int column : {kWatchColumn, kTraceColumn})
        for (auto& shown : column == kWatchColumn ? model.watches() : model.traces())
            set_marks_by_name(root, shown->name, column, true);
}

toggle_outcome toggle_signal(select_signal& entry, int column, const std::string& refusal) {
    toggle_outcome outcome;
    // Any other column would index outside marks, so it returns with nothing changed and no
    // message.
    if (column != kWatchColumn && column != kTraceColumn) return outcome;
    const bool on = entry.marks[column];
    if (!refusal.empty()) {
        entry.marks[column] = !on;
        outcome.message = refusal;
        return outcome;
    }
    interface_t* object = entry.object;
    // object stays the entry's own if this call does not complete.
    run_with_recovery_point([&] { object = sim().hex_view_of(entry.object); });
    // Column and kind number run opposite ways: column 0 is kind 1 and column 1 is kind 0.
    const int watch = column == kWatchColumn ? 1 : 0;
    if (on && is_record(object)) {
        entry.marks[column] = false;
        outcome.message = "Cannot watch or trace record values.  Use the right mouse button to view its current value.";
        return outcome;
    }
    // Removal goes by name, and a hex view's recording is kept under the vector's name without the
    // suffix.
    const std::string name = recording_name(object);
    run_with_recovery_point([&] {
        if (on) sim().add_watch(object, watch);
        else sim().remove_watch(name.c_str(), watch);
    });
    outcome.changed = true;
    return outcome;
}
