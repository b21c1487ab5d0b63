-- A package analysed into the design's own library from a file of its own
package path_work_pkg is
  constant c : integer := 7;
end package path_work_pkg;
