-- A package of library mathlib; its body is in saturate_body.vhd.
package saturate is
  subtype level is natural range 0 to 255;
  -- a + b, but no more than limit
  function add(a, b : level; limit : level) return level;
end;
