// Plain channels-in-lanes cascade, compiled with the vectoriser (-O3).
#define TOVIX_PLAIN_NAME tovixBenchPlainCascadeVec
#include "iir_plain_loops.inc"
