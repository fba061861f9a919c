// speechenh_pas.ini as the public-address system and its parts read it
// (rate, frame shift, FFT size, bandwidth, decimation, channel counts, part
// switches and the keys of the common modules they build).  Each input
// creates the PAS under a 16 kHz parent with 2 microphones and 8
// loudspeakers, runs a few frames with rows sized from what the PAS reads
// back, resets and frees it.
//
// Checked: no input crashes or reads outside an array (under the
// sanitizers), a built PAS frees without error, its outputs stay finite,
// and no input leaves memory of the memory manager behind.

#include "core/speechenh/pas/pas.h"
#include "module_rig.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("speechenh_pas.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreSpeechenhPas* ps = TovixAlgCoreSpeechenhPasInit(r.root, r.profiler, 64, 16000.0f, 2, 8);
        if (ps == nullptr)
            return;
        const int F = ps->iPasFrameShift;
        tovixfuzz::Rows in(ps->iNumMicIn, F), out(ps->iNumLspOut, F);
        in.fillSine(0);
        tovixfuzz::require(TovixAlgCoreSpeechenhPasReset(ps) == 0, "reset");
        for (int k = 0; k < 3; ++k)
            TovixAlgCoreSpeechenhPasProcess(ps, in.data(), out.data());
        tovixfuzz::require(out.finite(), "finite outputs");
        tovixfuzz::require(TovixAlgCoreSpeechenhPasReset(ps) == 0 && TovixAlgCoreSpeechenhPasFree(ps) == 0,
                           "reset and free");
    });
    return 0;
}
