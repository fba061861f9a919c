// medsigpro_cardio.ini as the cardiology modules read it: each input becomes
// the file, then the pre-processing and the feature extraction (with its
// selections, R-wave detection, ME averaging and R-wave analysis) are
// created for 13 channels, run 10 frames of sines, reset and freed.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever switches, cutoffs, delays, bin limits and ring
// lengths the file gives, and no input leaves memory of the memory manager
// behind.

#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_prepro.h"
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
        tovixfuzz::Rows in(13, kF), out(13, kF);
        tTovixAlgCoreCardioPrepro* psPrepro = TovixAlgCoreCardioPreproInit(r.root, r.profiler, kF, kFs, 13);
        tTovixAlgCoreCardioFeatureextraction* psFe =
            TovixAlgCoreCardioFeatureextractionInit(r.root, r.profiler, "FeatExt", kF, kFs, 13, 13);
        for (int n = 0; n < 10; ++n)
        {
            in.fillSine(n, 1.0f, 0.4f);
            if (psPrepro != nullptr)
                TovixAlgCoreCardioPreproProcess(psPrepro, in.data(), out.data());
            if (psFe != nullptr)
                TovixAlgCoreCardioFeatureextractionProcess(psFe, out.data(), out.data());
        }
        if (psPrepro != nullptr)
        {
            TovixAlgCoreCardioPreproReset(psPrepro);
            TovixAlgCoreCardioPreproFree(psPrepro);
        }
        if (psFe != nullptr)
        {
            TovixAlgCoreCardioFeatureextractionReset(psFe);
            TovixAlgCoreCardioFeatureextractionFree(psFe);
        }
    });
    return 0;
}
