#pragma once
// Services that the machine-level node classes take from the back end's
// libraries, which install them when they initialise: the address type of
// the current target and the conversion of a flow graph back into an
// instruction list. Until installed, a call that needs one is an internal
// error ("assertion failed").
class Cfg;
class InstrList;
class Type;

using AddressTypeSource = Type* (*)();
using CfgToInstrList = InstrList* (*)(Cfg*);

void set_address_type_source(AddressTypeSource source);
void set_cfg_to_instr_list(CfgToInstrList convert);
