-- Event-driven load: a clock wakes many processes every cycle; each one
-- reads its neighbour's signal and drives its own, so every cycle has many
-- transactions and events spread over many signals.
entity events is
end events;

architecture ring of events is
  signal clk : bit := '0';
  signal s0 : integer := 0;
  signal s1 : integer := 1;
  signal s2 : integer := 2;
  signal s3 : integer := 3;
  signal s4 : integer := 4;
  signal s5 : integer := 5;
  signal s6 : integer := 6;
  signal s7 : integer := 7;
  signal s8 : integer := 8;
  signal s9 : integer := 9;
  signal s10 : integer := 10;
  signal s11 : integer := 11;
  signal s12 : integer := 12;
  signal s13 : integer := 13;
  signal s14 : integer := 14;
  signal s15 : integer := 15;
  signal s16 : integer := 16;
  signal s17 : integer := 17;
  signal s18 : integer := 18;
  signal s19 : integer := 19;
  signal s20 : integer := 20;
  signal s21 : integer := 21;
  signal s22 : integer := 22;
  signal s23 : integer := 23;
  signal s24 : integer := 24;
  signal s25 : integer := 25;
  signal s26 : integer := 26;
  signal s27 : integer := 27;
  signal s28 : integer := 28;
  signal s29 : integer := 29;
  signal s30 : integer := 30;
  signal s31 : integer := 31;
  signal s32 : integer := 32;
  signal s33 : integer := 33;
  signal s34 : integer := 34;
  signal s35 : integer := 35;
  signal s36 : integer := 36;
  signal s37 : integer := 37;
  signal s38 : integer := 38;
  signal s39 : integer := 39;
  signal s40 : integer := 40;
  signal s41 : integer := 41;
  signal s42 : integer := 42;
  signal s43 : integer := 43;
  signal s44 : integer := 44;
  signal s45 : integer := 45;
  signal s46 : integer := 46;
  signal s47 : integer := 47;
  signal s48 : integer := 48;
  signal s49 : integer := 49;
  signal s50 : integer := 50;
  signal s51 : integer := 51;
  signal s52 : integer := 52;
  signal s53 : integer := 53;
  signal s54 : integer := 54;
  signal s55 : integer := 55;
  signal s56 : integer := 56;
  signal s57 : integer := 57;
  signal s58 : integer := 58;
  signal s59 : integer := 59;
  signal s60 : integer := 60;
  signal s61 : integer := 61;
  signal s62 : integer := 62;
  signal s63 : integer := 63;
