#ifndef TOVIX_BENCH_ISA_PEER_H
#define TOVIX_BENCH_ISA_PEER_H
// Plain peers built for the instruction set the project's kernels run.
//
// A peer's loop is written once as an always-inlined body and wrapped twice:
// a baseline function and, on x86-64, one built for x86-64-v3 (AVX2), the
// set the vector layer picks where the processor has it.  The wrappers are
// noipa: neither inlined into the timing loop nor cloned with the frame
// length or the sizes propagated as constants (g++ clones a noinline
// function for a single caller), which a module configured at run time
// never sees.  The v3 build fuses no multiply-add: the layer's kernels give
// the same bits on every set and round every product and sum, so the peer
// does the same arithmetic.  usePeerV3() makes the choice with the layer's
// own check, so that a run limited below AVX2 times the baseline peer.
#include "core/pal/pal_primitives.h"

#define TOVIX_BENCH_PEER_BODY inline __attribute__((always_inline))
#define TOVIX_BENCH_PEER __attribute__((noipa))
#if defined(__x86_64__)
#define TOVIX_BENCH_HAVE_PEER_V3 1
#define TOVIX_BENCH_PEER_V3 __attribute__((noipa, target("arch=x86-64-v3,no-fma")))
#endif

namespace bench_peer
{

inline bool usePeerV3()
{
#if defined(TOVIX_BENCH_HAVE_PEER_V3)
    return tovixpal::avx2InForce();
#else
    return false;
#endif
}

}  // namespace bench_peer

#endif
