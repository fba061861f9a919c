// Pair files of the breathing mask's residual feedback estimation
// ("PreDelay", "CouplingFactor<k>", "ReverberationTime<k>").  The input is
// the file of pair (0, 0); pair (0, 1) has no file.  The input's second part
// (after "\n--\n") is the module's own configuration.  Whatever they hold,
// init succeeds, every delay lies inside its ring (at most 1 s long), every
// decay lies in [0, 1), couplings are finite and non-negative, and frames of
// finite magnitudes give finite, non-negative estimates.

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/speechenh/breathmask/feedbackest.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const int kMics = 2;
const int kSubbands = 9;
const float kFs = 16000.0f;
const int kFrameshift = 16;
// 1000 ms at 16 kHz with a frameshift of 16: 1000 frames, ring 2001.
const int kMaxRing = 2001;

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Breathing mask feedback file fuzzing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    const std::pair<std::string, std::string> parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput(tovixfuzz::parametersFolder() + "residual_feedback_lsp0_mic0.par", parts.first);
    const std::string ini = tovixfuzz::writeInput("feedbackest.ini", parts.second);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(ini.c_str());

    tTovixAlgCoreSpeechenhBreathmaskFeedbackest* ps = TovixAlgCoreSpeechenhBreathmaskFeedbackestInit(
        psMem, nullptr, psConfig, kFrameshift, kFs, kSubbands, kMics, 1);
    TovixAlgCoreConfigFree(psConfig);
    if (!ps)
        std::abort();
    if (ps->piMaxDelay[0] < 1 || ps->piMaxDelay[0] > kMaxRing)
        std::abort();
    for (int m = 0; m < kMics; ++m)
    {
        if (ps->ppiDelayInFrames[0][m] < 0 || ps->ppiDelayInFrames[0][m] >= ps->piMaxDelay[0])
            std::abort();
        if (!(ps->ppfDecayFactor[0][m] >= 0.0f && ps->ppfDecayFactor[0][m] < 1.0f))
            std::abort();
        for (int k = 0; k < kSubbands; ++k)
        {
            const float c = ps->pppfCouplingFactor[0][m][k];
            const float d = ps->pppfDecayFactor[0][m][k];
            if (!(std::isfinite(c) && c >= 0.0f) || (ps->bReverberation && !(d >= 0.0f && d < 1.0f)))
                std::abort();
        }
    }
    tTovixAlgCoreComplex spec[kSubbands];
    tTovixAlgCoreComplex* rows[1] = {spec};
    for (int frame = 0; frame < 12; ++frame)
    {
        for (int k = 0; k < kSubbands; ++k)
            spec[k] = tTovixAlgCoreComplex{frame < 6 ? 1.0f : 0.0f, 0.5f};
        TovixAlgCoreSpeechenhBreathmaskFeedbackestProcess(ps, rows);
        for (int m = 0; m < kMics; ++m)
            for (int k = 0; k < kSubbands; ++k)
                if (!(std::isfinite(ps->ppfFeedbackEstMic[m][k]) && ps->ppfFeedbackEstMic[m][k] >= 0.0f))
                    std::abort();
    }
    if (TovixAlgCoreSpeechenhBreathmaskFeedbackestFree(ps) != 0)
        std::abort();
    return 0;
}
