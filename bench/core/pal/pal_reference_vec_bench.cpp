// The reference loops of pal_reference_bench.cpp compiled as the vector layer
// is (the build's optimisation with the vectoriser on, x86-64 baseline,
// -fno-math-errno from bench/CMakeLists.txt): what plain loops reach without
// the layer's hand-written kernels.

#include "pal_reference_bench.h"

#define PALREF_NAMESPACE palrefvec
#include "pal_reference_loops.inc"
