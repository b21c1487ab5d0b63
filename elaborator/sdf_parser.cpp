// The SDF parser: a recursive descent in which each production takes its
// caller's follow set and widens it with the tokens that may follow each of
// its steps. Alternatives are chosen by looking at up to six waiting tokens.
// After a mismatch the input is skipped up to a member of the follow set and
// every further match does nothing until one succeeds, so one error gives
// one message and the production goes on with its next step.
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>

#include "elab_messages.h"
#include "lib_search.h"
#include "messages.h"
#include "sdf_reader.h"
#include "sdf_scanner.h"

namespace {

// One bit per token code. A code of SDF_TOKEN_COUNT or more makes set() and test() throw, so a new
// token must be numbered below that count.
typedef std::bitset<SDF_TOKEN_COUNT> follow_set;

// The follow set widened by the given codes.
follow_set with(const follow_set& f, std::initializer_list<int32_t> codes) {
    // Works on a copy, so the caller's set stays unchanged and can be widened differently for the
    // next step.
    follow_set s = f;
    for (int32_t c : codes) s.set(c);
    return s;
}

// Must accept exactly the tokens that infix_code() numbers, since that function turns whatever it
// does not know into 21, the code of SDF_SHL.
bool is_infix_operator(int32_t code) {
    switch (code) {
    case SDF_PLUS: case SDF_MINUS: case SDF_STAR: case SDF_SLASH: case SDF_PERCENT: case SDF_EQ: case SDF_EQ3:
    case SDF_NE: case SDF_NE3: case SDF_LAND: case SDF_LOR: case SDF_LT: case SDF_LE: case SDF_GT: case SDF_GE:
    case SDF_AND: case SDF_OR: case SDF_XOR: case SDF_XNOR: case SDF_XNOR2: case SDF_SHR: case SDF_SHL:
        return true;
    default: return false;
    }
}

// The infix operator code kept in the tree.
int32_t infix_code(int32_t token) {
    // The numbers are positions in infix_texts of sdf_generic_names.cpp, so a change here needs
    // the same change there.
    switch (token) {
    case SDF_PLUS: return 0;
    case SDF_MINUS: return 1;
    case SDF_STAR: return 2;
    case SDF_SLASH: return 3;
    case SDF_PERCENT: return 4;
    case SDF_EQ: return 5;
    case SDF_EQ3: return 6;
    case SDF_NE: return 7;
    case SDF_NE3: return 8;
    case SDF_LAND: return 9;
    case SDF_LOR: return 10;
    case SDF_LT: return 11;
    case SDF_LE: return 12;
    case SDF_GT: return 13;
    case SDF_GE: return 14;
    case SDF_AND: return 15;
    case SDF_OR: return 16;
    case SDF_XOR: return 17;
    case SDF_XNOR: return 18;
    case SDF_XNOR2: return 19;
    case SDF_SHR: return 20;
    default: return 21;  // SDF_SHL
    }
}

// The unary operator code kept in the tree, or -1.
int32_t unary_code(int32_t token) {
    // The numbers are positions in unary_texts of sdf_generic_names.cpp: SDF_NOT gives 2, which is
    // "_NT" there. Tokens such as SDF_MINUS and SDF_AND are also infix operators; which one is
    // meant depends on whether expression() or the loop in condition() sees the token.
    switch (token) {
    case SDF_PLUS: return 0;
    case SDF_MINUS: return 1;
    case SDF_NOT: return 2;
    case SDF_TILDE: return 3;
    case SDF_AND: return 4;
    case SDF_NAND: return 5;
    case SDF_OR: return 6;
    case SDF_NOR: return 7;
    case SDF_XOR: return 8;
    case SDF_XNOR: return 9;
    case SDF_XNOR2: return 10;
    default: return -1;
    }
}

// Relies on the scalar constants having neighbouring token codes. constant() stores the distance
// from SDF_b0, and constant_suffix() reads only whether that distance is even or odd.
bool is_scalar_constant(int32_t code) { return code >= SDF_b0 && code <= SDF_B1; }
bool is_number_start(int32_t code) { return code == SDF_PLUS || code == SDF_MINUS || code == SDF_NUMBER; }
// SDF_NUMBER is included because an edge may be written as digits, for example 01.
bool is_edge(int32_t code) {
    return code == SDF_POSEDGE || code == SDF_NEGEDGE || code == SDF_Z0 || code == SDF_Z1 || code == SDF_0Z ||
           code == SDF_1Z || code == SDF_NUMBER;
}
// Relies on neighbouring codes, as does tchk_condition(), which stores the distance from SDF_EQ as
// the index into comparison_texts.
bool is_equality(int32_t code) { return code >= SDF_EQ && code <= SDF_NE3; }

// Expressions nested deeper than this are refused as a syntax error, so
// that hostile input cannot exhaust the stack.
const int max_expression_depth = 500;

// Parses one text, front to back. Productions look ahead with LA(), choose an alternative, and
// consume tokens through sdf_match() or accept(), filling the tree node they were given by
// reference. They return no status: a failure shows in the printed errors and in tags or texts
// left empty or out of range.
class sdf_parser {
public:
    explicit sdf_parser(std::string text) : scanner_(std::move(text)) {}

