// The setup/hold, recovery/removal and period/pulse-width checks of the
// VITAL timing package, with the package's edge and X01 tables.
#include <algorithm>
#include <cstdint>
#include <string>

#include "assertions.h"
#include "kernel_init.h"
#include "kernel_state.h"
#include "textio.h"
#include "vital_timing.h"

namespace {

constexpr int64_t time_high = INT64_MAX;

// To_X01 and To_X01Z of std_ulogic positions.
constexpr int32_t to_x01_table[9] = {logic_x, logic_x, logic_0, logic_1, logic_x, logic_x, logic_0, logic_1, logic_x};
// Positions outside 0 to 8 become X instead of indexing past the table.
int32_t to_x01(int32_t v) { return v >= 0 && v <= 8 ? to_x01_table[v] : logic_x; }
// Keeps Z apart from X, so that note_changes sees a move between the two as a test event, although
// to_x01 maps both to X.
int32_t to_x01z(int32_t v) { return v == logic_z ? logic_z : to_x01(v); }

// Edge symbols, as positions of the package's table symbol type.
enum edge_symbol : int32_t {
    // The numbers also serve as bit positions in the edge_table masks, so a symbol must stay below
    // 32, and edge_any must remain the highest for the range test in edge_matches.
    edge_rise = 0, edge_fall = 1, edge_P = 2, edge_N = 3, edge_r = 4, edge_f = 5, edge_p = 6, edge_n = 7,
    edge_R = 8, edge_F = 9, edge_up = 10, edge_down = 11, edge_E = 12, edge_A = 13, edge_D = 14, edge_any = 15,
};

// Sets one bit for each symbol: edge_rise (0) and edge_P (2) together give 1 + 4 = 5.
constexpr uint32_t bits(std::initializer_list<int> symbols) {
    uint32_t mask = 0;
    for (int s : symbols) mask |= 1u << s;
    return mask;
}

// Which edge symbols a change (last, present), both X01, matches; rows and
// columns X, 0, 1.
constexpr uint32_t edge_table[3][3] = {
    {0, bits({edge_N, edge_F, edge_down, edge_E, edge_D, edge_any}), bits({edge_P, edge_R, edge_up, edge_E, edge_A, edge_any})},
    {bits({edge_r, edge_p, edge_R, edge_A, edge_any}), 0, bits({edge_rise, edge_P, edge_p, edge_R, edge_any})},
    {bits({edge_f, edge_n, edge_F, edge_D, edge_any}), bits({edge_fall, edge_N, edge_n, edge_F, edge_any}), 0},
};

// The subtraction turns X, 0 and 1 into indexes 0, 1 and 2, which needs those three positions to
// be consecutive in that order. A change from 0 to 1 reads row 1, column 2, where edge_P is set
// and edge_N is not. Without a change of X01 state the mask is 0, so not even edge_any matches.
bool edge_matches(int32_t last, int32_t present, int32_t symbol) {
    if (symbol < 0 || symbol > edge_any) return false;
    const int row = to_x01(last) - logic_x, column = to_x01(present) - logic_x;
    return (edge_table[row][column] >> symbol) & 1;
}

// The order must match check_words, which is indexed by these values.
enum check_kind { setup_check, hold_check, recovery_check, removal_check, pulse_width_check, period_check };
const char* const check_words[] = {" SETUP ", " HOLD ", " RECOVERY ", " REMOVAL ", " PULSE WIDTH ", " PERIOD "};

// Carries the outcome of one check to report_violation. internal_check settles kind only for a
// violation that will be reported; otherwise kind keeps its default and must not be relied on.
struct check_info {
    bool violation = false;
    check_kind kind = setup_check;
    int64_t observed = 0;
    int64_t expected = 0;
    int32_t state = logic_x;  // X01
};

std::string nanoseconds(int64_t t) { return std::string(time_to_unit_text(&t, 6)) + " ns"; }

void report_violation(const string_value* test_name, const string_value* ref_name, const string_value* header,
                      const check_info& info, int32_t severity) {
    // The pieces join to a line such as " SETUP High VIOLATION ON D WITH RESPECT TO CK" after the
    // header; the state words are padded to four characters.
    std::string text = string_value_text(header) + check_words[info.kind];
    if (info.state == logic_x) text += "  X ";
    if (info.state == logic_0) text += " Low";
    if (info.state == logic_1) text += "High";
    text += " VIOLATION ON " + string_value_text(test_name);
    const std::string reference = string_value_text(ref_name);
    // Period and pulse-width checks have no reference signal, and this phrase is left out for an
    // empty name.
    if (!reference.empty()) text += " WITH RESPECT TO " + reference;
    const int64_t now = static_cast<int64_t>(current_time());
    text += ";\n  Expected := " + nanoseconds(info.expected) + "; Observed := " + nanoseconds(info.observed) +
            "; At : " + nanoseconds(now);
    vital_report(severity, text.c_str());
}

int64_t time_at(const uint32_t* words) { return static_cast<int64_t>(load_time(words)); }
void set_time_at(uint32_t* words, int64_t t) { store_time(words, static_cast<sim_time>(t)); }

// The windows of one test signal against one reference: setup at a
// reference edge, hold at a test event; the report values are corrected
// for the model's internal delays.
struct window_times {
    // The callers fill this struct by position in braces, so reordering the members would silently
    // swap their windows.
    int64_t setup_high, setup_low, hold_high, hold_low;
};

// The window for the test value's X01 state: the low or high window, the
// larger of both for X.
int64_t window_for(int32_t state, int64_t if_low, int64_t if_high) {
    return state == logic_0 ? if_low : state == logic_1 ? if_high : std::max(if_low, if_high);
}

// Runs after note_changes has stored the current event times. A reference edge takes precedence:
// when both signals change at once, only the setup window is tested, with an observed time of 0. A
// test change at 10 and a reference edge at 12 observe 2, which violates a window of 3.
void internal_check(int32_t test_value, int64_t test_delay, int64_t ref_delay, const window_times& w,
                    vital_timing_data* d, bool ref_edge, bool test_event, bool msg_on, check_info* info) {
    const int64_t ref_time = time_at(d->ref_time), test_time = time_at(d->test_time);
    info->violation = false;
    info->state = to_x01(test_value);
    if (ref_edge && d->setup_enabled) {
        info->observed = ref_time - test_time;
        info->expected = window_for(info->state, w.setup_low, w.setup_high);
        info->violation = info->observed < info->expected;
        // Cleared so that further reference edges are not tested against the same test change; the
        // next test event sets it again.
        d->setup_enabled = 0;
    } else if (!ref_edge && test_event && d->hold_enabled) {
        info->observed = test_time - ref_time;
        // The two hold windows are passed crosswise on purpose: the test signal has just changed,
        // so a value that is now low means a high level was being held, and hold_high applies.
        info->expected = window_for(info->state, w.hold_high, w.hold_low);
        info->violation = info->observed < info->expected;
        // After a pass, later test events are still tested against the same reference edge. After
        // a violation the test stays off until the next edge, so one edge gives at most one hold
        // violation.
        d->hold_enabled = !info->violation;
    }
    // The verdict is settled by now from the raw event times; what follows adjusts only the kind
    // and the numbers of the message.
    if (!msg_on || !info->violation) return;
    const int64_t bias = test_delay - ref_delay;
    // The kind follows from the order of the events once the delay difference is allowed for, not
    // from the branch that found the violation. With a bias of 0, a test change at 10 against an
    // edge at 12 gives -2 and is setup; one at 13 gives 1 and is hold.
    if (test_time - ref_time <= bias) {
        info->kind = setup_check;
        const int64_t limit = time_high - bias;
        info->observed = info->observed <= limit ? info->observed + bias : time_high;
        info->expected = info->expected <= limit ? info->expected + bias : time_high;
    } else {
        info->kind = hold_check;
        info->observed -= bias;
        if (info->expected >= 0) info->expected -= bias;
    }
}

// The edge and event bookkeeping shared by the setup/hold and the
// recovery/removal checks.
void note_changes(vital_timing_data* d, int32_t test_value, int32_t ref_value, int32_t ref_transition,
                  bool* ref_edge, bool* test_event) {
    // The first call takes the present reference value as the previous one, so it reports no
    // reference edge.
    if (!d->not_first) {
        d->test_last = to_x01(test_value);
        d->ref_last = to_x01(ref_value);
        d->not_first = 1;
    }
    const int64_t now = static_cast<int64_t>(current_time());
    *ref_edge = edge_matches(d->ref_last, to_x01(ref_value), ref_transition);
    // Updated only after edge_matches has read the old value; storing it earlier would hide the
    // edge.
    d->ref_last = to_x01(ref_value);
    if (*ref_edge) {
        set_time_at(d->ref_time, now);
        // Each matching reference edge opens a new hold check, even if the last one ended in a
        // violation.
        d->hold_enabled = 1;
    }
    *test_event = d->test_last != to_x01z(test_value);
    d->test_last = to_x01z(test_value);
    if (*test_event) {
        set_time_at(d->test_time, now);
        // A setup check needs a fresh test change, which is recorded here before internal_check
        // looks at the flag.
        d->setup_enabled = 1;
    }
}

// Both the model's own switch and the simulator-wide option must allow the check.
bool checking(int32_t check_enabled) { return check_enabled && !sim_options().vital_checks_disabled; }

int32_t violation_value(bool violation, int32_t x_on) { return violation && x_on ? logic_x : logic_0; }

}  // namespace

