// medsigpro_cardio.ini as the cardiology modules read it: each input becomes
// the file, then the pre-processing (2 channels), the R-wave detection and
// the R-wave analysis (1 channel each, as the feature extraction creates
// them) are created, run 10 frames of a pulse train, reset and freed.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever switches, cutoffs, delays, bin limits and ring
// lengths the file gives, and no input leaves memory of the memory manager
// behind.

#include "core/medsigpro/cardio_prepro.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/medsigpro/cardio_rwavdet.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 16;
const float kFs = 250.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("medsigpro_cardio.ini", std::string(reinterpret_cast<const char*>(data), size));
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tovixfuzz::Rows in(2, kF), out(2, kF), marker(1, kF);
        tTovixAlgCoreCardioPrepro* psPrepro = TovixAlgCoreCardioPreproInit(r.root, r.profiler, kF, kFs, 2);
        tTovixAlgCoreCardioRwavdet* psRwavdet =
            TovixAlgCoreCardioRwavdetInit(r.root, r.profiler, "FeatExt", kF, kFs, 1);
        tTovixAlgCoreCardioRwaveanalysis* psAnalysis =
            TovixAlgCoreCardioRwaveanalysisInit(r.root, r.profiler, "FeatExtrwavealysis", kF, kFs, 1);
        for (int n = 0; n < 10; ++n)
        {
            in.fillSine(n, 1.0f, 0.4f);
            if (psPrepro != nullptr)
                TovixAlgCoreCardioPreproProcess(psPrepro, in.data(), out.data());
            if (psRwavdet != nullptr)
                TovixAlgCoreCardioRwavdetProcess(psRwavdet, out.data(), marker.data());
            else
                marker.row(0)[n] = 1.0f;
            if (psAnalysis != nullptr)
                TovixAlgCoreCardioRwaveanalysisProcess(psAnalysis, marker.data());
        }
        if (psPrepro != nullptr)
        {
            TovixAlgCoreCardioPreproReset(psPrepro);
            TovixAlgCoreCardioPreproFree(psPrepro);
        }
        if (psRwavdet != nullptr)
        {
            TovixAlgCoreCardioRwavdetReset(psRwavdet);
            TovixAlgCoreCardioRwavdetFree(psRwavdet);
        }
        if (psAnalysis != nullptr)
        {
            TovixAlgCoreCardioRwaveanalysisReset(psAnalysis);
            TovixAlgCoreCardioRwaveanalysisFree(psAnalysis);
        }
    });
    return 0;
}
