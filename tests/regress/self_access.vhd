-- An access type that designates itself: values, allocators, dereferences
-- and comparisons through it.
entity self_access is end self_access;
architecture a of self_access is
begin
  process
    type link;
    type link is access link;
    variable k, m : link;
  begin
    report "k = null: " & boolean'image(k = null);
    k := new link'(null);
    m := new link'(k);
    report "m.all = k: " & boolean'image(m.all = k);
    report "m.all.all = null: " & boolean'image(m.all.all = null);
    m.all := m;
    report "m.all.all = m: " & boolean'image(m.all.all = m);
    report "m.all = k: " & boolean'image(m.all = k);
    wait;
  end process;
end a;
