"""Seeded generator of random, valid and deterministic VHDL-93 programs.

A program is a package of helpers and a top entity `top` whose architecture
holds a number of independent fragments. Each fragment is one kind of
program (scalar, vector, numeric, composite, subprogram or signal) built by
its own random stream, seeded by the program's seed and the fragment's
index, so a fragment reads the same whether it is generated alone or with
the others. Every report a fragment prints starts with its tag ("f3:" for a
single process, "f3.d:" and "f3.o1:" for the processes of a signal
fragment): the reports of one process come in a fixed order, while the
order of two processes reporting in the same delta cycle is free, so the
runner compares the reports process by process.

Values are kept in range by construction: integer variables hold values in
-1000 .. 1000 (an expression whose bound may exceed that is folded back with
`mod`), divisors are never zero, indexes and slice bounds are taken modulo
the length, std_logic vectors given to numeric_std only ever hold '0' and
'1', out parameters are always assigned, and no two actuals of one call
name the same variable. No REAL value is ever printed.

Besides the fragment kinds, features name constructs that a fragment uses
only when they are enabled (see FEATURES); the runner can leave out any
kind or feature, so a class of program that meets a known fault can be
excluded.
"""

import random

# Fragment kinds: each names a class of program.
KINDS = {
    "scalar": "integer, boolean and enumeration expressions, attributes, if/case/for/while/exit/next",
    "vector": "bit_vector and std_logic_vector: logical operators, shifts, slices, concatenation, aggregates, case on a vector",
    "numeric": "numeric_std unsigned and signed: arithmetic, resize, shifts, rotations, conversions to and from integer",
    "composite": "records and arrays of arrays: fields, nested elements, slices of elements, record and array aggregates",
    "subprogram": "functions and procedures with in/out/inout parameters of constrained and unconstrained types, every kind of actual, nested calls",
    "signal": "processes exchanging values through signals: delta and after delays, waveforms, transport, sensitivity lists, waits with timeouts, concurrent assignments",
}

# Features a fragment uses only when enabled.
FEATURES = {
    "dynamic_slice": "slices whose bounds are computed at run time",
    "call_bound": "slice bounds that call a function (in slices of computed bounds)",
    "literal_operand": "a character literal as operand of a scalar logical operator or of a concatenation, its type given by the other operand",
    "op_result_range": "a std_logic_vector logical operator's result given to an unconstrained parameter that depends on its index range",
    "element_concat": "concatenation of an element and a vector",
    "overlap_slice": "assignment between overlapping slices of one variable",
    "conversion_operand": "logical operator with an operand that is a type conversion of a function result",
    "whole_out": "whole-value assignment to an unconstrained out or inout parameter",
    "bv_to_slv": "to_stdlogicvector of a bit_vector",
    "package_subprogram": "subprograms declared in a package instead of the process",
    "wait_zero": "wait for 0 ns after delta assignments",
    "preempt": "signal assignments while earlier transactions are pending (inertial rejection, preemption) and inertial concurrent assignments",
    "vector_last_value": "'last_value of a vector signal",
    "active": "'active of a signal",
    "others_call": "a function call as the others choice of an array aggregate that also names elements",
    "negative_choice": "case statements whose choices are negative literals, alone, in parentheses and in ranges",
    "array_2d": "two-dimensional arrays: aggregates, element assignment, = and /=",
    "value_literal": "'VALUE of integer literals of every form (underscores, bases, exponents), of times with units in any letter case and of a user physical type; 'VAL of it",
    "record_function": "functions returning a record whose vector field is a sum, or an array of sums, read through slices of the field or element, directly or through aliases",
}

ALL = list(KINDS) + list(FEATURES)

WIDTHS = [1, 2, 3, 4, 5, 6, 8, 12, 16]
COLORS = ["red", "green", "blue", "yellow"]
SL_VALUES = "01"

# Helper package shared by every program: subtypes of each width, the
# enumeration, the record, the array of arrays and image functions.
UTIL = """library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
package util is
  type color is (red, green, blue, yellow);
{subtypes}
  type rec_t is record
    a : integer;
    b : std_logic_vector(7 downto 0);
    c : color;
    d : bit_vector(3 downto 0);
  end record;
  type mem_t is array (0 to 3) of std_logic_vector(7 downto 0);
  function img(v : std_logic_vector) return string;
  function img(v : bit_vector) return string;
  function img(v : unsigned) return string;
  function img(v : signed) return string;
  function img(v : std_logic) return string;
  function img(v : bit) return string;
  function img(v : rec_t) return string;
  function img_mem(v : mem_t) return string;
end package;

package body util is
  type chars_t is array (std_ulogic) of character;
  constant chars : chars_t := ('U', 'X', '0', '1', 'Z', 'W', 'L', 'H', '-');

  function img(v : std_logic_vector) return string is
    variable r : string(1 to v'length);
    variable k : integer := 1;
  begin
    for i in v'range loop
      r(k) := chars(v(i));
      k := k + 1;
    end loop;
    return r;
  end function;

  function img(v : bit_vector) return string is
    variable r : string(1 to v'length);
    variable k : integer := 1;
  begin
    for i in v'range loop
      if v(i) = '1' then r(k) := '1'; else r(k) := '0'; end if;
      k := k + 1;
    end loop;
    return r;
  end function;

  function img(v : unsigned) return string is
  begin
    return img(std_logic_vector(v));
  end function;

  function img(v : signed) return string is
  begin
    return img(std_logic_vector(v));
  end function;

  function img(v : std_logic) return string is
    variable r : string(1 to 1);
  begin
    r(1) := chars(v);
    return r;
  end function;

  function img(v : bit) return string is
  begin
    if v = '1' then return "1"; else return "0"; end if;
  end function;

  function img(v : rec_t) return string is
  begin
    return "(" & integer'image(v.a) & "," & img(v.b) & "," & color'image(v.c) & "," & img(v.d) & ")";
  end function;

  function img_mem(v : mem_t) return string is
  begin
    return "(" & img(v(0)) & "," & img(v(1)) & "," & img(v(2)) & "," & img(v(3)) & ")";
  end function;
end package body;
"""

VEC_TYPES = {"slv": "std_logic_vector", "bv": "bit_vector", "uns": "unsigned", "sgn": "signed"}
INT_BOUND = 1000
MAX_BOUND = 2**30


def attribute_value(v, attribute):
    """The value of a vector object's 'LENGTH, 'LEFT, 'RIGHT, 'HIGH or 'LOW."""
    left, right = (v.high, v.low) if v.descending else (v.low, v.high)
    return {"length": v.width, "left": left, "right": right, "high": v.high, "low": v.low}[attribute]


def util_package():
    subtypes = []
    for w in WIDTHS:
        subtypes.append("  subtype slv%d_t is std_logic_vector(%d downto 0);" % (w, w - 1))
        subtypes.append("  subtype bv%d_t is bit_vector(%d downto 0);" % (w, w - 1))
        subtypes.append("  subtype uns%d_t is unsigned(%d downto 0);" % (w, w - 1))
        subtypes.append("  subtype sgn%d_t is signed(%d downto 0);" % (w, w - 1))
    return UTIL.replace("{subtypes}", "\n".join(subtypes))


class Var:
    """An object the generated code can name: a variable, constant,
    parameter, loop index or signal. Vectors carry their width, direction
    and low index; integers the bound of their magnitude."""

    def __init__(self, name, ty, width=0, descending=True, low=0, bound=INT_BOUND,
                 readable=True, writable=True, signal=False):
        self.name, self.ty, self.width = name, ty, width
        self.descending, self.low, self.bound = descending, low, bound
        self.readable, self.writable, self.signal = readable, writable, signal

    @property
    def high(self):
        return self.low + self.width - 1

    def decl_range(self):
        if self.descending:
            return "%d downto %d" % (self.high, self.low)
        return "%d to %d" % (self.low, self.high)

    def type_mark(self):
        if self.ty in VEC_TYPES:
            return "%s(%s)" % (VEC_TYPES[self.ty], self.decl_range())
        return {"int": "integer", "bool": "boolean", "enum": "color", "sl": "std_logic",
                "bit": "bit", "rec": "rec_t", "mem": "mem_t"}[self.ty]


def slice_text(name, low, high, descending):
    return "%s(%s %s %s)" % (name, high if descending else low, "downto" if descending else "to",
                             low if descending else high)


