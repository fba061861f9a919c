// ctc_pre.ini as CTC pre reads it: the enable keys, the combiner's layout
// (FFT length, sub-channels, band widths), the delay estimation's and the
// alignment's timing (forgetting rate, repetition, largest delay, slew), the
// combination switches and the chunk table, whose channels and bins index
// the combiner's spectra.  Each input creates CTC pre for two input and one
// output channel and runs a few frames with both combinations and manual
// delays in turn (ctc_stages_fuzz.h).

#include "core/ctc/pre.h"
#include "ctc_stages_fuzz.h"

namespace {

// Both combinations and both delay sources in turn, as the tabs allow.
void vary(tTovixAlgCoreCtcPre* ps, int m)
{
    tTovixAlgCoreCtcPreCombDelayCorrection* c = ps->psCombDelayCorrection;
    if (c == nullptr)
        return;
    c->bChCombinerEnabled = static_cast<T_BOOL>(m % 2);
    c->bChunkBasedCombinerEnabled = 1;
    if (c->psSigAlign != nullptr)
    {
        const float manual[2] = {3.0f * m, 1e6f * (m == 3)};
        c->psSigAlign->bUseManualDelays = static_cast<T_BOOL>(m >= 2);
        TovixAlgCoreCtcPreCombDelayCorrectionSigAlignSetManualDelays(c->psSigAlign, manual, 2);
    }
}

// 2 and 1 channels in and out; init takes its counts as 1, 2.
const tovixfuzz::CtcFamily<tTovixAlgCoreCtcPre> kPre = {
    "ctc_pre.ini", 2, 1, TovixAlgCoreCtcPreInit, 1, 2, TovixAlgCoreCtcPreProcess, TovixAlgCoreCtcPreReset,
    TovixAlgCoreCtcPreFree};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return tovixfuzz::runCtcInput<tTovixAlgCoreCtcPre>(kPre, data, size, vary);
}
