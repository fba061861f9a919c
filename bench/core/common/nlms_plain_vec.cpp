// Plain NLMS matrix frame, compiled with the vectoriser (-O3).
#include <cstddef>
#define TOVIX_PLAIN_NAME tovixBenchPlainNlmsVec
#include "nlms_plain_loops.inc"
