// The selection map: a copy of the loaded design's block structure in which
// every signal carries a watch mark and a trace mark. The hierarchy browser
// shows it and flips the marks; the setup file's watch and trace lines and
// the Tcl commands set them. Signal entries point into the kernel's
// hierarchy, so a map never outlives the design it was built from.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct interface_t;
class display_model;

// The mark columns of a signal entry.
constexpr int kWatchColumn = 0;
constexpr int kTraceColumn = 1;

struct select_signal {
    std::string name;  // the part of the path after its last "."
    bool marks[2] = {false, false};  // watch, trace
    interface_t* object = nullptr;
};

struct select_block {
    bool expanded = false;
    bool selected = false;
    std::string name;
    std::vector<select_block> children;
    std::vector<select_signal> signals;
};

// The map of a design: a root named by the design, expanded, holding one
// block of that name, expanded, whose child blocks and signals come from
// the hierarchy's top level. Blocks named "unknown" and slice aliases are
// left out.
std::unique_ptr<select_block> build_select_map(const std::string& design_name, interface_t* roots);

// The column of a watch (1) or a trace (0), as the kernel names them.
inline int mark_column(int watch) { return watch ? kWatchColumn : kTraceColumn; }

// Sets the watch (1) or trace (0) mark of every entry showing the object,
// or the vector that a hex view object views. An entry already marked has
// its recording stopped first, so that the kernel's new one is the only one.
void mark_signal(select_block& root, const interface_t* object, int watch);

// Sets or clears a column's mark of every entry whose object has that full
// name (a hex view's ".hex" name marks its vector).
void set_marks_by_name(select_block& root, const std::string& full_name, int column, bool on);

// Marks every entry whose signal the display lists show (after a load).
void apply_display_marks(select_block& root, display_model& model);

// The name a watch or trace of the object is kept under: a hex view's
// without its ".hex".
std::string recording_name(const interface_t* object);

// The result of a mark flipped in the browser.
struct toggle_outcome {
    std::string message;  // to show in a message box, or ""
    bool changed = false;  // a watch or trace started or stopped
};

// A mark of the entry was flipped by the user: starts or stops the watch
// (column 0) or trace (column 1) of its object, or of the object's hex view
// for a bit vector of 5 to 32 elements. Records cannot be shown: the mark
// goes back and the message says why. A non-empty `refusal` (the simulator
// is busy) puts the mark back and is the message.
toggle_outcome toggle_signal(select_signal& entry, int column, const std::string& refusal);
