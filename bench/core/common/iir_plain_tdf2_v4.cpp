// The transposed direct form II lanes cascade for x86-64-v4 (AVX-512, 16
// lanes); called only where the biquad kernels run AVX-512 (same CPU check).
#define TOVIX_PLAIN_NAME tovixBenchPlainTdf2V4
#define TOVIX_PLAIN_LANES 16
#include "iir_plain_tdf2.inc"
