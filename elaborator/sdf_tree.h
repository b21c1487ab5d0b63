// The tree that the SDF parser builds and the back-annotation walks. Every
// record starts zero-filled; a choice carries its alternative tag (one past
// the last alternative after a failed choice) and the fields of the chosen
// alternative; an optional part carries a presence flag. Repetitions keep
// every element, in source order. Texts (numbers, string literals with their
// quotes, the `*` of an instance) are copies of the token text.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Token codes of the scanner.
enum sdf_token {
    SDF_EOF = 0, SDF_BAD_CHAR = 1,
    SDF_LPAREN = 10, SDF_DELAYFILE = 11, SDF_RPAREN = 12, SDF_SDFVERSION = 13, SDF_DESIGN = 14, SDF_DATE = 15,
    SDF_VENDOR = 16, SDF_PROGRAM = 17, SDF_VERSION = 18, SDF_DIVIDER = 19, SDF_VOLTAGE = 20, SDF_PROCESS = 21,
    SDF_TEMPERATURE = 22, SDF_TIMESCALE = 23, SDF_STRING = 24, SDF_SLASH = 25, SDF_COLON = 26, SDF_PLUS = 27,
    SDF_MINUS = 28, SDF_NUMBER = 29, SDF_NS = 30, SDF_PS = 31, SDF_US = 32, SDF_CELL = 33, SDF_CELLTYPE = 34,
    SDF_INSTANCE = 35, SDF_NAME = 36, SDF_Z0 = 37, SDF_Z1 = 38, SDF_STAR = 39, SDF_CORRELATION = 40,
    SDF_DELAY = 41, SDF_PATHPULSE = 42, SDF_LBRACKET = 43, SDF_RBRACKET = 44, SDF_GLOBALPATHPULSE = 45,
    SDF_ABSOLUTE = 46, SDF_IOPATH = 47, SDF_POSEDGE = 48, SDF_NEGEDGE = 49, SDF_0Z = 50, SDF_1Z = 51,
    SDF_COND = 52, SDF_QUESTION = 53, SDF_LBRACE = 54, SDF_RBRACE = 55, SDF_COMMA = 56, SDF_NOT = 57,
    SDF_TILDE = 58, SDF_AND = 59, SDF_NAND = 60, SDF_OR = 61, SDF_NOR = 62, SDF_XOR = 63, SDF_XNOR = 64,
    SDF_XNOR2 = 65, SDF_b0 = 66, SDF_b1 = 67, SDF_B0 = 68, SDF_B1 = 69, SDF_PERCENT = 70, SDF_EQ = 71,
    SDF_EQ3 = 72, SDF_NE = 73, SDF_NE3 = 74, SDF_LAND = 75, SDF_LOR = 76, SDF_LT = 77, SDF_LE = 78, SDF_GT = 79,
    SDF_GE = 80, SDF_SHR = 81, SDF_SHL = 82, SDF_PORT = 83, SDF_INTERCONNECT = 84, SDF_NETDELAY = 85,
    SDF_DEVICE = 86, SDF_INCREMENT = 87, SDF_TIMINGCHECK = 88, SDF_SETUP = 89, SDF_HOLD = 90, SDF_SETUPHOLD = 91,
    SDF_RECOVERY = 92, SDF_SKEW = 93, SDF_WIDTH = 94, SDF_PERIOD = 95, SDF_NOCHANGE = 96, SDF_PATHCONTRAINT = 97,
    SDF_SUM = 98, SDF_DIFF = 99, SDF_SKEWCONTRAINT = 100,
    SDF_TOKEN_COUNT = 103
};

// A name: tag 0 a name with its identifier id, 1 the keyword z0, 2 z1.
struct sdf_ident {
    int32_t tag = 0;
    int32_t id = 0;
};

struct sdf_number {
    bool sign_present = false;
    int32_t sign = 0;  // 0 `+`, 1 `-`
    std::string text;
    int32_t line = 0;  // where the number stands, for messages
};

struct sdf_triple {
    bool min_present = false, typ_present = false, max_present = false;
    sdf_number min, typ, max;
};

// A delay value: 0 single number, 1 triple, 2 empty `()`.
struct sdf_rvalue {
    int32_t tag = 0;
    sdf_number number;
    sdf_triple triple;
};
typedef std::vector<sdf_rvalue> sdf_rvalue_list;

