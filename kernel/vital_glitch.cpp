// VitalGlitch for a one-byte std_ulogic output: the new value is scheduled
// on the output's driver, and a value that would preempt a pending one
// before it appeared is reported as a glitch and, when asked, preceded by
// an 'X' on the output.
#include <algorithm>
#include <cstdio>
#include <string>

#include "assertions.h"
#include "hierarchy.h"
#include "kernel_state.h"
#include "textio.h"
#include "transactions.h"
#include "vital_timing.h"

namespace {

char logic_char(uint8_t v) { return v <= logic_dash ? std_ulogic_chars[v] : '?'; }

std::string nanoseconds(int64_t t) { return time_to_unit_text(&t, 6); }

// A one-byte transaction of v on the output's driver after delay; the
// scheduler applies transport or inertial preemption by the model.
void schedule_output(const kernel_abi::_sd_t* out, uint8_t v, int64_t delay, bool transport) {
    transaction_record* r = _allocate_event(1);
    store_time(r->time, static_cast<sim_time>(delay));
    store_time(r->step, 0);
    // Bits above the requirement code say more about the descriptor.
    r->model = (out->requirements << kernel_abi::kModelRequirementShift) & kernel_abi::kModelRequirementMask;
    if (out->driver != out->address) r->model |= kernel_abi::kModelDriver;
    if (transport) r->model |= kernel_abi::kModelTransport;
    r->inline_value[0] = v;
    r->address = static_cast<uint8_t*>(out->driver);
    r->flagaddr = static_cast<uint8_t*>(out->sinfo);
    r->baseflag = static_cast<uint8_t*>(out->baseflag);
    r->resume_addr = static_cast<uint8_t*>(out->address2);
    r->depends = reinterpret_cast<const uint32_t*>(empty_related_list());
    r->t_depends = reinterpret_cast<const uint32_t*>(out->t_depends);
    _schedule_4_x(r);
}

void report_glitch(const string_value* name, const vital_glitch_data* g, int64_t new_time, uint8_t v,
                   int32_t severity) {
    const std::string text = "VitalGlitch: GLITCH Detected on port " + string_value_text(name) +
                             " ; Preempted Future Value := " + logic_char(g->scheduled_value) + " @ " +
                             nanoseconds(static_cast<int64_t>(load_time(g->glitch_time))) +
                             "ns; Newly Scheduled Value := " + logic_char(v) + " @ " + nanoseconds(new_time) + "ns;";
    vital_report(severity, text.c_str());
}

}  // namespace

void _vital_glitch(kernel_abi::_sd_t* out, vital_glitch_data* g, const string_value* name, const uint8_t* new_value,
                   const int64_t* new_delay, int32_t mode, int32_t x_on, int32_t msg_on, int32_t msg_severity) {
    const uint8_t v = *new_value;
    const int64_t now = static_cast<int64_t>(current_time());
    int64_t delay = *new_delay;
    // A negative delay would schedule into the past: nothing is scheduled.
    if (delay < 0) {
        if (v != g->scheduled_value) {
            const std::string text =
                "VitalGlitch: Negative delay. New output value not scheduled. Output signal is: " +
                string_value_text(name);
            vital_report(1, text.c_str());
        }
        return;
    }
    const int64_t scheduled_time = static_cast<int64_t>(load_time(g->scheduled_time));
    const int64_t glitch_time = static_cast<int64_t>(load_time(g->glitch_time));
    if (mode == glitch_inertial || mode == glitch_transport) {
        schedule_output(out, v, delay, mode == glitch_transport);
    } else {
        bool glitch = false;
        if (scheduled_time <= now) {
            // Nothing pending: a repeated value schedules nothing.
            if (v == g->scheduled_value) return;
            store_time(g->glitch_time, static_cast<sim_time>(now + delay));
        } else if (now + delay <= glitch_time && now + delay <= scheduled_time) {
            // Earlier than anything pending.
            store_time(g->glitch_time, static_cast<sim_time>(now + delay));
        } else if (glitch_time <= now) {
            // The glitch has already happened.
            if (g->scheduled_value == v) delay = std::min(scheduled_time - now, *new_delay);
        } else if (g->scheduled_value == v && scheduled_time == glitch_time) {
            // The same value pending: keep the sooner of the two times.
            delay = std::min(scheduled_time - now, *new_delay);
            store_time(g->glitch_time, static_cast<sim_time>(now + delay));
        } else {
            glitch = true;
        }
        if (glitch) {
            if (msg_on) report_glitch(name, g, now + delay, v, msg_severity);
            if (mode == glitch_on_detect) store_time(g->glitch_time, static_cast<sim_time>(now));
            if (x_on) {
                schedule_output(out, logic_x, static_cast<int64_t>(load_time(g->glitch_time)) - now, true);
                schedule_output(out, v, delay, true);
            } else {
                schedule_output(out, v, delay, false);
            }
        } else {
            schedule_output(out, v, delay, false);
        }
    }
    g->scheduled_value = v;
    store_time(g->scheduled_time, static_cast<sim_time>(now + delay));
}