void _vital_SHC(int32_t* violation, vital_timing_data* data, int32_t test_value, const string_value* test_name,
                const int64_t* test_delay, int32_t ref_value, const string_value* ref_name, const int64_t* ref_delay,
                const int64_t* setup_high, const int64_t* setup_low, const int64_t* hold_high,
                const int64_t* hold_low, int32_t check_enabled, int32_t ref_transition,
                const string_value* header, int32_t x_on, int32_t msg_on, int32_t msg_severity) {
    bool ref_edge, test_event;
    // Done before the enable test, so edge times and last values stay current while checks are off
    // and are right when they are switched on again.
    note_changes(data, test_value, ref_value, ref_transition, &ref_edge, &test_event);
    *violation = logic_0;
    if (!checking(check_enabled)) return;
    check_info info;
    // Negative internal delays count as 0, and the windows follow the member order of
    // window_times.
    internal_check(test_value, std::max<int64_t>(0, *test_delay), std::max<int64_t>(0, *ref_delay),
                   {*setup_high, *setup_low, *hold_high, *hold_low}, data, ref_edge, test_event, msg_on, &info);
    if (info.violation && msg_on) report_violation(test_name, ref_name, header, info, msg_severity);
    *violation = violation_value(info.violation, x_on);
}

// Reuses the setup/hold check with the window for the active level set to 0, which no elapsed time
// can fall below. With active_low and a recovery of 3, a test signal that rose at 10 violates at a
// reference edge at 12; had it fallen at 10, the window would be 0 and the check would pass.
void _vital_RRC(int32_t* violation, vital_timing_data* data, int32_t test_value, const string_value* test_name,
                const int64_t* test_delay, int32_t ref_value, const string_value* ref_name, const int64_t* ref_delay,
                const int64_t* recovery, const int64_t* removal, int32_t active_low, int32_t check_enabled,
                int32_t ref_transition, const string_value* header, int32_t x_on, int32_t msg_on,
                int32_t msg_severity) {
    bool ref_edge, test_event;
    note_changes(data, test_value, ref_value, ref_transition, &ref_edge, &test_event);
    *violation = logic_0;
    if (!checking(check_enabled)) return;
    // The recovery window is a setup window, the removal window a hold
    // window, both at the test signal's inactive level.
    const window_times w = active_low ? window_times{*recovery, 0, 0, *removal} : window_times{0, *recovery, *removal, 0};
    check_info info;
    internal_check(test_value, std::max<int64_t>(0, *test_delay), std::max<int64_t>(0, *ref_delay), w, data,
                   ref_edge, test_event, msg_on, &info);
    if (!info.violation) return;
    // Renames the kind for the message only; with msg_on off it is not used again.
    info.kind = info.kind == setup_check ? recovery_check : removal_check;
    if (msg_on) report_violation(test_name, ref_name, header, info, msg_severity);
    *violation = violation_value(true, x_on);
}