    void delay_file(sdf_delayfile& file, const follow_set& f);

private:
    // ---- machinery ----
    void sdf_fill(size_t k) {
        while (sdf_lookahead_.size() < k) sdf_lookahead_.push_back(scanner_.sdf_scan());
    }
    // Counts from 1: LA(1) is the next token not yet consumed. Looking ahead scans as far as
    // asked, even past the end of the file, so the scanner has to go on delivering tokens after
    // SDF_EOF.
    int32_t LA(size_t i) {
        sdf_fill(i);
        return sdf_lookahead_[i - 1].code;
    }
    // The line advances only here and not when a token is looked at, so waiting tokens on later
    // lines do not move the line that messages report.
    void sdf_consume() {
        sdf_fill(1);
        current_ = sdf_lookahead_.front();
        sdf_lookahead_.pop_front();
        line_ += current_.newlines;
    }
    // Consumes the token when it is the one expected; true then.
    bool sdf_match(int32_t code, const follow_set& f) {
        // During recovery a mismatch is silent and leaves the input where it is, so the steps that
        // were skipped over pass without effect until one finds its own token.
        if (recovering_) {
            if (LA(1) != code) return false;
            recovering_ = false;
            sdf_consume();
            return true;
        }
        if (LA(1) == code) {
            sdf_consume();
            return true;
        }
        // The first mismatch is reported here. The method still returns false when the skipping
        // stops right at the wanted code; that token is left for a later step.
        sdf_resync(f);
        return false;
    }
    void sdf_resync(const follow_set& f);
    // Consumes a token that a decision has chosen: a successful match.
    void accept() {
        // The caller has already checked the token with LA(). Without clearing the flag, the next
        // real mismatch would be taken for part of the old error and go unreported.
        recovering_ = false;
        sdf_consume();
    }
    // The `(` and the keyword that open an entry; `after` can follow the
    // keyword.
    void open_entry(int32_t keyword, const follow_set& f, std::initializer_list<int32_t> after) {
        // With the keyword in the follow set, a wrong token in place of `(` is skipped and the
        // input stops at the keyword, where the second match ends the recovery.
        sdf_match(SDF_LPAREN, with(f, {keyword}));
        sdf_match(keyword, with(f, after));
    }
    // The text of the token just matched, or empty when the match failed.
    std::string matched_text(int32_t code, const follow_set& f) { return sdf_match(code, f) ? sdf_token_text() : ""; }
    // The source text of the current token.
    const std::string& sdf_token_text() const { return current_.text; }

    // ---- productions ----
    void header(sdf_header& h, const follow_set& f);
    std::string text_entry(int32_t keyword, const follow_set& f);
    void operating_value(int32_t keyword, sdf_operating_value& v, const follow_set& f);
    void timescale(sdf_timescale& t, const follow_set& f);
    void cell(sdf_cell& c, const follow_set& f);
    void instance(sdf_instance& i, const follow_set& f);
    void path(sdf_path& p, const follow_set& f);
    void name(sdf_ident& n, const follow_set& f);
    void correlation(sdf_correlation& c, const follow_set& f);
    void timing_spec(sdf_timing_spec& t, const follow_set& f);
    void deltype(sdf_deltype& d, const follow_set& f);
    void del_def(sdf_del_def& d, const follow_set& f);
    void iopath(sdf_iopath& p, const follow_set& f);
    void port_instance(sdf_port_instance& p, const follow_set& f);
    void port(sdf_port& p, const follow_set& f);
    void index(sdf_index& i, const follow_set& f);
    void port_spec(sdf_port_spec& p, const follow_set& f);
    void edge(sdf_edge& e, const follow_set& f);
    void value_list(sdf_rvalue_list& l, const follow_set& f);
    void value(sdf_rvalue& v, const follow_set& f);
    void triple(sdf_triple& t, const follow_set& f);
    void number(sdf_number& n, const follow_set& f);
    std::string signed_number_text(const follow_set& f);
    void tc_spec(sdf_tc_spec& t, const follow_set& f);
    void tchk(sdf_tchk& t, const follow_set& f);
    void port_tchk(sdf_port_tchk& p, const follow_set& f);
    void tchk_condition(sdf_tchk_cond& c, const follow_set& f);
    void scalar_port(sdf_scalar_port& p, const follow_set& f);
    void constant(sdf_constant& c, const follow_set& f);
    void constraint(sdf_constraint& c, const follow_set& f);
    void path_pair(sdf_path_pair& p, const follow_set& f);
    void condition(sdf_cond_expr& c, const follow_set& f);
    void expression(sdf_expr& e, const follow_set& f);
    void primary(sdf_primary& p, const follow_set& f);
    void port_ref(sdf_port_ref& p, const follow_set& f);
    void concat(sdf_concat& c, const follow_set& f);
    // A choice that matches no alternative: the error, and the tag one past
    // the last alternative.
    void no_alternative(int32_t& tag, int32_t alternatives, const follow_set& f) {
        // Code that reads the tag must accept this extra value. An edge, for instance, gets 7,
        // which lies beyond the edge texts and gives an empty suffix.
        tag = alternatives;
        sdf_resync(f);
    }

