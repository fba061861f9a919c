// ctc_post.ini as CTC post reads it: the enable keys, the splitter's layout
// (FFT length, sub-channels, band widths), the phone splitters' switches and
// the chunk table, whose channels and bins index the splitter's spectra.
// Each input creates CTC post for one input and two output channels and
// runs a few frames, so both phone splitters meet their tables
// (ctc_stages_fuzz.h).

#include "core/ctc/post.h"
#include "ctc_stages_fuzz.h"

namespace {

// Both phone splitters in turn, as the tab's switches allow.
void vary(tTovixAlgCoreCtcPost* ps, int m)
{
    tTovixAlgCoreCtcPostChannelSplitter* s = ps->psChannelSplitter;
    if (s == nullptr)
        return;
    s->psPhoneChannelSplitter->bActive = static_cast<T_BOOL>(m % 2);
    s->psChunkBasedPhoneSplitter->bActive = 1;
    s->bChunkBasedSplitterEnabled = 1;
}

// 1 and 2 channels in and out; init takes its counts as 1, 2.
const tovixfuzz::CtcFamily<tTovixAlgCoreCtcPost> kPost = {
    "ctc_post.ini", 1, 2, TovixAlgCoreCtcPostInit, 1, 2, TovixAlgCoreCtcPostProcess, TovixAlgCoreCtcPostReset,
    TovixAlgCoreCtcPostFree};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return tovixfuzz::runCtcInput<tTovixAlgCoreCtcPost>(kPost, data, size, vary);
}
