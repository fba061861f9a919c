// Reference loops for pal_bench.cpp, kept scalar on purpose: the vectoriser is switched
// off for this file (errno handling too, as for the vector layer) so that the
// comparison measures what the vector layer adds.  pal_reference_vec_bench.cpp
// compiles the same loops with the vectoriser on.
#pragma GCC optimize("no-tree-vectorize", "no-math-errno")

#include "pal_reference_bench.h"

#define PALREF_NAMESPACE palref
#include "pal_reference_loops.inc"
