"""Seeded generator of random, valid and deterministic VHDL-93 programs over
the IEEE packages: std_logic_1164, numeric_std, numeric_bit and math_real.

A program is a package of image functions, one design entity per fragment
(each with the context clause its fragment needs, so that a fragment may
make numeric_std and numeric_bit visible together) and a top entity `top`
that instantiates them. Each fragment is one kind of program built by its
own random stream; every report it prints starts with its tag ("f3:", or
"f3.m:" for the processes of a resolution fragment). A fragment starts at
its own time (its index in nanoseconds), so that the warnings the IEEE
packages print, which carry no tag, come in a fixed order.

Values are kept valid by construction: divisors are literals other than
zero, vectors given to to_integer are at most 16 bits wide, the operands of
the logical operators have one length, and REAL arguments lie well inside
the domains of the math_real functions (the generator computes every REAL
value); REAL values are printed as "R(image)", which the runner compares to
five significant digits (REAL is single precision in the suite).

Features name constructs a fragment uses only when they are enabled (see
FEATURES), so that a class of program that meets a known fault can be left
out.
"""

import math
import random

KINDS = {
    "logic": "std_logic_1164: all nine values, logical operators on scalars and vectors, conversions, to_x01 and friends, resolved()",
    "resolution": "std_logic and std_logic_vector signals with several drivers: processes and concurrent assignments",
    "numeric_std": "numeric_std unsigned and signed: every operator, comparisons, conversions to and from integer",
    "numeric_bit": "numeric_bit unsigned and signed: every operator, comparisons, conversions to and from integer",
    "math_real": "math_real functions and constants on REAL values, compared to five significant digits",
}

FEATURES = {
    "both_numeric": "a numeric fragment's unit uses numeric_std and numeric_bit together",
    "divide": "/ rem mod of unsigned and signed, negative operands among them",
    "shift": "shift_left/right, rotate_left/right, sll srl rol ror",
    "resize": "resize to narrower and wider vectors",
    "edge_conversion": "to_unsigned and to_signed of the edge values of a width and of values that do not fit",
    "null_array": "null vectors as operands",
    "mismatched": "operands of different lengths",
    "metavalue": "numeric_std operands holding metavalues (the package's warnings compared too)",
}

ALL = list(KINDS) + list(FEATURES)

LOGIC = "UX01ZWLH-"
IMG_PACKAGE = """library ieee;
use ieee.std_logic_1164.all;
package ieee_img is
  function img(v : std_ulogic) return string;
  function img(v : bit) return string;
  function img(v : std_ulogic_vector) return string;
  function img(v : std_logic_vector) return string;
  function img(v : bit_vector) return string;
  function img(v : ieee.numeric_std.unsigned) return string;
  function img(v : ieee.numeric_std.signed) return string;
  function img(v : ieee.numeric_bit.unsigned) return string;
  function img(v : ieee.numeric_bit.signed) return string;
  function img(v : boolean) return string;
  function rimg(x : real) return string;
end package;

package body ieee_img is
  type chars_t is array (std_ulogic) of character;
  constant chars : chars_t := ('U', 'X', '0', '1', 'Z', 'W', 'L', 'H', '-');

  function img(v : std_ulogic) return string is
    variable r : string(1 to 1);
  begin
    r(1) := chars(v);
    return r;
  end function;

  function img(v : bit) return string is
  begin
    if v = '1' then return "1"; else return "0"; end if;
  end function;

  function img(v : std_ulogic_vector) return string is
    variable r : string(1 to v'length + 1);
    variable k : integer := 2;
  begin
    r(1) := '[';
    for i in v'range loop
      r(k) := chars(v(i));
      k := k + 1;
    end loop;
    return r;
  end function;

  function img(v : std_logic_vector) return string is
  begin
    return img(std_ulogic_vector(v));
  end function;

  function img(v : bit_vector) return string is
    variable r : string(1 to v'length + 1);
    variable k : integer := 2;
  begin
    r(1) := '[';
    for i in v'range loop
      if v(i) = '1' then r(k) := '1'; else r(k) := '0'; end if;
      k := k + 1;
    end loop;
    return r;
  end function;

  function img(v : ieee.numeric_std.unsigned) return string is
  begin
    return "u" & img(std_ulogic_vector(v));
  end function;

  function img(v : ieee.numeric_std.signed) return string is
  begin
    return "s" & img(std_ulogic_vector(v));
  end function;

  function img(v : ieee.numeric_bit.unsigned) return string is
  begin
    return "bu" & img(bit_vector(v));
  end function;

  function img(v : ieee.numeric_bit.signed) return string is
  begin
    return "bs" & img(bit_vector(v));
  end function;

  function img(v : boolean) return string is
  begin
    if v then return "T"; else return "F"; end if;
  end function;

  function rimg(x : real) return string is
  begin
    return "R(" & real'image(x) & ")";
  end function;
end package body;
"""


