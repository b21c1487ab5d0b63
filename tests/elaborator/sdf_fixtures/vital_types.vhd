-- Delay types named like the VITAL ones, for back-annotation tests.
package vital_types is
  subtype VitalDelayType is time;
  type VitalTransitionType is (tr01, tr10, tr0z, trz1, tr1z, trz0);
  type VitalDelayType01 is array (VitalTransitionType range tr01 to tr10) of time;
  type VitalDelayType01Z is array (VitalTransitionType range tr01 to trz0) of time;
  type VitalDelayArrayType is array (natural range <>) of VitalDelayType;
  type VitalDelayArrayType01 is array (natural range <>) of VitalDelayType01;
end;
