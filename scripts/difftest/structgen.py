"""Seeded generator of random, valid and deterministic VHDL-93 designs of
several units over several design files and libraries.

A design is a package with its body in a file of its own (in library lib2
or in work), entities of the kinds engineers write (registers, counters,
combinational units, record units, tri-state drivers, delay lines,
monitors of signal attributes, state machines, memories, units of
unresolved ports and wrappers of nested generates), each in a file of
its own or with its architecture in another file, and a test bench `tb`
that drives their inputs step by step and reports their outputs; a
configuration declaration may be the top.
Every instance reports under its own tag ("f3.p:" for the process of
instance 3, given to it by generic), the test bench's processes under
"f0.x:", so the runner compares the reports process by process.

Values are kept in range by construction: an integer port's range holds
every value driven into it, vectors are sized by the generics of their
unit, and no two processes race for one value in a delta cycle (the
stimulus changes inputs half a clock period away from the clock edges).

Kinds name the binding of the instances; features name the constructs a
design uses only when they are enabled (see FEATURES); the elaboration
mode features run the design's elaboration with -D1, -D1 -fn or -D0 -fn.
"""

import random

KINDS = {
    "component": "instances of components bound by default to the entity of their name",
    "entity": "instances of entities named with their architecture",
    "configured": "instances of components bound by configuration specifications in the test bench",
    "configuration": "a configuration declaration as the top, binding the test bench's components",
}

FEATURES = {
    "pkg_lib2": "the package and its body in library lib2 instead of work",
    "arch_split": "an architecture in another design file than its entity",
    "latest_arch": "an entity with two architectures in files analysed one after the other, bound by default",
    "generic_width": "vector ports sized by an integer generic",
    "generic_string": "a string generic giving an instance its report tag",
    "generic_time": "time generics for delays and attribute parameters",
    "generic_expr": "generic map actuals that are expressions and function calls",
    "range_port": "integer ports of ranges read from generics",
    "record_port": "ports of a record type",
    "buffer_port": "buffer ports read inside their unit",
    "inout_port": "inout ports on resolved buses driven by several units and 'Z'",
    "port_slice": "slices of larger signals as port actuals",
    "port_element": "elements of vectors as actuals and formals associated element by element",
    "port_nested": "slices of slices and elements of slices as port actuals",
    "unresolved_port": "a unit with bit_vector, bit and integer ports of every mode on whole signals, slices and record elements",
    "port_open": "out ports left open",
    "port_default": "in ports with defaults left unassociated or open",
    "port_literal": "in ports associated with literals and type conversions",
    "port_convert": "in ports associated through a conversion function of the package",
    "rename": "components whose generic and port names differ from their entity's, renamed by the binding",
    "block_region": "instances inside block statements under one repeated label, bound by the block's own binding clause",
    "generate": "nested for and if generates with local signals and instances",
    "guarded": "guarded blocks with a level guard",
    "guard_edge": "guarded blocks whose guard reads 'event or 'stable of the clock",
    "disconnect": "guarded signals of kind bus with a disconnection specification",
    "signal_param": "procedures of the package with signal parameters",
    "port_attrs": "'event, 'last_value, 'last_event, 'last_active, 'active, 'stable, 'quiet, 'transaction of ports",
    "signal_attrs": "the same attributes of the test bench's signals",
    "delayed_attr": "'delayed of ports and signals (with port_attrs or signal_attrs)",
    "delays": "transport and inertial (with reject) delays",
    "postponed": "postponed processes",
    "reject": "inertial delays with a reject limit",
    "nested_config": "instances of one entity whose for generates (all iterations or by index), if generates and blocks the configuration declaration configures each its own way",
    "nested_config_decl": "the same configured by configuration declarations of the inner entity that the bench's bindings name",
    "record_elements": "a port of an array of records associated sub-element by sub-element (li(0).en => e, li(0).c => c, li(1) => l)",
    "late_entity": "an entity (with its architecture) analysed after the bench that instantiates its component, bound by default when elaborated",
    "binding_generic_expr": "binding generic maps (of a configuration specification, or of the configuration declaration in its file) "
                            "with expressions and calls of a package function over the component's generics, package constants and a "
                            "deferred constant of the package, and one component generic bound to two entity generics",
    "resolved_subtype": "a resolved integer subtype declared in the package (its resolution function in the body's file), "
                        "perhaps a signal of it driven by two processes",
    "mode_d1": "elaboration with -D1 (shared bodies)",
    "mode_d1_fn": "elaboration with -D1 -fn",
    "mode_d0_fn": "elaboration with -D0 -fn",
    "mode_d0": "elaboration with -D0 (shared bodies bound to their instances' blocks)",
}

ALL = list(KINDS) + list(FEATURES)
MODES = {"mode_d1": ["-D1"], "mode_d1_fn": ["-D1", "-fn"], "mode_d0_fn": ["-D0", "-fn"], "mode_d0": ["-D0"]}

# the vector type of each scalar type of bits, and back
VECTOR_OF = {"sl": "slv", "bit": "bv"}
ELEMENT_OF = {v: k for k, v in VECTOR_OF.items()}

PERIOD = 10  # ns; inputs change at multiples of the period, the clock rises half a period later
IEEE = ["library ieee;", "use ieee.std_logic_1164.all;", "use ieee.numeric_std.all;"]


class Design:
    """The files of a design (library, file name, text) in the order to
    analyse them, the unit to elaborate, the elaborator's options and the
    (tag, kind, features used) of its instances."""

    def __init__(self, files, top, options, fragments, std="93"):
        self.files, self.top, self.options, self.fragments = files, top, options, fragments
        self.std = std


# -- value types of ports and signals ------------------------------------------
def vtype(kind, w=0, lo=0, hi=0):
    """A value type: its kind (sl, slv, uns, int, rec, state, bool; bit,
    bv, bva for bit_vector(0 to w - 1), urec), the width of a vector, the
    range of an integer's values (declared as a plain integer when w is 1
    or the range is None)."""
    return (kind, w, lo, hi)


def type_text(t):
    kind, w, lo, hi = t
    return {"sl": "std_logic", "slv": "std_logic_vector(%d downto 0)" % (w - 1),
            "uns": "unsigned(%d downto 0)" % (w - 1), "int": "integer" if lo is None or w else "integer range %d to %d" % (lo, hi),
            "rec": "pair_t", "state": "state_t", "bool": "boolean", "bit": "bit",
            "bv": "bit_vector(%d downto 0)" % (w - 1), "bva": "bit_vector(0 to %d)" % (w - 1), "urec": "urec_t"}[kind]


def image(t, name):
    kind = t[0]
    if kind == "int":
        return "integer'image(%s)" % name
    if kind == "state":
        return "state_t'image(%s)" % name
    if kind == "bool":
        return "boolean'image(%s)" % name
    if kind == "uns":
        return "img(std_logic_vector(%s))" % name
    return "img(%s)" % name


class Unit:
    """An entity: its generics (name, type, default), ports (name, mode,
    formal type text, value type for given generic values, default) and
    its architectures' text."""

    def __init__(self, name):
        self.name = name
        self.generics = []
        self.ports = []
        self.archs = []          # (architecture name, declarations, statements)
        self.uses_components = []  # entities instantiated inside


