#pragma once
// Deep copy of IR nodes (see clone.cpp for the rules).
#include "ir_nodes.h"

// A detached copy without annotations; null gives null.
AnnotableObject* ir_clone(const AnnotableObject* node);
