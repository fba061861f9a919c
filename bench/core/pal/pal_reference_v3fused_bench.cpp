// The x86-64-v3 build of the reference loops with fused multiply-adds
// (options from bench/CMakeLists.txt): other results than the layer's (one
// rounding instead of two), timed beside the layer for information only.
// Only called after the same CPU check the layer makes (TovixPalGetIsa).

#include "pal_reference_bench.h"

#define PALREF_NAMESPACE palrefv3fused
#include "pal_reference_loops.inc"