class Gen:
    def __init__(self, seed, enabled):
        self.seed = seed
        self.r = random.Random("%s:structure" % seed)
        self.enabled = set(enabled)
        self.design_used = set()
        self.conv_in_used = False  # the package's conversion function
        self.kind = self.r.choice([k for k in KINDS if k in self.enabled])
        self.lib = "work"
        self.instances = []      # (index, unit, generic values, actuals, binding, used)
        self.units = {}
        self.bench_decls, self.bench_stmts, self.stim = [], [], []
        self.fragments = []

    def on(self, feature, p=1.0, used=None):
        if feature in self.enabled and self.r.random() < p:
            (self.design_used if used is None else used).add(feature)
            return True
        return False

    def bits(self, w):
        return "".join(self.r.choice("01") for _ in range(w))

    def value(self, t):
        kind, w, lo, hi = t
        r = self.r
        if kind == "sl":
            return "'%s'" % r.choice("01")
        if kind in ("slv", "bv", "bva"):
            return '"%s"' % self.bits(w)
        if kind == "bit":
            return "'%s'" % r.choice("01")
        if kind == "uns":
            return 'unsigned\'("%s")' % self.bits(w)
        if kind == "int":
            return str(r.randint(-50, 50) if lo is None else r.randint(lo, hi))
        if kind == "rec":
            return "(n => %d, v => \"%s\", s => %s)" % (r.randint(0, 50), self.bits(4),
                                                        r.choice(["idle", "run", "hold", "done"]))
        if kind == "state":
            return r.choice(["idle", "run", "hold", "done"])
        return r.choice(["true", "false"])

    # -- the package --------------------------------------------------------
    def package(self):
        """The package's library and constants, drawn before the units."""
        self.lib = "lib2" if self.on("pkg_lib2", 0.6) else "work"
        self.k0, self.mix_k = self.r.randint(1, 9), self.r.randint(2, 7)
        self.lanes = self.on("record_elements", 0.5)
        self.gexp = self.kind in ("configured", "configuration") and self.on("binding_generic_expr", 0.6)
        self.resolved = self.on("resolved_subtype", 0.4)

    def package_files(self):
        """The package and its body; the declarations for bit values only
        where a unit has ports of them."""
        bits_decl, bits_body = [], []
        conv_decl, conv_body = [], []
        if self.conv_in_used:
            conv_decl += ["  function conv_in(x : unsigned) return std_logic_vector;"]
            conv_body += ["  function conv_in(x : unsigned) return std_logic_vector is",
                          "    variable r : std_logic_vector(x'length - 1 downto 0);",
                          "  begin",
                          "    r := std_logic_vector(x);",
                          "    return r;",
                          "  end function;"]

        if "ubit" in self.units:
            bits_decl = ["  type urec_t is record",
                         "    n : integer;",
                         "    v : bit_vector(%d downto 0);" % (self.units["ubit"][1]["W"] - 1),
                         "  end record;",
                         "  function img(v : bit_vector) return string;",
                         "  function img(v : bit) return string;",
                         "  function img(v : urec_t) return string;"]
            bits_body = ["  function img(v : bit_vector) return string is",
                         "  begin",
                         "    return img(to_stdlogicvector(v));",
                         "  end function;",
                         "  function img(v : bit) return string is",
                         "  begin",
                         "    return img(to_stdulogic(v));",
                         "  end function;",
                         "  function img(v : urec_t) return string is",
                         "  begin",
                         "    return \"(\" & integer'image(v.n) & \",\" & img(v.v) & \")\";",
                         "  end function;"]
        decl = IEEE + ["package pk is",
                       "  type state_t is (idle, run, hold, done);",
                       "  type pair_t is record",
                       "    n : integer;",
                       "    v : std_logic_vector(3 downto 0);",
                       "    s : state_t;",
                       "  end record;",
                       "  constant K0 : integer := %d;" % self.k0,
                       "  function mix(a : integer; b : integer) return integer;",
                       "  function img(v : std_logic_vector) return string;",
                       "  function img(v : std_logic) return string;",
                       "  function img(v : pair_t) return string;",
                       "  procedure drive(signal s : out std_logic_vector; v : integer);",
                       "  procedure show(signal s : in std_logic; constant tag : string);"] + bits_decl + conv_decl + (
                       ["  type lane_t is record", "    en : std_logic;", "    c : integer;", "  end record;",
                        "  type lane_arr is array (natural range <>) of lane_t;"] if self.lanes else []) + (
                       ["  constant KD : integer;"] if self.gexp else []) + (
                       ["  type int_vec is array (natural range <>) of integer;",
                        "  function rsum(v : int_vec) return integer;",
                        "  subtype rint is rsum integer;"] if self.resolved else []) + [
                       "end package;"]
        body = IEEE + ["package body pk is",
                       "  type chars_t is array (std_ulogic) of character;",
                       "  constant chars : chars_t := ('U', 'X', '0', '1', 'Z', 'W', 'L', 'H', '-');",
                       "  function mix(a : integer; b : integer) return integer is",
                       "  begin",
                       "    return (a * %d + b + K0) mod 97;" % self.mix_k,
                       "  end function;",
                       "  function img(v : std_logic_vector) return string is",
                       "    variable r : string(1 to v'length);",
                       "    variable k : integer := 1;",
                       "  begin",
                       "    for i in v'range loop",
                       "      r(k) := chars(v(i));",
                       "      k := k + 1;",
                       "    end loop;",
                       "    return r;",
                       "  end function;",
                       "  function img(v : std_logic) return string is",
                       "    variable r : string(1 to 1);",
                       "  begin",
                       "    r(1) := chars(v);",
                       "    return r;",
                       "  end function;",
                       "  function img(v : pair_t) return string is",
                       "  begin",
                       "    return \"(\" & integer'image(v.n) & \",\" & img(v.v) & \",\" & state_t'image(v.s) & \")\";",
                       "  end function;",
                       "  procedure drive(signal s : out std_logic_vector; v : integer) is",
                       "  begin",
                       "    s <= std_logic_vector(to_unsigned(v mod 2 ** s'length, s'length));",
                       "  end procedure;",
                       "  procedure show(signal s : in std_logic; constant tag : string) is",
                       "  begin",
                       "    report tag & \": s=\" & img(s) & \" last=\" & img(s'last_value) & \" ev=\" & boolean'image(s'event);",
                       "  end procedure;"] + bits_body + conv_body + (
                       ["  constant KD : integer := mix(3, 4);"] if self.gexp else []) + (
                       ["  function rsum(v : int_vec) return integer is",
                        "    variable t : integer := 0;",
                        "  begin",
                        "    for i in v'range loop",
                        "      t := t + v(i);",
                        "    end loop;",
                        "    return t;",
                        "  end function;"] if self.resolved else []) + [
                       "end package body;"]
        return [(self.lib, "pk.vhd", "\n".join(decl) + "\n"), (self.lib, "pk_body.vhd", "\n".join(body) + "\n")]

    def context(self):
        out = list(IEEE)
        if self.lib != "work":
            out.append("library %s;" % self.lib)
        out.append("use %s.pk.all;" % self.lib)
        return out

    # -- units ----------------------------------------------------------------
    def tag_generic(self, u, used):
        """Each unit reports under a tag made from its ID, or given as a
        string generic."""
        u.generics.append(("ID", "integer", None))
        if self.on("generic_string", 0.7, used):
            u.generics.append(("TAG", "string", '"f0"'))
            u.tag_decl = []
        else:
            u.tag_decl = ['constant TAG : string := "f" & integer\'image(ID);']

    def width(self, used):
        if self.on("generic_width", 0.8, used):
            return self.r.choice([1, 2, 3, 4, 5, 8]), True
        return 4, False

    def delay_generic(self, u, name, used, lo=1, hi=4):
        """A time generic, or a constant of the architecture."""
        d = self.r.randint(lo, hi)
        if self.on("generic_time", 0.7, used):
            u.generics.append((name, "time", "%d ns" % self.r.randint(lo, hi)))
            return d, []
        return None, ["constant %s : time := %d ns;" % (name, d)]

    def unit_reg(self, used):
        u = Unit("reg")
        self.tag_generic(u, used)
        w, gw = self.width(used)
        u.generics.append(("W", "integer", "4" if gw else None))
        td, tdecl = self.delay_generic(u, "TD", used, 1, 3)
        vec = "std_logic_vector(W - 1 downto 0)"
        u.ports = [("clk", "in", "std_logic", lambda g: vtype("sl"), None),
                   ("d", "in", vec, lambda g: vtype("slv", g["W"]), None),
                   ("en", "in", "std_logic", lambda g: vtype("sl"), "'1'"),
                   ("q", "out", vec, lambda g: vtype("slv", g["W"]), "(others => '0')")]
        stmts = []
        if self.on("buffer_port", 0.5, used):
            u.ports.append(("qn", "buffer", vec, lambda g: vtype("slv", g["W"]), "(others => '1')"))
            extra = ' & " qn=" & img(qn)'
            assign = "qn <= not d;"
        else:
            extra, assign = "", ""
        stmts += ["p: process (clk)",
                  "begin",
                  "  if rising_edge(clk) then",
                  "    if en = '1' then",
                  "      q <= d after TD;",
                  "      " + assign,
                  "    end if;",
                  '    report TAG & ".p: d=" & img(d) & " en=" & img(en)%s;' % extra,
                  "  end if;",
                  "end process;"]
        u.archs = [("rtl", u.tag_decl + tdecl, stmts)]
        return u, {"W": w}

    def unit_cnt(self, used):
        u = Unit("cnt")
        self.tag_generic(u, used)
        maxv = self.r.randint(3, 12)
        step = self.r.randint(1, 3)
        u.generics += [("MAXV", "integer", "9"), ("STEP", "integer", "1")]
        # the actual of a ranged port has the port's range: the reference
        # simulator asks for it
        ranged = self.on("range_port", 0.8, used)
        extra = self.r.randint(1, 4) if ranged and self.r.random() < 0.5 else 0
        vt = "integer range 0 to MAXV%s" % (" + %d" % extra if extra else "") if ranged else "integer"
        if not ranged:
            extra = 6
        u.ports = [("clk", "in", "std_logic", lambda g: vtype("sl"), None),
                   ("rst", "in", "std_logic", lambda g: vtype("sl"), "'0'"),
                   ("val", "out", vt, lambda g: vtype("int", 0 if ranged else 1, 0, g["MAXV"] + extra), None),
                   ("hit", "out", "boolean", lambda g: vtype("bool"), "false")]
        total = self.on("buffer_port", 0.5, used)
        if total:
            u.ports.append(("total", "buffer", "integer", lambda g: vtype("int", 0, None, None), "0"))
        stmts = ["p: process (clk, rst)",
                 "  variable c : integer range 0 to MAXV := 0;",
                 "begin",
                 "  if rst = '1' then",
                 "    c := 0;",
                 "  elsif rising_edge(clk) then",
                 "    if c + STEP > MAXV then",
                 "      c := 0;",
                 "      hit <= true;",
                 "    else",
                 "      c := c + STEP;",
                 "      hit <= false;",
                 "    end if;"]
        if total:
            stmts += ["    total <= total + 1;"]
        stmts += ["  end if;",
                  "  val <= c;",
                  '  report TAG & ".p: c=" & integer\'image(c)%s;' % (' & " total=" & integer\'image(total)' if total else ""),
                  "end process;"]
        u.archs = [("rtl", u.tag_decl, stmts)]
        return u, {"MAXV": maxv, "STEP": step}

    def unit_cmb(self, used):
        u = Unit("cmb")
        self.tag_generic(u, used)
        w, gw = self.width(used)
        u.generics += [("W", "integer", "4" if gw else None), ("K", "integer", "2")]
        vec = "std_logic_vector(W - 1 downto 0)"
        u.ports = [("a", "in", vec, lambda g: vtype("slv", g["W"]), None),
                   ("b", "in", vec, lambda g: vtype("slv", g["W"]), "(others => '0')"),
                   ("c", "in", "integer range 0 to 15", lambda g: vtype("int", 0, 0, 15), "3"),
                   ("y", "out", vec, lambda g: vtype("slv", g["W"]), None),
                   ("s", "out", "integer", lambda g: vtype("int", 0, None, None), "0")]
        op = self.r.choice(["xor", "and", "or", "nand"])
        stmts = ["y <= (a %s b) when c > K else (a and not b);" % op,
                 "s <= mix(to_integer(unsigned(a)), c);",
                 "p: process (a, b, c)",
                 "begin",
                 '  report TAG & ".p: a=" & img(a) & " b=" & img(b) & " c=" & integer\'image(c) & " m=" & integer\'image(mix(c, K));',
                 "end process;"]
        u.archs = [("rtl", u.tag_decl, stmts)]
        return u, {"W": w, "K": self.r.randint(0, 15)}

    def unit_rec(self, used):
        u = Unit("recu")
        self.tag_generic(u, used)
        u.ports = [("r_in", "in", "pair_t", lambda g: vtype("rec"), None),
                   ("r_out", "out", "pair_t", lambda g: vtype("rec"), None),
                   ("n_out", "out", "integer", lambda g: vtype("int", 0, None, None), "0")]
        stmts = ["p: process (r_in)",
                 "begin",
                 "  r_out.n <= r_in.n + ID;",
                 "  r_out.v <= not r_in.v;",
                 "  if r_in.s = done then r_out.s <= idle; else r_out.s <= state_t'succ(r_in.s); end if;",
                 "  n_out <= r_in.n * 2;",
                 '  report TAG & ".p: r=" & img(r_in);',
                 "end process;"]
        u.archs = [("rtl", u.tag_decl, stmts)]
        return u, {}

    def unit_tri(self, used):
        u = Unit("tri")
        self.tag_generic(u, used)
        u.generics.append(("W", "integer", None))
        vec = "std_logic_vector(W - 1 downto 0)"
        u.ports = [("en", "in", "std_logic", lambda g: vtype("sl"), None),
                   ("d", "in", vec, lambda g: vtype("slv", g["W"]), None),
                   ("bus_io", "inout", vec, lambda g: vtype("slv", g["W"]), None)]
        stmts = ["bus_io <= d when en = '1' else (others => 'Z');",
                 "p: process (bus_io)",
                 "begin",
                 '  report TAG & ".p: bus=" & img(bus_io);',
                 "end process;"]
        u.archs = [("rtl", u.tag_decl, stmts)]
        return u, {}

    def unit_dly(self, used):
        u = Unit("dly")
        self.tag_generic(u, used)
        _, d1 = self.delay_generic(u, "TD", used, 1, 4)
        _, d2 = self.delay_generic(u, "TI", used, 2, 5)
        u.ports = [("a", "in", "std_logic", lambda g: vtype("sl"), None),
                   ("yt", "out", "std_logic", lambda g: vtype("sl"), "'0'"),
                   ("yi", "out", "std_logic", lambda g: vtype("sl"), "'0'")]
        if self.on("reject", 0.5, used):
            inertial = "yi <= reject 1 ns inertial a after TI;"
        else:
            inertial = "yi <= a after TI;"
        stmts = ["yt <= transport a after TD;", inertial,
                 "p: process (a)",
                 "begin",
                 '  report TAG & ".p: a=" & img(a);',
                 "end process;"]
        u.archs = [("rtl", u.tag_decl + d1 + d2, stmts)]
        return u, {}

    def unit_mon(self, used):
        """A monitor of the attributes of its ports."""
        u = Unit("mon")
        self.tag_generic(u, used)
        w, gw = self.width(used)
        u.generics.append(("W", "integer", "4" if gw else None))
        _, tdecl = self.delay_generic(u, "T", used, 1, 6)
        vec = "std_logic_vector(W - 1 downto 0)"
        u.ports = [("s", "in", vec, lambda g: vtype("slv", g["W"]), None),
                   ("b", "in", "std_logic", lambda g: vtype("sl"), None)]
        used.add("port_attrs")
        stmts = ["p: process (s, b)",
                 "begin",
                 '  report TAG & ".p: s=" & img(s) & " ev=" & boolean\'image(s\'event) & " last=" & img(s\'last_value)'
                 ' & " b=" & img(b) & " bl=" & img(b\'last_value) & " bev=" & boolean\'image(b\'event)'
                 ' & " act=" & boolean\'image(s\'active);',
                 "end process;",
                 "tx <= s'transaction;"]
        stmts += transaction_counter(".t", "TAG & \"")
        delayed = self.on("delayed_attr", 0.6, used)
        if delayed:
            stmts += ["bd <= b'delayed(T);"]
        stmts += ["q: process (b%s)" % (", bd" if delayed else ""),
                  "begin",
                  '  report TAG & ".q: st=" & boolean\'image(b\'stable(T)) & " qu=" & boolean\'image(s\'quiet(T))'
                  ' & " recent=" & boolean\'image(b\'last_event < T)'
                  ' & " lact=" & boolean\'image(b\'last_active < T)%s;' % (' & " dl=" & img(bd)' if delayed else ""),
                  "end process;"]
        u.archs = [("rtl", u.tag_decl + tdecl + ["signal bd : std_logic;", "signal tx : bit;"], stmts)]
        return u, {"W": w}

    def unit_fsm(self, used):
        u = Unit("fsm")
        self.tag_generic(u, used)
        u.ports = [("clk", "in", "std_logic", lambda g: vtype("sl"), None),
                   ("rst", "in", "std_logic", lambda g: vtype("sl"), "'0'"),
                   ("go", "in", "std_logic", lambda g: vtype("sl"), None),
                   ("st", "out", "state_t", lambda g: vtype("state"), "idle"),
                   ("busy", "out", "boolean", lambda g: vtype("bool"), "false")]
        stmts = ["p: process (clk, rst)",
                 "  variable s : state_t := idle;",
                 "begin",
                 "  if rst = '1' then",
                 "    s := idle;",
                 "  elsif rising_edge(clk) then",
                 "    case s is",
                 "      when idle => if go = '1' then s := run; end if;",
                 "      when run => if go = '0' then s := hold; end if;",
                 "      when hold => s := done;",
                 "      when done => s := idle;",
                 "    end case;",
                 '    report TAG & ".p: s=" & state_t\'image(s);',
                 "  end if;",
                 "  st <= s;",
                 "  busy <= s = run or s = hold;",
                 "end process;"]
        u.archs = [("rtl", u.tag_decl, stmts)]
        return u, {}

    def unit_mem(self, used):
        u = Unit("mem")
        self.tag_generic(u, used)
        w, gw = self.width(used)
        depth = self.r.choice([2, 4, 8])
        u.generics += [("W", "integer", "4" if gw else None), ("DEPTH", "integer", "4")]
        vec = "std_logic_vector(W - 1 downto 0)"
        at = "integer range 0 to DEPTH - 1" if self.on("range_port", 0.8, used) else "integer"
        u.ports = [("clk", "in", "std_logic", lambda g: vtype("sl"), None),
                   ("we", "in", "std_logic", lambda g: vtype("sl"), None),
                   ("addr", "in", at, lambda g: vtype("int", 0 if at != "integer" else 1, 0, g["DEPTH"] - 1), None),
                   ("din", "in", vec, lambda g: vtype("slv", g["W"]), None),
                   ("dout", "out", vec, lambda g: vtype("slv", g["W"]), None)]
        decls = u.tag_decl + ["type mem_t is array (0 to DEPTH - 1) of std_logic_vector(W - 1 downto 0);",
                              "signal m : mem_t := (others => (others => '0'));"]
        stmts = ["p: process (clk)",
                 "begin",
                 "  if rising_edge(clk) then",
                 "    if we = '1' then",
                 "      m(addr) <= din;",
                 "    end if;",
                 '    report TAG & ".p: addr=" & integer\'image(addr) & " m0=" & img(m(0));',
                 "  end if;",
                 "end process;",
                 "dout <= m(addr);"]
        u.archs = [("rtl", decls, stmts)]
        return u, {"W": w, "DEPTH": depth}

    def unit_ubit(self, used):
        """A unit of unresolved ports: a register, a rotation read back
        from its buffer port, a toggle of its inout port, a bit and a
        count of modes drawn at random."""
        u = Unit("ubit")
        self.tag_generic(u, used)
        used.add("unresolved_port")
        w, gw = self.width(used)
        u.generics.append(("W", "integer", "4" if gw else None))
        vec = "bit_vector(W - 1 downto 0)"
        bv = lambda g: vtype("bv", g["W"])
        bmode, nmode = self.r.choice(["out", "buffer", "inout"]), self.r.choice(["out", "buffer", "inout"])
        u.ports = [("clk", "in", "std_logic", lambda g: vtype("sl"), None),
                   ("d", "in", vec, bv, None),
                   ("e", "in", "bit", lambda g: vtype("bit"), "'1'"),
                   ("q", "out", vec, bv, None),
                   ("r", "buffer", vec, bv, self.r.choice([None, "(others => '1')"])),
                   ("t", "inout", vec, bv, None),
                   ("b", bmode, "bit", lambda g: vtype("bit"), None),
                   ("n", nmode, "integer", lambda g: vtype("int", 0, None, None), "0")]
        shown = ' & " r=" & img(r) & " t=" & img(t)'
        if bmode == "out":
            bset = "b <= not e;"
        else:
            bset = "b <= b xor e;"
            shown += ' & " b=" & img(b)'
        if nmode == "out":
            nset = "c := c + 1; n <= c;"
        else:
            nset = "n <= n + 1;"
            shown += ' & " n=" & integer\'image(n)'
        stmts = ["p: process (clk)",
                 "  variable c : integer := 0;",
                 "begin",
                 "  if rising_edge(clk) then",
                 "    if e = '1' then",
                 "      q <= d;",
                 "    end if;",
                 "    r <= (r rol 1) xor d;",
                 "    t <= not t;",
                 "    " + bset,
                 "    " + nset,
                 '    report TAG & ".p: d=" & img(d) & " e=" & img(e)%s;' % shown,
                 "  end if;",
                 "end process;"]
        u.archs = [("rtl", u.tag_decl, stmts)]
        return u, {"W": w}

    def unit_wrap(self, used):
        """A wrapper of nested generates with local signals and instances
        of reg."""
        u = Unit("wrap")
        self.tag_generic(u, used)
        used.add("generate")
        n = self.r.randint(1, 3)
        w = self.r.randint(1, 3)
        u.generics += [("N", "integer", "2"), ("W", "integer", "2")]
        vec = "std_logic_vector(N * W - 1 downto 0)"
        u.ports = [("clk", "in", "std_logic", lambda g: vtype("sl"), None),
                   ("d", "in", vec, lambda g: vtype("slv", g["N"] * g["W"]), None),
                   ("q", "out", vec, lambda g: vtype("slv", g["N"] * g["W"]), None)]
        reg_g = [g for g, _, _ in self.units["reg"][0].generics]
        gm = ["ID => ID * 10 + i"]
        if "TAG" in reg_g:
            gm.append('TAG => "f" & integer\'image(ID * 10 + i)')
        if "W" in reg_g:
            gm.append("W => W")
        if "TD" in reg_g:
            gm.append("TD => 1 ns")
        pm = "clk => clk, d => d(i * W + W - 1 downto i * W), q => loc"
        # A buffer port that its unit drives is given a signal: left
        # unassociated, VHDL starts its driver from the port's default while
        # the reference simulator starts it from 'U'.
        reg_ports = [p[0] for p in self.units["reg"][0].ports]
        local = ["  signal loc : std_logic_vector(W - 1 downto 0);"]
        if "qn" in reg_ports:
            pm += ", qn => locn"
            local.append("  signal locn : std_logic_vector(W - 1 downto 0);")
        if self.r.random() < 0.5:
            inst = "r: entity work.reg(rtl) generic map (%s) port map (%s);" % (", ".join(gm), pm)
            decls = []
        else:
            inst = "r: reg generic map (%s) port map (%s);" % (", ".join(gm), pm)
            decls = [self.component_text(self.units["reg"][0], "reg", {})]
        stmts = ["g: for i in 0 to N - 1 generate"] + local + [
                 "begin",
                 "  " + inst,
                 "  h: if i mod 2 = 0 generate",
                 "    q(i * W + W - 1 downto i * W) <= loc;",
                 "  end generate;",
                 "  k: if i mod 2 = 1 generate",
                 "    signal inv : std_logic_vector(W - 1 downto 0);",
                 "  begin",
                 "    inv <= not loc;",
                 "    q(i * W + W - 1 downto i * W) <= inv;",
                 "  end generate;",
                 "end generate;",
                 "p: process (clk)",
                 "begin",
                 "  if falling_edge(clk) then",
                 '    report TAG & ".p: d=" & img(d);',
                 "  end if;",
                 "end process;"]
        u.archs = [("rtl", u.tag_decl + decls, stmts)]
        return u, {"N": n, "W": w}

    # -- text of units, components and bindings -------------------------------
    def entity_text(self, u):
        lines = self.context() + ["entity %s is" % u.name]
        if u.generics:
            lines.append("  generic (")
            lines += ["    %s : %s%s%s" % (n, t, " := " + d if d else "", ";" if i < len(u.generics) - 1 else "")
                      for i, (n, t, d) in enumerate(u.generics)]
            lines.append("  );")
        lines.append("  port (")
        lines += ["    %s : %s %s%s%s" % (n, m, t, " := " + d if d else "", ";" if i < len(u.ports) - 1 else "")
                  for i, (n, m, t, _, d) in enumerate(u.ports)]
        lines += ["  );", "end entity;"]
        return lines

    def arch_text(self, u, arch):
        name, decls, stmts = arch
        return self.context() + ["architecture %s of %s is" % (name, u.name)] + \
            ["  " + d for d in decls] + ["begin"] + ["  " + s for s in stmts] + ["end architecture;"]

    def component_text(self, u, cname, rename):
        """A component declaration; rename maps entity names of generics
        and ports to the component's."""
        lines = ["component %s is" % cname]
        if u.generics:
            gs = []
            for n, t, d in u.generics:
                t2 = t
                for a, b in rename.items():
                    t2 = replace_word(t2, a, b)
                gs.append("%s : %s%s" % (rename.get(n, n), t2, " := " + d if d else ""))
            lines.append("  generic (%s);" % "; ".join(gs))
        ps = []
        for n, m, t, _, d in u.ports:
            for a, b in rename.items():
                t = replace_word(t, a, b)
            ps.append("%s : %s %s%s" % (rename.get(n, n), m, t, " := " + d if d else ""))
        lines.append("  port (%s);" % "; ".join(ps))
        lines.append("end component;")
        return "\n  ".join(lines)

    # -- the test bench -------------------------------------------------------
    def add_signal(self, name, t, init=None):
        self.bench_decls.append("signal %s : %s%s;" % (name, type_text(t), " := " + init if init else ""))

    def instance(self, index, uname):
        """An instance of the unit under the design's kind of binding: its
        signals, its generic and port maps, a process reporting its outputs
        and its stimulus."""
        used = set()
        u, gvals = self.units[uname]
        gvals = dict(gvals)
        tag = "f%d" % index
        gmap = []
        for n, t, d in u.generics:
            if n == "ID":
                if self.on("generic_expr", 0.4, used):
                    gmap.append((n, "%d + K0 - K0" % index))
                else:
                    gmap.append((n, str(index)))
            elif n == "TAG":
                gmap.append((n, '"%s"' % tag))
            elif t == "time":
                v = self.r.randint(1, 4)
                gmap.append((n, "%d ns" % v))
            else:
                v = gvals[n]
                if d and str(v) == d and self.r.random() < 0.3:
                    continue  # left to its default
                if self.on("generic_expr", 0.3, used):
                    k = self.r.randint(1, 3)
                    gmap.append((n, "%d - %d" % (v + k, k) if self.r.random() < 0.5 else "(%d * 2) / 2" % v))
                else:
                    gmap.append((n, str(v)))
        # the value a defaulted generic takes
        for n, t, d in u.generics:
            if n not in dict(gmap) and d and t == "integer":
                gvals[n] = int(d)
        pmap, outs, ins = [], [], []
        watched, record_fields, count = [], set(), None
        for n, m, ft, tf, d in u.ports:
            t = tf(gvals)
            sig = "s%d_%s" % (index, n)
            if n == "clk":
                pmap.append((n, "clk"))
                continue
            if n == "rst":
                if d and self.on("port_default", 0.3, used):
                    continue
                pmap.append((n, "rst"))
                continue
            if n == "bus_io":
                self.bus_width = t[1]
                pmap.append((n, "bus_s(%d downto 0)" % (t[1] - 1) if self.bus_len > t[1] else "bus_s"))
                ins.append((n, t, sig))
                continue
            if m == "in":
                if d and self.on("port_default", 0.3, used):
                    if self.r.random() < 0.5:
                        pmap.append((n, "open"))
                    continue
                if t[0] == "sl" and self.on("port_literal", 0.2, used):
                    pmap.append((n, "'%s'" % self.r.choice("01")))
                    continue
                # The monitor's vector port is not associated element by
                # element: its 'ACTIVE, 'QUIET and 'TRANSACTION follow its
                # parts' activity in VHDL, while the reference simulator makes
                # such a port active only when its value changes.
                if t[0] in VECTOR_OF.values() and t[1] >= 2 and not (uname == "mon" and n == "s") and \
                        self.on("port_element", 0.3, used):
                    # element by element: the high element from one signal, the rest from another
                    scalar = ELEMENT_OF[t[0]]
                    self.add_signal(sig + "h", vtype(scalar), "'0'")
                    self.add_signal(sig + "l", vtype(t[0], t[1] - 1), "(others => '0')")
                    pmap.append(("%s(%d)" % (n, t[1] - 1), sig + "h"))
                    pmap.append(("%s(%d downto 0)" % (n, t[1] - 2), sig + "l"))
                    ins.append((n, vtype(scalar), sig + "h"))
                    ins.append((n, vtype(t[0], t[1] - 1), sig + "l"))
                    continue
                if t[0] in VECTOR_OF.values() and self.on("port_slice", 0.4, used):
                    extra = self.r.randint(1, 3)
                    lo = self.r.randint(0, extra)
                    self.add_signal(sig, vtype(t[0], t[1] + extra), "(others => '0')")
                    pmap.append((n, self.slice_name(sig, lo + t[1] - 1, lo, t[1] + extra - 1, used)))
                    ins.append((n, vtype(t[0], t[1] + extra), sig))
                    continue
                if t[0] in VECTOR_OF and self.on("port_element", 0.3, used):
                    self.add_signal(sig, vtype(VECTOR_OF[t[0]], 3), "(others => '0')")
                    pmap.append((n, self.element_name(sig, self.r.randint(0, 2), 2, used)))
                    ins.append((n, vtype(VECTOR_OF[t[0]], 3), sig))
                    continue
                # The monitor reads its port's activity ('ACTIVE, 'QUIET,
                # 'TRANSACTION): the reference simulator makes a port whose
                # actual is a type conversion active only on the actual's
                # events, where VHDL has it active whenever the actual is.
                # The same for an actual converted by a function: VHDL has the
                # port take the converted value in the cycle the actual is active.
                if t[0] == "slv" and u.name != "mon" and self.on("port_convert", 0.15, used):
                    self.add_signal(sig, vtype("uns", t[1]), "(others => '0')")
                    pmap.append((n, "conv_in(%s)" % sig))
                    ins.append((n, vtype("uns", t[1]), sig))
                    self.conv_in_used = True
                    continue
                if t[0] == "slv" and u.name != "mon" and self.on("port_literal", 0.2, used):
                    self.add_signal(sig, vtype("uns", t[1]), "(others => '0')")
                    pmap.append((n, "std_logic_vector(%s)" % sig))
                    ins.append((n, vtype("uns", t[1]), sig))
                    continue
                # a record's integer field starts in range of what the unit computes
                init = self.value(t) if t[0] == "rec" or self.r.random() < 0.5 else None
                if t[0] == "int" and init is None:
                    init = str(t[2] or 0)  # a plain integer starts in the range its unit reads
                self.add_signal(sig, t, init)
                pmap.append((n, sig))
                ins.append((n, t, sig))
            elif uname == "ubit":
                actual, whole, wt, part = self.unresolved_actual(index, n, t, used, record_fields)
                pmap.append((n, actual))
                if whole not in [s for _, _, s in outs]:
                    outs.append((n, wt, whole))
                    watched.append((whole, wt, part))
                if n == "n":
                    count = actual
            else:
                if m == "out" and self.on("port_open", 0.2, used):
                    pmap.append((n, "open"))
                    continue
                if t[0] == "slv" and self.on("port_slice", 0.3, used):
                    extra = self.r.randint(1, 3)
                    lo = self.r.randint(0, extra)
                    self.add_signal(sig, vtype("slv", t[1] + extra), "(others => '0')")
                    pmap.append((n, self.slice_name(sig, lo + t[1] - 1, lo, t[1] + extra - 1, used)))
                    outs.append((n, vtype("slv", t[1] + extra), sig))
                    continue
                if t[0] == "sl" and m == "out" and self.on("port_element", 0.3, used):
                    self.add_signal(sig, vtype("slv", 2))
                    pmap.append((n, self.element_name(sig, self.r.randint(0, 1), 1, used)))
                    outs.append((n, vtype("slv", 2), sig))
                    continue
                self.add_signal(sig, t)
                pmap.append((n, sig))
                outs.append((n, t, sig))
        binding = self.kind
        self.instances.append((index, uname, gmap, pmap, binding, used))
        # a process of the bench reporting the outputs of the instance
        if outs:
            names = ", ".join(s for _, _, s in outs)
            parts = ' & " " & '.join("\"%s=\" & %s" % (n, image(t, s)) for n, t, s in outs)
            self.bench_stmts += ["o%d: process (%s)" % (index, names), "begin",
                                 '  report "f%d.o: " & %s;' % (index, parts), "end process;"]
        if watched:
            self.unresolved_reports(index, watched, count)
        return ins, used

    def unresolved_actual(self, index, n, t, used, record_fields):
        """The actual of an out, buffer or inout port of bit values: a whole
        signal, a slice short of the left end of a wider signal, an
        ascending slice of an ascending signal, an element of a wider
        signal or a field of the instance's record signal (record_fields
        holds the fields given already; each has one source). With it the
        signal holding it, that signal's type and a part of it (name and
        value type) that wakes a process, or None."""
        r = self.r
        sig = "s%d_%s" % (index, n)
        w = t[1]
        if t[0] == "bv":
            shapes = ["whole", "slice", "ascending"] + (["record"] if "v" not in record_fields else [])
        elif t[0] == "int":
            shapes = ["whole"] + (["record"] if "n" not in record_fields else [])
        else:
            shapes = ["whole", "element"]
        shape = r.choice(shapes)
        if shape == "whole":
            self.add_signal(sig, t)
            part = ("%s(%d)" % (sig, r.randint(0, w - 1)), vtype("bit")) if t[0] == "bv" else None
            return sig, sig, t, part
        if shape == "record":
            rsig = "s%d_u" % index
            if not record_fields:
                self.add_signal(rsig, vtype("urec"))
            field = "v" if t[0] == "bv" else "n"
            record_fields.add(field)
            actual = "%s.%s" % (rsig, field)
            if field == "v" and r.random() < 0.5:
                part = ("%s(%d)" % (actual, r.randint(0, w - 1)), vtype("bit"))
            else:
                part = (actual, t)
            return actual, rsig, vtype("urec"), part
        asc = shape == "ascending" or (shape == "element" and r.random() < 0.5)
        if shape == "element":
            top = r.randint(1, 3)
            k = r.randint(0, top)
            wt = vtype("bva" if asc else "bv", top + 1)
            self.add_signal(sig, wt)
            return self.element_name(sig, k, top, used, asc), sig, wt, ("%s(%d)" % (sig, k), t)
        extra = r.randint(1, 3)
        # a descending slice leaves at least one element on its left
        lo = r.randint(0, extra if asc else extra - 1)
        hi = lo + w - 1
        wt = vtype("bva" if asc else "bv", w + extra)
        self.add_signal(sig, wt)
        actual = self.slice_name(sig, hi, lo, w + extra - 1, used, asc)
        if r.random() < 0.5:
            part = ("%s(%d)" % (sig, r.randint(lo, hi)), vtype("bit"))
        else:
            a = r.randint(lo, hi)
            b = r.randint(lo, a)
            part = (sig + range_text(a, b, asc), vtype("bv", a - b + 1))
        return actual, sig, wt, part

    def unresolved_reports(self, index, watched, count):
        """Processes of the bench reporting the signals that an instance of
        unresolved ports drives, each with its whole signal's 'EVENT,
        'ACTIVE and 'LAST_VALUE: woken by a part of the signal, by a wait
        on the whole signal, or by the actual of the count, which changes
        on every clock edge where the other ports may take a transaction
        without an event."""
        for k, (whole, t, part) in enumerate(watched):
            attrs = '" ev=" & boolean\'image(%s\'event) & " act=" & boolean\'image(%s\'active) & " last=" & %s' % (
                whole, whole, image(t, whole + "'last_value"))
            how = self.r.choice(["part", "wait", "count"] if part else ["wait", "count"])
            label = "x%d_%d" % (index, k)
            tag = '"f%d.x%d: "' % (index, k)
            if how == "wait":
                self.bench_stmts += ["%s: process" % label, "begin", "  wait on %s;" % whole,
                                     "  report %s & %s & %s;" % (tag, image(t, whole), attrs), "end process;"]
                continue
            wake, wt = part if how == "part" else (count, vtype("int", 0, None, None))
            self.bench_stmts += ["%s: process (%s)" % (label, wake), "begin",
                                 "  report %s & %s & \" \" & %s & %s;" % (tag, image(wt, wake), image(t, whole), attrs),
                                 "end process;"]

    def slice_name(self, sig, hi, lo, top, used, asc=False):
        """The slice of sig from lo to hi, in the direction of sig (whose
        indexes run from 0 to top): with port_nested, a slice of a wider
        slice holding it."""
        if self.on("port_nested", 0.5, used):
            return sig + range_text(self.r.randint(hi, top), self.r.randint(0, lo), asc) + range_text(hi, lo, asc)
        return sig + range_text(hi, lo, asc)

    def element_name(self, sig, k, top, used, asc=False):
        """The element k of sig: with port_nested, of a slice holding it."""
        if self.on("port_nested", 0.5, used):
            return "%s%s(%d)" % (sig, range_text(self.r.randint(k, top), self.r.randint(0, k), asc), k)
        return "%s(%d)" % (sig, k)

    def binding_text(self, index, uname, gmap, pmap, rename):
        """The generic and port maps of an instance, with the component's names."""
        g = ", ".join("%s => %s" % (rename.get(n, n), v) for n, v in gmap)
        p = ", ".join("%s => %s" % (rename_formal(n, rename), v) for n, v in pmap)
        return ("generic map (%s) " % g if g else "") + "port map (%s)" % p

    def generate(self):
        r = self.r
        self.package()
        unit_makers = {"reg": self.unit_reg, "cnt": self.unit_cnt, "cmb": self.unit_cmb, "recu": self.unit_rec,
                       "tri": self.unit_tri, "dly": self.unit_dly, "mon": self.unit_mon, "fsm": self.unit_fsm,
                       "mem": self.unit_mem, "ubit": self.unit_ubit}
        choices = ["reg", "cnt", "cmb", "fsm", "mem"]
        if "record_port" in self.enabled:
            choices.append("recu")
        if "inout_port" in self.enabled:
            choices.append("tri")
        if "delays" in self.enabled:
            choices.append("dly")
        if "port_attrs" in self.enabled:
            choices.append("mon")
        if "unresolved_port" in self.enabled:
            choices.append("ubit")
        picked = []
        for _ in range(r.randint(2, 5)):
            picked.append(r.choice(choices))
        if "generate" in self.enabled and r.random() < 0.4:
            picked.append("wrap")
        if "tri" in picked:
            picked += ["tri"]  # a bus has several drivers
        unit_used = {}
        for name in sorted(set(picked) | ({"reg"} if "wrap" in picked else set()),
                           key=lambda n: (n == "wrap", n)):
            used = set()
            maker = self.unit_wrap if name == "wrap" else unit_makers[name]
            self.units[name] = maker(used)
            unit_used[name] = used
        for name, used in unit_used.items():
            for f in ("record_port", "inout_port", "delays"):
                if name in ("recu", "tri", "dly") and f == {"recu": "record_port", "tri": "inout_port", "dly": "delays"}[name]:
                    used.add(f)
        self.bus_len = 0
        tri_widths = []
        if "tri" in picked:
            w = r.choice([2, 3, 4])
            self.units["tri"][1]["W"] = w
            self.bus_len = w + (1 if r.random() < 0.4 else 0)
            self.add_signal("bus_s", vtype("slv", self.bus_len))
            tri_widths.append(w)
        # instances, their stimulus and their reports
        all_ins = []
        for i, name in enumerate(picked, 1):
            ins, used = self.instance(i, name)
            self.fragments.append(("f%d" % i, self.kind, sorted(used | unit_used[name])))
            if name == "wrap":
                for g in range(self.units["wrap"][1]["N"]):
                    self.fragments.append(("f%d" % (i * 10 + g), self.kind, sorted(used | unit_used[name])))
            all_ins += ins
        # the design's files: package, entities, architectures, bench, configuration
        files = self.package_files() + self.unit_files()
        bench_used = set()
        files += self.bench_files(all_ins, bench_used)
        if self.kind == "component":
            late = [n for n in self.units if n != "wrap" and not (n == "reg" and "wrap" in self.units)]
            if late and self.on("late_entity", 0.5, bench_used):
                name = self.r.choice(sorted(late))
                moved = [f for f in files if f[1] in ("%s.vhd" % name, "%s_rtl.vhd" % name)]
                rest = [f for f in files if f not in moved]
                at = [i for i, f in enumerate(rest) if f[1] == "tb.vhd"][0] + 1
                files = rest[:at] + moved + rest[at:]
        self.fragments.insert(0, ("f0", self.kind, sorted(bench_used | self.design_used)))
        options = []
        modes = [m for m in MODES if m in self.enabled]
        if modes and r.random() < 0.75:
            m = r.choice(modes)
            self.fragments[0][2].append(m)
            options = MODES[m]
        top = "cfg_tb" if self.kind == "configuration" else "tb"
        head = "-- seed %s; kind %s; %s" % (self.seed, self.kind, "; ".join(
            "%s (%s)" % (t, ", ".join(u)) for t, _, u in self.fragments))
        files = [(lib, name, (head + "\n" if i == 0 else "") + text) for i, (lib, name, text) in enumerate(files)]
        # a component is bound by default to the entity of its name in the
        # working library even where that entity is not directly visible,
        # which the reference simulator does in its relaxed VHDL-93 mode
        return Design(files, top, options, self.fragments, "93c")

    def unit_files(self):
        files = []
        order = sorted(self.units, key=lambda n: (n == "wrap", n))
        for name in order:
            u, _ = self.units[name]
            used = set()
            ent = self.entity_text(u)
            arch = self.arch_text(u, u.archs[0])
            if self.on("latest_arch", 0.2, used) and name != "wrap":
                # a first architecture that reports it was chosen, then the
                # real one, analysed later: the default binds the latter
                _, decls, stmts = u.archs[0]
                wrong = self.arch_text(u, ("first", ["constant TAG2 : string := \"f0.wrong\";"],
                                           ["wrong_p: process begin report TAG2 & \": %s\"; wait; end process;" % name]))
                files.append(("work", "%s.vhd" % name, "\n".join(ent + wrong) + "\n"))
                files.append(("work", "%s_rtl.vhd" % name, "\n".join(arch) + "\n"))
                u.latest = True
            elif self.on("arch_split", 0.4, used):
                files.append(("work", "%s.vhd" % name, "\n".join(ent) + "\n"))
                files.append(("work", "%s_rtl.vhd" % name, "\n".join(arch) + "\n"))
            else:
                files.append(("work", "%s.vhd" % name, "\n".join(ent + arch) + "\n"))
            self.design_used |= used
        return files

    def lanes_file(self):
        """A unit of an array-of-records in port that reports its elements."""
        text = self.context() + ["entity lanes is", "  port (li : in lane_arr(0 to 1));", "end entity;",
                                 "architecture rtl of lanes is", "begin",
                                 "  p: process (li)", "  begin",
                                 '    report "f0.l: " & img(li(0).en) & integer\'image(li(0).c) & " " & '
                                 'img(li(1).en) & integer\'image(li(1).c);',
                                 "  end process;", "end architecture;"]
        return [("work", "lanes.vhd", "\n".join(text) + "\n")]

    def lanes_bench(self, decls, stmts):
        """The bench's instance of lanes, its port associated sub-element by
        sub-element, and the changes of the actuals."""
        r = self.r
        decls += ["signal le : std_logic := '0';", "signal lc : integer := %d;" % r.randint(0, 9),
                  "signal lw : lane_t := ('1', %d);" % r.randint(0, 9)]
        k = r.choice([0, 1])
        parts = ["li(%d).en => le" % k, "li(%d).c => lc" % k, "li(%d) => lw" % (1 - k)]
        if r.random() < 0.5:
            parts = [parts[1], parts[0], parts[2]]
        if r.random() < 0.5:
            parts = [parts[2]] + parts[:2]
        if r.random() < 0.5:
            decls.append("component lanes port (li : in lane_arr(0 to 1)); end component;")
            stmts.append("lu: lanes port map (%s);" % ", ".join(parts))
        else:
            stmts.append("lu: entity work.lanes port map (%s);" % ", ".join(parts))
        stmts += ["lp: process", "begin"] + \
            ["  wait for %d ns;\n  %s" % (r.randint(1, 2 * PERIOD), r.choice(
                ["le <= not le;", "lc <= lc + %d;" % r.randint(1, 5), "lw.c <= lw.c + 1;", "lw.en <= not lw.en;"]))
             for _ in range(r.randint(2, 5))] + ["  wait;", "end process;"]

    def bench_files(self, ins, used):
        r = self.r
        ncyc = r.randint(5, 10)
        decls = ["constant PER : time := %d ns;" % PERIOD, "constant NCYC : integer := %d;" % ncyc,
                 "signal clk : std_logic := '0';", "signal rst : std_logic := '1';"] + self.bench_decls
        stmts = ["ck: process",
                 "begin",
                 "  wait for PER / 2;",
                 "  for i in 1 to NCYC loop",
                 "    clk <= '1';",
                 "    wait for PER / 2;",
                 "    clk <= '0';",
                 "    wait for PER / 2;",
                 "  end loop;",
                 "  wait;",
                 "end process;"]
        # the stimulus: inputs change while the clock is low
        stim = ["stim: process", "begin"]
        steps = []
        drive_param = []
        for k in range(ncyc + 1):
            step = []
            if k == 1:
                step.append("rst <= '0';")
            for n, t, sig in ins:
                if n == "bus_io":
                    continue
                if r.random() < 0.6:
                    if t[0] == "slv" and t[1] >= 2 and "signal_param" in self.enabled and r.random() < 0.3:
                        used.add("signal_param")
                        step.append("drive(%s, %d);" % (sig, r.randint(0, 2 ** t[1] - 1)))
                        drive_param.append(sig)
                    else:
                        step.append("%s <= %s;" % (sig, self.value(t)))
            if self.bus_len:
                v = "".join(r.choice("ZZZZ01LH") for _ in range(self.bus_len))
                step.append('bus_s <= "%s";' % v)
            step.append('report "f0.s: step %d";' % k)
            step.append("wait for PER;")
            steps += ["  " + s for s in step]
        stim += steps + ["  wait;", "end process;"]
        stmts += stim
        # the processes reporting the instances' outputs
        stmts += self.bench_stmts
        # a concurrent assignment reading a signal driven through a signal parameter
        for j, sig in enumerate(sorted(set(drive_param))[:2]):
            decls.append("signal w%d : boolean;" % j)
            stmts.append("w%d <= %s(0) = '1';" % (j, sig))
            stmts += ["wp%d: process (w%d)" % (j, j), "begin",
                      '  report "f0.w%d: " & boolean\'image(w%d);' % (j, j), "end process;"]
        # a bus read by the bench
        if self.bus_len:
            stmts += ["bm: process (bus_s)", "begin", '  report "f0.b: " & img(bus_s);', "end process;"]
        # attributes of the bench's signals
        sls = [s for n, t, s in ins if t[0] == "sl"] + ["clk"]
        if self.on("signal_attrs", 0.7, used):
            s = r.choice(sls)
            tt = r.randint(1, 7)
            delayed = self.on("delayed_attr", 0.6, used)
            if delayed:
                decls.append("signal sd : std_logic;")
                stmts += ["sd <= %s'delayed(%d ns);" % (s, tt)]
            stmts += ["sa: process (%s%s)" % (s, ", sd" if delayed else ""), "begin",
                      '  report "f0.a: v=" & img(%s) & " last=" & img(%s\'last_value) & " ev=" & boolean\'image(%s\'event)'
                      ' & " st=" & boolean\'image(%s\'stable(%d ns)) & " qu=" & boolean\'image(%s\'quiet)'
                      ' & " le=" & boolean\'image(%s\'last_event < %d ns)'
                      ' & " la=" & boolean\'image(%s\'last_active < %d ns)%s;'
                      % (s, s, s, s, tt, s, s, tt, s, tt, ' & " dl=" & img(sd)' if delayed else ""),
                      "end process;"]
            if "signal_param" in self.enabled and r.random() < 0.5:
                used.add("signal_param")
                stmts += ["sh: process (%s)" % s, "begin", '  show(%s, "f0.h");' % s, "end process;"]
            decls.append("signal tx : bit;")
            stmts += ["tx <= %s'transaction;" % s] + transaction_counter("f0.t", "\"")
        # guarded blocks
        if self.on("guarded", 0.5, used) or self.on("guard_edge", 0.5, used):
            src = r.choice(sls)
            if "guard_edge" in used:
                guard = r.choice(["clk'event and clk = '1'", "clk = '1' and not clk'stable"])
            else:
                guard = r.choice(["clk = '1'", "rst = '0' and clk = '0'"])
            decls.append("signal gq : std_logic := '0';")
            blk = ["gb: block (%s)" % guard]
            bdecls, bstmts = [], ["gq <= guarded %s after 1 ns;" % src]
            # A guard that reads 'event or 'stable turns false one delta after
            # the edge for us, while the reference keeps GUARD true until the
            # clock's next event: a bus signal's disconnection shows the
            # difference, so disconnection goes with level guards only.
            if "guard_edge" not in used and self.on("disconnect", 0.6, used):
                bdecls += ["signal gd : std_logic bus;", "disconnect gd : std_logic after %d ns;" % r.randint(1, 4)]
                bstmts += ["gd <= guarded not %s;" % src,
                           "pg: process (gd)", "begin", '  report "f0.d: " & img(gd);', "end process;"]
            blk += ["  " + d for d in bdecls] + ["begin"] + ["  " + s for s in bstmts] + ["end block;"]
            stmts += blk
            stmts += ["gm: process (gq)", "begin", '  report "f0.g: " & img(gq);', "end process;"]
        if self.on("postponed", 0.5, used):
            ss = r.sample(sls, min(2, len(sls)))
            stmts += ["pp: postponed process (%s)" % ", ".join(ss), "begin",
                      '  report "f0.pp: " & %s;' % ' & " " & '.join("img(%s)" % s for s in ss), "end process;"]
        # the instances
        comps = {}
        clauses = []
        config = []
        bound_all = set()
        for index, uname, gmap, pmap, binding, iused in self.instances:
            u, _ = self.units[uname]
            label = "u%d" % index
            # An instance in a block of its own takes the label every such
            # instance has: a binding clause or configuration binds the
            # instances of its own region only.
            block = None
            if self.on("block_region", 0.4, iused):
                block, label = "b%d" % index, "u"
            rename = {}
            if binding in ("configured", "configuration") and self.on("rename", 0.5, iused):
                rename = {n: n + "_c" for n, _, _ in u.generics if n not in ("ID", "TAG")}
                rename.update({n: n + "_c" for n, _, _, _, _ in u.ports})
            if binding == "entity":
                arch = "(rtl)" if r.random() < 0.7 else ""
                inst = "%s: entity work.%s%s %s;" % (label, uname, arch, self.binding_text(index, uname, gmap, pmap, {}))
                stmts += block_text(block, [], inst)
                continue
            if block and binding in ("configured", "configuration"):
                pick = r.random()
                if pick < 0.3 and binding == "configuration":
                    # A direct instantiation under the label of the other
                    # blocks' instances, elaborated from the configuration.
                    inst = "%s: entity work.%s(rtl) %s;" % (label, uname, self.binding_text(index, uname, gmap, pmap, {}))
                    stmts += block_text(block, [], inst)
                    continue
                if pick < 0.6 and not rename:
                    # The component of the entity's name, bound to rtl by an
                    # `all` of the architecture that does not reach into the
                    # block: there the default binding holds.
                    if uname not in comps:
                        comps[uname] = ((uname, ()), self.component_text(u, uname, {}))
                    if uname not in bound_all:
                        bound_all.add(uname)
                        if binding == "configured":
                            clauses.append("for all : %s use entity work.%s(rtl);" % (uname, uname))
                        else:
                            config += ["    for all : %s" % uname, "      use entity work.%s(rtl);" % uname, "    end for;"]
                    inst = "%s: %s %s;" % (label, uname, self.binding_text(index, uname, gmap, pmap, {}))
                    stmts += block_text(block, [], inst)
                    continue
            cname = uname if binding == "component" else uname + "_c"
            key = (cname, tuple(sorted(rename.items())))
            if cname in comps and comps[cname][0] != key:
                cname = "%s_c%d" % (uname, index)
                key = (cname, key[1])
            if cname not in comps:
                comps[cname] = (key, self.component_text(u, cname, rename))
            inst = "%s: %s %s;" % (label, cname, self.binding_text(index, uname, gmap, pmap, rename))
            if binding == "component":
                stmts += block_text(block, [], inst)
                continue
            arch = "(rtl)" if r.random() < 0.7 else ""
            bmap = ""
            if rename:
                gm = ", ".join("%s => %s" % (n, rename.get(n, n)) for n, _, _ in u.generics)
                pm = ", ".join("%s => %s" % (n, rename[n]) for n, _, _, _, _ in u.ports)
                bmap = (" generic map (%s)" % gm if gm else "") + " port map (%s)" % pm
            ind = "use entity work.%s%s%s;" % (uname, arch, bmap)
            if binding == "configured":
                clause = "for %s : %s %s" % (label, cname, ind)
                if block:
                    stmts += block_text(block, [clause], inst)
                else:
                    clauses.append(clause)
                    stmts.append(inst)
            else:
                stmts += block_text(block, [], inst)
                item = ["for %s : %s" % (label, cname), "  " + ind, "end for;"]
                if block:
                    item = ["for %s" % block] + ["  " + t for t in item] + ["end for;"]
                config += ["    " + t for t in item]
        nested_files = []
        if self.lanes:
            used.add("record_elements")
            self.lanes_bench(decls, stmts)
            nested_files += self.lanes_file()
        if self.gexp:
            used.add("binding_generic_expr")
            nested_files += self.binding_exprs(decls, stmts, config, clauses)
        if self.resolved and self.r.random() < 0.6:
            used.add("resolved_subtype")
            self.resolved_signal(decls, stmts)
        if self.kind == "configuration" and self.on("nested_config", 0.7, used):
            nested_files += self.nested_configs(decls, stmts, config, used)
        decls += [c for _, c in comps.values()] + clauses
        bench = self.context() + ["entity tb is", "end entity;", "", "architecture bench of tb is"] + \
            ["  " + d for d in decls] + ["begin"] + ["  " + s for s in stmts] + ["end architecture;"]
        files = nested_files + [("work", "tb.vhd", "\n".join(bench) + "\n")]
        if self.kind == "configuration":
            cfg = ["configuration cfg_tb of tb is", "  for bench"] + config + ["  end for;", "end configuration;"]
            files.append(("work", "cfg_tb.vhd", "\n".join(cfg) + "\n"))
        return files


    def binding_exprs(self, decls, stmts, config, clauses):
        """Instances of a component gexpc bound to an entity gexp whose
        generics the binding's generic map gives by expressions over the
        component's generics (which an instance may leave at their
        defaults), the package's constant K0 and its deferred constant KD
        (whose full declaration, in the body's file, calls a function),
        also through calls of the package's function mix and with one
        component generic bound to two entity generics (A => LB, C => LB),
        in a configuration specification of the bench or in the
        configuration declaration of a file of its own. gexp reports its
        generics under a tag of its own, f0.g<ID>."""
        r = self.r
        unit = self.context() + [
            "entity gexp is",
            "  generic (ID : integer; A : integer; B : integer := 1; C : integer := 2);",
            "end entity;",
            "architecture rtl of gexp is", "begin",
            '  p: process begin report "f0.g" & integer\'image(ID) & ": A=" & integer\'image(A) & '
            '" B=" & integer\'image(B) & " C=" & integer\'image(C); wait; end process;',
            "end architecture;"]
        da, db = r.randint(0, 9), r.randint(0, 9)
        decls.append("component gexpc generic (ID : integer; LA : integer := %d; LB : integer := %d); end component;"
                     % (da, db))
        exprs = ["LA", "LB", "LA + LB", "LA * 2 - K0", "K0", "KD", "KD mod 7", "KD + LA", "LB - KD mod 5",
                 "mix(LA, KD)", "K0 + KD - LB", "(KD + K0) mod 11", "mix(%d, %d)" % (r.randint(0, 9), r.randint(0, 9)),
                 "mix(b => LB, a => K0) + 1", "mix(mix(LA, 1), LB) mod 13"]
        for k in range(r.randint(1, 3)):
            label = "ge%d" % k
            given = []
            if r.random() < 0.6:
                given.append("LA => %d" % r.randint(-9, 9))
            if r.random() < 0.4:
                given.append("LB => %d" % r.randint(-9, 9))
            r.shuffle(given)
            stmts.append("%s: gexpc generic map (%s);" % (label, ", ".join(["ID => %d" % (k + 1)] + given)))
            gm = ["ID => ID"] + ["%s => %s" % (f, r.choice(exprs)) for f in ("A", "B", "C")
                                 if f == "A" or r.random() < 0.7]
            if r.random() < 0.25:
                # one component generic giving two entity generics their value
                shared = r.choice(["LA", "LB"])
                gm = ["ID => ID", "A => " + shared] + ["%s => %s" % (f, shared if f == "C" else r.choice(exprs))
                                                      for f in ("B", "C") if f == "C" or r.random() < 0.5]
            r.shuffle(gm)
            use = "use entity work.gexp(rtl) generic map (%s);" % ", ".join(gm)
            if self.kind == "configured":
                clauses.append("for %s : gexpc %s" % (label, use))
            else:
                config += ["    for %s : gexpc" % label, "      " + use, "    end for;"]
        return [("work", "gexp.vhd", "\n".join(unit) + "\n")]

    def resolved_signal(self, decls, stmts):
        """A signal of the package's resolved subtype, driven by two
        processes, and a process reporting it."""
        r = self.r
        decls.append("signal rs : rint := 0;")
        for j in range(2):
            stmts += ["rd%d: process" % j, "begin"] + \
                ["  wait for %d ns;\n  rs <= %d;" % (r.randint(1, 2 * PERIOD), r.randint(-20, 20))
                 for _ in range(r.randint(1, 3))] + ["  wait;", "end process;"]
        stmts += ["rr: process (rs)", "begin", '  report "f0.r: " & integer\'image(rs);', "end process;"]

    def nested_configs(self, decls, stmts, config, used):
        """Instances of an entity nmid whose architecture holds instances
        of nleaf in a for generate, an if generate and a block; the
        configuration declaration binds each nmid instance and configures
        those inner instances (by the generate's iterations, some by index)
        to one of nleaf's two architectures, differently per instance. With
        nested_config_decl some instances are bound through configuration
        declarations of nmid instead. The units' file comes before the
        bench's."""
        r = self.r
        # each inner instance reports under a tag of its own, f0.n<ID>
        leaf = ["entity nleaf is", "  generic (ID : integer);", "end entity;"]
        for arch in ("lo", "hi"):
            leaf += ["architecture %s of nleaf is" % arch, "begin",
                     '  p: process begin report "f0.n" & integer\'image(ID) & ": %s"; wait; end process;' % arch,
                     "end architecture;"]
        mid = ["entity nmid is", "  generic (N : integer; BASE : integer);", "end entity;",
               "architecture a of nmid is",
               "  component nleafc generic (ID : integer); end component;", "begin",
               "  g: for i in 0 to N - 1 generate",
               "    l: nleafc generic map (BASE + i);", "  end generate;",
               "  gi: if N > 1 generate", "    x: nleafc generic map (BASE + 50);", "  end generate;",
               "  b: block begin", "    y: nleafc generic map (BASE + 70);", "  end block;",
               "end architecture;"]
        files_text = leaf + mid
        decls.append("component nmidc generic (N : integer; BASE : integer); end component;")
        count = r.randint(2, 3)
        ns = [r.randint(1, 3) for _ in range(count)]
        # instances of equal N configured alike may share one component configuration
        groups = [[k] for k in range(count)]
        if count > 1 and ns[0] == ns[1] and r.random() < 0.3:
            groups = [[0, 1]] + [[k] for k in range(2, count)]
        decl_configs = []
        for k in range(count):
            stmts.append("nm%d: nmidc generic map (%d, %d);" % (k, ns[k], 100 * (k + 1)))

        def leaf_use(label, arch):
            return "for %s : nleafc use entity work.nleaf(%s); end for;" % (label, arch)

        def arch_items(n):
            items = []
            if n > 1 and r.random() < 0.5:
                # the iterations by index, in one or two ranges
                if n == 3 and r.random() < 0.5:
                    parts = [(0, 1), (2, 2)] if r.random() < 0.5 else [(0, 0), (1, 2)]
                else:
                    parts = [(i, i) for i in range(n)]
                for lo, hi in parts:
                    index = "%d" % lo if lo == hi else "%d to %d" % (lo, hi)
                    items.append("for g(%s) %s end for;" % (index, leaf_use("l", r.choice(["lo", "hi"]))))
            else:
                items.append("for g %s end for;" % leaf_use("l", r.choice(["lo", "hi"])))
            items.append("for gi %s end for;" % leaf_use("x", r.choice(["lo", "hi"])))
            items.append("for b %s end for;" % leaf_use("y", r.choice(["lo", "hi"])))
            r.shuffle(items)
            return items

        for group in groups:
            labels = ", ".join("nm%d" % k for k in group)
            if "nested_config_decl" in self.enabled and len(group) == 1 and r.random() < 0.5:
                used.add("nested_config_decl")
                name = "cmid%d" % len(decl_configs)
                decl_configs.append((name, arch_items(ns[group[0]])))
                config += ["    for %s : nmidc use configuration work.%s; end for;" % (labels, name)]
                continue
            config += ["    for %s : nmidc use entity work.nmid(a);" % labels, "      for a"]
            config += ["        " + t for t in arch_items(ns[group[0]])]
            config += ["      end for;", "    end for;"]
        for name, items in decl_configs:
            files_text += ["configuration %s of nmid is" % name, "  for a"] + ["    " + t for t in items] + \
                ["  end for;", "end configuration;"]
        return [("work", "nested.vhd", "\n".join(files_text) + "\n")]


