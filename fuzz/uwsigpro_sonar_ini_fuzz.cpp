// "sonar.ini" as the active sonar reads it.  Each input creates the sonar
// (two hydrophones, two projectors, a sound-card delay of a few frames),
// runs ten frames, resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever counts, lengths, resolutions and divisors the file
// gives; the derived sizes the buffers are made with stay positive, and no
// input leaves memory of the memory manager behind.

#include "core/uwsigpro/sonar.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 16;
const float kFs = 8000.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("sonar.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(r.root, r.profiler, kF, kFs, 2, 2, 0.01f);
        if (ps == nullptr)
            return;
        tovixfuzz::require(ps->iRangeCellSamples >= 1 && ps->iNumRangeCells >= 1 && ps->iNumBeams >= 1 &&
                               ps->iLowerBin >= 1 && ps->iUpperBin <= ps->iNumBins - 1 &&
                               ps->iNumberProcessedSignals <= ps->iMaximumNumberProcessedSignals,
                           "sizes and bins the buffers are made with");
        float in0[kF], in1[kF], out0[kF], out1[kF];
        float* ppfIn[2] = {in0, in1};
        float* ppfOut[2] = {out0, out1};
        for (int n = 0; n < 10; ++n)
        {
            for (int i = 0; i < kF; ++i)
                in0[i] = in1[i] = float(i % 5) * 0.1f;
            TovixAlgCoreSonarProcess(ps, ppfIn, ppfOut);
        }
        TovixAlgCoreSonarReset(ps);
        TovixAlgCoreSonarProcess(ps, ppfIn, ppfOut);
        TovixAlgCoreSonarFree(ps);
    });
    return 0;
}
