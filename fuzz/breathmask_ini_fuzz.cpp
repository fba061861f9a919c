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

#include "core/speechenh/breathmask/breathmask.h"
#include "module_rig.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("speechenh_breathmask.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreSpeechenhBreathmask* ps =
            TovixAlgCoreSpeechenhBreathmaskInit(r.root, r.profiler, 64, 16000.0f, 1, 1, 1, 2, 1, 1);
        if (ps == nullptr)
            return;
        const int F = ps->iFrameshift;
        tovixfuzz::Rows mic(ps->iNumMicIn, F), radio(ps->iNumRadioIn, F), tts(ps->iNumTtsIn, ps->iFrameshiftTts);
        tovixfuzz::Rows lsp(ps->iNumLspOut, F), radioOut(ps->iNumRadioOut, F), recognizer(ps->iNumRecognizerOut, F);
        mic.fillSine(0);
        radio.fillSine(0);
        tts.fillSine(0);
        tovixfuzz::require(TovixAlgCoreSpeechenhBreathmaskReset(ps) == 0, "reset");
        for (int k = 0; k < 3; ++k)
            TovixAlgCoreSpeechenhBreathmaskProcess(ps, mic.data(), radio.data(), tts.data(), lsp.data(),
                                                   radioOut.data(), recognizer.data());
        tovixfuzz::require(TovixAlgCoreSpeechenhBreathmaskReset(ps) == 0 &&
                               TovixAlgCoreSpeechenhBreathmaskFree(ps) == 0,
                           "reset and free");
    });
    return 0;
}
