// FFTW with FFTW_ESTIMATE plans doing the FFT layer's job (fft_peer_jobs.h)
// and the filterbank pair's bare transforms, in a program of its own: FFTW
// silently hands out a plan it measured earlier in the same process when
// asked for an estimate, so these peers must never share a process with a
// measured plan of their size.  Nothing here measures.  Names pair with
// bench_core_pal and bench_core_common (scripts/bench_ratios.py):
//   BM_Fft.../fftw_estimate/<N>/<aligned>, BM_FilterbankPair/fftw_estimate/<N>/<R>/<C>/<aligned>.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "../common/filterbank_bare_pair.h"
#include "../pal/fft_peer_jobs.h"

namespace
{

int registerAll()
{
    fftpeer::registerPeers("fftw_estimate", FFTW_ESTIMATE, true);
    fftpeer::registerPeers("fftw_estimate_rows", FFTW_ESTIMATE, false);
    fbpeer::registerBarePair("fftw_estimate", FFTW_ESTIMATE);
    return 0;
}

const int g_iRegistered = registerAll();

}  // namespace
