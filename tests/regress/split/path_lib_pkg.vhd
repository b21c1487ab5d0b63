-- A package with a body, analysed into another library than the design
package path_lib_pkg is
  type word is range 0 to 255;
  procedure load (w : out word);
end package path_lib_pkg;

package body path_lib_pkg is
  procedure load (w : out word) is
  begin
    w := 1;
  end procedure load;
end package body path_lib_pkg;
