// Signal usage flags as reading a design sets them: drivers, readers and
// the requirements of the signal attributes.
#include <gtest/gtest.h>

#include "cg_session.h"
#include "messages.h"
#include "usage_flags.h"

namespace {

using namespace kernel_abi;

TEST(UsageFlags, DriversReadersAndAttributes) {
    design_roots_t roots = read_fixture("drivers.zq");
    ASSERT_TRUE(roots.valid);
    ASSERT_EQ(error_count, 0);
    scope_t* decls = ident_scope(roots.architecture);
    const uint32_t usage = kUsageRequirementMask | kUsageDriven | kUsageMultiplyDriven | kUsageRead;
    struct Case {
        const char* signal;
        uint32_t flags;
    };
    const Case cases[] = {
        // Two assignments in one process: one driver, which the design's own
        // resolution function still resolves.
        {"once", kUsageDriven | kUsageMultiplyDriven | kUsageRead},
        {"twice", kUsageDriven | kUsageMultiplyDriven | kUsageRead},  // assigned in two processes
        {"plain", 0},                                       // not resolved: no driver marks
        {"watched", kUsageRead | kUsageRequireFlags},                // 'STABLE
        {"stamped", kUsageRequireLastValue},                     // 'LAST_VALUE
    };
    for (const Case& c : cases) {
        symbol_t* s = declared(decls, c.signal);
        ASSERT_NE(s, nullptr) << c.signal;
        EXPECT_EQ(s->flags & usage, c.flags) << c.signal;
    }
    EXPECT_FALSE(has_several_drivers(declared(decls, "once")));
    EXPECT_TRUE(has_several_drivers(declared(decls, "twice")));
    EXPECT_EQ(requirement_code(declared(decls, "watched")), 1);
    EXPECT_EQ(requirement_code(declared(decls, "stamped")), 4);
}

TEST(UsageFlags, ConcurrentAssignmentsCountAsDriversOfTheirOwn) {
    cg_session();
    symbol_t* s = new_symbol(SK_SIGNAL);
    symbol_t* resolved = new_symbol(SK_SUBTYPE);
    resolved->payload[1] = reinterpret_cast<word_t>(bit_type);
    resolved->payload[3] = reinterpret_cast<word_t>(new_symbol(SK_SUBPROGRAM));
    s->payload[1] = reinterpret_cast<word_t>(resolved);
    usage_process = nullptr;
    // A resolution function of the design's own resolves a single driver
    // too; a second concurrent assignment is a second driver.
    mark_driver(s);
    EXPECT_EQ(s->flags & (kUsageDriven | kUsageMultiplyDriven | kUsageRead), kUsageDriven | kUsageMultiplyDriven | kUsageRead);
    EXPECT_FALSE(has_several_drivers(s));
    mark_driver(s);
    EXPECT_EQ(s->flags & (kUsageDriven | kUsageMultiplyDriven | kUsageRead), kUsageDriven | kUsageMultiplyDriven | kUsageRead);
    EXPECT_TRUE(has_several_drivers(s));
}

}  // namespace
