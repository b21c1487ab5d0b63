// The time-value dialog's fields: the unit is the largest that divides the
// time exactly, and accepting the dialog unchanged gives the time back
// through the kernel's time parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_time.h"
#include "time_dialog_model.h"

namespace {

TEST(TimeDialog, TheNumberAndUnitShownForATime) {
    struct row {
        uint64_t fs;
        const char* number;
        const char* unit;
    };
    for (const row& r : std::vector<row>{
             {0, "0", "fs"},
             {7, "7", "fs"},
             {1500, "1500", "fs"},  // two trailing zeros: still femtoseconds
             {1000, "1", "ps"},
             {1000000, "1", "ns"},  // Go on 1000000 fs shows 1 and ns
             {100000000, "100", "ns"},
             {250000000000ull, "250", "us"},
             {3000000000000ull, "3", "ms"},
             // Whole seconds: no "sec" in the choice, so milliseconds.
             {2000000000000000ull, "2000", "ms"},
             {10000000000000000000ull, "10000000", "ms"},
             // More than nine digits keep every digit: nothing is cut.
             {1234567891234ull, "1234567891234", "fs"},
             {~uint64_t(0), "18446744073709551615", "fs"}}) {
        const time_dialog_fields f = time_dialog_fields_of(r.fs);
        EXPECT_EQ(f.number, r.number) << r.fs;
        EXPECT_EQ(f.unit, r.unit) << r.fs;
        // Ok without a change gives the same time.
        sim_time back = 12345;
        ASSERT_TRUE(parse_time(time_dialog_text(f.number, f.unit).c_str(), &back)) << r.fs;
        EXPECT_EQ(back, r.fs);
    }
}

TEST(TimeDialog, TheTextIsTheNumberTypedAndTheUnitChosen) {
    EXPECT_EQ(time_dialog_text("250", "ps"), "250 ps");
    sim_time t = 0;
    ASSERT_TRUE(parse_time(time_dialog_text("250", "ps").c_str(), &t));
    EXPECT_EQ(t, 250000u);
    const std::vector<std::string> units = {"fs", "ps", "ns", "us", "ms"};
    EXPECT_EQ(time_dialog_units(), units);
}

}  // namespace
