// uwsigpro.ini as the underwater top reads it.  Each input creates the top
// for 2 hydrophones, 2 projectors, 1 microphone and 2 loudspeakers at
// 8 kHz / 16, runs 10 frames of a ramp, resets and frees it.  A small fixed
// pelmaron.ini keeps the ping reader (when the input switches it on) at
// 8 hydrophones and 64 samples per ping, recorded at 2 kHz and delivered at
// 8 kHz.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever switches, counts, clocks, selections and converter
// keys the file gives, and no input leaves memory of the memory manager
// behind.

#include "core/uwsigpro/uwsigpro.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 16;
const float kFs = 8000.0f;
const int kHyd = 2, kProj = 2, kMic = 1, kLsp = 2;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("pelmaron.ini", "NumberofHydrophons = 8\nSamplesperHydrophonPing = 64\n"
                                          "CurentSamplerate = 2000\nDesiredSamplerate = 8000\n");
    tovixfuzz::writeInput("uwsigpro.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreUwsigpro* ps = TovixAlgCoreUwsigproInit(r.root, r.profiler, kF, kFs, kHyd, kProj, kMic, kLsp);
        if (ps == nullptr)
            return;
        float afHyd[kHyd][kF], afMic[kMic][kF], afProj[kProj][kF], afLsp[kLsp][kF];
        float* apfHyd[kHyd] = {afHyd[0], afHyd[1]};
        float* apfMic[kMic] = {afMic[0]};
        float* apfProj[kProj] = {afProj[0], afProj[1]};
        float* apfLsp[kLsp] = {afLsp[0], afLsp[1]};
        for (int n = 0; n < 10; ++n)
        {
            for (int k = 0; k < kF; ++k)
            {
                afHyd[0][k] = afMic[0][k] = float(k) / kF - 0.5f;
                afHyd[1][k] = 0.25f;
            }
            // Only an active top runs: the core calls it only then.
            if (ps->bActive)
                TovixAlgCoreUwsigproProcess(ps, apfHyd, apfMic, apfProj, apfLsp);
        }
        TovixAlgCoreUwsigproReset(ps);
        TovixAlgCoreUwsigproFree(ps);
    });
    return 0;
}