// A path: the first name, then (separator, name) steps.
struct sdf_path_step {
    sdf_ident name;
    int32_t separator_tag = 0;  // 0 `/`, 1 a number token (how `.` arrives)
    std::string separator_text;
};
struct sdf_path {
    sdf_ident first;
    std::vector<sdf_path_step> steps;
    const sdf_ident& last() const { return steps.empty() ? first : steps.back().name; }
};

// A bus index: 0 single index, 1 range left:right.
struct sdf_index {
    int32_t tag = 0;
    std::string number;  // the single index
    std::string left, right;
};

struct sdf_port {
    sdf_path path;
    bool index_present = false;
    sdf_index index;
};

// An INSTANCE entry: target present; tag 0 a path, 1 the wildcard `*`.
struct sdf_instance {
    bool target_present = false;
    int32_t tag = 0;
    sdf_path path;
    std::string wildcard;
};

// A port, or an instance and a port.
struct sdf_port_instance {
    int32_t tag = 0;
    sdf_instance instance;
    sdf_port port;
};

// Edges: 0 posedge, 1 negedge, 2 0z, 3 z1, 4 1z, 5 z0, 6 a number.
struct sdf_edge {
    int32_t tag = 0;
    std::string number;
};

// A port (tag 0), or a port with an edge (tag 1).
struct sdf_port_spec {
    int32_t tag = 0;
    sdf_port port;
    sdf_edge edge;
};

// Scalar constants: 0 'b0, 1 'b1, 2 'B0, 3 'B1.
struct sdf_constant {
    int32_t tag = 0;  // 0 a number with an optional scalar, 1 a scalar alone
    std::string number;
    bool scalar_present = false;
    int32_t scalar = 0;
};

struct sdf_scalar_port {
    sdf_ident name;
    bool index_present = false;
    std::string index;
};

struct sdf_cond_expr;
struct sdf_expr;

// A port reference: 0 scalar port, 1 bus range name[left:right].
struct sdf_port_ref {
    int32_t tag = 0;
    sdf_scalar_port scalar;
    sdf_ident name;
    std::string left, right;
};

struct sdf_concat {
    std::shared_ptr<sdf_expr> first;
    bool rest_present = false;
    std::shared_ptr<sdf_expr> second;
    bool comma_present = false;
    std::shared_ptr<sdf_expr> third;
};

// A primary: 0 port reference, 1 constant, 2 `(` condition `)`, 3 `{..}`.
struct sdf_primary {
    int32_t tag = 0;
    sdf_port_ref port_ref;
    sdf_constant constant;
    std::shared_ptr<sdf_cond_expr> condition;
    sdf_concat concat;
};

// Unary operators: 0 +, 1 -, 2 !, 3 ~, 4 &, 5 ~&, 6 |, 7 ~|, 8 ^, 9 ^~, 10 ~^.
struct sdf_unary {
    bool operator_present = false;
    int32_t op = 0;
    sdf_primary primary;
};

struct sdf_expr {
    sdf_unary operand;
    bool selection_present = false;
    std::shared_ptr<sdf_expr> then_operand, else_operand;
};

// Infix operators by code: 0 +, 1 -, 2 *, 3 /, 4 %, 5 ==, 6 ===, 7 !=,
// 8 !==, 9 &&, 10 ||, 11 <, 12 <=, 13 >, 14 >=, 15 &, 16 |, 17 ^, 18 ^~,
// 19 ~^, 20 >>, 21 <<. A condition has no precedence.
struct sdf_cond_step {
    int32_t op = 0;
    sdf_expr operand;
};
struct sdf_cond_expr {
    sdf_expr first;
    std::vector<sdf_cond_step> steps;
};

struct sdf_iopath {
    sdf_port_spec input;
    sdf_port output;
    sdf_rvalue_list values;
};

// A delay definition: 0 IOPATH, 1 COND, 2 PORT, 3 INTERCONNECT, 4 NETDELAY,
// 5 DEVICE.
struct sdf_del_def {
    int32_t tag = 0;
    sdf_iopath iopath;          // IOPATH, and the path of COND
    sdf_cond_expr condition;    // COND
    sdf_port port;              // PORT
    sdf_port_instance source, destination;  // INTERCONNECT; NETDELAY and DEVICE use destination
    bool port_present = false;  // DEVICE
    sdf_rvalue_list values;     // PORT, INTERCONNECT, NETDELAY, DEVICE
};

