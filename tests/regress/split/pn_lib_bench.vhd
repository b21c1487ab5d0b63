-- 'PATH_NAME of a procedure and a constant of a package of another
-- library: the library's logical name leads the path.
library other;
entity path_name_library is
end entity;
architecture a of path_name_library is
begin
  process is
    use other.pls_pkg.all;
  begin
    report proc'path_name;
    report k'path_name;
    wait;
  end process;
end architecture;
