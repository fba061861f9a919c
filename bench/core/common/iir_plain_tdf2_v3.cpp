// The transposed direct form II lanes cascade for x86-64-v3 (AVX2, 8 lanes);
// called only where the biquad kernels run AVX2 (same CPU check).
#define TOVIX_PLAIN_NAME tovixBenchPlainTdf2V3
#define TOVIX_PLAIN_LANES 8
#include "iir_plain_tdf2.inc"