// A pulse limit entry of PATHPULSE or GLOBALPATHPULSE.
struct sdf_pulse {
    bool ports_present = false;
    sdf_port input, output;
    sdf_rvalue first;
    bool second_present = false;
    sdf_rvalue second;
};

// A delay type: 0 PATHPULSE, 1 GLOBALPATHPULSE, 2 ABSOLUTE, 3 INCREMENT.
struct sdf_deltype {
    int32_t tag = 0;
    sdf_pulse pulse;
    std::vector<sdf_del_def> definitions;
};

// A timing-check condition: 0 port, 1 inverted port, 2 port compared with
// a constant (comparison 0 ==, 1 ===, 2 !=, 3 !==).
struct sdf_tchk_cond {
    int32_t tag = 0;
    sdf_scalar_port port;
    int32_t inversion = 0;  // 0 `!`, 1 `~`
    int32_t comparison = 0;
    sdf_constant constant;
};

// A timing-check port: 0 plain, 1 conditional.
struct sdf_port_tchk {
    int32_t tag = 0;
    sdf_port_spec port_spec;
    sdf_tchk_cond condition;
};

// Timing checks: 0 SETUP, 1 HOLD, 2 SETUPHOLD, 3 RECOVERY, 4 SKEW, 5 WIDTH,
// 6 PERIOD, 7 NOCHANGE. WIDTH and PERIOD use the first port only;
// SETUPHOLD and NOCHANGE use both values.
struct sdf_tchk {
    int32_t tag = 0;
    sdf_port_tchk first_port, second_port;
    sdf_rvalue first_value, second_value;
};

struct sdf_path_pair {
    sdf_port_instance first, second;
};

// A constraint: 0 PATHCONTRAINT, 1 SUM, 2 DIFF, 3 SKEWCONTRAINT. Only parsed:
// the back-annotation rejects them.
struct sdf_constraint {
    int32_t tag = 0;
    std::vector<sdf_port_instance> ports;   // PATHCONTRAINT
    std::vector<sdf_path_pair> pairs;       // SUM, DIFF
    sdf_port_spec port_spec;                // SKEWCONTRAINT
    sdf_rvalue first_value;
    bool second_present = false;
    sdf_rvalue second_value;
};

// An entry of TIMINGCHECK: 0 timing check, 1 constraint.
struct sdf_tc_spec {
    int32_t tag = 0;
    sdf_tchk check;
    sdf_constraint constraint;
};

// The kind of a timing entry: 0 DELAY, 1 TIMINGCHECK.
struct sdf_timing_spec {
    int32_t tag = 0;
    std::vector<sdf_deltype> deltypes;
    std::vector<sdf_tc_spec> checks;
};

struct sdf_correlation {
    std::string text;
    bool factor_present = false;
    sdf_number first;
    bool more_present = false;
    sdf_number second, third;
};

struct sdf_cell {
    std::string celltype;
    std::vector<sdf_instance> instances;
    bool correlation_present = false;
    sdf_correlation correlation;
    std::vector<sdf_timing_spec> timing_specs;
};

// VOLTAGE and TEMPERATURE: 0 a triple, 1 a single number.
struct sdf_operating_value {
    int32_t tag = 0;
    sdf_triple triple;
    sdf_number number;
};

struct sdf_timescale {
    sdf_number number;
    bool unit_present = false;
    int32_t unit = 0;  // 0 ns, 1 ps, 2 us
};

struct sdf_header {
    std::string sdfversion;
    bool design_present = false, date_present = false, vendor_present = false, program_present = false,
         version_present = false, divider_present = false, voltage_present = false, process_present = false,
         temperature_present = false, timescale_present = false;
    std::string design, date, vendor, program, version, process;
    int32_t divider_tag = 0;  // 0 `/`, 1 a number
    std::string divider_text;
    sdf_operating_value voltage, temperature;
    sdf_timescale timescale;
};

struct sdf_delayfile {
    sdf_header header;
    std::vector<sdf_cell> cells;
};