begin
  clock: process
  begin
    wait for 5 ns;
    if clk = '0' then
      clk <= '1';
    else
      clk <= '0';
    end if;
  end process;

  p0: process
  begin
    wait until clk = '1';
    if s63 < 1000 then
      s0 <= s63 + 1;
    else
      s0 <= 0;
    end if;
  end process;

  p1: process
  begin
    wait until clk = '1';
    if s0 < 1000 then
      s1 <= s0 + 1;
    else
      s1 <= 0;
    end if;
  end process;

  p2: process
  begin
    wait until clk = '1';
    if s1 < 1000 then
      s2 <= s1 + 1;
    else
      s2 <= 0;
    end if;
  end process;

  p3: process
  begin
    wait until clk = '1';
    if s2 < 1000 then
      s3 <= s2 + 1;
    else
      s3 <= 0;
    end if;
  end process;

  p4: process
  begin
    wait until clk = '1';
    if s3 < 1000 then
      s4 <= s3 + 1;
    else
      s4 <= 0;
    end if;
  end process;

  p5: process
  begin
    wait until clk = '1';
    if s4 < 1000 then
      s5 <= s4 + 1;
    else
      s5 <= 0;
    end if;
  end process;

  p6: process
  begin
    wait until clk = '1';
    if s5 < 1000 then
      s6 <= s5 + 1;
    else
      s6 <= 0;
    end if;
  end process;

  p7: process
  begin
    wait until clk = '1';
    if s6 < 1000 then
      s7 <= s6 + 1;
    else
      s7 <= 0;
    end if;
  end process;

  p8: process
  begin
    wait until clk = '1';
    if s7 < 1000 then
      s8 <= s7 + 1;
    else
      s8 <= 0;
    end if;
  end process;

  p9: process
  begin
    wait until clk = '1';
    if s8 < 1000 then
      s9 <= s8 + 1;
    else
      s9 <= 0;
    end if;
  end process;

  p10: process
  begin
    wait until clk = '1';
    if s9 < 1000 then
      s10 <= s9 + 1;
    else
      s10 <= 0;
    end if;
  end process;

  p11: process
  begin
    wait until clk = '1';
    if s10 < 1000 then
      s11 <= s10 + 1;
    else
      s11 <= 0;
    end if;
  end process;

  p12: process
  begin
    wait until clk = '1';
    if s11 < 1000 then
      s12 <= s11 + 1;
    else
      s12 <= 0;
    end if;
  end process;

  p13: process
  begin
    wait until clk = '1';
    if s12 < 1000 then
      s13 <= s12 + 1;
    else
      s13 <= 0;
    end if;
  end process;

  p14: process
  begin
    wait until clk = '1';
    if s13 < 1000 then
      s14 <= s13 + 1;
    else
      s14 <= 0;
    end if;
  end process;

  p15: process
  begin
    wait until clk = '1';
    if s14 < 1000 then
      s15 <= s14 + 1;
    else
      s15 <= 0;
    end if;
  end process;

  p16: process
  begin
    wait until clk = '1';
    if s15 < 1000 then
      s16 <= s15 + 1;
    else
      s16 <= 0;
    end if;
  end process;

  p17: process
  begin
    wait until clk = '1';
    if s16 < 1000 then
      s17 <= s16 + 1;
    else
      s17 <= 0;
    end if;
  end process;

  p18: process
  begin
    wait until clk = '1';
    if s17 < 1000 then
      s18 <= s17 + 1;
    else
      s18 <= 0;
    end if;
  end process;

  p19: process
  begin
    wait until clk = '1';
    if s18 < 1000 then
      s19 <= s18 + 1;
    else
      s19 <= 0;
    end if;
  end process;

  p20: process
  begin
    wait until clk = '1';
    if s19 < 1000 then
      s20 <= s19 + 1;
    else
      s20 <= 0;
    end if;
  end process;

  p21: process
  begin
    wait until clk = '1';
    if s20 < 1000 then
      s21 <= s20 + 1;
    else
      s21 <= 0;
    end if;
  end process;

  p22: process
  begin
    wait until clk = '1';
    if s21 < 1000 then
      s22 <= s21 + 1;
    else
      s22 <= 0;
    end if;
  end process;

  p23: process
  begin
    wait until clk = '1';
    if s22 < 1000 then
      s23 <= s22 + 1;
    else
      s23 <= 0;
    end if;
  end process;

  p24: process
  begin
    wait until clk = '1';
    if s23 < 1000 then
      s24 <= s23 + 1;
    else
      s24 <= 0;
    end if;
  end process;

  p25: process
  begin
    wait until clk = '1';
    if s24 < 1000 then
      s25 <= s24 + 1;
    else
      s25 <= 0;
    end if;
  end process;

  p26: process
  begin
    wait until clk = '1';
    if s25 < 1000 then
      s26 <= s25 + 1;
    else
      s26 <= 0;
    end if;
  end process;

  p27: process
  begin
    wait until clk = '1';
    if s26 < 1000 then
      s27 <= s26 + 1;
    else
      s27 <= 0;
    end if;
  end process;

  p28: process
  begin
    wait until clk = '1';
    if s27 < 1000 then
      s28 <= s27 + 1;
    else
      s28 <= 0;
    end if;
  end process;

  p29: process
  begin
    wait until clk = '1';
    if s28 < 1000 then
      s29 <= s28 + 1;
    else
      s29 <= 0;
    end if;
  end process;

  p30: process
  begin
    wait until clk = '1';
    if s29 < 1000 then
      s30 <= s29 + 1;
    else
      s30 <= 0;
    end if;
  end process;

  p31: process
  begin
    wait until clk = '1';
    if s30 < 1000 then
      s31 <= s30 + 1;
    else
      s31 <= 0;
    end if;
  end process;

  p32: process
  begin
    wait until clk = '1';
    if s31 < 1000 then
      s32 <= s31 + 1;
    else
      s32 <= 0;
    end if;
  end process;

  p33: process
  begin
    wait until clk = '1';
    if s32 < 1000 then
      s33 <= s32 + 1;
    else
      s33 <= 0;
    end if;
  end process;

  p34: process
  begin
    wait until clk = '1';
    if s33 < 1000 then
      s34 <= s33 + 1;
    else
      s34 <= 0;
    end if;
  end process;

  p35: process
  begin
    wait until clk = '1';
    if s34 < 1000 then
      s35 <= s34 + 1;
    else
      s35 <= 0;
    end if;
  end process;

  p36: process
  begin
    wait until clk = '1';
    if s35 < 1000 then
      s36 <= s35 + 1;
    else
      s36 <= 0;
    end if;
  end process;

  p37: process
  begin
    wait until clk = '1';
    if s36 < 1000 then
      s37 <= s36 + 1;
    else
      s37 <= 0;
    end if;
  end process;

  p38: process
  begin
    wait until clk = '1';
    if s37 < 1000 then
      s38 <= s37 + 1;
    else
      s38 <= 0;
    end if;
  end process;

  p39: process
  begin
    wait until clk = '1';
    if s38 < 1000 then
      s39 <= s38 + 1;
    else
      s39 <= 0;
    end if;
  end process;

  p40: process
  begin
    wait until clk = '1';
    if s39 < 1000 then
      s40 <= s39 + 1;
    else
      s40 <= 0;
    end if;
  end process;

  p41: process
  begin
    wait until clk = '1';
    if s40 < 1000 then
      s41 <= s40 + 1;
    else
      s41 <= 0;
    end if;
  end process;

  p42: process
  begin
    wait until clk = '1';
    if s41 < 1000 then
      s42 <= s41 + 1;
    else
      s42 <= 0;
    end if;
  end process;

  p43: process
  begin
    wait until clk = '1';
    if s42 < 1000 then
      s43 <= s42 + 1;
    else
      s43 <= 0;
    end if;
  end process;

  p44: process
  begin
    wait until clk = '1';
    if s43 < 1000 then
      s44 <= s43 + 1;
    else
      s44 <= 0;
    end if;
  end process;

  p45: process
  begin
    wait until clk = '1';
    if s44 < 1000 then
      s45 <= s44 + 1;
    else
      s45 <= 0;
    end if;
  end process;

  p46: process
  begin
    wait until clk = '1';
    if s45 < 1000 then
      s46 <= s45 + 1;
    else
      s46 <= 0;
    end if;
  end process;

  p47: process
  begin
    wait until clk = '1';
    if s46 < 1000 then
      s47 <= s46 + 1;
    else
      s47 <= 0;
    end if;
  end process;

  p48: process
  begin
    wait until clk = '1';
    if s47 < 1000 then
      s48 <= s47 + 1;
    else
      s48 <= 0;
    end if;
  end process;

  p49: process
  begin
    wait until clk = '1';
    if s48 < 1000 then
      s49 <= s48 + 1;
    else
      s49 <= 0;
    end if;
  end process;

  p50: process
  begin
    wait until clk = '1';
    if s49 < 1000 then
      s50 <= s49 + 1;
    else
      s50 <= 0;
    end if;
  end process;

  p51: process
  begin
    wait until clk = '1';
    if s50 < 1000 then
      s51 <= s50 + 1;
    else
      s51 <= 0;
    end if;
  end process;

  p52: process
  begin
    wait until clk = '1';
    if s51 < 1000 then
      s52 <= s51 + 1;
    else
      s52 <= 0;
    end if;
  end process;

  p53: process
  begin
    wait until clk = '1';
    if s52 < 1000 then
      s53 <= s52 + 1;
    else
      s53 <= 0;
    end if;
  end process;

  p54: process
  begin
    wait until clk = '1';
    if s53 < 1000 then
      s54 <= s53 + 1;
    else
      s54 <= 0;
    end if;
  end process;

  p55: process
  begin
    wait until clk = '1';
    if s54 < 1000 then
      s55 <= s54 + 1;
    else
      s55 <= 0;
    end if;
  end process;

  p56: process
  begin
    wait until clk = '1';
    if s55 < 1000 then
      s56 <= s55 + 1;
    else
      s56 <= 0;
    end if;
  end process;

  p57: process
  begin
    wait until clk = '1';
    if s56 < 1000 then
      s57 <= s56 + 1;
    else
      s57 <= 0;
    end if;
  end process;

  p58: process
  begin
    wait until clk = '1';
    if s57 < 1000 then
      s58 <= s57 + 1;
    else
      s58 <= 0;
    end if;
  end process;

  p59: process
  begin
    wait until clk = '1';
    if s58 < 1000 then
      s59 <= s58 + 1;
    else
      s59 <= 0;
    end if;
  end process;

  p60: process
  begin
    wait until clk = '1';
    if s59 < 1000 then
      s60 <= s59 + 1;
    else
      s60 <= 0;
    end if;
  end process;

  p61: process
  begin
    wait until clk = '1';
    if s60 < 1000 then
      s61 <= s60 + 1;
    else
      s61 <= 0;
    end if;
  end process;

  p62: process
  begin
    wait until clk = '1';
    if s61 < 1000 then
      s62 <= s61 + 1;
    else
      s62 <= 0;
    end if;
  end process;

  p63: process
  begin
    wait until clk = '1';
    if s62 < 1000 then
      s63 <= s62 + 1;
    else
      s63 <= 0;
    end if;
  end process;

  last: process
  begin
    wait until clk = '1';
    assert s0 >= 0 report "ring value out of range" severity failure;
  end process;
end ring;
