// Handle strings of the Tcl commands: how pointers are written and which
// texts are read back as handles of the expected type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tcl_handles.h"

namespace {

// The addresses are plain numbers cast to pointers with no object behind them, so handle_text has
// to format the value without reading through it. A null pointer is the bare word NULL, with no
// address and no type.
TEST(TclHandles, PointersAreWrittenInLowerCaseHexWithTheirType) {
    EXPECT_EQ(handle_text(reinterpret_cast<void*>(0x8a0b3c0), signal_handle_type), "_8a0b3c0_interface_t_p");
    EXPECT_EQ(handle_text(reinterpret_cast<void*>(0x10), callback_handle_type), "_10_callback_t_p");
    EXPECT_EQ(handle_text(nullptr, signal_handle_type), "NULL");
}

TEST(TclHandles, ReadingChecksTheTypeAndItsEquivalents) {
    struct row {
        std::string text;
        const char* expected;
        bool accepted;
        uintptr_t pointer;     // when accepted
        std::string reported;  // when refused
    };
    // A refused text reports what is left once the leading underscore and the hex digits are taken
    // off. For _20_callback_t_p that is _callback_t_p; for _8A0_interface_t_p the number stops
    // after the 8. A text that does not begin as a handle, such as top.clk, is reported whole.
    const std::vector<row> rows = {
        {"_8a0b3c0_interface_t_p", signal_handle_type, true, 0x8a0b3c0, ""},
        {"_ff_interface_s_p", signal_handle_type, true, 0xff, ""},
        {"_ff_struct_interface_s_p", signal_handle_type, true, 0xff, ""},
        {"NULL", signal_handle_type, true, 0, ""},
        {"_20_callback_t_p", callback_handle_type, true, 0x20, ""},
        // Upper-case digits end the number; the rest is not a type.
        {"_8A0_interface_t_p", signal_handle_type, false, 0, "A0_interface_t_p"},
        {"_20_callback_t_p", signal_handle_type, false, 0, "_callback_t_p"},
        {"_20_interface_t_p", callback_handle_type, false, 0, "_interface_t_p"},
        {"top.clk", signal_handle_type, false, 0, "top.clk"},
        {"", signal_handle_type, false, 0, ""},
        {"_20_interface_t", signal_handle_type, false, 0, "_interface_t"},
    };
    for (const row& r : rows) {
        // Both outputs start with values that no row expects. The NULL row passes only if
        // read_handle really stores a null pointer, and the empty text only if it really stores an
        // empty report over "unset".
        void* pointer = reinterpret_cast<void*>(1);
        std::string reported = "unset";
        bool accepted = read_handle(r.text, r.expected, &pointer, &reported);
        EXPECT_EQ(accepted, r.accepted) << r.text;
        if (accepted) EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), r.pointer) << r.text;
        else EXPECT_EQ(reported, r.reported) << r.text;
    }
}

// Names that merely begin alike do not match: _interface_t_p and _interface_x_p differ in one
// letter and are refused, although the table above accepts _interface_s_p for the interface type.
TEST(TclHandles, EquivalentNamesOnlyReplaceARegisteredPrefix) {
    EXPECT_TRUE(handle_type_matches("_int_p", "_unsigned_int_p"));
    EXPECT_TRUE(handle_type_matches("_long_p", "_signed_long_p"));
    EXPECT_FALSE(handle_type_matches("_callback_t_p", "_interface_t_p"));
    EXPECT_FALSE(handle_type_matches("_interface_t_p", "_interface_x_p"));
}

}  // namespace
