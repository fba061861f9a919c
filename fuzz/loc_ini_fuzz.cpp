// localization.ini and arraygeometry.ini as the localisation reads them: the
// part of each input before its first "\n--\n" becomes "localization.ini",
// the part after it "arraygeometry.ini".  The localisation top is created
// for 6 medical inputs and 2 coils, runs 10 frames of sines, resets and is
// freed.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever switches, counts, cutoffs, grid limits and element
// positions the files give; every enhanced estimate is finite and its
// position lies between the grid limits; no input leaves memory of the memory
// manager behind.

#include <cmath>

#include "core/medsigpro/loc_top.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 40;
const float kFs = 1000.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::pair<std::string, std::string> parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("localization.ini", parts.first);
    tovixfuzz::writeInput("arraygeometry.ini", parts.second);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tovixfuzz::Rows med(6, kF), exc(2, kF);
        tTovixAlgCoreMedsigproLoc* ps = TovixAlgCoreMedsigproLocInit(r.root, r.profiler, kF, kFs, 6, 2);
        if (ps == nullptr)
            return;
        for (int n = 0; n < 10; ++n)
        {
            med.fillSine(n, 1.0f, 0.4f);
            exc.fillSine(n, 1.0f, 0.7f);
            TovixAlgCoreMedsigproLocProcess(ps, med.data(), exc.data());
            for (int t = 0; t < ps->iNumTargets; ++t)
                for (int m = 0; m < 6; ++m)
                {
                    const float v = ps->ppfSrcEstEnh[t][m];
                    tovixfuzz::require(std::isfinite(v), "enhanced estimate not finite");
                    if (m < 3)
                        tovixfuzz::require(!(v < std::fmin(ps->ppfLim[m][0], ps->ppfLim[m][1])) &&
                                               !(v > std::fmax(ps->ppfLim[m][0], ps->ppfLim[m][1])),
                                           "enhanced position outside the grid");
                }
        }
        TovixAlgCoreMedsigproLocReset(ps);
        TovixAlgCoreMedsigproLocFree(ps);
    });
    return 0;
}