void _vital_PPC(int32_t* violation, vital_period_data* data, int32_t test_value, const string_value* test_name,
                const int64_t* test_delay, const int64_t* period, const int64_t* pulse_width_high,
                const int64_t* pulse_width_low, int32_t check_enabled, const string_value* header, int32_t x_on,
                int32_t msg_on, int32_t msg_severity) {
    (void)test_delay;  // the report gives the current time
    const int32_t value = to_x01(test_value);
    if (!data->not_first) {
        // Places the imaginary earlier edges far enough back that the first real ones pass. With a
        // period of 10 and widths of 6 and 4 the start is -10, so an edge at time 0 observes 10,
        // which is not less than 10.
        const int64_t start = -std::max(*period, std::max(*pulse_width_high, *pulse_width_low));
        set_time_at(data->rise, start);
        set_time_at(data->fall, start);
        data->last = value;
        data->not_first = 1;
    }
    *violation = logic_0;
    // Also ends the first call, where last was just set to the present value.
    if (data->last == value) return;
    const int64_t now = static_cast<int64_t>(current_time());
    const int32_t last = data->last;
    bool period_test = false, pulse_test = false;
    int64_t period_observed = 0;
    // The period runs between arrivals at the same level: 0 to 1 and X to 1 both count as a rise,
    // while 0 to X leaves the stored time alone.
    if (edge_matches(last, value, edge_P)) {
        period_observed = now - time_at(data->rise);
        set_time_at(data->rise, now);
        period_test = true;
    } else if (edge_matches(last, value, edge_N)) {
        period_observed = now - time_at(data->fall);
        set_time_at(data->fall, now);
        period_test = true;
    }
    check_info pulse;
    // A pulse ends when its level is left, even towards X, so a low pulse is measured from the
    // last fall. The block above may have just overwritten rise, but never the time that is read
    // here.
    if (edge_matches(last, value, edge_p)) {
        pulse.observed = now - time_at(data->fall);
        pulse.expected = *pulse_width_low;
        pulse_test = true;
    } else if (edge_matches(last, value, edge_n)) {
        pulse.observed = now - time_at(data->rise);
        pulse.expected = *pulse_width_high;
        pulse_test = true;
    }
    // Consulted only after the edge times are stored, so they stay current with checks disabled.
    const bool enabled = checking(check_enabled);
    if (pulse_test && enabled && pulse.observed < pulse.expected) {
        if (x_on) *violation = logic_x;
        if (msg_on) {
            pulse.kind = pulse_width_check;
            // Names the level of the pulse that has just ended, not the new value.
            pulse.state = last;
            report_violation(test_name, nullptr, header, pulse, msg_severity);
        }
    }
    // Independent of the pulse test: one change can report both violations.
    if (period_test && enabled && period_observed < *period) {
        if (x_on) *violation = logic_x;
        if (msg_on) {
            check_info info;
            info.kind = period_check;
            info.observed = period_observed;
            info.expected = *period;
            // Here the new value is given, the level whose arrival closes the period.
            info.state = value;
            report_violation(test_name, nullptr, header, info, msg_severity);
        }
    }
    data->last = value;
}

// The casts drop the parameter lists, so the compiler cannot tell when a changed signature no
// longer fits the callers that reach it through the table.
void register_vital_entries() {
    register_kernel_entry(kernel_abi::kKtVitalGlitch, reinterpret_cast<void*>(&_vital_glitch));
    register_kernel_entry(kernel_abi::kKtVitalSHC, reinterpret_cast<void*>(&_vital_SHC));
    register_kernel_entry(kernel_abi::kKtVitalRRC, reinterpret_cast<void*>(&_vital_RRC));
    register_kernel_entry(kernel_abi::kKtVitalPPC, reinterpret_cast<void*>(&_vital_PPC));
    register_kernel_entry(kernel_abi::kKtVitalCD, reinterpret_cast<void*>(&_vital_CD));
}