def indent(lines, n=2):
    return [" " * n + l for l in lines]


class Vec:
    """A vector variable: its name, its type key and width."""

    def __init__(self, name, ty, width, value):
        self.name, self.ty, self.width, self.value = name, ty, width, value


class Fragment:
    def __init__(self, seed, index, enabled):
        self.r = random.Random("%s:%d:ieee" % (seed, index))
        self.index = index
        self.enabled = set(enabled)
        self.used = set()
        self.tag = "f%d" % index
        self.counter = 0

    def on(self, feature, p=1.0):
        if feature in self.enabled and self.r.random() < p:
            self.used.add(feature)
            return True
        return False

    def fresh(self, prefix):
        self.counter += 1
        return "%s%d" % (prefix, self.counter)

    def pick(self, seq):
        return self.r.choice(seq)

    def report(self, label, text, tag=None):
        return 'report "%s: %s " & %s;' % (tag or self.tag, label, text)

    # -- std_logic_1164 -----------------------------------------------------
    def logic_value(self):
        return self.pick(LOGIC)

    def logic_bits(self, w):
        return "".join(self.logic_value() for _ in range(w))

    def logic_scalar(self, scope, depth):
        """An expression of type std_ulogic."""
        r = self.r
        scalars = [v for v in scope if v.ty == "sul"]
        if depth <= 0 or r.random() < 0.3:
            if scalars and r.random() < 0.6:
                return self.pick(scalars).name
            return "std_ulogic'('%s')" % self.logic_value()
        c = r.randint(0, 9)
        if c <= 4:
            op = self.pick(["and", "or", "xor", "nand", "nor", "xnor"])
            return "(%s %s %s)" % (self.logic_scalar(scope, depth - 1), op, self.logic_scalar(scope, depth - 1))
        if c == 5:
            return "(not %s)" % self.logic_scalar(scope, depth - 1)
        if c == 6:
            return "%s(%s)" % (self.pick(["to_x01", "to_x01z", "to_ux01"]), self.logic_scalar(scope, depth - 1))
        if c == 7:
            return "to_stdulogic(to_bit(%s, '%s'))" % (self.logic_scalar(scope, depth - 1), self.pick("01"))
        if c == 8:
            vs = [v for v in scope if v.ty in ("suv", "slv") and v.width > 0]
            if vs:
                v = self.pick(vs)
                return "%s(%d)" % (v.name, self.r.randint(0, v.width - 1))
        vs = [v for v in scope if v.ty == "suv"]
        if vs:
            return "resolved(%s)" % self.pick(vs).name
        return "std_ulogic'('%s')" % self.logic_value()

    def logic_vector(self, scope, ty, w, depth):
        """An expression of type std_ulogic_vector (suv) or std_logic_vector
        (slv) of width w."""
        r = self.r
        mark = {"suv": "std_ulogic_vector", "slv": "std_logic_vector"}[ty]
        same = [v for v in scope if v.ty == ty and v.width == w]
        if depth <= 0 or r.random() < 0.25:
            if same and r.random() < 0.7:
                return self.pick(same).name
            return '%s\'("%s")' % (mark, self.logic_bits(w))
        c = r.randint(0, 7)
        if c <= 2:
            op = self.pick(["and", "or", "xor", "nand", "nor", "xnor"])
            return "(%s %s %s)" % (self.logic_vector(scope, ty, w, depth - 1), op,
                                   self.logic_vector(scope, ty, w, depth - 1))
        if c == 3:
            return "(not %s)" % self.logic_vector(scope, ty, w, depth - 1)
        if c == 4:
            other = "slv" if ty == "suv" else "suv"
            conv = "to_stdulogicvector" if ty == "suv" else "to_stdlogicvector"
            if r.random() < 0.5:
                return "%s(%s)" % (conv, self.logic_vector(scope, other, w, depth - 1))
            return "%s(%s)" % (mark, self.logic_vector(scope, other, w, depth - 1))
        if c == 5:
            return "%s(%s)" % (self.pick(["to_x01", "to_x01z", "to_ux01"]), self.logic_vector(scope, ty, w, depth - 1))
        if c == 6:
            conv = "to_stdulogicvector" if ty == "suv" else "to_stdlogicvector"
            return "%s(%s)" % (conv, self.bit_vector(scope, w, depth - 1))
        if w >= 2:
            k = r.randint(1, w - 1)
            return "(%s & %s)" % (self.logic_vector(scope, ty, k, depth - 1), self.logic_vector(scope, ty, w - k, depth - 1))
        return self.logic_vector(scope, ty, w, depth - 1)

    def bit_vector(self, scope, w, depth):
        r = self.r
        if depth <= 0 or r.random() < 0.4:
            return 'bit_vector\'("%s")' % "".join(self.pick("01") for _ in range(w))
        ty = self.pick(["suv", "slv"])
        if r.random() < 0.5:
            return "to_bitvector(%s, '%s')" % (self.logic_vector(scope, ty, w, depth - 1), self.pick("01"))
        return "to_bitvector(%s)" % self.logic_vector(scope, ty, w, depth - 1)

    def logic_fragment(self):
        r = self.r
        scope = []
        decls = []
        for _ in range(r.randint(3, 6)):
            ty = self.pick(["sul", "suv", "slv", "sul"])
            name = self.fresh("v")
            if ty == "sul":
                decls.append("variable %s : std_ulogic := '%s';" % (name, self.logic_value()))
                scope.append(Vec(name, ty, 1, None))
            else:
                w = self.pick([1, 2, 3, 4, 8])
                mark = {"suv": "std_ulogic_vector", "slv": "std_logic_vector"}[ty]
                decls.append('variable %s : %s(%d downto 0) := "%s";' % (name, mark, w - 1, self.logic_bits(w)))
                scope.append(Vec(name, ty, w, None))
        body = []
        for i in range(r.randint(6, 14)):
            c = r.randint(0, 9)
            vecs = [v for v in scope if v.ty != "sul"]
            if c <= 2:
                body.append(self.report("s%d" % i, "img(%s)" % self.logic_scalar(scope, 3)))
            elif c <= 5 and vecs:
                v = self.pick(vecs)
                body.append(self.report("v%d" % i, "img(%s)" % self.logic_vector(scope, v.ty, v.width, 3)))
            elif c == 6:
                w = self.pick([1, 3, 4])
                body.append(self.report("b%d" % i, "img(%s)" % self.bit_vector(scope, w, 3)))
            elif c == 7:
                v = self.pick(scope)
                arg = v.name if v.ty == "sul" else self.logic_vector(scope, v.ty, v.width, 2)
                body.append(self.report("x%d" % i, "boolean'image(is_x(%s))" % arg))
            elif c == 8 and vecs:
                v = self.pick(vecs)
                body.append("%s := %s;" % (v.name, self.logic_vector(scope, v.ty, v.width, 3)))
            else:
                s = [v for v in scope if v.ty == "sul"]
                if s:
                    v = self.pick(s)
                    body.append("%s := %s;" % (v.name, self.logic_scalar(scope, 3)))
                    body.append(self.report("a%d" % i, "img(%s)" % v.name))
        for v in scope:
            body.append(self.report(v.name, "img(%s)" % v.name))
        return {"context": [], "decls": [], "statements": self.process(decls, body)}

    def process(self, decls, body, tag=None):
        return (["%s: process" % (tag or self.tag)] + indent(decls) +
                ["begin", "  wait for %d ns;" % self.index] + indent(body) + ["  wait;", "end process;"])

    # -- resolution ---------------------------------------------------------
    def resolution_fragment(self):
        r = self.r
        w = self.pick([0, 1, 2, 4])
        mark = "std_logic" if w == 0 else "std_logic_vector(%d downto 0)" % (w - 1)
        lit = (lambda: "'%s'" % self.logic_value()) if w == 0 else (lambda: '"%s"' % self.logic_bits(w))
        decls = ["signal s : %s;" % mark]
        statements = []
        steps = r.randint(3, 6)
        drivers = r.randint(2, 4)
        for d in range(drivers):
            if r.random() < 0.3:
                # a concurrent assignment with a waveform
                wave = ", ".join("%s after %d ns" % (lit(), self.index + t) for t in range(steps))
                statements.append("c%d: s <= %s;" % (d, wave))
                continue
            body = []
            for t in range(steps):
                if r.random() < 0.2:
                    body.append("s <= %s, %s after 1 ns;" % (lit(), lit()))
                else:
                    body.append("s <= %s;" % lit())
                body.append("wait for 1 ns;")
            if r.random() < 0.3:
                body.append("s <= %s;" % ("'Z'" if w == 0 else "(others => 'Z')"))
            statements += ["d%d: process" % d, "begin", "  wait for %d ns;" % self.index] + indent(body) + \
                          ["  wait;", "end process;"]
        show = "img(s)"
        mon = ["for i in 0 to %d loop" % (steps + 1), "  wait for 1 ns;",
               '  report "%s.m: " & integer\'image(i) & " " & %s;' % (self.tag, show), "end loop;"]
        statements += ["m: process", "begin", "  wait for %d ps;" % (self.index * 1000 + 500)] + indent(mon) + \
                      ["  wait;", "end process;"]
        if r.random() < 0.5:
            extra = ""
            if w == 0:
                extra = ' & " " & boolean\'image(rising_edge(s)) & " " & boolean\'image(falling_edge(s))'
            statements += ["e: process (s)", "begin",
                           '  report "%s.e: " & %s%s;' % (self.tag, show, extra), "end process;"]
        return {"context": [], "decls": decls, "statements": statements}

    # -- numeric_std and numeric_bit -----------------------------------------
    def num_literal(self, ty, w):
        bits = self.logic_bits(w) if (self.pkg == "std" and self.meta and self.r.random() < 0.3) else \
            "".join(self.pick("01") for _ in range(w))
        return '%s\'("%s")' % (ty, bits)

    def num_leaf(self, scope, ty, w):
        same = [v for v in scope if v.ty == ty and v.width == w]
        if same and self.r.random() < 0.7:
            return self.pick(same).name
        return self.num_literal(ty, w)

    def natural_literal(self, w):
        hi = (1 << min(w, 12)) - 1 if w > 0 else 3
        return str(self.r.randint(0, max(hi, 1)))

    def int_literal(self, w):
        hi = 1 << max(min(w, 12) - 1, 1)
        n = self.r.randint(-hi, hi - 1)
        return "(%d)" % n if n < 0 else str(n)

    def divisor(self, ty, w, integer):
        """A literal divisor other than zero: an integer that fits the
        dividend's width w, or a vector of width w."""
        r = self.r
        if integer or w == 0:
            if ty == self.u:
                return str(r.randint(1, max(1, min(9, (1 << w) - 1))))
            fits = [n for n in (1, 2, 3, 5, 7, -1, -2, -3, -5, -7) if w == 0 or -(1 << (w - 1)) <= n < (1 << (w - 1))]
            n = r.choice(fits)
            return "(%d)" % n if n < 0 else str(n)
        while True:
            bits = "".join(self.pick("01") for _ in range(w))
            if "1" in bits:
                return '%s\'("%s")' % (ty, bits)

    def num_expr(self, scope, ty, w, depth):
        """An expression of the vector type ty (self.u or self.s) whose
        result is w wide; its text."""
        r = self.r
        if depth <= 0 or r.random() < 0.25:
            return self.num_leaf(scope, ty, w)
        c = r.randint(0, 13)
        if c <= 2:
            op = self.pick(["+", "-"])
            if self.on("mismatched", 0.4) and w > 1:
                k = r.randint(0, w - 1) if self.on("null_array", 0.2) else r.randint(1, w - 1)
                a, b = self.num_expr(scope, ty, w, depth - 1), self.num_expr(scope, ty, k, depth - 1)
                e = "(%s %s %s)" % ((a, op, b) if r.random() < 0.5 else (b, op, a))
                # a null operand makes the sum null: resized back to w, so
                # that it still fits where a vector of width w is wanted
                return "resize(%s, %d)" % (e, w) if k == 0 else e
            if r.random() < 0.4:
                n = self.natural_literal(w) if ty == self.u else self.int_literal(w)
                a = self.num_expr(scope, ty, w, depth - 1)
                return "(%s %s %s)" % ((a, op, n) if r.random() < 0.5 else (n, op, a))
            return "(%s %s %s)" % (self.num_expr(scope, ty, w, depth - 1), op, self.num_expr(scope, ty, w, depth - 1))
        if c == 3 and w >= 2 and w % 2 == 0:
            k = w // 2
            return "(%s * %s)" % (self.num_expr(scope, ty, k, depth - 1), self.num_expr(scope, ty, w - k, depth - 1))
        if c == 4 and w >= 2 and w % 2 == 0:
            n = self.natural_literal(w // 2) if ty == self.u else self.int_literal(w // 2)
            return "(%s * %s)" % (self.num_expr(scope, ty, w // 2, depth - 1), n)
        if c == 5 and self.on("divide", 0.8):
            op = self.pick(["/", "rem", "mod"])
            if r.random() < 0.5:
                # a natural or integer divisor gives the dividend's length
                return "(%s %s %s)" % (self.num_expr(scope, ty, w, depth - 1), op, self.divisor(ty, w, True))
            d = self.divisor(ty, w, False)
            if op == "/":
                return "(%s / %s)" % (self.num_expr(scope, ty, w, depth - 1), d)
            return "(%s %s %s)" % (self.num_expr(scope, ty, w, depth - 1), op, d)
        if c == 6 and self.on("shift", 0.8):
            n = r.randint(0, w + 1)
            f = self.pick(["shift_left", "shift_right", "rotate_left", "rotate_right", "sll", "srl", "rol", "ror"])
            if f in ("sll", "srl", "rol", "ror"):
                n = r.randint(-2, w + 1)
                return "(%s %s %s)" % (self.num_expr(scope, ty, w, depth - 1), f, "(%d)" % n if n < 0 else n)
            return "%s(%s, %d)" % (f, self.num_expr(scope, ty, w, depth - 1), n)
        if c == 7 and self.on("resize", 0.8):
            k = r.randint(1 if w > 0 else 0, w + 3)
            return "resize(%s, %d)" % (self.num_expr(scope, ty, k, depth - 1), w)
        if c == 8 and ty == self.s:
            return "(%s %s)" % (self.pick(["-", "abs"]), self.num_expr(scope, ty, w, depth - 1))
        if c == 9:
            op = self.pick(["and", "or", "xor", "nand", "nor", "xnor"])
            return "(%s %s %s)" % (self.num_expr(scope, ty, w, depth - 1), op, self.num_expr(scope, ty, w, depth - 1))
        if c == 10:
            return "(not %s)" % self.num_expr(scope, ty, w, depth - 1)
        if c == 11 and w > 0:
            conv = "to_unsigned" if ty == self.u else "to_signed"
            if self.on("edge_conversion", 0.5):
                if ty == self.u:
                    n = self.pick([0, (1 << w) - 1, 1 << (w - 1), (1 << w), (1 << w) + 3])
                else:
                    n = self.pick([0, -1, -(1 << (w - 1)), (1 << (w - 1)) - 1, 1 << (w - 1), -(1 << (w - 1)) - 1])
                return "%s'(%s(%s, %d))" % (ty, conv, "(%d)" % n if n < 0 else n, w)
            arg = self.int_expr(scope, depth - 1, signed=ty == self.s)
            # an integer that may not fit: the package warns and truncates.
            # Qualified: with both packages used the result type is open.
            return "%s'(%s(%s, %d))" % (ty, conv, arg, w)
        if c == 12:
            other = self.s if ty == self.u else self.u
            return "%s(%s)" % (ty, self.num_expr(scope, other, w, depth - 1))
        if c == 13 and w > 0:
            vec = "std_logic_vector" if self.pkg == "std" else "bit_vector"
            return "%s(%s(%s))" % (ty, vec, self.num_expr(scope, ty, w, depth - 1))
        return self.num_leaf(scope, ty, w)

    def int_expr(self, scope, depth, signed=False):
        """An integer expression (natural unless signed) small enough for
        every conversion: to_integer of at most 12 bits, small literals."""
        r = self.r
        if depth <= 0 or r.random() < 0.4:
            if signed and r.random() < 0.3:
                return "(%d)" % -r.randint(1, 300)
            return str(r.randint(0, 300))
        ty = self.s if signed and r.random() < 0.5 else self.u
        w = r.randint(1, 12)
        e = "to_integer(%s)" % self.num_expr(scope, ty, w, depth - 1)
        if r.random() < 0.3:
            return "(%s + %d)" % (e, r.randint(0, 9))
        return e

    def num_relation(self, scope, depth):
        r = self.r
        ty = self.pick([self.u, self.s])
        w = self.pick([1, 2, 3, 4, 6, 8])
        k = w
        if self.on("mismatched", 0.4):
            k = self.pick([1, 2, 3, 5, 8])
        if self.on("null_array", 0.15):
            k = 0
        op = self.pick(["=", "/=", "<", "<=", ">", ">="])
        a = self.num_expr(scope, ty, w, depth - 1)
        if r.random() < 0.3:
            b = self.natural_literal(w) if ty == self.u else self.int_literal(w)
        else:
            b = self.num_expr(scope, ty, k, depth - 1)
        if r.random() < 0.5:
            a, b = b, a
        if self.pkg == "std" and r.random() < 0.15:
            # std_match takes two vectors, no integer
            return "std_match(%s, %s)" % (self.num_expr(scope, ty, w, depth - 1), self.num_expr(scope, ty, w, depth - 1))
        return "(%s %s %s)" % (a, op, b)

    def numeric_fragment(self, pkg):
        r = self.r
        self.pkg = pkg
        self.meta = pkg == "std" and self.on("metavalue", 0.5)
        both = self.on("both_numeric", 0.6)
        self.u, self.s = ("su_t", "ss_t") if pkg == "std" else ("bu_t", "bs_t")
        packages = ["numeric_std", "numeric_bit"] if both else ["numeric_%s" % pkg]
        if both and r.random() < 0.5:
            packages.reverse()
        context = ["use ieee.%s.all;" % p for p in packages]
        decls = ["subtype %s is ieee.numeric_%s.unsigned;" % (self.u, pkg),
                 "subtype %s is ieee.numeric_%s.signed;" % (self.s, pkg)]
        scope = []
        vdecls = []
        for _ in range(r.randint(3, 6)):
            ty = self.pick([self.u, self.s])
            w = self.pick([1, 2, 3, 4, 4, 6, 8])
            if self.on("null_array", 0.15):
                w = 0
            name = self.fresh("v")
            rng = "%d downto 0" % (w - 1) if w > 0 else "0 downto 1"
            bits = self.logic_bits(w) if self.meta and r.random() < 0.4 else "".join(self.pick("01") for _ in range(w))
            vdecls.append('variable %s : %s(%s) := "%s";' % (name, ty, rng, bits))
            scope.append(Vec(name, ty, w, None))
        body = []
        for i in range(r.randint(6, 14)):
            c = r.randint(0, 9)
            if c <= 4:
                ty = self.pick([self.u, self.s])
                w = self.pick([1, 2, 3, 4, 6, 8])
                body.append(self.report("e%d" % i, "img(%s)" % self.num_expr(scope, ty, w, 3)))
            elif c <= 6:
                body.append(self.report("i%d" % i, "integer'image(%s)" % self.int_expr(scope, 3, signed=True)))
            elif c == 7:
                body.append(self.report("r%d" % i, "img(%s)" % self.num_relation(scope, 3)))
            else:
                v = self.pick(scope)
                body.append("%s := %s;" % (v.name, self.num_expr(scope, v.ty, v.width, 3)))
                body.append(self.report("a%d" % i, "img(%s)" % v.name))
        for v in scope:
            body.append(self.report(v.name, "img(%s)" % v.name))
        return {"context": context, "decls": decls, "statements": self.process(vdecls, body)}

    # -- math_real ------------------------------------------------------------
    def real_literal(self, lo, hi):
        x = round(self.r.uniform(lo, hi), 3)
        text = "%.3f" % x
        return ("(%s)" % text if x < 0 else text), float(text)

    def real_expr(self, scope, depth, lo=-10.0, hi=10.0):
        """A REAL expression whose value lies in lo .. hi (roughly) and far
        from the edges of every function's domain: (text, value)."""
        r = self.r
        for _ in range(20):
            text, value = self.real_try(scope, depth, lo, hi)
            if value is not None and lo <= value <= hi and (value == 0 or abs(value) > 1e-3):
                return text, value
        return self.real_literal(max(lo, -1.0), min(hi, 1.0)) if lo < 1.0 and hi > -1.0 else self.real_literal(lo, hi)

    def real_try(self, scope, depth, lo, hi):
        r = self.r
        if depth <= 0 or r.random() < 0.25:
            inside = [v for v in scope if lo <= v.value <= hi]
            if inside and r.random() < 0.6:
                v = self.pick(inside)
                return v.name, v.value
            return self.real_literal(lo, hi)
        c = r.randint(0, 16)
        a, x = self.real_expr(scope, depth - 1)
        try:
            if c == 0:
                b, y = self.real_expr(scope, depth - 1)
                return "(%s + %s)" % (a, b), x + y if abs(x + y) > 0.1 * max(abs(x), abs(y)) else None
            if c == 1:
                b, y = self.real_expr(scope, depth - 1)
                return "(%s - %s)" % (a, b), x - y if abs(x - y) > 0.1 * max(abs(x), abs(y)) else None
            if c == 2:
                b, y = self.real_expr(scope, depth - 1)
                return "(%s * %s)" % (a, b), x * y
            if c == 3:
                b, y = self.real_expr(scope, depth - 1)
                return ("(%s / %s)" % (a, b), x / y) if abs(y) > 0.1 else (None, None)
            if c == 4:
                b, y = self.real_expr(scope, depth - 1, 0.1, 5.0)
                return "sqrt(%s)" % b, math.sqrt(y)
            if c == 5:
                b, y = self.real_expr(scope, depth - 1, -5.0, 5.0)
                return "exp(%s)" % b, math.exp(y)
            if c == 6:
                b, y = self.real_expr(scope, depth - 1, 0.05, 100.0)
                if abs(y - 1.0) < 0.1:
                    return None, None
                f = self.pick(["log", "log2", "log10"])
                return "%s(%s)" % (f, b), {"log": math.log, "log2": math.log2, "log10": math.log10}[f](y)
            if c == 7:
                b, y = self.real_expr(scope, depth - 1, -6.0, 6.0)
                f = self.pick(["sin", "cos"])
                v = math.sin(y) if f == "sin" else math.cos(y)
                return ("%s(%s)" % (f, b), v) if abs(v) > 0.05 else (None, None)
            if c == 8:
                b, y = self.real_expr(scope, depth - 1, -1.2, 1.2)
                return "tan(%s)" % b, math.tan(y)
            if c == 9:
                b, y = self.real_expr(scope, depth - 1, -0.9, 0.9)
                f = self.pick(["arcsin", "arccos", "arctanh"])
                return "%s(%s)" % (f, b), {"arcsin": math.asin, "arccos": math.acos, "arctanh": math.atanh}[f](y)
            if c == 10:
                f = self.pick(["arctan", "sinh", "cosh", "tanh", "arcsinh"])
                b, y = self.real_expr(scope, depth - 1, -4.0, 4.0)
                v = {"arctan": math.atan, "sinh": math.sinh, "cosh": math.cosh, "tanh": math.tanh,
                     "arcsinh": math.asinh}[f](y)
                return "%s(%s)" % (f, b), v
            if c == 11:
                b, y = self.real_expr(scope, depth - 1, 1.2, 50.0)
                return "arccosh(%s)" % b, math.acosh(y)
            if c == 12:
                b, y = self.real_expr(scope, depth - 1, 0.2, 8.0)
                e, z = self.real_expr(scope, depth - 1, -3.0, 3.0)
                return "(%s ** %s)" % (b, e), y ** z
            if c == 13:
                # rounding functions only on literals: no value near a step
                text = "%.2f" % (r.randint(-4000, 4000) / 4.0 + self.pick([0.0, 0.125, 0.375]))
                v = float(text)
                f = self.pick(["ceil", "floor", "round", "trunc", "sign"])
                res = {"ceil": math.ceil, "floor": math.floor, "trunc": math.trunc,
                       "round": lambda t: math.floor(abs(t) + 0.5) * (1 if t >= 0 else -1),
                       "sign": lambda t: (t > 0) - (t < 0)}[f](v)
                return "%s(%s)" % (f, "(%s)" % text if v < 0 else text), float(res)
            if c == 14:
                b, y = self.real_expr(scope, depth - 1)
                f = self.pick(["realmax", "realmin"])
                return "%s(%s, %s)" % (f, a, b), max(x, y) if f == "realmax" else min(x, y)
            if c == 15:
                b, y = self.real_expr(scope, depth - 1, -4.0, 4.0)
                e, z = self.real_expr(scope, depth - 1, -4.0, 4.0)
                if abs(z) < 0.2 or abs(y) < 0.2:
                    return None, None
                return "arctan(%s, %s)" % (b, e), math.atan2(y, z)
            const = self.pick([("math_pi", math.pi), ("math_e", math.e), ("math_sqrt_2", math.sqrt(2)),
                               ("math_log_of_2", math.log(2)), ("math_1_over_pi", 1 / math.pi)])
            return "(%s * %s)" % (a, const[0]), x * const[1]
        except (ValueError, OverflowError, ZeroDivisionError):
            return None, None

    def math_fragment(self):
        r = self.r
        scope = []
        decls = []
        for _ in range(r.randint(2, 4)):
            name = self.fresh("x")
            text, value = self.real_literal(-10.0, 10.0)
            decls.append("variable %s : real := %s;" % (name, text))
            scope.append(Vec(name, "real", 0, value))
        body = []
        for i in range(r.randint(6, 12)):
            c = r.randint(0, 6)
            if c <= 4:
                text, _ = self.real_expr(scope, 3)
                body.append(self.report("e%d" % i, "rimg(%s)" % text))
            elif c == 5:
                v = self.pick(scope)
                text, value = self.real_expr(scope, 3)
                body.append("%s := %s;" % (v.name, text))
                v.value = value
                body.append(self.report("a%d" % i, "rimg(%s)" % v.name))
            else:
                s1, s2 = r.randint(1, 2147483562), r.randint(1, 2147483398)
                decls.append("variable s%d_1, s%d_2 : positive;" % (i, i))
                decls.append("variable u%d : real;" % i)
                body += ["s%d_1 := %d; s%d_2 := %d;" % (i, s1, i, s2)]
                for k in range(r.randint(1, 3)):
                    body.append("uniform(s%d_1, s%d_2, u%d);" % (i, i, i))
                    body.append(self.report("u%d_%d" % (i, k), "rimg(u%d) & integer'image(s%d_1)" % (i, i)))
        return {"context": ["use ieee.math_real.all;"], "decls": [], "statements": self.process(decls, body)}


def choose_kind(seed, index, enabled):
    kinds = [k for k in KINDS if k in enabled]
    return random.Random("%s:%d:ieee-kind" % (seed, index)).choice(kinds) if kinds else None


def fragment_count(seed):
    return random.Random("%s:ieee-count" % seed).randint(2, 4)


def generate(seed, enabled=None, only=None):
    """The program of a seed: its text and the (tag, kind, features used)
    of its fragments. `only` keeps the fragments of those indexes."""
    enabled = set(ALL if enabled is None else enabled)
    frags = []
    for i in range(fragment_count(seed)):
        kind = choose_kind(seed, i, enabled)
        if kind is None:
            break
        if only is not None and i not in only:
            continue
        f = Fragment(seed, i, enabled)
        part = {"logic": f.logic_fragment, "resolution": f.resolution_fragment,
                "numeric_std": lambda: f.numeric_fragment("std"), "numeric_bit": lambda: f.numeric_fragment("bit"),
                "math_real": f.math_fragment}[kind]()
        frags.append((f.tag, kind, sorted(f.used), part))
    lines = ["-- seed %s; fragments: %s" % (seed, "; ".join("%s %s%s" % (t, k, (" (" + ", ".join(u) + ")") if u else "")
                                                         for t, k, u, _ in frags)),
             IMG_PACKAGE]
    for tag, _, _, part in frags:
        lines += ["library ieee;", "use ieee.std_logic_1164.all;"] + part["context"] + ["use work.ieee_img.all;",
                  "entity %s_e is" % tag, "end entity;", "", "architecture a of %s_e is" % tag]
        lines += indent(part["decls"])
        lines.append("begin")
        lines += indent(part["statements"])
        lines += ["end architecture;", ""]
    lines += ["entity top is", "end entity;", "", "architecture gen of top is", "begin"]
    for tag, _, _, _ in frags:
        lines.append("  u_%s: entity work.%s_e;" % (tag, tag))
    lines.append("end architecture;")
    return "\n".join(lines) + "\n", [(t, k, u) for t, k, u, _ in frags]


if __name__ == "__main__":
    import sys
    print(generate(int(sys.argv[1]) if len(sys.argv) > 1 else 1)[0])
