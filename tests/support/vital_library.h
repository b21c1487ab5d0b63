// The IEEE library with the VITAL-95 packages, for tests that need them: the
// build's IEEE library copied into a scratch directory, and the VITAL sources
// analysed into that copy the way the build analyses the IEEE packages.
#pragma once
#include <string>

class ScratchDir;

// Copies the build's lib/ directory into `sub` of `dir` and analyses
// VITAL_Timing and then VITAL_Primitives into its ieee.lib, each package's
// declaration and body joined into one design file, so that each object file
// (vital_timing.an, vital_primitives.an) holds both units and the elaborator
// finds the bodies beside their packages. Returns "" on success, else the
// analyzer output of the step that failed. Programs given -L<dir.at(sub)>
// then find IEEE.VITAL_Timing and IEEE.VITAL_Primitives there.
std::string make_ieee_library_with_vital(const ScratchDir& dir, const std::string& sub = "ieee");
