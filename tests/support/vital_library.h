// The IEEE library with the VITAL-95 packages, for tests that need them: the
// build's IEEE library copied into a scratch directory, and the VITAL sources
// analysed into that copy as a user adds them to an IEEE library.
#pragma once
#include <string>

class ScratchDir;

// Copies the build's lib/ directory into `sub` of `dir` and analyses
// VITAL_Timing, its body, VITAL_Primitives and its body into its ieee.lib.
// Returns "" on success, else the analyzer output of the step that failed.
// Programs given -L<dir.at(sub)> then find IEEE.VITAL_Timing and
// IEEE.VITAL_Primitives there.
std::string make_ieee_library_with_vital(const ScratchDir& dir, const std::string& sub = "ieee");
