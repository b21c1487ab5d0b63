/* A small precompiled cell library for the tests, built as library 1 and
   library 2 (LIBRARY_NUMBER): library 1's cell inverts its input, library
   2's passes it through, so a test tells which library evaluated. */

struct pin {
    unsigned char value, pending, flags, reserved;
    unsigned pending_time;
};

unsigned lib_now;
int init_calls;
unsigned init_scale_low, init_scale_high;
int init_checks_off;
int evaluations;

void init_qn_lib(unsigned scale_low, unsigned scale_high, int checks_off, void (*report)(int, const char*)) {
    ++init_calls;
    init_scale_low = scale_low;
    init_scale_high = scale_high;
    init_checks_off = checks_off;
    (void)report;
}

int library_number(void) { return LIBRARY_NUMBER; }

/* std_logic '0' is 2 and '1' is 3. Arguments: the pin array (output first,
   then the input), unused, unused. */
int gate(int pins_address, int unused1, int unused2) {
    struct pin* p = (struct pin*)pins_address;
    unsigned char out;
    (void)unused1;
    (void)unused2;
    ++evaluations;
    if (p[1].pending_time == lib_now) {
        p[1].value = p[1].pending;
        p[1].pending_time = ~0u;
    }
    out = p[1].value;
    if (LIBRARY_NUMBER == 1 && (out == 2 || out == 3)) out = (unsigned char)(5 - out);
    if (out != p[0].value) {
        p[0].value = out;
        p[0].flags |= 2;
    }
    return p[1].pending_time == ~0u ? -1 : (int)p[1].pending_time;
}
