// sonar_processing_mad_telephony.ini as the MAD telephony reads it (its
// switch).  Each input creates the MAD telephony at 48 kHz (the carrier
// aliases: a warning) or 96 kHz by the input's length, runs 10 frames of
// a microphone and a hydrophone tone through both directions, resets and
// frees it.
//
// Checked: no input crashes or reads outside an array (under the
// sanitizers); the outputs stay finite and within the inputs' amplitude; the
// phases stay in [0, 2 pi); no input leaves memory of the memory manager
// behind.

#include "core/uwsigpro/communication/uwc_mad_comm.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <cmath>
#include <vector>

namespace {
const int kMadFuzzN = 96;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("sonar_processing_mad_telephony.ini", data, size);
    const float fs = (size & 1) != 0 ? 96000.0f : 48000.0f;
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreUwcMadComm* ps = TovixAlgCoreUwcMadCommInit(r.root, r.profiler, kMadFuzzN, fs);
        if (ps == nullptr)
            return;
        std::vector<float> mic(kMadFuzzN), hyd(kMadFuzzN), proj(kMadFuzzN), lsp(kMadFuzzN);
        for (int n = 0; n < 10; ++n)
        {
            for (int i = 0; i < kMadFuzzN; ++i)
            {
                mic[i] = 0.5f * std::sin(0.13f * float(n * kMadFuzzN + i));
                hyd[i] = 0.25f * std::sin(0.71f * float(n * kMadFuzzN + i));
            }
            float* apMic[] = {mic.data()};
            float* apHyd[] = {hyd.data()};
            float* apProj[] = {proj.data()};
            float* apLsp[] = {lsp.data()};
            if (ps->bMadCommActive)
                TovixAlgCoreUwcMadCommProcess(ps, apHyd, apMic, apProj, apLsp);
            for (int i = 0; i < kMadFuzzN; ++i)
                tovixfuzz::require(std::isfinite(proj[i]) && std::fabs(proj[i]) <= 0.5f && std::isfinite(lsp[i]) &&
                                       std::fabs(lsp[i]) <= 0.25f,
                                   "finite, bounded outputs");
            tovixfuzz::require(ps->psAnaMod->pfCosModSigPhi[0] >= 0.0f && ps->psAnaMod->pfCosModSigPhi[0] < 6.2832f,
                               "phase in [0, 2 pi)");
        }
        tovixfuzz::require(TovixAlgCoreUwcMadCommReset(ps) == 0, "reset");
        TovixAlgCoreUwcMadCommFree(ps);
    });
    return 0;
}
