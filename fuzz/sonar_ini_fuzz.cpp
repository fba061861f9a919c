// "syssim.ini" as the sonar system simulation reads it (its switches, its
// band, the wave reader's keys and, when the input asks for the channel
// branch, the environment's and the system description's keys).  Each input
// makes the simulation with a frame of 64 samples at 48 kHz, an FFT of 128,
// two hydrophones and one projector, runs 10 frames, resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers); a module that is made has its band inside the FFT's bins and
// writes numbers into every hydrophone row; no input leaves memory of the
// memory manager behind (a failed child included).

#include "core/runtime/config.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <cmath>

namespace {
const int kF = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::string ini = tovixfuzz::writeInput("syssim.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(ini.c_str());
        tTovixAlgCoreSyssimSonar* ps = TovixAlgCoreSyssimSonarInit(r.root, r.profiler, psList, "SonarSim",
                                                                   "Sonar system simulation", kF, 2 * kF, 48000.0f,
                                                                   2, 1);
        TovixAlgCoreConfigFree(psList);
        if (ps == nullptr)
            return;
        tovixfuzz::require(ps->iFirstBin >= 0 && ps->iFirstBin <= ps->iLastBin && ps->iLastBin < ps->iNumBins,
                           "the band lies inside the FFT's bins");
        tovixfuzz::Rows hyd(2, kF, 99.0f), proj(1, kF, 0.5f);
        TovixAlgCoreSyssimSonarReset(ps);
        for (int n = 0; n < 10; ++n)
        {
            TovixAlgCoreSyssimSonarProcess(ps, hyd.data(), proj.data());
            for (int c = 0; c < 2; ++c)
                for (int t = 0; t < kF; ++t)
                    tovixfuzz::require(std::isfinite(hyd.row(c)[t]) && hyd.row(c)[t] != 99.0f,
                                       "every hydrophone sample is written with a number");
        }
        TovixAlgCoreSyssimSonarReset(ps);
        TovixAlgCoreSyssimSonarFree(ps);
    });
    return 0;
}
