// The VITAL naming rules: the suffixes from which the generic name of an
// SDF construct is assembled ("tpd" P(in) P(out) E(in), and so on).
#pragma once
#include <string>

#include "sdf_tree.h"

// The text of a name; the keywords z0 and z1 stand for those texts.
std::string sdf_ident_text(const sdf_ident& name);
// P: "_" and the last name of the port's path (no bus index).
std::string sdf_port_suffix(const sdf_port& port);
// E (for delays): the edge a port is given with, nothing without one.
// T (for timing checks, `timing_check` set): "_noedge" without one.
std::string sdf_edge_suffix(const sdf_port_spec& port, bool timing_check);
// K: the condition of a timing-check port; nothing for a plain port.
std::string sdf_tchk_cond_suffix(const sdf_port_tchk& port);
// D: the encoding of a delay condition.
std::string sdf_condition_suffix(const sdf_cond_expr& condition);
