-- The bench entity; its architecture is in a file of its own
entity apart_tb is
end entity apart_tb;
