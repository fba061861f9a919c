// Plain NLMS matrix frame, compiled with the vectoriser for x86-64-v3
// (AVX2), the set the vector layer's kernels run where the processor has it,
// multiply-adds not fused (the layer rounds every product and sum).
#include <cstddef>
#define TOVIX_PLAIN_NAME tovixBenchPlainNlmsV3
#include "nlms_plain_loops.inc"