def block_text(block, decls, inst):
    """An instance statement, or a block statement of that name holding it
    after the declarations given."""
    if not block:
        return [inst]
    return ["%s: block" % block] + ["  " + d for d in decls] + ["begin", "  " + inst, "end block;"]


def transaction_counter(tag, head):
    """A process counting the events of tx (a copy of some 'TRANSACTION)
    from 1 ns on: whether 'TRANSACTION toggles at initialization is left
    open, and the reference simulator toggles it there."""
    return ["tp: process",
            "  variable n : integer := 0;",
            "begin",
            "  wait for 1 ns;",
            "  loop",
            "    wait on tx;",
            "    n := n + 1;",
            '    report %s%s: " & integer\'image(n) & " at " & time\'image(now);' % (head, tag),
            "  end loop;",
            "end process;"]


def range_text(hi, lo, asc=False):
    """The index range from lo to hi, ascending or descending."""
    return "(%d to %d)" % (lo, hi) if asc else "(%d downto %d)" % (hi, lo)


def replace_word(text, old, new):
    import re
    return re.sub(r"\b%s\b" % old, new, text)


def rename_formal(formal, rename):
    """A formal, perhaps an element or slice of a port, with the port renamed."""
    head, sep, rest = formal.partition("(")
    return rename.get(head, head) + sep + rest


def generate(seed, enabled=None):
    """The design of a seed with the enabled kinds and features."""
    enabled = set(ALL if enabled is None else enabled)
    return Gen(seed, enabled).generate()


if __name__ == "__main__":
    import sys
    d = generate(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
    for lib, name, text in d.files:
        print("-- file %s %s" % (lib, name))
        print(text)
    print("-- top %s %s" % (d.top, " ".join(d.options)))
