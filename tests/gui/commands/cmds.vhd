entity sub is port (i : in bit; o : out bit); end sub;
architecture a of sub is begin o <= i; end a;

entity cmds is end cmds;
architecture a of cmds is
  signal clk : bit := '0';
  signal count : integer := 0;
  signal v : bit_vector(3 downto 0) := "0101";
  signal s : string(1 to 3) := "abc";
  type rec is record a : integer; b : bit; end record;
  signal r : rec := (7, '1');
  signal free : integer := 5;
  signal y : bit;
begin
  u1 : entity work.sub port map (clk, y);
  b1 : block
    signal q : bit_vector(1 to 2) := "10";
    signal n : integer := 3;
  begin
    b2 : block signal z : bit; begin end block;
  end block;
  clk <= not clk after 10 ns;
  process (clk) begin if clk = '1' then count <= count + 1; end if; end process;
end a;
