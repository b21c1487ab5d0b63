// The timing routines of the VITAL timing package, done natively by the
// kernel: glitch handling on an output, the setup/hold, recovery/removal and
// period/pulse-width checks, and the selection of a transition delay. The
// records they keep state in are the ones generated code lays out for the
// package's record types; TIME arguments come by address.
#pragma once

#include <cstdint>

#include "kernel_abi.h"
#include "string_value.h"

// std_ulogic values are position numbers, printed with this table.
constexpr char std_ulogic_chars[] = "UX01ZWLH-";
enum std_ulogic_position : int32_t {
    logic_u = 0, logic_x = 1, logic_0 = 2, logic_1 = 3, logic_z = 4,
    logic_w = 5, logic_l = 6, logic_h = 7, logic_dash = 8,
};

// VitalTimingDataType: each scalar a 32-bit word, times 8 bytes.
struct vital_timing_data {
    int32_t not_first;
    int32_t ref_last;  // X01
    uint32_t ref_time[2];
    int32_t hold_enabled;
    int32_t test_last;  // X01Z
    uint32_t test_time[2];
    int32_t setup_enabled;
};
static_assert(sizeof(vital_timing_data) == 36, "timing data layout");

// VitalPeriodDataType.
struct vital_period_data {
    int32_t last;  // X01
    uint32_t rise[2];
    uint32_t fall[2];
    int32_t not_first;
};
static_assert(sizeof(vital_period_data) == 24, "period data layout");

// VitalGlitchDataType as far as the kernel uses it.
struct vital_glitch_data {
    uint32_t scheduled_time[2];
    uint32_t glitch_time[2];
    uint8_t scheduled_value;
};

// Glitch handling kinds.
enum vital_glitch_kind : int32_t { glitch_on_event = 0, glitch_on_detect = 1, glitch_inertial = 2, glitch_transport = 3 };

// Delay kinds of _vital_CD: a (tr01, tr10) pair, else the six 01Z delays.
constexpr int32_t vital_delay_pair = 2;

extern "C" {
void _vital_glitch(kernel_abi::_sd_t* out, vital_glitch_data* glitch, const string_value* name,
                   const uint8_t* new_value, const int64_t* new_delay, int32_t mode, int32_t x_on, int32_t msg_on,
                   int32_t msg_severity);
void _vital_SHC(int32_t* violation, vital_timing_data* data, int32_t test_value, const string_value* test_name,
                const int64_t* test_delay, int32_t ref_value, const string_value* ref_name, const int64_t* ref_delay,
                const int64_t* setup_high, const int64_t* setup_low, const int64_t* hold_high,
                const int64_t* hold_low, int32_t check_enabled, int32_t ref_transition,
                const string_value* header, int32_t x_on, int32_t msg_on, int32_t msg_severity);
void _vital_RRC(int32_t* violation, vital_timing_data* data, int32_t test_value, const string_value* test_name,
                const int64_t* test_delay, int32_t ref_value, const string_value* ref_name, const int64_t* ref_delay,
                const int64_t* recovery, const int64_t* removal, int32_t active_low, int32_t check_enabled,
                int32_t ref_transition, const string_value* header, int32_t x_on, int32_t msg_on,
                int32_t msg_severity);
void _vital_PPC(int32_t* violation, vital_period_data* data, int32_t test_value, const string_value* test_name,
                const int64_t* test_delay, const int64_t* period, const int64_t* pulse_width_high,
                const int64_t* pulse_width_low, int32_t check_enabled, const string_value* header, int32_t x_on,
                int32_t msg_on, int32_t msg_severity);
const int64_t* _vital_CD(int32_t new_value, int32_t old_value, const int64_t* delays, int32_t kind);
}

// Binds the five VITAL words of the kernel table.
void register_vital_entries();
