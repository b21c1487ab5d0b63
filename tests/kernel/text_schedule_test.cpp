/*
 * Checks how the text of a value is split into scalars, each with its bytes, its size and the
 * addresses of its value and flags, and how those scalars reach the routine that schedules them.
 * The fixture builds a signal from a type description read through an image reader, with its own
 * arrays as the signal's storage. Tests that use several types free the old ones before reading
 * the next. The installed routine and the types outlive a fixture, so they are reset after each
 * test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "capture_hooks.h"
#include "hierarchy.h"
#include "image_reader.h"
#include "image_writer.h"
#include "name_table.h"
#include "simtypes.h"
#include "text_schedule.h"

using namespace test_image;
using namespace image_format;

namespace {

class TextSchedule : public testing::Test {
protected:
    capture_hooks hooks;
    uint8_t value[64] = {};
    uint8_t sinfo[256] = {};
    object_info_t info = {};
    interface_t node = {};

    // A routine left installed would break the test that expects scheduling to fail while there is
    // none.
    void TearDown() override {
        free_simtypes();
        set_force_routine(nullptr);
    }
    simtype_t* read_one(const std::string& description) {
        FILE* f = tmpfile();
        fwrite(description.data(), 1, description.size(), f);
        rewind(f);
        image_reader in(f, "types.vx");
        simtype_t* t = read_simtype(in);
        resolve_simtypes();
        return t;
    }
    // The signal points at the fixture's arrays, so tests can check the addresses in a scalar as
    // plain offsets from value and sinfo.
    void signal_of(const std::string& type, uint32_t requirement) {
        info.type = read_one(type);
        info.requirement = requirement;
        info.value_address = reinterpret_cast<uintptr_t>(value);
        info.sinfo_address = reinterpret_cast<uintptr_t>(sinfo);
        node.info = &info;
    }
    // The list is returned on failure too, so that a caller can check that nothing was left in it.
    std::vector<forced_scalar> scalars(const char* text, bool ok = true) {
        std::vector<forced_scalar> out;
        EXPECT_EQ(forced_scalars(&node, text, &out), ok) << text;
        return out;
    }
};

std::string bit_vector_type(int32_t high) {
    return array_type(126, {{1, 0, high}}, scalar_type(kTypeBit, 132));
}

TEST_F(TextSchedule, RecordElementsGetTheirOwnValueAndFlagsAddresses) {
    signal_of(record_type(500, {{400, scalar_type(kTypeInteger)}, {401, bit_vector_type(1)}}), 1);
    // The integer takes value bytes 0 to 3, so the two bits follow at 4 and 5. The flags advance
    // by one byte per scalar whatever its size: 0, 1, 2.
    std::vector<forced_scalar> s = scalars(" 5, 1, 0");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].address, value);
    EXPECT_EQ(s[0].flags_address, sinfo);
    EXPECT_EQ(s[0].size, 4u);
    int32_t five;
    memcpy(&five, s[0].value, 4);
    EXPECT_EQ(five, 5);
    EXPECT_EQ(s[1].address, value + 4);
    EXPECT_EQ(s[1].flags_address, sinfo + 1);
    EXPECT_EQ(s[1].value[0], 1);
    EXPECT_EQ(s[2].address, value + 5);
    EXPECT_EQ(s[2].flags_address, sinfo + 2);
    EXPECT_EQ(s[2].value[0], 0);
}

TEST_F(TextSchedule, FlagsHeaderSizeFollowsTheRequirementCode) {
    // These are the offsets of the second element's flags from the start of sinfo. Codes 4 to 7
    // repeat 0 to 3, so the third bit of the code has no effect here.
    const uint32_t expected[8] = {0, 1, 16, 20, 0, 1, 16, 20};
    for (uint32_t code = 0; code < 8; ++code) {
        signal_of(bit_vector_type(1), code);
        std::vector<forced_scalar> s = scalars("1,0");
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(static_cast<uint8_t*>(s[1].flags_address) - sinfo, int(expected[code])) << code;
        free_simtypes();
    }
}

TEST_F(TextSchedule, TimeRealAndCharacterValues) {
    signal_of(scalar_type(kTypeTime, 265), 0);
    std::vector<forced_scalar> s = scalars("10 ns");
    ASSERT_EQ(s.size(), 1u);
    uint64_t t;
    memcpy(&t, s[0].value, 8);
    // Times are stored in femtoseconds: 10 ns is 10 times 1000000.
    EXPECT_EQ(t, 10000000u);
    EXPECT_EQ(s[0].size, 8u);
    free_simtypes();
    signal_of(scalar_type(kTypeReal, 264), 0);
    s = scalars("2.5");
    float f;
    memcpy(&f, s.at(0).value, 4);
    EXPECT_FLOAT_EQ(f, 2.5f);
    free_simtypes();
    signal_of(scalar_type(kTypeCharacter, 133), 0);
    EXPECT_EQ(scalars("q").at(0).value[0], 'q');
}

TEST_F(TextSchedule, TextThatIsNotAValueSchedulesNothing) {
    signal_of(record_type(500, {{400, scalar_type(kTypeInteger)}, {401, bit_vector_type(1)}}), 1);
    EXPECT_TRUE(scalars("5, 1", false).empty());   // too short
    EXPECT_TRUE(scalars("5, 2, 0", false).empty());  // 2 is not a bit
    EXPECT_TRUE(scalars("x", false).empty());
    free_simtypes();
    signal_of(enum_type(600, {400, 401, 402}), 0);
    EXPECT_EQ(scalars("2").at(0).value[0], 2);
    // Three literals have positions 0 to 2, so 3 is the first position out of range. The check
    // itself is the expected false inside scalars().
    scalars("3", false);
}

TEST_F(TextSchedule, StringsCannotBeForced) {
    signal_of(scalar_type(kTypeString, 269), 0);
    std::string message;
    EXPECT_FALSE(run_with_recovery_point([this] { scalars("abc"); }, &message));
    EXPECT_EQ(message, "S0001 : Internal error: text_schedule_value1");
}

// These stand outside the test because the routine installed below captures nothing and can reach
// just globals.
std::vector<forced_scalar> scheduled;
sim_time scheduled_delay;

TEST_F(TextSchedule, ScheduleGoesThroughTheInstalledRoutine) {
    signal_of(bit_vector_type(2), 0);
    sim_time delay = 5000;
    EXPECT_FALSE(schedule_from_text(&node, "1,0,1", &delay));  // no scheduler yet
    scheduled.clear();
    set_force_routine([](interface_t*, const sim_time* d, const forced_scalar& s) {
        scheduled.push_back(s);
        scheduled_delay = *d;
    });
    EXPECT_TRUE(schedule_from_text(&node, "1,0,1", &delay));
    ASSERT_EQ(scheduled.size(), 3u);
    EXPECT_EQ(scheduled[2].address, value + 2);
    EXPECT_EQ(scheduled_delay, 5000u);
    scheduled.clear();
    // Two values for three elements are refused before the routine is called at all, so no element
    // is scheduled on its own.
    EXPECT_FALSE(schedule_from_text(&node, "1,0", &delay));
    EXPECT_TRUE(scheduled.empty());
}

}  // namespace
