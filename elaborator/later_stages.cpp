// Stages of the elaborator that this version does not have yet.
#include "elaborator.h"

// The VITAL support has no names to enter until it exists.
void init_vital_names() {}
