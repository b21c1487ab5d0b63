// The elaborator's answers to what core code asks while it reads object
// files and writes the design file (see elaborator_queries.h): handed to core
// in the elaborator's tool profile.
#pragma once

#include "elaborator_queries.h"

const ElaboratorQueries* elaborator_core_queries();
