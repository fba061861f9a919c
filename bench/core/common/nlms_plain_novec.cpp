// Plain NLMS matrix frame, compiled without the vectoriser.
#include <cstddef>
#define TOVIX_PLAIN_NAME tovixBenchPlainNlmsNovec
#include "nlms_plain_loops.inc"