    sdf_scanner scanner_;
    // Tokens scanned but not consumed, in source order; the front one is LA(1).
    std::deque<sdf_scanned_token> sdf_lookahead_;
    // The token last consumed. Its text must be read before the next accept() or successful match
    // replaces it.
    sdf_scanned_token current_;
    int32_t line_ = 1;            // line of the token last consumed
    // 0 matches no line, because line_ starts at 1, so the first error is reported in full.
    int32_t last_error_line_ = 0;
    // Set by sdf_resync(), cleared by the next successful match or accept().
    bool recovering_ = false;
    int depth_ = 0;               // nesting of expressions
};

// Reports the offending token, skips input and switches to recovery. print_error() is reached only
// when the line differs from the one where the last skipping ended, so follow-up errors on that
// line add just a shorter continuation.
void sdf_parser::sdf_resync(const follow_set& f) {
    if (line_ != last_error_line_) {
        print_error(format_message("SDF syntax error on line %d", line_));
        printf("    Not expecting [%s]", LA(1) == SDF_EOF ? "" : sdf_lookahead_.front().text.c_str());
    } else {
        printf("     ");
    }
    // One token is dropped even when it belongs to the follow set. Loops such as the one over
    // timing specs in cell() run while `(` is waiting, and a rejected `(` left in place would keep
    // them going forever.
    if (LA(1) != SDF_EOF) sdf_consume();
    while (LA(1) != SDF_EOF && !f.test(LA(1))) sdf_consume();
    // The loop above ended with a call of LA(1), so the queue holds at least one token and front()
    // is valid.
    printf(" skipping input up to [%s].\n", sdf_lookahead_.front().text.c_str());
    fflush(stdout);
    recovering_ = true;
    // Taken after the skipping, so it names the line where parsing resumes and not the line where
    // the error began.
    last_error_line_ = line_;
}

// Each step receives the caller's follow set widened by the codes that can
// start what follows the step inside its production.

void sdf_parser::delay_file(sdf_delayfile& file, const follow_set& f) {
    open_entry(SDF_DELAYFILE, f, {SDF_LPAREN});
    header(file.header, with(f, {SDF_LPAREN}));
    // At least one cell is required: cell() is called before looking for `(`, so a file without
    // cells gives a syntax error.
    do {
        file.cells.emplace_back();
        cell(file.cells.back(), with(f, {SDF_LPAREN, SDF_RPAREN}));
    } while (LA(1) == SDF_LPAREN);
    sdf_match(SDF_RPAREN, f);
}

// Reads an entry of the form (KEYWORD "text"). The result is empty when the string is missing; the
// closing parenthesis is still looked for.
std::string sdf_parser::text_entry(int32_t keyword, const follow_set& f) {
    open_entry(keyword, f, {SDF_STRING});
    std::string text = matched_text(SDF_STRING, with(f, {SDF_RPAREN}));
    sdf_match(SDF_RPAREN, f);
    return text;
}

// Every entry is followed by another entry or a cell, which start with `(`.
void sdf_parser::header(sdf_header& h, const follow_set& f) {
    // The version entry is mandatory. The others are optional but tested once each in this order,
    // by their `(` and keyword. With DATE before DESIGN, DATE is taken, and the late DESIGN then
    // reaches cell(), which reports it.
    h.sdfversion = text_entry(SDF_SDFVERSION, f);
    auto entry = [&](int32_t keyword) { return LA(1) == SDF_LPAREN && LA(2) == keyword; };
    if ((h.design_present = entry(SDF_DESIGN))) h.design = text_entry(SDF_DESIGN, f);
    if ((h.date_present = entry(SDF_DATE))) h.date = text_entry(SDF_DATE, f);
    if ((h.vendor_present = entry(SDF_VENDOR))) h.vendor = text_entry(SDF_VENDOR, f);
    if ((h.program_present = entry(SDF_PROGRAM))) h.program = text_entry(SDF_PROGRAM, f);
    if ((h.version_present = entry(SDF_VERSION))) h.version = text_entry(SDF_VERSION, f);
    if ((h.divider_present = entry(SDF_DIVIDER))) {
        open_entry(SDF_DIVIDER, f, {SDF_SLASH, SDF_NUMBER});
        if (LA(1) == SDF_SLASH || LA(1) == SDF_NUMBER) {
            // Tag 1 is a divider that the scanner delivers as SDF_NUMBER, the same token that
            // path() accepts between names.
            h.divider_tag = LA(1) == SDF_SLASH ? 0 : 1;
            accept();
            h.divider_text = sdf_token_text();
        } else {
            no_alternative(h.divider_tag, 2, with(f, {SDF_RPAREN}));
        }
        sdf_match(SDF_RPAREN, f);
    }
    if ((h.voltage_present = entry(SDF_VOLTAGE))) operating_value(SDF_VOLTAGE, h.voltage, f);
    if ((h.process_present = entry(SDF_PROCESS))) h.process = text_entry(SDF_PROCESS, f);
    if ((h.temperature_present = entry(SDF_TEMPERATURE))) operating_value(SDF_TEMPERATURE, h.temperature, f);
    if ((h.timescale_present = entry(SDF_TIMESCALE))) timescale(h.timescale, f);
}

void sdf_parser::operating_value(int32_t keyword, sdf_operating_value& v, const follow_set& f) {
    // Decided before anything is consumed, so LA(1) is `(`, LA(2) the keyword and LA(3) the first
    // token of the value. In (VOLTAGE 5) the `)` is LA(4), which makes a number; in (VOLTAGE
    // -5:0:5) the sign moves the first colon to LA(5), which still makes a triple.
    if (LA(3) == SDF_COLON || LA(4) == SDF_COLON) v.tag = 0;
    else if (LA(4) == SDF_RPAREN) v.tag = 1;
    else if (LA(5) == SDF_COLON) v.tag = 0;
    else if (LA(5) == SDF_RPAREN) v.tag = 1;
    else v.tag = 2;
    open_entry(keyword, f, {SDF_NUMBER, SDF_PLUS, SDF_MINUS, SDF_COLON});
    follow_set close = with(f, {SDF_RPAREN});
    if (v.tag == 0) triple(v.triple, close);
    else if (v.tag == 1) number(v.number, close);
    else no_alternative(v.tag, 2, close);
    sdf_match(SDF_RPAREN, f);
}

// Compares the value and not the spelling, so 10.0 passes as 10, while 5 or a number with trailing
// characters fails. The caller leaves out an empty text, which means that the number failed to
// match and was reported already.
static bool valid_timescale(const sdf_number& n) {
    if (n.sign_present && n.sign == 1) return false;
    char* end;
    double value = strtod(n.text.c_str(), &end);
    return *end == 0 && (value == 1 || value == 10 || value == 100);
}

void sdf_parser::timescale(sdf_timescale& t, const follow_set& f) {
    open_entry(SDF_TIMESCALE, f, {SDF_NUMBER, SDF_PLUS, SDF_MINUS});
    number(t.number, with(f, {SDF_NS, SDF_PS, SDF_US, SDF_RPAREN}));
    int32_t unit = LA(1);
    if (unit == SDF_NS || unit == SDF_PS || unit == SDF_US) {
        t.unit_present = true;
        // Stored as the distance from SDF_NS, so its meaning depends on the order of the unit
        // tokens. Without a unit, unit_present keeps its initial value.
        t.unit = unit - SDF_NS;
        accept();
    }
    // A timescale is 1, 10 or 100 of its unit: nothing else, and never zero
    // or negative.
    if (!t.number.text.empty() && !valid_timescale(t.number))
        print_error(format_message("SDF invalid timescale on line %d", t.number.line));
    sdf_match(SDF_RPAREN, f);
}

void sdf_parser::cell(sdf_cell& c, const follow_set& f) {
    // Holds both parentheses so that after an error inside one entry the parser can resume at the
    // next entry or at the end of the cell.
    follow_set entries = with(f, {SDF_LPAREN, SDF_RPAREN});
    open_entry(SDF_CELL, f, {SDF_LPAREN});
    open_entry(SDF_CELLTYPE, f, {SDF_STRING});
    c.celltype = matched_text(SDF_STRING, with(f, {SDF_RPAREN}));
    sdf_match(SDF_RPAREN, with(f, {SDF_LPAREN}));
    // One INSTANCE entry is required and more may follow. LA(2) is needed to stop, because
    // CORRELATION and timing entries also begin with `(`.
    do {
        c.instances.emplace_back();
        instance(c.instances.back(), entries);
    } while (LA(1) == SDF_LPAREN && LA(2) == SDF_INSTANCE);
    if (LA(1) == SDF_LPAREN && LA(2) == SDF_CORRELATION) {
        c.correlation_present = true;
        correlation(c.correlation, entries);
    }
    // Whatever still opens with `(` is handed to timing_spec(), which rejects unknown keywords and
    // consumes at least the `(`, so the loop moves on.
    while (LA(1) == SDF_LPAREN) {
        c.timing_specs.emplace_back();
        timing_spec(c.timing_specs.back(), entries);
    }
    sdf_match(SDF_RPAREN, f);
}

// Three forms are accepted: a path, `*`, or nothing at all. For a bare (INSTANCE) target_present
// is not set, which tells it from the other two.
void sdf_parser::instance(sdf_instance& i, const follow_set& f) {
    open_entry(SDF_INSTANCE, f, {SDF_NAME, SDF_Z0, SDF_Z1, SDF_STAR, SDF_RPAREN});
    int32_t t = LA(1);
    if (t == SDF_NAME || t == SDF_Z0 || t == SDF_Z1) {
        i.target_present = true;
        i.tag = 0;
        path(i.path, with(f, {SDF_RPAREN}));
    } else if (t == SDF_STAR) {
        i.target_present = true;
        i.tag = 1;
        accept();
        i.wildcard = sdf_token_text();
    }
    sdf_match(SDF_RPAREN, f);
}

// For a/b/c, first holds a and the steps hold b and c with the separator before each. The
// separators are in the follow set, so after a bad name the path can go on at the next one.
void sdf_parser::path(sdf_path& p, const follow_set& f) {
    follow_set steps = with(f, {SDF_SLASH, SDF_NUMBER});
    name(p.first, steps);
    while (LA(1) == SDF_SLASH || LA(1) == SDF_NUMBER) {
        sdf_path_step step;
        step.separator_tag = LA(1) == SDF_SLASH ? 0 : 1;
        accept();
        step.separator_text = sdf_token_text();
        name(step.name, steps);
        p.steps.push_back(step);
    }
}

// The keywords z0 and z1 are also accepted as names. They are told apart by the tag, from which
// sdf_ident_text() makes their text without using the id.
void sdf_parser::name(sdf_ident& n, const follow_set& f) {
    int32_t t = LA(1);
    if (t == SDF_NAME || t == SDF_Z0 || t == SDF_Z1) {
        accept();
        n.tag = t == SDF_NAME ? 0 : t == SDF_Z0 ? 1 : 2;
        n.id = current_.value;
    } else {
        // Cannot succeed here, since SDF_NAME was ruled out above. Going through sdf_match() keeps
        // a missing name silent during recovery, whereas no_alternative() would print again.
        sdf_match(SDF_NAME, f);
    }
}

void sdf_parser::correlation(sdf_correlation& c, const follow_set& f) {
    follow_set numbers = with(f, {SDF_NUMBER, SDF_PLUS, SDF_MINUS, SDF_RPAREN});
    open_entry(SDF_CORRELATION, f, {SDF_STRING});
    c.text = matched_text(SDF_STRING, numbers);
    if (is_number_start(LA(1))) {
        c.factor_present = true;
        number(c.first, numbers);
        // Either one number or three may follow the string: once a second is seen, the third is
        // required.
        if (is_number_start(LA(1))) {
            c.more_present = true;
            number(c.second, numbers);
            number(c.third, with(f, {SDF_RPAREN}));
        }
    }
    sdf_match(SDF_RPAREN, f);
}

// The keyword behind the `(` selects the list to fill: deltypes for DELAY, checks for TIMINGCHECK.
// Both need at least one entry.
void sdf_parser::timing_spec(sdf_timing_spec& t, const follow_set& f) {
    int32_t kind = LA(2);
    if (kind != SDF_DELAY && kind != SDF_TIMINGCHECK) {
        no_alternative(t.tag, 2, f);
        return;
    }
    t.tag = kind == SDF_DELAY ? 0 : 1;
    follow_set items = with(f, {SDF_LPAREN, SDF_RPAREN});
    open_entry(kind, f, {SDF_LPAREN});
    do {
        if (t.tag == 0) {
            t.deltypes.emplace_back();
            deltype(t.deltypes.back(), items);
        } else {
            t.checks.emplace_back();
            tc_spec(t.checks.back(), items);
        }
    } while (LA(1) == SDF_LPAREN);
    sdf_match(SDF_RPAREN, f);
}

void sdf_parser::deltype(sdf_deltype& d, const follow_set& f) {
    int32_t kind = LA(2);
    switch (kind) {
    case SDF_PATHPULSE: d.tag = 0; break;
    case SDF_GLOBALPATHPULSE: d.tag = 1; break;
    case SDF_ABSOLUTE: d.tag = 2; break;
    case SDF_INCREMENT: d.tag = 3; break;
    default: no_alternative(d.tag, 4, f); return;
    }
    follow_set items = with(f, {SDF_LPAREN, SDF_RPAREN});
    open_entry(kind, f, {SDF_NAME, SDF_LPAREN});
    // Tags 0 and 1 are the two path-pulse forms and fill only d.pulse; tags 2 and 3 hold a list of
    // delay definitions.
    if (d.tag <= 1) {
        // The ports come as a pair or not at all: an input name makes the output mandatory. The
        // second value is optional in either case.
        if (LA(1) == SDF_NAME) {
            d.pulse.ports_present = true;
            port(d.pulse.input, with(f, {SDF_NAME}));
            port(d.pulse.output, with(f, {SDF_LPAREN}));
        }
        value(d.pulse.first, items);
        if (LA(1) == SDF_LPAREN) {
            d.pulse.second_present = true;
            value(d.pulse.second, with(f, {SDF_RPAREN}));
        }
    } else {
        do {
            d.definitions.emplace_back();
            del_def(d.definitions.back(), items);
        } while (LA(1) == SDF_LPAREN);
    }
    sdf_match(SDF_RPAREN, f);
}

void sdf_parser::del_def(sdf_del_def& d, const follow_set& f) {
    int32_t kind = LA(2);
    switch (kind) {
    // Returns at once because iopath() reads its own parentheses. The other kinds share the
    // opening and closing below.
    case SDF_IOPATH: d.tag = 0; iopath(d.iopath, f); return;
    case SDF_COND: d.tag = 1; break;
    case SDF_PORT: d.tag = 2; break;
    case SDF_INTERCONNECT: d.tag = 3; break;
    case SDF_NETDELAY: d.tag = 4; break;
    case SDF_DEVICE: d.tag = 5; break;
    default: no_alternative(d.tag, 6, f); return;
    }
    follow_set values = with(f, {SDF_LPAREN});
    follow_set close = with(f, {SDF_RPAREN});
    open_entry(kind, f, {SDF_NAME, SDF_LPAREN});
    switch (d.tag) {
    case 1:
        // The condition ends at the `(` of the IOPATH: condition() goes on only at an infix
        // operator, so no separator is needed. The nested path lands in the same d.iopath as a
        // plain IOPATH, and only the tag tells the two apart.
        condition(d.condition, with(f, {SDF_LPAREN}));
        iopath(d.iopath, close);
        break;
    case 2:
        port(d.port, values);
        value_list(d.values, close);
        break;
    case 3:
        port_instance(d.source, with(f, {SDF_NAME, SDF_LPAREN}));
        port_instance(d.destination, values);
        value_list(d.values, close);
        break;
    case 4:
        port_instance(d.destination, values);
        value_list(d.values, close);
        break;
    case 5:
        // The port is optional, and both an instance and the first value may begin with `(`; the
        // keyword INSTANCE behind it settles which one it is.
        if (LA(1) == SDF_NAME || (LA(1) == SDF_LPAREN && LA(2) == SDF_INSTANCE)) {
            d.port_present = true;
            port_instance(d.destination, values);
        }
        value_list(d.values, close);
        break;
    }
    sdf_match(SDF_RPAREN, f);
}

void sdf_parser::iopath(sdf_iopath& p, const follow_set& f) {
    open_entry(SDF_IOPATH, f, {SDF_NAME, SDF_LPAREN});
    port_spec(p.input, with(f, {SDF_NAME}));
    port(p.output, with(f, {SDF_LPAREN}));
    value_list(p.values, with(f, {SDF_RPAREN}));
    sdf_match(SDF_RPAREN, f);
}

void sdf_parser::port_instance(sdf_port_instance& p, const follow_set& f) {
    if (LA(1) == SDF_NAME) {
        p.tag = 0;
        port(p.port, f);
    } else if (LA(1) == SDF_LPAREN) {
        // The instance stands in front of the port here, as in (INSTANCE u1) clk, so a port must
        // still follow the closing parenthesis.
        p.tag = 1;
        instance(p.instance, with(f, {SDF_NAME}));
        port(p.port, f);
    } else {
        no_alternative(p.tag, 2, f);
    }
}

void sdf_parser::port(sdf_port& p, const follow_set& f) {
    path(p.path, with(f, {SDF_LBRACKET}));
    if (LA(1) == SDF_LBRACKET) {
        p.index_present = true;
        index(p.index, f);
    }
}

void sdf_parser::index(sdf_index& i, const follow_set& f) {
    // LA(1) is the `[`. In [3] the bracket closes at LA(3), and in [7:0] the colon stands there; a
    // sign, as in [-3], moves either of them to LA(4).
    if (LA(3) == SDF_RBRACKET) i.tag = 0;
    else if (LA(3) == SDF_COLON) i.tag = 1;
    else if (LA(4) == SDF_RBRACKET) i.tag = 0;
    else if (LA(4) == SDF_COLON) i.tag = 1;
    else i.tag = 2;
    follow_set close = with(f, {SDF_RBRACKET});
    sdf_match(SDF_LBRACKET, with(f, {SDF_NUMBER, SDF_PLUS, SDF_MINUS}));
    if (i.tag == 0) {
        i.number = signed_number_text(close);
    } else if (i.tag == 1) {
        i.left = signed_number_text(with(f, {SDF_COLON}));
        sdf_match(SDF_COLON, with(f, {SDF_NUMBER, SDF_PLUS, SDF_MINUS}));
        i.right = signed_number_text(close);
    } else {
        no_alternative(i.tag, 2, close);
    }
    sdf_match(SDF_RBRACKET, f);
}

void sdf_parser::port_spec(sdf_port_spec& p, const follow_set& f) {
    if (LA(1) == SDF_NAME) {
        p.tag = 0;
        port(p.port, f);
    } else if (LA(1) == SDF_LPAREN) {
        // The form with an edge, such as (posedge clk). The edge tokens are in the follow set of
        // the `(` match so that recovery can stop at them.
        p.tag = 1;
        sdf_match(SDF_LPAREN, with(f, {SDF_POSEDGE, SDF_NEGEDGE, SDF_0Z, SDF_Z1, SDF_1Z, SDF_Z0, SDF_NUMBER}));
        edge(p.edge, with(f, {SDF_NAME}));
        port(p.port, with(f, {SDF_RPAREN}));
        sdf_match(SDF_RPAREN, f);
    } else {
        no_alternative(p.tag, 2, f);
    }
}

void sdf_parser::edge(sdf_edge& e, const follow_set& f) {
    // The tags up to 5 are positions in the edge table of sdf_edge_suffix(); 6 keeps the digits as
    // text instead.
    switch (LA(1)) {
    case SDF_POSEDGE: e.tag = 0; break;
    case SDF_NEGEDGE: e.tag = 1; break;
    case SDF_0Z: e.tag = 2; break;
    case SDF_Z1: e.tag = 3; break;
    case SDF_1Z: e.tag = 4; break;
    case SDF_Z0: e.tag = 5; break;
    case SDF_NUMBER: e.tag = 6; break;
    default: no_alternative(e.tag, 7, f); return;
    }
    accept();
    if (e.tag == 6) e.number = sdf_token_text();
}

// Takes values as long as `(` follows, and at least one. How many are allowed is not checked here;
// transition_slots() decides what a given count means.
void sdf_parser::value_list(sdf_rvalue_list& l, const follow_set& f) {
    do {
        l.emplace_back();
        value(l.back(), with(f, {SDF_LPAREN}));
    } while (LA(1) == SDF_LPAREN);
}

void sdf_parser::value(sdf_rvalue& v, const follow_set& f) {
    // LA(1) is the `(`. (:5:) has its colon at LA(2), (5) closes at LA(3), and (-5) closes at
    // LA(4). The empty () must be recognised at LA(2) before LA(3) is looked at: when another `)`
    // follows, as in ()), LA(3) is also `)` and would make it a number.
    if (LA(2) == SDF_COLON) v.tag = 1;
    else if (LA(2) == SDF_RPAREN) v.tag = 2;
    else if (LA(3) == SDF_RPAREN) v.tag = 0;
    else if (LA(3) == SDF_COLON) v.tag = 1;
    else if (LA(4) == SDF_RPAREN) v.tag = 0;
    else if (LA(4) == SDF_COLON) v.tag = 1;
    else v.tag = 3;
    follow_set close = with(f, {SDF_RPAREN});
    sdf_match(SDF_LPAREN, with(f, {SDF_NUMBER, SDF_PLUS, SDF_MINUS, SDF_COLON, SDF_RPAREN}));
    if (v.tag == 0) number(v.number, close);
    else if (v.tag == 1) triple(v.triple, close);
    else if (v.tag == 3) no_alternative(v.tag, 3, close);
    sdf_match(SDF_RPAREN, f);
}

void sdf_parser::triple(sdf_triple& t, const follow_set& f) {
    follow_set numbers = with(f, {SDF_NUMBER, SDF_PLUS, SDF_MINUS});
    // Both colons are required, but the numbers around them may be missing independently. (1::3)
    // sets min to 1 and max to 3 and leaves typ absent, so a run that takes typical values does
    // not change the delay.
    if ((t.min_present = is_number_start(LA(1)))) number(t.min, with(f, {SDF_COLON}));
    sdf_match(SDF_COLON, with(numbers, {SDF_COLON}));
    if ((t.typ_present = is_number_start(LA(1)))) number(t.typ, with(f, {SDF_COLON}));
    sdf_match(SDF_COLON, numbers);
    if ((t.max_present = is_number_start(LA(1)))) number(t.max, f);
}

void sdf_parser::number(sdf_number& n, const follow_set& f) {
    if (LA(1) == SDF_PLUS || LA(1) == SDF_MINUS) {
        // The sign is kept apart and the text stays unsigned, so whoever converts the text must
        // apply the sign, as sdf_store_value() does.
        n.sign_present = true;
        n.sign = LA(1) == SDF_MINUS ? 1 : 0;
        accept();
    }
    n.text = matched_text(SDF_NUMBER, f);
    // Kept for errors that are found only when the value is used, such as a delay out of range.
    n.line = line_;
}

// A possibly signed number as one text ("-3").
std::string sdf_parser::signed_number_text(const follow_set& f) {
    sdf_number n;
    number(n, f);
    // A plus sign is dropped, so +3 and 3 give the same text.
    return n.sign_present && n.sign == 1 ? "-" + n.text : n.text;
}

void sdf_parser::tc_spec(sdf_tc_spec& t, const follow_set& f) {
    int32_t kind = LA(2);
    // Relies on the token codes of the timing checks running without a gap from SDF_SETUP to
    // SDF_NOCHANGE, and those of the constraints from SDF_PATHCONTRAINT to SDF_SKEWCONTRAINT.
    if (kind >= SDF_SETUP && kind <= SDF_NOCHANGE) {
        t.tag = 0;
        tchk(t.check, f);
    } else if (kind >= SDF_PATHCONTRAINT && kind <= SDF_SKEWCONTRAINT) {
        t.tag = 1;
        constraint(t.constraint, f);
    } else {
        no_alternative(t.tag, 2, f);
    }
}

void sdf_parser::tchk(sdf_tchk& t, const follow_set& f) {
    int32_t kind = LA(2);
    // The tag is the distance from SDF_SETUP, so reordering those tokens changes the meaning of
    // the tags.
    t.tag = kind - SDF_SETUP;
    // Width and period concern a single port, and only SETUPHOLD and NOCHANGE carry two limits.
    // These two flags drive both the steps below and their follow sets.
    bool two_ports = kind != SDF_WIDTH && kind != SDF_PERIOD;
    bool two_values = kind == SDF_SETUPHOLD || kind == SDF_NOCHANGE;
    open_entry(kind, f, {SDF_NAME, SDF_LPAREN});
    port_tchk(t.first_port, with(f, {SDF_NAME, SDF_LPAREN}));
    if (two_ports) port_tchk(t.second_port, with(f, {SDF_LPAREN}));
    value(t.first_value, with(f, {two_values ? SDF_LPAREN : SDF_RPAREN}));
    if (two_values) value(t.second_value, with(f, {SDF_RPAREN}));
    sdf_match(SDF_RPAREN, f);
}

void sdf_parser::port_tchk(sdf_port_tchk& p, const follow_set& f) {
    // A plain name or an edge behind the `(`, as in (posedge clk), is an ordinary port
    // specification. With COND in that place the specification is wrapped in a further pair of
    // parentheses and preceded by a condition.
    if (LA(1) == SDF_NAME || is_edge(LA(2))) {
        p.tag = 0;
        port_spec(p.port_spec, f);
    } else if (LA(2) == SDF_COND) {
        p.tag = 1;
        open_entry(SDF_COND, f, {SDF_NAME, SDF_NOT, SDF_TILDE});
        tchk_condition(p.condition, with(f, {SDF_NAME, SDF_LPAREN}));
        port_spec(p.port_spec, with(f, {SDF_RPAREN}));
        sdf_match(SDF_RPAREN, f);
    } else {
        no_alternative(p.tag, 2, f);
    }
}

void sdf_parser::tchk_condition(sdf_tchk_cond& c, const follow_set& f) {
    if (LA(1) == SDF_NOT || LA(1) == SDF_TILDE) {
        c.tag = 1;
        c.inversion = LA(1) == SDF_NOT ? 0 : 1;
        accept();
        scalar_port(c.port, f);
        return;
    }
    // Looks past the port for a comparison. In en == 1 the operator is LA(2); in en[3] == 1 the
    // index moves it to LA(5), and in en[-3] == 1 to LA(6). Found at none of these places, the
    // condition is the port alone.
    if (!is_equality(LA(2)) && !is_equality(LA(5)) && !is_equality(LA(6))) {
        c.tag = 0;
        scalar_port(c.port, f);
        return;
    }
    c.tag = 2;
    scalar_port(c.port, with(f, {SDF_EQ, SDF_EQ3, SDF_NE, SDF_NE3}));
    if (is_equality(LA(1))) {
        c.comparison = LA(1) - SDF_EQ;
        accept();
    } else {
        // Reached when the operator seen in advance does not follow the port after all. Matching
        // SDF_EQ reports this and skips to a token that can start the constant.
        sdf_match(SDF_EQ, with(f, {SDF_NUMBER, SDF_b0, SDF_b1, SDF_B0, SDF_B1}));
    }
    constant(c.constant, f);
}

void sdf_parser::scalar_port(sdf_scalar_port& p, const follow_set& f) {
    name(p.name, with(f, {SDF_LBRACKET}));
    if (LA(1) == SDF_LBRACKET) {
        p.index_present = true;
        accept();
        // The index is kept as text with a possible minus sign, and goes into generic names in
        // that form.
        p.index = signed_number_text(with(f, {SDF_RBRACKET}));
        sdf_match(SDF_RBRACKET, f);
    }
}

void sdf_parser::constant(sdf_constant& c, const follow_set& f) {
    if (LA(1) == SDF_NUMBER) {
        c.tag = 0;
        accept();
        c.number = sdf_token_text();
        // A sized constant such as 1'b0 arrives as two tokens, a number and a scalar constant.
        // Both are kept under tag 0, with scalar_present set.
        if (is_scalar_constant(LA(1))) {
            c.scalar_present = true;
            c.scalar = LA(1) - SDF_b0;
            accept();
        }
    } else if (is_scalar_constant(LA(1))) {
        c.tag = 1;
        c.scalar = LA(1) - SDF_b0;
        accept();
    } else {
        no_alternative(c.tag, 2, f);
    }
}

void sdf_parser::constraint(sdf_constraint& c, const follow_set& f) {
    int32_t kind = LA(2);
    c.tag = kind - SDF_PATHCONTRAINT;
    follow_set ports = with(f, {SDF_NAME, SDF_LPAREN});
    follow_set close = with(f, {SDF_RPAREN});
    open_entry(kind, f, {SDF_NAME, SDF_LPAREN});
    switch (kind) {
    case SDF_PATHCONTRAINT:
        c.ports.resize(2);
        port_instance(c.ports[0], ports);
        port_instance(c.ports[1], ports);
        // At least two ports were read above. Values also begin with `(`, so a further port is
        // accepted only as a name or with INSTANCE behind the parenthesis.
        while (LA(1) == SDF_NAME || (LA(1) == SDF_LPAREN && LA(2) == SDF_INSTANCE)) {
            c.ports.emplace_back();
            port_instance(c.ports.back(), ports);
        }
        value(c.first_value, with(f, {SDF_LPAREN}));
        c.second_present = true;
        value(c.second_value, close);
        break;
    case SDF_SUM:
    case SDF_DIFF: {
        c.pairs.resize(2);
        path_pair(c.pairs[0], with(f, {SDF_LPAREN}));
        path_pair(c.pairs[1], with(f, {SDF_LPAREN}));
        // Pairs and values both begin with `(`. A name or another `(` behind it means a pair; a
        // number, a colon or `)` means a value.
        auto pair_follows = [&] {
            int32_t t = LA(2);
            return LA(1) == SDF_LPAREN && (t == SDF_LPAREN || t == SDF_NAME || t == SDF_Z0 || t == SDF_Z1);
        };
        // Only SUM may list more than two pairs.
        while (kind == SDF_SUM && pair_follows()) {
            c.pairs.emplace_back();
            path_pair(c.pairs.back(), with(f, {SDF_LPAREN}));
        }
        value(c.first_value, with(close, {SDF_LPAREN}));
        int32_t t = LA(2);
        bool value_follows = t == SDF_RPAREN || t == SDF_COLON || is_number_start(t);
        // For DIFF whatever opens with `(` here is read as the second value, so a malformed one is
        // reported by value(). For SUM it must look like a value first.
        if (LA(1) == SDF_LPAREN && (kind == SDF_DIFF || value_follows)) {
            c.second_present = true;
            value(c.second_value, close);
        }
        break;
    }
    default:  // SDF_SKEWCONTRAINT
        port_spec(c.port_spec, with(f, {SDF_LPAREN}));
        value(c.first_value, close);
        break;
    }
    sdf_match(SDF_RPAREN, f);
}

void sdf_parser::path_pair(sdf_path_pair& p, const follow_set& f) {
    sdf_match(SDF_LPAREN, with(f, {SDF_NAME, SDF_LPAREN}));
    port_instance(p.first, with(f, {SDF_NAME, SDF_LPAREN}));
    port_instance(p.second, with(f, {SDF_RPAREN}));
    sdf_match(SDF_RPAREN, f);
}

// Operators are kept as a flat list in source order, without precedence: a && b || c becomes a
// followed by the steps (&&, b) and (||, c). That is enough for sdf_condition_suffix(), which only
// writes them out in order.
void sdf_parser::condition(sdf_cond_expr& c, const follow_set& f) {
    follow_set steps = f;
    // With the infix operators in the follow set, an error inside one operand can stop at the next
    // operator, and the loop below goes on from there.
    for (int32_t code = 0; code < SDF_TOKEN_COUNT; ++code)
        if (is_infix_operator(code)) steps.set(code);
    expression(c.first, steps);
    while (is_infix_operator(LA(1))) {
        sdf_cond_step step;
        step.op = infix_code(LA(1));
        accept();
        expression(step.operand, steps);
        c.steps.push_back(std::move(step));
    }
}

void sdf_parser::expression(sdf_expr& e, const follow_set& f) {
    // Parentheses, braces and selections all nest through this method, so one counter limits them
    // together. The return comes before the increment, which keeps the count balanced with the
    // decrement at the end.
    if (depth_ >= max_expression_depth) {
        sdf_resync(f);
        return;
    }
    ++depth_;
    int32_t op = unary_code(LA(1));
    if (op >= 0) {
        e.operand.operator_present = true;
        e.operand.op = op;
        accept();
    }
    primary(e.operand.primary, with(f, {SDF_QUESTION}));
    // The selection belongs to the operand just read: in a && b ? c : d, the step after a holds b
    // ? c : d. Both branches are single expressions, so an infix operator inside one has to be in
    // parentheses.
    if (LA(1) == SDF_QUESTION) {
        e.selection_present = true;
        accept();
        e.then_operand = std::make_shared<sdf_expr>();
        e.else_operand = std::make_shared<sdf_expr>();
        expression(*e.then_operand, with(f, {SDF_COLON}));
        sdf_match(SDF_COLON, f);
        expression(*e.else_operand, f);
    }
    --depth_;
}

void sdf_parser::primary(sdf_primary& p, const follow_set& f) {
    int32_t t = LA(1);
    if (t == SDF_NAME) {
        p.tag = 0;
        port_ref(p.port_ref, f);
    } else if (t == SDF_NUMBER || is_scalar_constant(t)) {
        p.tag = 1;
        constant(p.constant, f);
    } else if (t == SDF_LPAREN) {
        // Parentheses lead back to condition(), so a full chain of infix operators may stand
        // inside them.
        p.tag = 2;
        accept();
        p.condition = std::make_shared<sdf_cond_expr>();
        condition(*p.condition, with(f, {SDF_RPAREN}));
        sdf_match(SDF_RPAREN, f);
    } else if (t == SDF_LBRACE) {
        p.tag = 3;
        concat(p.concat, f);
    } else {
        no_alternative(p.tag, 4, f);
    }
}

void sdf_parser::port_ref(sdf_port_ref& p, const follow_set& f) {
    // Only a range such as d[7:0] takes this branch: its colon is LA(4), or LA(5) when the left
    // bound has a sign. A plain name or a single index goes to scalar_port().
    if (LA(2) == SDF_LBRACKET && (LA(4) == SDF_COLON || LA(5) == SDF_COLON)) {
        p.tag = 1;
        name(p.name, with(f, {SDF_LBRACKET}));
        sdf_match(SDF_LBRACKET, with(f, {SDF_NUMBER, SDF_PLUS, SDF_MINUS}));
        p.left = signed_number_text(with(f, {SDF_COLON}));
        sdf_match(SDF_COLON, with(f, {SDF_NUMBER, SDF_PLUS, SDF_MINUS}));
        p.right = signed_number_text(with(f, {SDF_RBRACKET}));
        sdf_match(SDF_RBRACKET, f);
    } else {
        p.tag = 0;
        scalar_port(p.scalar, f);
    }
}

// Holds up to three operands: {a b, c} fills first, second and third. A third is looked for only
// after a second, and the comma only in front of the third.
void sdf_parser::concat(sdf_concat& c, const follow_set& f) {
    auto starts_expression = [&] {
        int32_t t = LA(1);
        // A unary operator counts as a start, so {a -b} is read as two operands and not as a
        // subtraction.
        return unary_code(t) >= 0 || t == SDF_NAME || t == SDF_NUMBER || is_scalar_constant(t) ||
               t == SDF_LPAREN || t == SDF_LBRACE;
    };
    follow_set close = with(f, {SDF_RBRACE});
    follow_set starts = with(close, {SDF_NAME, SDF_NUMBER, SDF_LPAREN, SDF_LBRACE});
    sdf_match(SDF_LBRACE, starts);
    c.first = std::make_shared<sdf_expr>();
    expression(*c.first, starts);
    if (starts_expression()) {
        c.rest_present = true;
        c.second = std::make_shared<sdf_expr>();
        expression(*c.second, with(close, {SDF_COMMA}));
        if (LA(1) == SDF_COMMA) {
            c.comma_present = true;
            accept();
            c.third = std::make_shared<sdf_expr>();
            expression(*c.third, close);
        }
    }
    sdf_match(SDF_RBRACE, f);
}

std::unique_ptr<sdf_delayfile> parse(std::string text) {
    // The keywords are entered before any token is scanned; scanning starts only with the first
    // look ahead in delay_file().
    init_sdf_keywords();
    auto file = std::make_unique<sdf_delayfile>();
    sdf_parser parser(std::move(text));
    // Only the end of the file may follow the outermost production. The tree is returned after
    // syntax errors too, filled as far as parsing got, so a result does not mean that the input
    // was correct.
    parser.delay_file(*file, follow_set().set(SDF_EOF));
    return file;
}

}  // namespace

std::unique_ptr<sdf_delayfile> parse_sdf_text(const std::string& text) { return parse(text); }

std::unique_ptr<sdf_delayfile> Readsdf(const char* file_name) {
    // Binary mode hands the bytes to the scanner unchanged on platforms whose text mode would
    // translate line ends.
    FILE* f = open_lib_file(file_name, "rb");
    if (!f) fatal_error("C0142 : Could not open SDF file");
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    fclose(f);
    return parse(std::move(text));
}
