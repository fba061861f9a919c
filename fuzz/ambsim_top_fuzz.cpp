// "ambsim.ini" and "scenario_0.ini" as the ambience top reads them: the
// input's two parts (split at "\n--\n") become the two files.  Each input
// makes the top (2 microphones, 4 core loudspeakers), resets it, prepares
// and runs it for 10 frames, switches to scenario 0 and back to running for
// 2 frames, and frees it.  The video switch's wait runs on a stepping clock
// (no video window answers here).
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever counts, FFT lengths, subwoofers, scenarios and file
// names the files give; no NaN or Inf reaches the loudspeaker rows; rows
// beyond the family's loudspeaker count are never written; and no input
// leaves memory of the memory manager behind.

#include <atomic>
#include <cmath>

#include "core/ambsim/ambsim.h"
#include "core/ambsim/vidplay.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace
{
const int kF = 16;
const int kMic = 2, kLsp = 4;

int64_t steppingClock()
{
    static std::atomic<int64_t> s_iNow{0};
    return s_iNow.fetch_add(1000000000) + 1000000000;
}

void frames(tTovixAlgCoreAmbsim* ps, tovixfuzz::Rows& mic, tovixfuzz::Rows& out, int iFirst, int n)
{
    for (int k = iFirst; k < iFirst + n; ++k)
    {
        mic.fillSine(k);
        for (int l = 0; l < kLsp; ++l)
            for (int i = 0; i < kF; ++i)
                out.row(l)[i] = 5.0f;
        TovixAlgCoreAmbsimProcess(ps, mic.data(), out.data());
        tovixfuzz::require(out.finite(), "finite loudspeaker rows");
        for (int l = ps->iNumAuxLspOut; l < kLsp; ++l)
            tovixfuzz::require(out.row(l)[0] == 5.0f, "rows beyond the family's untouched");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    TovixAlgCoreAmbsimVidplaySetClock(&steppingClock);
    const auto parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("ambsim.ini", parts.first);
    tovixfuzz::writeInput("scenario_0.ini", parts.second);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreAmbsim* ps = TovixAlgCoreAmbsimInit(r.root, r.profiler, kF, 8000.0f, kMic, kLsp);
        if (ps == nullptr)
            return;
        tovixfuzz::require(ps->iNumAuxLspOut >= 0 && ps->iNumAuxLspOut <= kLsp, "loudspeaker count within the core's");
        tovixfuzz::require(ps->iNumAuxSubOut >= 0 && ps->iNumAuxSubOut <= ps->iNumAuxLspOut, "subwoofer count");
        tovixfuzz::require(ps->iNumScenarios >= 1, "at least one scenario");
        tovixfuzz::Rows mic(kMic, kF), out(kLsp, kF);
        TovixAlgCoreAmbsimReset(ps);
        TovixAlgCoreAmbsimPrepare(ps);
        TovixAlgCoreAmbsimRun(ps);
        frames(ps, mic, out, 0, 10);
        TovixAlgCoreAmbsimPauseAndReinit(ps, 0);
        TovixAlgCoreAmbsimRun(ps);
        frames(ps, mic, out, 10, 2);
        TovixAlgCoreAmbsimFree(ps);
    });
    return 0;
}
