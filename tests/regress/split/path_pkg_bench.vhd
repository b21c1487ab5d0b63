-- 'PATH_NAME and 'INSTANCE_NAME of packages of other design files (one of
-- another library) and of their declarations
library project;

entity path_pkg_bench is
end entity path_pkg_bench;

architecture a of path_pkg_bench is
begin
  process is
    use project.path_lib_pkg;
    use project.path_lib_pkg.all;
    use work.path_work_pkg;
  begin
    report path_lib_pkg'path_name;
    report path_lib_pkg'instance_name;
    report word'path_name;
    report load'path_name;
    report path_work_pkg'path_name;
    report path_work_pkg.c'path_name;
    wait;
  end process;
end architecture a;
