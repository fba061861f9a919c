// Plain channels-in-lanes cascade, compiled without the vectoriser (see
// bench/CMakeLists.txt).
#define TOVIX_PLAIN_NAME tovixBenchPlainCascadeNovec
#include "iir_plain_loops.inc"
