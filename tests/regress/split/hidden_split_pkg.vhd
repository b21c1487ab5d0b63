-- A package declaration alone; its body, in a design file of its own,
-- declares a constant named WARNING and a function named FAILURE.
package hidden_split_pkg is
  function level return integer;
end hidden_split_pkg;
