// The reference loops of pal_reference_bench.cpp compiled for the instruction
// set the layer's complex kernels run where the processor has AVX2: with the
// vectoriser on at -march=x86-64-v3, every product and sum rounded as written
// like the layer's (options from bench/CMakeLists.txt).  Only
// called after the same CPU check the layer makes (TovixPalGetIsa).

#include "pal_reference_bench.h"

#define PALREF_NAMESPACE palrefv3
#include "pal_reference_loops.inc"
