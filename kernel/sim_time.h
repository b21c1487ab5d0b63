// Simulation time: an unsigned 64-bit count of femtoseconds (all ones means
// never). Generated code holds it as two 32-bit words, low word first, which
// is the memory layout of a uint64_t here. This file gives the text forms of
// time, the exact decimal arithmetic that printing uses, the 64-bit helpers
// of the timing checks, and the arithmetic entries of generated code.
#pragma once

#include <cstdint>
#include <cstring>

#include "sim_time_value.h"

// Times kept in records as two 32-bit words, low word first, 4-byte aligned.
inline sim_time load_time(const void* at) {
    sim_time t;
    memcpy(&t, at, sizeof t);
    return t;
}
inline void store_time(void* at, sim_time t) { memcpy(at, &t, sizeof t); }

// time / 10^digits in decimal without a unit, in a safe_malloc block: digits
// 0 gives femtoseconds, 6 nanoseconds. Trailing fraction zeros are dropped.
char* time_to_text(sim_time t, int digits);

// A number optionally followed by a unit word (fs ps ns us ms sec min hr,
// matched exactly); without a unit the number is in femtoseconds. Returns
// false when no number is there (t untouched), when the unit is unknown
// ("Unknown unit" reported, t = 0), or when the value is negative or does
// not fit in 64 bits (t untouched). The value is formed exactly.
bool parse_time(const char* text, sim_time* t);

// Decimal digit strings of n ASCII digits, most significant first.
void dec_add(int n, const char* a, const char* b, char* out);  // carry out dropped
void dec_mul(int n, const char* a, const char* b, char* out);  // low n digits kept
void dec_from_uint(int n, uint32_t value, char* out);          // high digits dropped

// 64-bit helpers of the timing checks, on signed TIME values.
void time_add(int64_t* a, const int64_t* b);  // modulo 2^64
void time_sub(int64_t* a, const int64_t* b);  // modulo 2^64
void time_negate(int64_t* a);
void time_max(const int64_t* a, const int64_t* b, int64_t* out);
void time_min(const int64_t* a, const int64_t* b, int64_t* out);
double time_to_double(const int64_t* a);

// What a run-time failure of the design's arithmetic does: the kernel
// installs the action that reports it with the design's source line, halts
// the run and ends the running process. Without an action the text goes to
// sim_error alone.
void set_design_failure_action(void (*action)(const char* text));
// Hands the text of a failure to the installed action.
void report_design_failure(const char* text);

// Entries of generated code. TIME values are passed by address.
extern "C" {
int32_t _exp_i(int32_t base, int32_t exponent);
float _exp_f(float base, int32_t exponent);
void _tmul_r(int64_t* result, const int64_t* t, float x);
void _tdiv_r(int64_t* result, const int64_t* t, float x);
int32_t _tdiv_t(const int64_t* a, const int64_t* b);
}
