// Feedback-path parameter files as the residual feedback estimation reads
// them ("PreDelay", "CouplingFactor<k>", "ReverberationTime<k>").  The input
// is the file of path (0, 0); path (0, 1) has no file.  Whatever the file
// holds, init succeeds, every pre-delay lies inside its history (whose
// length stays bounded), every decay constant lies in [0, 1), and frames of
// finite magnitudes give finite, non-negative estimates.

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/speechenh/icc/feedbackest/residual_feedback.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>


namespace {

const int kMics = 2;
const int kLsps = 1;
const int kSubbands = 9;
const float kFs = 16000.0f;
const int kFrameshift = 16;
// 1000 ms at 16 kHz with a frameshift of 16, plus the current frame.
const int kMaxHistory = 1001;

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Residual feedback file fuzzing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    tovixfuzz::writeInput(tovixfuzz::parametersFolder() + "residual_feedback_lsp0_mic0.par", data, size);

    tTovixAlgCoreSpeechenhIccResidualFeedback* ps = TovixAlgCoreSpeechenhIccResidualFeedbackInit(
        nullptr, psMem, nullptr, nullptr, nullptr, 32, kSubbands, kFs, kFrameshift, kLsps, kMics, kLsps);
    if (!ps)
        std::abort();
    if (ps->piMaxPreDelayPerLsp[0] < 1 || ps->piMaxPreDelayPerLsp[0] > kMaxHistory)
        std::abort();
    for (int m = 0; m < kMics; ++m)
    {
        if (ps->ppiPredelay[0][m] < 0 || ps->ppiPredelay[0][m] >= ps->piMaxPreDelayPerLsp[0])
            std::abort();
        for (int k = 0; k < kSubbands; ++k)
        {
            const float d = ps->pppfDecayConstant[0][m][k], c = ps->pppfCouplingFactor[0][m][k];
            if (!(d >= 0.0f && d < 1.0f) || !(std::isfinite(c) && c >= 0.0f))
                std::abort();
        }
    }
    tTovixAlgCoreComplex spec[kLsps][kSubbands];
    const tTovixAlgCoreComplex* pSpec[kLsps] = {spec[0]};
    float est[kMics][kSubbands];
    float* pEst[kMics] = {est[0], est[1]};
    for (int frame = 0; frame < 12; ++frame)
    {
        for (int k = 0; k < kSubbands; ++k)
            spec[0][k] = tTovixAlgCoreComplex{frame < 6 ? 1.0f : 0.0f, 0.5f};
        TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps, pSpec, pEst);
        for (int m = 0; m < kMics; ++m)
            for (int k = 0; k < kSubbands; ++k)
                if (!(std::isfinite(est[m][k]) && est[m][k] >= 0.0f))
                    std::abort();
    }
    if (TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps) != 0)
        std::abort();
    return 0;
}