class Fragment:
    """Generates one fragment from its own random stream."""

    def __init__(self, seed, index, enabled):
        self.r = random.Random("%s:%d" % (seed, index))
        self.index = index
        self.enabled = set(enabled)
        self.used = set()
        self.tag = "f%d" % index
        self.counter = 0
        self.loop_depth = 0
        self.functions = []   # (name, params, result) of functions callable in expressions
        self.procedures = []  # (name, params) of procedures
        self.subprogram_text = []
        self.avoid = set()    # variables no expression may read (actuals of out parameters)
        self.no_calls = False  # no function calls in the expression being made
        self.no_vector_calls = False  # nor calls of functions returning vectors
        # A concurrent statement is sensitive to the prefix of every
        # attribute it names, 'HIGH and 'LENGTH of a signal too; the
        # reference simulator leaves such prefixes out, so concurrent
        # statements write the attribute's value instead.
        self.attr_values = False

    # -- helpers ---------------------------------------------------------
    def on(self, feature, p=1.0):
        """True when the feature is enabled and the coin says so; records the use."""
        if feature in self.enabled and self.r.random() < p:
            self.used.add(feature)
            return True
        return False

    def fresh(self, prefix):
        self.counter += 1
        return "%s%d" % (prefix, self.counter)

    def pick(self, seq):
        return self.r.choice(seq)

    def readable(self, scope, ty=None, width=None, min_width=None):
        out = []
        for v in scope:
            if not v.readable or v.name in self.avoid:
                continue
            if ty is not None and v.ty != ty:
                continue
            if width is not None and v.width != width:
                continue
            if min_width is not None and v.width < min_width:
                continue
            out.append(v)
        return out

    # -- literals --------------------------------------------------------
    def bits(self, w):
        return "".join(self.pick(SL_VALUES) for _ in range(w))

    def vec_literal(self, ty, w):
        if ty == "sgn" and False:
            pass
        return '%s\'("%s")' % (VEC_TYPES[ty], self.bits(w))

    def int_literal(self, bound=50):
        n = self.r.randint(-bound, bound)
        return ("(%d)" % n if n < 0 else str(n)), abs(n)

    # -- integer expressions: text and bound of the magnitude ---------------
    def int_expr(self, scope, depth):
        r = self.r
        if depth <= 0 or r.random() < 0.3:
            return self.int_leaf(scope, depth)
        op = r.choice(["+", "-", "*", "/", "mod", "rem", "abs", "neg", "+", "-", "call"])
        if op == "call":
            got = None if self.no_calls else self.call_int(scope, depth - 1)
            if got:
                return got
            op = "+"
        if op in ("abs", "neg"):
            t, b = self.int_expr(scope, depth - 1)
            return ("(abs %s)" % t if op == "abs" else "(-%s)" % t), b
        a, ba = self.int_expr(scope, depth - 1)
        if op in ("+", "-"):
            c, bc = self.int_expr(scope, depth - 1)
            if ba + bc > MAX_BOUND:
                return a, ba
            return "(%s %s %s)" % (a, op, c), ba + bc
        if op == "*":
            c, bc = self.int_expr(scope, depth - 1)
            if ba * bc > MAX_BOUND:
                return "(%s + %s)" % (a, c), ba + bc if ba + bc <= MAX_BOUND else (a, ba)
            return "(%s * %s)" % (a, c), ba * bc
        # a divisor that is never zero
        if r.random() < 0.5:
            d = r.choice([1, 2, 3, 5, 7, 8, 13, -3, -4, 16])
            dt, bd = ("(%d)" % d if d < 0 else str(d)), abs(d)
        else:
            e, _ = self.int_expr(scope, depth - 1)
            m = r.choice([3, 5, 7, 9])
            dt, bd = "((%s mod %d) + 1)" % (e, m), m
        if op == "/":
            return "(%s / %s)" % (a, dt), ba
        return "(%s %s %s)" % (a, op, dt), min(ba, bd)

    def int_leaf(self, scope, depth):
        r = self.r
        choices = ["lit", "var", "var", "var"]
        if self.readable(scope, "enum"):
            choices.append("pos")
        if any(v.ty in VEC_TYPES for v in self.readable(scope)):
            choices.append("attr")
        if (self.readable(scope, "uns") or self.readable(scope, "sgn") or "numeric" in self.kinds_here) \
                and not self.no_calls:
            choices.append("to_int")
        if self.readable(scope, "rec"):
            choices.append("field")
        if self.readable(scope, "bool"):
            choices.append("boolpos")
        c = r.choice(choices)
        if c == "var":
            vs = self.readable(scope, "int")
            if vs:
                v = r.choice(vs)
                return v.name, v.bound
            c = "lit"
        if c == "pos":
            t = self.enum_expr(scope, depth - 1)
            return "color'pos(%s)" % t, 3
        if c == "boolpos":
            return "boolean'pos(%s)" % r.choice(self.readable(scope, "bool")).name, 1
        if c == "attr":
            v = r.choice([v for v in self.readable(scope) if v.ty in VEC_TYPES])
            a = r.choice(["length", "left", "right", "high", "low"])
            if self.attr_values and v.signal:
                return str(attribute_value(v, a)), max(v.high, v.width)
            return "%s'%s" % (v.name, a), max(v.high, v.width)
        if c == "to_int":
            ty = r.choice(["uns", "sgn"])
            w = r.choice([2, 3, 4, 5, 8, 12])
            t = self.vec_expr(scope, ty, w, depth - 1)
            return "to_integer(%s)" % t, 2**w
        if c == "field":
            v = r.choice(self.readable(scope, "rec"))
            return v.name + ".a", INT_BOUND
        return self.int_literal()

    def bound_expr(self, scope, depth):
        """An integer expression for a slice bound: it calls no function
        unless call_bound is on."""
        calls = self.r.random() < 0.5 and self.on("call_bound")
        saved, self.no_calls = self.no_calls, not calls
        try:
            return self.int_expr(scope, depth)
        finally:
            self.no_calls = saved

    def computed_slice(self, scope, v, w, depth):
        """A slice of width w of the vector v whose bounds are computed at
        run time."""
        e, _ = self.bound_expr(scope, depth)
        k = "(%s mod %d)" % (e, v.width - w + 1)
        lo = "%s + %d" % (k, v.low) if v.low else k
        return slice_text(v.name, lo, "%s + %d" % (k, v.low + w - 1), v.descending)

    def fold_int(self, text, bound, limit=INT_BOUND):
        """An expression of magnitude at most `limit` made from any integer expression."""
        if bound <= limit:
            return text
        return "((%s mod %d) - %d)" % (text, 2 * limit + 1, limit)

    def index_expr(self, scope, v, depth):
        """An index of the vector v (a static one or one computed at run time)."""
        if depth <= 0 or self.r.random() < 0.5:
            return str(self.r.randint(v.low, v.high))
        e, _ = self.int_expr(scope, depth - 1)
        return "((%s mod %d) + %d)" % (e, v.width, v.low) if v.low else "(%s mod %d)" % (e, v.width)

    # -- boolean, enumeration and scalar element expressions ---------------
    def bool_expr(self, scope, depth):
        r = self.r
        c = r.choice(["cmp", "cmp", "and", "not", "var", "elem", "enum", "veq"])
        if depth <= 0:
            c = r.choice(["cmp", "var"])
        if c == "var":
            vs = self.readable(scope, "bool")
            if vs:
                return r.choice(vs).name
            c = "cmp"
        if c == "cmp":
            a, _ = self.int_expr(scope, max(depth - 1, 0))
            b, _ = self.int_expr(scope, max(depth - 1, 0))
            return "(%s %s %s)" % (a, r.choice(["=", "/=", "<", "<=", ">", ">="]), b)
        if c == "and":
            return "(%s %s %s)" % (self.bool_expr(scope, depth - 1), r.choice(["and", "or", "xor", "nand", "nor"]),
                                   self.bool_expr(scope, depth - 1))
        if c == "not":
            return "(not %s)" % self.bool_expr(scope, depth - 1)
        if c == "enum":
            return "(%s %s %s)" % (self.enum_expr(scope, depth - 1), r.choice(["=", "/=", "<", ">="]),
                                   self.enum_expr(scope, depth - 1))
        vecs = [v for v in self.readable(scope) if v.ty in ("slv", "bv", "uns", "sgn")]
        if c == "elem" and vecs:
            v = r.choice(vecs)
            return "(%s(%s) = '%s')" % (v.name, self.index_expr(scope, v, depth - 1), r.choice("01"))
        if c == "veq" and vecs:
            v = r.choice(vecs)
            op = r.choice(["=", "/="] + (["<", ">="] if v.ty in ("uns", "sgn") else []))
            return "(%s %s %s)" % (v.name, op, self.vec_expr(scope, v.ty, v.width, depth - 1))
        return "(%s = %s)" % (self.int_leaf(scope, 0)[0], self.int_leaf(scope, 0)[0])

    def enum_expr(self, scope, depth):
        r = self.r
        c = r.choice(["lit", "var", "var", "val", "next", "attr"])
        vs = self.readable(scope, "enum")
        if c in ("var", "next") and not vs:
            c = "lit"
        if c == "lit" or depth <= 0 and c in ("val", "next"):
            return r.choice(COLORS)
        if c == "var":
            return r.choice(vs).name
        if c == "attr":
            return "color'" + r.choice(["left", "right", "high", "low"])
        if c == "val":
            e, _ = self.int_expr(scope, depth - 1)
            return "color'val(%s mod 4)" % e
        return "color'val((color'pos(%s) + %d) mod 4)" % (r.choice(vs).name, r.randint(1, 3))

    def scalar_elem(self, scope, ty, depth, operand=False):
        """A std_logic (ty 'sl') or bit (ty 'bit') expression."""
        r = self.r
        vec_ty = ("slv", "uns", "sgn") if ty == "sl" else ("bv",)
        vecs = [v for v in self.readable(scope) if v.ty in vec_ty]
        scal = self.readable(scope, ty)
        c = r.choice(["lit", "elem", "elem", "var", "op", "not"])
        if depth <= 0 and c in ("op", "not"):
            c = "elem"
        if c == "elem" and vecs:
            v = r.choice(vecs)
            return "%s(%s)" % (v.name, self.index_expr(scope, v, depth - 1))
        if c == "var" and scal:
            return r.choice(scal).name
        if c == "op":
            return "(%s %s %s)" % (self.scalar_elem(scope, ty, depth - 1, True), r.choice(["and", "or", "xor", "nand"]),
                                   self.scalar_elem(scope, ty, depth - 1, True))
        if c == "not":
            return "(not %s)" % self.scalar_elem(scope, ty, depth - 1, True)
        if operand and not self.on("literal_operand"):
            return "%s'('%s')" % ("bit" if ty == "bit" else "std_logic", r.choice("01"))
        return "'%s'" % r.choice("01")

    # -- vector expressions of an exact width -------------------------------
    def vec_expr(self, scope, ty, w, depth, operand=False):
        """An expression of vector type ty and width w. An operand of a
        logical operator avoids conversions unless conversion_operand is on."""
        r = self.r
        forms = ["var", "var", "slice", "lit", "op", "not"]
        if w >= 2:
            forms += ["concat", "concat"]
        if ty == "bv":
            forms += ["shift"]
            if self.r.random() < 0.3:
                forms += ["conv_from_slv"]
        if ty == "slv":
            forms += ["conv", "conv"]
            forms += ["bv_to_slv"]
        if ty in ("uns", "sgn"):
            forms += ["arith", "arith", "arith", "resize", "shiftf", "from_int", "from_slv"]
        if ty == "slv" and w == 8 and (self.readable(scope, "mem") or self.readable(scope, "rec")):
            forms += ["composite", "composite"]
        if ty == "bv" and w == 4 and self.readable(scope, "rec"):
            forms += ["composite"]
        fns = [f for f in self.functions if f[2] == (ty, w) or f[2] == (ty, None)]
        if fns and not self.no_vector_calls:
            forms += ["call", "call"]
        if depth <= 0:
            forms = [f for f in forms if f in ("var", "slice", "lit", "composite")]
        while True:
            c = r.choice(forms)
            t = self.vec_form(scope, ty, w, depth, c, operand)
            if t is not None:
                return t

    def vec_form(self, scope, ty, w, depth, c, operand):
        r = self.r
        if c == "var":
            vs = self.readable(scope, ty, width=w)
            return r.choice(vs).name if vs else None
        if c == "slice":
            vs = self.readable(scope, ty, min_width=w + 1)
            if not vs:
                return None
            v = r.choice(vs)
            if depth > 0 and (self.on("dynamic_slice", 0.4) or self.on("call_bound", 0.2)):
                return self.computed_slice(scope, v, w, depth - 1)
            lo = r.randint(v.low, v.high - w + 1)
            return slice_text(v.name, lo, lo + w - 1, v.descending)
        if c == "lit":
            return self.vec_literal(ty, w)
        if c == "op":
            a = self.vec_expr(scope, ty, w, depth - 1, operand=True)
            b = self.vec_expr(scope, ty, w, depth - 1, operand=True)
            return "(%s %s %s)" % (a, r.choice(["and", "or", "xor", "nand", "nor", "xnor"]), b)
        if c == "not":
            return "(not %s)" % self.vec_expr(scope, ty, w, depth - 1, operand=True)
        if c == "concat":
            if r.random() < 0.3 and self.on("element_concat"):
                sty = "bit" if ty == "bv" else "sl"
                e = self.scalar_elem(scope, sty, depth - 1, True)
                rest = self.vec_expr(scope, ty, w - 1, depth - 1, operand=True)
                return "(%s & %s)" % (e, rest) if r.random() < 0.5 else "(%s & %s)" % (rest, e)
            k = r.randint(1, w - 1)
            return "(%s & %s)" % (self.vec_expr(scope, ty, k, depth - 1, operand=True),
                                  self.vec_expr(scope, ty, w - k, depth - 1, operand=True))
        if c == "shift":
            n = r.randint(0, w) if r.random() < 0.6 else "(%s mod %d)" % (self.int_expr(scope, depth - 1)[0], w + 1)
            return "(%s %s %s)" % (self.vec_expr(scope, ty, w, depth - 1, operand=True),
                                   r.choice(["sll", "srl", "sla", "sra", "rol", "ror"]), n)
        if c in ("conv", "bv_to_slv", "conv_from_slv", "from_slv"):
            if operand and not self.on("conversion_operand"):
                return None
            if c == "conv":
                sty = r.choice(["uns", "sgn"])
                return "std_logic_vector(%s)" % qualify(sty, self.vec_expr(scope, sty, w, depth - 1))
            if c == "bv_to_slv":
                if not self.on("bv_to_slv"):
                    return None
                return "to_stdlogicvector(%s)" % self.vec_expr(scope, "bv", w, depth - 1)
            if c == "conv_from_slv":
                return "to_bitvector(%s)" % self.vec_expr(scope, "slv", w, depth - 1)
            return "%s(%s)" % (VEC_TYPES[ty], qualify("slv", self.vec_expr(scope, "slv", w, depth - 1)))
        if c == "arith":
            if operand and not self.on("conversion_operand"):
                return None
            a = self.vec_expr(scope, ty, w, depth - 1)
            k = r.randint(0, 3)
            if k == 0:
                return "(%s %s %s)" % (a, r.choice("+-"), self.vec_expr(scope, ty, w, depth - 1))
            if k == 1:
                n, _ = self.int_expr(scope, depth - 1)
                if ty == "uns":
                    return "(%s %s (%s mod %d))" % (a, r.choice("+-"), n, 2**min(w, 12))
                return "(%s %s (%s mod %d))" % (a, r.choice("+-"), n, 2**min(w - 1, 11) if w > 1 else 1)
            if k == 2:
                w1 = r.randint(1, w)
                w2 = r.randint(1, w)
                return "resize(%s * %s, %d)" % (self.vec_expr(scope, ty, w1, depth - 1),
                                                self.vec_expr(scope, ty, w2, depth - 1), w)
            if ty == "sgn":
                return "(-%s)" % a
            return "(not %s)" % a
        if c == "resize":
            if operand and not self.on("conversion_operand"):
                return None
            w2 = r.choice(WIDTHS)
            return "resize(%s, %d)" % (self.vec_expr(scope, ty, w2, depth - 1), w)
        if c == "shiftf":
            if operand and not self.on("conversion_operand"):
                return None
            n = r.randint(0, w)
            return "%s(%s, %d)" % (r.choice(["shift_left", "shift_right", "rotate_left", "rotate_right"]),
                                   self.vec_expr(scope, ty, w, depth - 1), n)
        if c == "from_int":
            if operand and not self.on("conversion_operand"):
                return None
            e, _ = self.int_expr(scope, depth - 1)
            if ty == "uns":
                return "to_unsigned(%s mod %d, %d)" % (e, 2**w, w)
            return "to_signed((%s mod %d) - %d, %d)" % (e, 2**w, 2**(w - 1), w)
        if c == "composite":
            if ty == "bv":
                return r.choice(self.readable(scope, "rec")).name + ".d"
            mems, recs = self.readable(scope, "mem"), self.readable(scope, "rec")
            if mems and (not recs or r.random() < 0.6):
                m = r.choice(mems)
                return "%s(%s)" % (m.name, self.index_expr(scope, Var("", "slv", 4), depth - 1))
            return r.choice(recs).name + ".b"
        if c == "call":
            fns = [f for f in self.functions if f[2] == (ty, w) or f[2] == (ty, None)]
            if operand and not self.on("conversion_operand", 0.5):
                return None
            return self.call_text(self.pick(fns), scope, depth - 1, w)
        return None

    def image(self, scope, depth):
        """A string expression printing some value, and its label."""
        r = self.r
        kinds = ["int", "int", "bool", "enum"]
        vecs = [v for v in self.readable(scope) if v.ty in VEC_TYPES]
        if vecs:
            kinds += ["vec", "vec", "vec"]
        if self.readable(scope, "rec"):
            kinds.append("rec")
        if self.readable(scope, "mem"):
            kinds.append("mem")
        c = r.choice(kinds)
        if c == "int":
            e, b = self.int_expr(scope, depth)
            return "integer'image(%s)" % e
        if c == "bool":
            return "boolean'image(%s)" % self.bool_expr(scope, depth)
        if c == "enum":
            return "color'image(%s)" % self.enum_expr(scope, depth)
        if c == "vec":
            v = r.choice(vecs)
            return "img(%s)" % self.vec_expr(scope, v.ty, self.pick([v.width, v.width, 4, 8]), depth)
        return self.value_image(r.choice(self.readable(scope, c)))

    def value_image(self, v):
        if v.ty == "int":
            return "integer'image(%s)" % v.name
        if v.ty == "bool":
            return "boolean'image(%s)" % v.name
        if v.ty == "enum":
            return "color'image(%s)" % v.name
        if v.ty == "mem":
            return "img_mem(%s)" % v.name
        return "img(%s)" % v.name

    # -- statements --------------------------------------------------------
    def report(self, text, tag=None):
        return 'report "%s: %s"' % (tag or self.tag, text)

    def report_value(self, label, expr, tag=None):
        return 'report "%s: %s=" & %s;' % (tag or self.tag, label, expr)

    def assign(self, scope, depth):
        r = self.r
        targets = [v for v in scope if v.writable and not v.signal]
        if not targets:
            return []
        v = r.choice(targets)
        return self.assign_to(scope, v, depth)

    def value_for(self, scope, v, depth, whole=True):
        """An expression for the whole of v."""
        r = self.r
        if v.ty == "int":
            e, b = self.int_expr(scope, depth)
            return self.fold_int(e, b, v.bound)
        if v.ty == "bool":
            return self.bool_expr(scope, depth)
        if v.ty == "enum":
            return self.enum_expr(scope, depth)
        if v.ty in ("sl", "bit"):
            return self.scalar_elem(scope, v.ty, depth)
        if v.ty == "rec":
            if r.random() < 0.5:
                others = [o for o in self.readable(scope, "rec") if o is not v]
                if others:
                    return r.choice(others).name
            a, b = self.int_expr(scope, depth - 1)
            parts = [self.fold_int(a, b), self.vec_expr(scope, "slv", 8, depth - 1),
                     self.enum_expr(scope, depth - 1), self.vec_expr(scope, "bv", 4, depth - 1)]
            if r.random() < 0.5:
                return "(%s)" % ", ".join(parts)
            return "(a => %s, b => %s, c => %s, d => %s)" % tuple(parts)
        if v.ty == "mem":
            others = [o for o in self.readable(scope, "mem") if o is not v]
            if others and r.random() < 0.3:
                return r.choice(others).name
            # The first element also serves as the others choice below: a
            # function call there is made only with others_call on.
            saved = self.no_calls, self.no_vector_calls
            if not self.on("others_call"):
                self.no_calls = self.no_vector_calls = True
            elems = [self.vec_expr(scope, "slv", 8, depth - 1)]
            self.no_calls, self.no_vector_calls = saved
            elems += [self.vec_expr(scope, "slv", 8, depth - 1) for _ in range(3)]
            if r.random() < 0.5:
                return "(%s)" % ", ".join(elems)
            return "(1 => %s, 3 => %s, others => %s)" % (elems[1], elems[3], elems[0])
        # a vector
        if whole and r.random() < 0.2:
            el = "'1'" if r.random() < 0.5 else "'0'"
            k = r.randint(0, 2)
            if k == 0:
                return "(others => %s)" % el
            if k == 1:
                i = r.randint(v.low, v.high)
                return "(%d => %s, others => %s)" % (i, el, "'0'" if el == "'1'" else "'1'")
            if v.width <= 6:
                return "(%s)" % ", ".join("'%s'" % b for b in self.bits(v.width)) if v.width > 1 else None
        return self.vec_expr(scope, v.ty, v.width, depth)

    def assign_to(self, scope, v, depth):
        r = self.r
        out = []
        if v.ty in VEC_TYPES and v.width >= 2 and r.random() < 0.4:
            # an element or a slice of the target
            if r.random() < 0.4:
                out.append("%s(%s) := %s;" % (v.name, self.index_expr(scope, v, depth),
                                              self.scalar_elem(scope, "bit" if v.ty == "bv" else "sl", depth)))
            else:
                w = r.randint(1, v.width - 1)
                if w >= 2 and v.readable and self.on("overlap_slice", 0.3):
                    lo = r.randint(v.low, v.high - w)
                    src = slice_text(v.name, lo + 1, lo + w, v.descending)
                    dst = slice_text(v.name, lo, lo + w - 1, v.descending)
                    if r.random() < 0.5:
                        src, dst = dst, src
                    out.append("%s := %s;" % (dst, src))
                elif self.on("dynamic_slice", 0.3):
                    target = self.computed_slice(scope, v, w, depth - 1)
                    rhs = self.vec_expr(scope, v.ty, w, depth)
                    if reads_slice_of(rhs, v.name) and not self.on("overlap_slice"):
                        rhs = self.vec_literal(v.ty, w)
                    out.append("%s := %s;" % (target, rhs))
                else:
                    lo = r.randint(v.low, v.high - w + 1)
                    rhs = self.vec_expr(scope, v.ty, w, depth)
                    if reads_slice_of(rhs, v.name) and not self.on("overlap_slice"):
                        rhs = self.vec_literal(v.ty, w)  # a slice of the target itself may overlap it
                    out.append("%s := %s;" % (slice_text(v.name, lo, lo + w - 1, v.descending), rhs))
        elif v.ty == "rec" and r.random() < 0.6:
            f = r.choice(["a", "b", "c", "d", "b3", "bs"])
            if f == "a":
                e, b = self.int_expr(scope, depth)
                out.append("%s.a := %s;" % (v.name, self.fold_int(e, b)))
            elif f in ("b", "d"):
                out.append("%s.%s := %s;" % (v.name, f, self.vec_expr(scope, "slv" if f == "b" else "bv",
                                                                        8 if f == "b" else 4, depth)))
            elif f == "c":
                out.append("%s.c := %s;" % (v.name, self.enum_expr(scope, depth)))
            elif f == "b3":
                out.append("%s.b(%d) := %s;" % (v.name, r.randint(0, 7), self.scalar_elem(scope, "sl", depth)))
            else:
                out.append("%s.b(5 downto 2) := %s;" % (v.name, self.vec_expr(scope, "slv", 4, depth)))
        elif v.ty == "mem" and r.random() < 0.7:
            i = self.index_expr(scope, Var("", "slv", 4), depth)
            k = r.randint(0, 2)
            if k == 0:
                out.append("%s(%s) := %s;" % (v.name, i, self.vec_expr(scope, "slv", 8, depth)))
            elif k == 1:
                out.append("%s(%s)(%d) := %s;" % (v.name, i, r.randint(0, 7), self.scalar_elem(scope, "sl", depth)))
            else:
                lo = r.randint(0, 4)
                out.append("%s(%s)(%d downto %d) := %s;" % (v.name, i, lo + 3, lo, self.vec_expr(scope, "slv", 4, depth)))
        else:
            e = self.value_for(scope, v, depth)
            if e is None:
                return []
            out.append("%s := %s;" % (v.name, e))
        if r.random() < 0.6 and getattr(v, "mode", "") != "out":
            out.append(self.report_value(v.name, self.value_image(v)))
        return out

    def statements(self, scope, n, depth, nest=2):
        out = []
        for _ in range(n):
            out += self.statement(scope, depth, nest)
        return out

    def statement(self, scope, depth, nest):
        r = self.r
        shape = self.shape_statement(scope, depth) if r.random() < 0.15 else None
        if shape:
            return shape
        c = r.choice(["assign"] * 5 + ["report"] * 2 + (["if", "case", "for", "while", "call"] if nest > 0 else []))
        if c == "call":
            if self.procedures:
                return self.call_statement(scope, depth)
            c = "assign"
        if c == "assign":
            return self.assign(scope, depth)
        if c == "report":
            return [self.report_value(self.fresh("e"), self.image(scope, depth))]
        if c == "if":
            out = ["if %s then" % self.bool_expr(scope, depth)]
            out += indent(self.statements(scope, r.randint(1, 3), depth, nest - 1))
            for _ in range(r.randint(0, 1)):
                out.append("elsif %s then" % self.bool_expr(scope, depth))
                out += indent(self.statements(scope, r.randint(1, 2), depth, nest - 1))
            if r.random() < 0.6:
                out.append("else")
                out += indent(self.statements(scope, r.randint(1, 2), depth, nest - 1))
            return out + ["end if;"]
        if c == "case":
            return self.case_statement(scope, depth, nest)
        if c == "for":
            i = self.fresh("i")
            lo, hi = r.randint(-2, 3), r.randint(3, 6)
            rng = "integer range %d to %d" % (lo, hi) if r.random() < 0.6 else "integer range %d downto %d" % (hi, lo)
            if r.random() < 0.2:
                vs = [v for v in self.readable(scope) if v.ty in VEC_TYPES]
                if vs:
                    rng = r.choice(vs).name + r.choice(["'range", "'reverse_range"])
            idx = Var(i, "int", bound=20, writable=False)
            parts = [self.statement(scope + [idx], depth, nest - 1) for _ in range(r.randint(1, 3))]
            if r.random() < 0.4:
                parts.insert(r.randint(0, len(parts)), ["%s when %s;" % (r.choice(["exit", "next"]),
                                                                        self.bool_expr(scope + [idx], depth - 1))])
            body = [l for p in parts for l in p]
            return ["for %s in %s loop" % (i, rng)] + indent(body) + ["end loop;"]
        # while: a counter only the loop writes
        w = self.fresh("w")
        self.extra_vars.append("variable %s : integer;" % w)
        body = self.statements(scope + [Var(w, "int", bound=10, writable=False)], r.randint(1, 3), depth, nest - 1)
        cond = self.bool_expr(scope, depth - 1) if r.random() < 0.5 else "true"
        return ["%s := 0;" % w, "while %s < %d and %s loop" % (w, r.randint(1, 4), cond)] + indent(body) + \
               ["  %s := %s + 1;" % (w, w), "end loop;"]

    # -- shapes of the features negative_choice, array_2d, value_literal
    #    and record_function ---------------------------------------------
    def shape_statement(self, scope, depth):
        """A statement of one of the enabled shape features, or None."""
        shapes = [f for f in ("negative_choice", "array_2d", "value_literal", "record_function") if f in self.enabled]
        if not shapes:
            return None
        f = self.r.choice(shapes)
        self.used.add(f)
        return getattr(self, f + "_statement")(scope, depth)

    def negative_choice_statement(self, scope, depth):
        e, _ = self.int_expr(scope, depth - 1)
        sel = "integer'((%s mod 11) - 6)" % e
        label = self.fresh("n")
        choices = ["-4 | 2", "(-3)", "-6 to -5", "-1", "0 | -2"]
        out = ["case %s is" % sel]
        for c in choices:
            out += ["  when %s =>" % c, "    " + self.report_value(label, '"%s"' % c.replace('"', ""))]
        out += ["  when others =>", "    " + self.report_value(label, '"others"')]
        return out + ["end case;"]

    def array_2d_statement(self, scope, depth):
        r = self.r
        rows, cols = r.randint(1, 4), r.randint(1, 5)
        t, a, b = self.fresh("m2t"), self.fresh("m2a"), self.fresh("m2b")
        elem = r.choice(["integer", "character", "std_logic"])
        values = {"integer": lambda: str(r.randint(0, 9)), "character": lambda: "'%s'" % r.choice("abc"),
                  "std_logic": lambda: "'%s'" % r.choice("01")}[elem]
        self.extra_vars.append("type %s is array (0 to %d, %d downto 0) of %s;" % (t, rows - 1, cols - 1, elem))
        init = "(%s)" % ", ".join("%d => (%s)" % (i, ", ".join("%d => %s" % (j, values()) for j in range(cols)))
                                  for i in range(rows))
        self.extra_vars.append("variable %s : %s := %s;" % (a, t, init))
        self.extra_vars.append("variable %s : %s := (others => (others => %s));" % (b, t, values()))
        i, j = r.randint(0, rows - 1), r.randint(0, cols - 1)
        out = []
        if r.random() < 0.5:
            out.append("%s := %s;" % (b, a))
        if elem == "integer":
            e, bound = self.int_expr(scope, depth - 1)
            out.append("%s(%d, %d) := %s;" % (b, i, j, self.fold_int(e, bound)))
        else:
            out.append("%s(%d, %d) := %s;" % (b, i, j, values()))
        label = self.fresh("m")
        out.append(self.report_value(label, "boolean'image(%s = %s) & boolean'image(%s /= %s)" % (a, b, a, b)))
        return out

    def literal_form(self, n):
        """The text of a literal of the natural n in a random form."""
        r = self.r
        k = r.randint(0, 4)
        if k == 0 and n >= 1000:
            t = str(n)
            return t[:-3] + "_" + t[-3:]
        if k == 1:
            base = r.choice([2, 8, 16])
            digits = ""
            m = n
            while True:
                digits = "0123456789ABCDEF"[m % base] + digits
                m //= base
                if m == 0:
                    break
            mark = r.choice("#:")
            return "%d%s%s%s" % (base, mark, digits if r.random() < 0.5 else digits.lower(), mark)
        if k == 2 and n % 100 == 0 and n:
            return "%dE2" % (n // 100)
        return str(n)

    def value_literal_statement(self, scope, depth):
        r = self.r
        label = self.fresh("vl")
        k = r.randint(0, 2)
        if k == 0:
            n = r.choice([r.randint(0, 99), r.randint(0, 99) * 100, r.randint(1000, 99999)])
            text = self.literal_form(n)
            sign = r.choice(["", "", "-", "+"])
            return [self.report_value(label, "integer'image(integer'value(\"%s%s\"))" % (sign, text))]
        if k == 1:
            unit = r.choice(["fs", "ps", "ns", "us", "ms"])
            unit = "".join(c.upper() if r.random() < 0.5 else c for c in unit)
            return [self.report_value(label, "time'image(time'value(\"%d %s\"))" % (r.randint(0, 999), unit))]
        t = self.fresh("dist")
        self.extra_vars.append("type %s is range 0 to 1000000000 units %s_um; %s_mm = 1000 %s_um; %s_dm = 100 %s_mm; end units;"
                               % (t, t, t, t, t, t))
        unit = "".join(c.upper() if r.random() < 0.5 else c for c in t + r.choice(["_um", "_mm", "_dm"]))
        e, _ = self.int_expr(scope, depth - 1)
        return [self.report_value(label, "%s'image(%s'value(\"%d %s\"))" % (t, t, r.randint(0, 999), unit)),
                self.report_value(label, "%s'image(%s'val(abs (%s)))" % (t, t, e))]

    def record_function_statement(self, scope, depth):
        r = self.r
        fn = self.fresh("recfn")
        self.extra_vars += ["function %s(x, y : std_logic_vector(7 downto 0); n : integer) return rec_t is" % fn,
                            "  variable res : rec_t;",
                            "begin",
                            "  res.a := n;",
                            "  res.b := std_logic_vector(unsigned(x) + unsigned(y));",
                            "  res.c := %s;" % r.choice(COLORS),
                            "  res.d := to_bitvector(res.b(%d downto %d));" % ((7, 4) if r.random() < 0.5 else (3, 0)),
                            "  return res;",
                            "end function;"]
        saved = self.no_vector_calls
        self.no_vector_calls = True
        x = self.vec_expr(scope, "slv", 8, depth - 1)
        y = self.vec_expr(scope, "slv", 8, depth - 1)
        self.no_vector_calls = saved
        e, b = self.int_expr(scope, depth - 1)
        call = "%s(%s, %s, %s)" % (fn, x, y, self.fold_int(e, b))
        lo = r.randint(0, 4)
        label = self.fresh("rf")
        k = r.randint(0, 2)
        if k == 1:
            # the result kept in a variable, read through aliases of the field
            # and of a slice of it
            v, whole, part = self.fresh("rfv"), self.fresh("rfa"), self.fresh("rfs")
            self.extra_vars += ["variable %s : rec_t;" % v,
                                "alias %s : std_logic_vector(7 downto 0) is %s.b;" % (whole, v),
                                "alias %s : std_logic_vector(3 downto 0) is %s.b(%d downto %d);" % (part, v, lo + 3, lo)]
            return ["%s := %s;" % (v, call),
                    self.report_value(label, "img(%s) & img(%s) & img(%s(%d downto %d))" % (part, whole, whole, lo + 2, lo))]
        if k == 2:
            # a function returning an array whose elements are sums and
            # differences, read through slices of its elements
            afn, v, part = self.fresh("arrfn"), self.fresh("rfm"), self.fresh("rfs")
            self.extra_vars += ["function %s(x, y : std_logic_vector(7 downto 0)) return mem_t is" % afn,
                                "begin",
                                "  return (std_logic_vector(unsigned(x) + unsigned(y)), std_logic_vector(unsigned(x) - unsigned(y)),",
                                "          std_logic_vector(signed(y) - signed(x)), x(3 downto 0) & y(7 downto 4));",
                                "end function;",
                                "variable %s : mem_t;" % v,
                                "alias %s : std_logic_vector(3 downto 0) is %s(%d)(%d downto %d);" % (part, v, lo % 4, lo + 3, lo)]
            i = r.randint(0, 3)
            return ["%s := %s(%s, %s);" % (v, afn, x, y),
                    self.report_value(label, "img(%s(%s, %s)(%d)(%d downto %d)) & img(%s) & img_mem(%s)"
                                      % (afn, x, y, i, lo + 3, lo, part, v))]
        field = r.choice(["img(%s.b(%d downto %d))" % (call, lo + 3, lo), "img(%s.d)" % call, "img(%s)" % call,
                          "integer'image(%s.a)" % call])
        return [self.report_value(label, field)]

    def case_statement(self, scope, depth, nest):
        r = self.r
        k = r.randint(0, 2)
        vecs = self.readable(scope, "slv")
        if k == 2 and vecs:
            v = r.choice(vecs)
            w = min(v.width, 4)
            sel = "slv%d_t'(%s)" % (w, self.vec_expr(scope, "slv", w, depth - 1))
            vals = sorted(set(self.bits(w) for _ in range(3)))
            choices = ['"%s"' % x for x in vals]
        elif k == 1:
            sel = self.enum_expr(scope, depth)
            cs = COLORS[:]
            r.shuffle(cs)
            choices = [cs[0], "%s | %s" % (cs[1], cs[2])]
        else:
            e, _ = self.int_expr(scope, depth - 1)
            sel = "integer'(%s mod 8)" % e
            choices = ["0", "1 | 5", "2 to 4"]
        out = ["case %s is" % sel]
        for ch in choices:
            out.append("  when %s =>" % ch)
            out += indent(self.statements(scope, r.randint(0, 2), depth, nest - 1) or ["null;"], 4)
        out.append("  when others =>")
        out += indent(self.statements(scope, r.randint(0, 1), depth, nest - 1) or ["null;"], 4)
        return out + ["end case;"]

    # -- variables ---------------------------------------------------------
    def make_vars(self, types, n):
        r = self.r
        vs = []
        for _ in range(n):
            ty = r.choice(types)
            name = self.fresh("v")
            if ty in VEC_TYPES:
                w = r.choice(WIDTHS if ty in ("slv", "bv") else [2, 3, 4, 5, 8, 12])
                low = r.choice([0, 0, 0, 2]) if ty in ("slv", "bv") else 0
                desc = r.random() < 0.75 if ty in ("slv", "bv") else True
                vs.append(Var(name, ty, w, desc, low))
            else:
                vs.append(Var(name, ty))
        return vs

    def initial(self, v):
        r = self.r
        if v.ty == "int":
            return self.int_literal(INT_BOUND)[0]
        if v.ty == "bool":
            return r.choice(["true", "false"])
        if v.ty == "enum":
            return r.choice(COLORS)
        if v.ty in ("sl", "bit"):
            return "'%s'" % r.choice("01")
        if v.ty in VEC_TYPES:
            return '"%s"' % self.bits(v.width)
        if v.ty == "rec":
            return '(%s, "%s", %s, "%s")' % (self.int_literal(INT_BOUND)[0], self.bits(8), r.choice(COLORS), self.bits(4))
        return "(%s)" % ", ".join('"%s"' % self.bits(8) for _ in range(4))

    def declare(self, v, keyword="variable"):
        return "%s %s : %s := %s;" % (keyword, v.name, v.type_mark(), self.initial(v))

    def dump(self, vs, tag=None):
        return [self.report_value(v.name, self.value_image(v), tag) for v in vs]

    # -- subprograms -------------------------------------------------------
    def make_subprograms(self, types):
        """Functions and procedures with parameters of every mode; they go in
        the process or in a package of the fragment."""
        r = self.r
        for _ in range(r.randint(2, 4)):
            k = r.randint(0, 4)
            if k == 0:
                self.constrained_function(types)
            elif k == 1:
                self.unconstrained_function()
            elif k in (2, 3):
                self.constrained_procedure(types)
            else:
                self.unconstrained_procedure()

    def param_var(self, name, ty, mode, unconstrained=False, w=0):
        if ty in VEC_TYPES:
            v = Var(name, ty, w if not unconstrained else 0, True, 0)
            v.unconstrained = unconstrained
        else:
            v = Var(name, ty)
        v.mode = mode
        v.readable = mode != "out"
        v.writable = mode != "in"
        return v

    def param_decl(self, p):
        if p.ty in VEC_TYPES:
            mark = VEC_TYPES[p.ty] if p.unconstrained else "%s%d_t" % (p.ty, p.width)
        else:
            mark = p.type_mark()
        return "%s : %s %s" % (p.name, p.mode, mark)

    def constrained_function(self, types):
        r = self.r
        name = "%s_fn%d" % (self.tag, self.counter)
        self.counter += 1
        ps = []
        for j in range(r.randint(1, 3)):
            ty = r.choice(types)
            ps.append(self.param_var("a%d" % j, ty, "in", w=r.choice([4, 8]) if ty in VEC_TYPES else 0))
        res_ty = r.choice([t for t in ("int", "slv", "uns", "bv") if t in types or t == "int"])
        res_w = r.choice([4, 8]) if res_ty in VEC_TYPES else 0
        locs = self.make_vars(types, r.randint(0, 2))
        saved = self.functions
        self.functions = [f for f in saved]  # earlier functions only: no recursion
        outer_vars, self.extra_vars = self.extra_vars, []
        body = without_reports(self.statements(ps + locs, r.randint(1, 3), 2, nest=1))
        if res_ty == "int":
            e, b = self.int_expr(ps + locs, 2)
            ret = self.fold_int(e, b)
            mark = "integer"
        else:
            ret = self.vec_expr(ps + locs, res_ty, res_w, 2)
            mark = "%s%d_t" % (res_ty, res_w)
        self.functions = saved
        text = ["function %s(%s) return %s is" % (name, "; ".join(self.param_decl(p) for p in ps), mark)]
        text += indent([self.declare(v) for v in locs] + self.extra_vars)
        self.extra_vars = outer_vars
        text += ["begin"] + indent(body + ["return %s;" % ret]) + ["end function;"]
        self.subprogram_text.append(text)
        self.functions.append((name, ps, (res_ty, res_w) if res_ty != "int" else ("int", INT_BOUND)))

    def unconstrained_function(self):
        r = self.r
        name = "%s_ufn%d" % (self.tag, self.counter)
        self.counter += 1
        ty = r.choice(["slv", "bv"])
        tm = VEC_TYPES[ty]
        k = r.randint(0, 2)
        lines = ["function %s(x : %s) return %s is" % (name, tm, tm),
                 "  variable r : %s(x'length - 1 downto 0);" % tm,
                 "  variable k : integer := 0;",
                 "begin"]
        if k == 0:  # reversed
            lines += ["  for i in x'range loop", "    r(k) := x(i);", "    k := k + 1;", "  end loop;"]
        elif k == 1:  # every other element inverted
            p = r.randint(0, 1)
            lines += ["  r := x;", "  for i in r'range loop",
                      "    if i mod 2 = %d then r(i) := not r(i); end if;" % p, "  end loop;"]
        else:  # xor with its own rotation
            lines += ["  r := x;", "  for i in r'range loop",
                      "    r(i) := x(x'low + (i + 1) mod x'length) xor x(x'high - i mod x'length);",
                      "  end loop;"]
        lines += ["  return r;", "end function;"]
        self.subprogram_text.append(lines)
        self.functions.append((name, [self.param_var("x", ty, "in", unconstrained=True)], (ty, None)))
        if r.random() < 0.5:
            cname = "%s_cnt%d" % (self.tag, self.counter)
            self.counter += 1
            self.subprogram_text.append(
                ["function %s(x : %s) return integer is" % (cname, tm), "  variable n : integer := 0;", "begin",
                 "  for i in x'range loop", "    if x(i) = '1' then n := n + x'length; else n := n - 1; end if;",
                 "  end loop;", "  return n;", "end function;"])
            self.functions.append((cname, [self.param_var("x", ty, "in", unconstrained=True)], ("int", 256)))

    def constrained_procedure(self, types):
        r = self.r
        name = "%s_proc%d" % (self.tag, self.counter)
        self.counter += 1
        ps = []
        for j in range(r.randint(1, 4)):
            ty = r.choice(types + ["int"])
            ps.append(self.param_var("p%d" % j, ty, r.choice(["in", "out", "inout"]),
                                     w=r.choice([4, 8]) if ty in VEC_TYPES else 0))
        locs = self.make_vars(types, r.randint(0, 2))
        outer_vars, self.extra_vars = self.extra_vars, []
        body = self.statements(ps + locs, r.randint(1, 3), 2, nest=1)
        body = [s for s in body if not s.startswith("report")]
        # every out parameter gets a value, read only after it is written
        for p in ps:
            if p.mode == "out":
                p.readable = True
                body += ["%s := %s;" % (p.name, self.value_for(ps[:0] + locs + [q for q in ps if q.mode != "out"], p, 2, whole=False) or self.initial(p))]
                p.readable = False
        text = ["procedure %s(%s) is" % (name, "; ".join(self.param_decl(p) for p in ps))]
        text += indent([self.declare(v) for v in locs] + self.extra_vars)
        self.extra_vars = outer_vars
        text += ["begin"] + indent(body) + ["end procedure;"]
        self.subprogram_text.append(text)
        self.procedures.append((name, ps))

    def unconstrained_procedure(self):
        r = self.r
        name = "%s_uproc%d" % (self.tag, self.counter)
        self.counter += 1
        ty = r.choice(["slv", "bv"])
        tm = VEC_TYPES[ty]
        mode = r.choice(["out", "inout"])
        ps = [self.param_var("a", ty, "in", unconstrained=True), self.param_var("b", ty, mode, unconstrained=True),
              self.param_var("n", "int", "out")]
        lines = ["procedure %s(a : in %s; b : %s %s; n : out integer) is" % (name, tm, mode, tm),
                 "  variable t : %s(b'range);" % tm, "  variable c : integer := 0;", "begin"]
        if mode == "inout":
            lines += ["  t := b;"]
        else:
            lines += ["  t := (others => '%s');" % r.choice("01")]
        lines += ["  for i in t'range loop",
                  "    t(i) := t(i) %s a(a'low + (i - t'low) mod a'length);" % r.choice(["xor", "or", "and"]),
                  "    if a(a'low + (i - t'low) mod a'length) = '1' then c := c + 1; end if;",
                  "  end loop;"]
        if self.on("whole_out"):
            lines += ["  b := t;"]
        else:
            lines += ["  for i in b'range loop", "    b(i) := t(i);", "  end loop;"]
        lines += ["  n := c * 100 + a'length * 10 + b'length;", "end procedure;"]
        self.subprogram_text.append(lines)
        self.procedures.append((name, ps))

    def actual_for_target(self, scope, p, w, depth):
        """An actual for an out or inout formal: a variable, an element, a
        slice (static or computed) or a field; with the base variable's name."""
        r = self.r
        cands = []
        for v in scope:
            if not v.writable or v.signal or v.name in self.avoid or p.mode == "inout" and not v.readable:
                continue
            if p.ty == "int" and v.ty == "int":
                cands.append((v.name, v.name))
            if p.ty == "int" and v.ty == "rec":
                cands.append((v.name + ".a", v.name))
            if p.ty in ("enum", "bool") and v.ty == p.ty:
                cands.append((v.name, v.name))
            if p.ty == "enum" and v.ty == "rec":
                cands.append((v.name + ".c", v.name))
            if p.ty in ("sl", "bit") and v.ty == p.ty:
                cands.append((v.name, v.name))
            if p.ty == "sl" and v.ty == "slv":
                cands.append(("%s(%d)" % (v.name, r.randint(v.low, v.high)), v.name))
            if p.ty in ("rec", "mem") and v.ty == p.ty:
                cands.append((v.name, v.name))
            if p.ty in VEC_TYPES and v.ty == p.ty and (p.unconstrained or v.width >= w):
                ww = w if not p.unconstrained else r.randint(1, v.width)
                if v.width == ww:
                    cands.append((v.name, v.name))
                else:
                    if self.on("dynamic_slice", 0.4):
                        cands.append((self.computed_slice([x for x in scope if x.name != v.name], v, ww, depth),
                                      v.name))
                    else:
                        lo = r.randint(v.low, v.high - ww + 1)
                        cands.append((slice_text(v.name, lo, lo + ww - 1, v.descending), v.name))
            if p.ty == "slv" and v.ty == "mem" and (p.unconstrained or w == 8):
                cands.append(("%s(%d)" % (v.name, r.randint(0, 3)), v.name))
                if p.unconstrained:
                    lo = r.randint(0, 4)
                    cands.append(("%s(%d)(%d downto %d)" % (v.name, r.randint(0, 3), lo + 3, lo), v.name))
            if p.ty == "slv" and v.ty == "rec" and (p.unconstrained or w == 8):
                cands.append((v.name + ".b", v.name))
            if p.ty == "bv" and v.ty == "rec" and (p.unconstrained or w == 4):
                cands.append((v.name + ".d", v.name))
        return r.choice(cands) if cands else None

    def call_args(self, params, scope, depth, width=None):
        """The association list of a call, or None when no actual fits. Actuals
        of out and inout formals name distinct variables, and no other actual
        reads them."""
        r = self.r
        saved = set(self.avoid)
        actuals = {}
        try:
            for p in params:
                if p.mode != "in":
                    got = self.actual_for_target(scope, p, p.width, depth)
                    if got is None:
                        return None
                    actuals[p.name] = got[0]
                    self.avoid.add(got[1])
            for p in params:
                if p.mode == "in":
                    if p.ty in VEC_TYPES:
                        w = p.width if not p.unconstrained else (width or r.choice([1, 3, 4, 8]))
                        e = self.vec_expr(scope, p.ty, w, depth)
                        if p.unconstrained and p.ty == "slv" and top_operator(e) in LOGICAL \
                                and not self.on("op_result_range"):
                            e = self.vec_literal(p.ty, w)
                        actuals[p.name] = e
                    else:
                        actuals[p.name] = self.value_for(scope, p, depth, whole=False)
                        if actuals[p.name] is None:
                            return None
        finally:
            self.avoid = saved
        if r.random() < 0.4:
            order = params[:]
            r.shuffle(order)
            return ", ".join("%s => %s" % (p.name, actuals[p.name]) for p in order)
        return ", ".join(actuals[p.name] for p in params)

    def call_text(self, fn, scope, depth, width=None):
        name, params, _ = fn
        args = self.call_args(params, scope, max(depth, 0), width)
        return None if args is None else "%s(%s)" % (name, args)

    def call_int(self, scope, depth):
        fns = [f for f in self.functions if f[2][0] == "int"]
        if not fns:
            return None
        f = self.pick(fns)
        t = self.call_text(f, scope, depth)
        return (t, f[2][1]) if t else None

    def call_statement(self, scope, depth):
        name, params = self.pick(self.procedures)
        args = self.call_args(params, scope, depth)
        if args is None:
            return []
        out = ["%s(%s);" % (name, args)]
        for p in params:
            if p.mode != "in":
                pass
        if self.r.random() < 0.7:
            vs = [v for v in scope if v.readable and not v.signal and v.ty != "int" or v.ty == "int"]
            for v in self.r.sample(vs, min(2, len(vs))):
                if v.readable:
                    out.append(self.report_value(v.name, self.value_image(v)))
        return out

    # -- fragment kinds ----------------------------------------------------
    def process(self, kind):
        r = self.r
        self.kinds_here = {kind}
        self.extra_vars = []
        types = {"scalar": ["int", "int", "bool", "enum"],
                 "vector": ["int", "slv", "slv", "bv", "bv", "sl", "bit"],
                 "numeric": ["int", "uns", "uns", "sgn", "sgn", "slv"],
                 "composite": ["int", "rec", "mem", "slv", "enum"],
                 "subprogram": ["int", "slv", "bv", "uns", "rec", "mem"]}[kind]
        vs = self.make_vars(types, r.randint(3, 7))
        if kind == "composite":
            vs += [Var(self.fresh("v"), "rec"), Var(self.fresh("v"), "mem")]
        if kind == "vector":
            vs += [Var(self.fresh("v"), "slv", 8), Var(self.fresh("v"), "bv", 8)]
        if kind == "subprogram":
            self.make_subprograms(types)
        body = self.statements(vs, r.randint(6, 14), 3)
        body += self.dump(vs)
        decls = [self.declare(v) for v in vs] + self.extra_vars
        package = None
        if self.subprogram_text:
            if self.on("package_subprogram", 0.5):
                package = self.package_text()
            else:
                for t in self.subprogram_text:
                    decls += t
        lines = ["%s: process" % self.tag] + indent(decls) + ["begin"] + indent(body + ["wait;"]) + ["end process;"]
        return {"package": package, "signals": [], "statements": lines}

    def package_text(self):
        names = []
        for t in self.subprogram_text:
            head = t[0]
            names.append(head[:-3] + ";" if head.endswith(" is") else head)
        pk = "%s_pkg" % self.tag
        text = ["library ieee;", "use ieee.std_logic_1164.all;", "use ieee.numeric_std.all;", "use work.util.all;",
                "package %s is" % pk] + indent(names) + ["end package;", "", "package body %s is" % pk]
        for t in self.subprogram_text:
            text += indent(t)
        text += ["end package body;"]
        return "\n".join(text) + "\n"

    def signals(self):
        """Signals with one driver process, observers and concurrent assignments."""
        r = self.r
        self.kinds_here = {"signal"}
        self.extra_vars = []
        sigs = []
        for j in range(r.randint(2, 4)):
            ty = r.choice(["int", "slv", "uns", "enum", "bool", "sl"])
            s = Var("%s_s%d" % (self.tag, j), ty, r.choice([4, 8]) if ty in VEC_TYPES else 0)
            s.signal, s.writable = True, False
            sigs.append(s)
        decls = [self.declare(s, "signal") for s in sigs]
        stmts = []
        # concurrent assignments from the driven signals
        conc = []
        self.attr_values = True
        for j in range(r.randint(0, 2)):
            src = r.choice(sigs)
            c = Var("%s_c%d" % (self.tag, j), src.ty, src.width, bound=src.bound + 7)
            c.signal, c.writable = True, False
            decls.append(self.declare(c, "signal"))
            # an inertial delay may reject a pending transaction; a
            # transport one never does, the inputs changing in time order
            delay = ""
            value = self.conc_value(src)
            if self.on("preempt", 0.3):
                delay = " after %d ns" % r.randint(1, 3)
            elif r.random() < 0.4:
                delay = " after %d ns" % r.randint(1, 3)
                value = "transport " + value
            if r.random() < 0.3:
                cond = self.bool_expr([s for s in sigs if s.ty == "int"] or sigs, 1)
                other = self.value_for([src], Var("", src.ty, src.width), 0, whole=False) if src.ty != "int" else "0"
                if value.startswith("transport "):
                    value = value[len("transport "):]
                    stmts.append("%s <= transport %s%s when %s else %s%s;" % (c.name, value, delay, cond, other, delay))
                else:
                    stmts.append("%s <= %s%s when %s else %s%s;" % (c.name, value, delay, cond, other, delay))
            else:
                stmts.append("%s <= %s%s;" % (c.name, value, delay))
            conc.append(c)
        self.attr_values = False
        # the driver
        dvars = self.make_vars(["int", "slv", "uns", "enum", "bool"], r.randint(2, 4))
        body = []
        scope = dvars + sigs + conc
        for _ in range(r.randint(3, 7)):
            body += self.statements(dvars + sigs + conc, r.randint(0, 2), 2, nest=1)
            targets = r.sample(sigs, r.randint(1, len(sigs)))
            maxd = 0
            if self.on("preempt", 0.3):
                targets.append(targets[0])  # a second assignment to one signal in the same cycle
            for s in targets:
                line, d = self.signal_assignment(scope, s)
                body.append(line)
                maxd = max(maxd, d)
            if maxd == 0 and self.on("wait_zero", 0.5):
                body.append("wait for 0 ns;")
            else:
                k = r.randint(0, 2)
                t = maxd + r.randint(1, 3)
                if k == 0 or maxd == 0 and r.random() < 0.5:
                    body.append("wait for %d ns;" % t)
                elif k == 1:
                    s = r.choice(sigs + conc)
                    body.append("wait on %s for %d ns;" % (s.name, t))
                    if not self.on("preempt", 0.5):
                        body.append("wait for %d ns;" % t)
                else:
                    s = r.choice([x for x in sigs + conc if x.ty == "int"] or sigs + conc)
                    if s.ty == "int":
                        cond = "%s %s %d" % (s.name, r.choice(["=", ">", "<"]), r.randint(-5, 5))
                    else:
                        cond = "%s'event" % s.name
                    body.append("wait until %s for %d ns;" % (cond, t))
                    if not self.on("preempt", 0.5):
                        body.append("wait for %d ns;" % t)
            tag = self.tag + ".d"
            for s in r.sample(sigs + conc, min(2, len(sigs + conc))):
                body.append(self.report_value(s.name, self.value_image(s), tag))
        body.append(self.report_value("end", "time'image(now)", self.tag + ".d"))
        # reports of the driver carry its tag
        body = [b.replace('"%s: ' % self.tag, '"%s.d: ' % self.tag) for b in body]
        dproc = ["%s_d: process" % self.tag] + indent([self.declare(v) for v in dvars] + self.extra_vars) + \
                ["begin"] + indent(body + ["wait;"]) + ["end process;"]
        stmts += dproc
        # observers
        for j in range(r.randint(1, 2)):
            watched = r.sample(sigs + conc, r.randint(1, min(3, len(sigs + conc))))
            tag = "%s.o%d" % (self.tag, j)
            lines = []
            for s in watched:
                parts = [self.value_image(s), '" ev="', "boolean'image(%s'event)" % s.name]
                if s.ty not in VEC_TYPES or self.on("vector_last_value", 0.5):
                    lv = Var("%s'last_value" % s.name, s.ty, s.width)
                    parts += ['" last="', self.value_image(lv)]
                if self.on("active", 0.3):
                    parts += ['" act="', "boolean'image(%s'active)" % s.name]
                lines.append(self.report_value(s.name, " & ".join(parts), tag))
            if r.random() < 0.5:
                stmts += ["%s_o%d: process (%s)" % (self.tag, j, ", ".join(s.name for s in watched)),
                          "  variable n : integer := 0;", "begin", "  n := n + 1;",
                          "  " + self.report_value("n", "integer'image(n)", tag)] + indent(lines) + ["end process;"]
            else:
                stmts += ["%s_o%d: process" % (self.tag, j), "  variable n : integer := 0;", "begin",
                          "  wait on %s;" % ", ".join(s.name for s in watched), "  n := n + 1;",
                          "  " + self.report_value("n", "integer'image(n)", tag)] + indent(lines) + ["end process;"]
        return {"package": None, "signals": decls, "statements": stmts}

    def conc_value(self, src):
        r = self.r
        if src.ty == "int":
            return "%s + %d" % (src.name, r.randint(1, 7))
        if src.ty in ("slv", "uns"):
            return "not %s" % src.name if r.random() < 0.5 else "%s(%d downto 0) & %s(%d)" % (
                src.name, src.width - 2, src.name, src.width - 1)
        if src.ty == "enum":
            return "color'val((color'pos(%s) + 1) mod 4)" % src.name
        if src.ty in ("bool", "sl"):
            return "not %s" % src.name
        return src.name

    def signal_assignment(self, scope, s):
        """One assignment to signal s and the longest delay it schedules."""
        r = self.r
        v = Var(s.name, s.ty, s.width, bound=INT_BOUND)
        k = r.randint(0, 3)
        if k == 0:
            return "%s <= %s;" % (s.name, self.value_for(scope, v, 2, whole=False)), 0
        if k == 1:
            d = r.randint(1, 4)
            return "%s <= %s after %d ns;" % (s.name, self.value_for(scope, v, 2, whole=False), d), d
        if k == 2:
            d = r.randint(1, 4)
            return "%s <= transport %s after %d ns;" % (s.name, self.value_for(scope, v, 2, whole=False), d), d
        ds = sorted(r.sample(range(1, 7), r.randint(2, 3)))
        els = ", ".join("%s after %d ns" % (self.value_for(scope, v, 1, whole=False), d) for d in ds)
        return "%s <= %s;" % (s.name, els), ds[-1]


LOGICAL = ("and", "or", "xor", "nand", "nor", "xnor", "not")


def top_operator(text):
    """The operator of a parenthesised expression "(a op b)" or "(op a)"."""
    if not (text.startswith("(") and text.endswith(")")):
        return None
    depth, word = 0, ""
    for ch in text[1:-1]:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        elif depth == 0:
            if ch.isalpha():
                word += ch
                continue
            if word in LOGICAL:
                return word
        word = ""
    return None


def unwrap(text):
    """The operand of a type conversion or qualification that is the whole
    text, else None."""
    for mark in ("std_logic_vector", "bit_vector", "unsigned", "signed"):
        for head in (mark + "(", mark + "'("):
            if text.startswith(head) and text.endswith(")"):
                depth = 0
                for i, ch in enumerate(text[len(head) - 1:], len(head) - 1):
                    depth += {"(": 1, ")": -1}.get(ch, 0)
                    if depth == 0:
                        return text[len(head):-1] if i == len(text) - 1 else None
    return None


def reads_slice_of(text, name):
    """True when the expression is a slice of the variable, perhaps
    converted: an assignment of it to a slice of the same variable may
    overlap."""
    while True:
        inner = unwrap(text)
        if inner is None:
            break
        text = inner
    return text.startswith(name + "(") and text.endswith(")")


def qualify(ty, text):
    """The operand of a type conversion must have a type of its own: a
    concatenation gets qualified."""
    if " & " in text:
        return "%s'(%s)" % (VEC_TYPES[ty], text)
    return text


def indent(lines, n=2):
    return [" " * n + l for l in lines]


def without_reports(lines):
    """The statements of a function body without its reports, at every depth:
    VHDL leaves open the order in which the operands of an expression are
    evaluated, so the reports of a function called twice in one expression
    may come in either order."""
    return [l for l in lines if not l.lstrip().startswith("report ")]


def choose_kind(seed, index, enabled):
    kinds = [k for k in KINDS if k in enabled]
    return random.Random("%s:%d:kind" % (seed, index)).choice(kinds) if kinds else None


def fragment_count(seed):
    return random.Random("%s:count" % seed).randint(2, 5)


def generate(seed, enabled=None, only=None):
    """The program of a seed with the enabled kinds and features, and a list
    of (tag, kind, features used) for its fragments. `only` keeps the
    fragments of those indexes."""
    enabled = set(ALL if enabled is None else enabled)
    frags = []
    for i in range(fragment_count(seed)):
        kind = choose_kind(seed, i, enabled)
        if kind is None:
            break
        if only is not None and i not in only:
            continue
        f = Fragment(seed, i, enabled)
        part = f.signals() if kind == "signal" else f.process(kind)
        frags.append((f.tag, kind, sorted(f.used), part))
    lines = ["-- seed %s; fragments: %s" % (seed, "; ".join("%s %s%s" % (t, k, (" (" + ", ".join(u) + ")") if u else "")
                                                         for t, k, u, _ in frags)),
             util_package()]
    for _, _, _, part in frags:
        if part["package"]:
            lines.append(part["package"])
    lines += ["library ieee;", "use ieee.std_logic_1164.all;", "use ieee.numeric_std.all;", "use work.util.all;"]
    for tag, _, _, part in frags:
        if part["package"]:
            lines.append("use work.%s_pkg.all;" % tag)
    lines += ["entity top is", "end entity;", "", "architecture gen of top is"]
    for _, _, _, part in frags:
        lines += indent(part["signals"])
    lines.append("begin")
    for _, _, _, part in frags:
        lines += indent(part["statements"])
    lines.append("end architecture;")
    return "\n".join(lines) + "\n", [(t, k, u) for t, k, u, _ in frags]


if __name__ == "__main__":
    import sys
    print(generate(int(sys.argv[1]) if len(sys.argv) > 1 else 1)[0])
