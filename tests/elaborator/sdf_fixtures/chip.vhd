-- Two cells inside a chip block, with generics named by the VITAL rules.
-- Both cells take tpd_A_Y from one shared constant; u3 is never annotated.
use work.vital_types.all;
entity chip is end;
architecture netlist of chip is
  constant shared_delay : VitalDelayType01 := (1 ns, 2 ns);
  signal a, b, c, clk, d0, y1, q1, y2 : bit;
  signal dbus : bit_vector(3 downto 0);
begin
  u_chip: block
  begin
    u1: block
      generic (
        tpd_A_Y : VitalDelayType01;
        tpd_CLK_Q_posedge : VitalDelayType01 := (0 ns, 0 ns);
        tpd_B_Y_A_EQ_1 : VitalDelayType := 0 ns;
        tpd_C_Y_OP_A_ANB_B_CP : VitalDelayType := 0 ns;
        tpd_B_Q : VitalDelayType01Z := (others => 0 ns);
        tipd_A : VitalDelayType01 := (0 ns, 0 ns);
        tsetup_D_CLK_noedge_posedge : VitalDelayType := 0 ns;
        thold_D_CLK_noedge_posedge : VitalDelayType := 0 ns;
        tpw_CLK_negedge : VitalDelayType := 0 ns;
        tperiod_CLK_posedge : VitalDelayType := 0 ns;
        tpd_DBUS_Q : VitalDelayArrayType01(0 to 3) := (others => (0 ns, 0 ns));
        tpd_A_Q : integer := 0);
      generic map (tpd_A_Y => shared_delay);
      port (A, B, C, CLK, D : in bit; DBUS : in bit_vector(3 downto 0); Y, Q : out bit);
      port map (A => a, B => b, C => c, CLK => clk, D => d0, DBUS => dbus, Y => y1, Q => q1);
    begin
    end block;
    u2: block
      generic (tpd_A_Y : VitalDelayType01; tpd_X_Y : time := 7 ns);
      generic map (tpd_A_Y => shared_delay);
      port (A : in bit; Y : out bit);
      port map (A => a, Y => y2);
    begin
    end block;
    u3: block
      generic (tpd_A_Y : VitalDelayType01);
      generic map (tpd_A_Y => shared_delay);
    begin
    end block;
  end block;
end;
