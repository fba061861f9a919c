// speechenh_breathmask.ini as the breathing mask and its stages read it
// (rates, frame shifts, FFT length, channel counts, stage switches, the
// keys of the common modules they build).  Each input creates the mask
// under a 16 kHz parent with 1 microphone, 1 radio, 1 TTS input, 2
// loudspeakers, 1 radio uplink and 1 recognizer output, runs a few frames
// with rows sized from what the mask reads back, resets and frees it.
//
// Checked: no input crashes or reads outside an array (under the
// sanitizers), a built mask frees without error, and no input leaves
// memory of the memory manager behind.

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/speechenh/breathmask/breathmask.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rig
{
    Rig()
    {
        tovixfuzz::quietMessages();
        std::snprintf(config, sizeof config, "%s", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = config;
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "Root", 1, 1.0f);
    }
    char config[TOVIX_TEXT_SIZE];
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
};

Rig& rig()
{
    static Rig s_rig;
    return s_rig;
}

// Rows of n samples, one per channel, filled with a deterministic signal.
struct Rows
{
    Rows(int iRows, int n) : data(size_t(iRows), std::vector<float>(size_t(n))), rows(size_t(iRows))
    {
        for (size_t r = 0; r < data.size(); ++r)
        {
            for (size_t i = 0; i < data[r].size(); ++i)
                data[r][i] = 0.3f * std::sin(0.05f * float(i) + float(r));
            rows[r] = data[r].data();
        }
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& r = rig();
    tovixfuzz::writeInput("speechenh_breathmask.ini", data, size);
    const int64_t iBytes = r.root->i64TotalBytes;
    tTovixAlgCoreSpeechenhBreathmask* ps =
        TovixAlgCoreSpeechenhBreathmaskInit(r.root, r.profiler, 64, 16000.0f, 1, 1, 1, 2, 1, 1);
    if (ps != nullptr)
    {
        const int F = ps->iFrameshift;
        Rows mic(ps->iNumMicIn, F), radio(ps->iNumRadioIn, F), tts(ps->iNumTtsIn, ps->iFrameshiftTts);
        Rows lsp(ps->iNumLspOut, F), radioOut(ps->iNumRadioOut, F), recognizer(ps->iNumRecognizerOut, F);
        if (TovixAlgCoreSpeechenhBreathmaskReset(ps) != 0)
            std::abort();
        for (int k = 0; k < 3; ++k)
            TovixAlgCoreSpeechenhBreathmaskProcess(ps, mic.rows.data(), radio.rows.data(), tts.rows.data(),
                                                   lsp.rows.data(), radioOut.rows.data(), recognizer.rows.data());
        if (TovixAlgCoreSpeechenhBreathmaskReset(ps) != 0 || TovixAlgCoreSpeechenhBreathmaskFree(ps) != 0)
            std::abort();
    }
    if (r.root->i64TotalBytes != iBytes)
        std::abort();
    return 0;
}
