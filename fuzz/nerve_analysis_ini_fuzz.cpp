// neuro_nerve_analysis.ini as the nerve analysis reads it: each input becomes
// the file, then the nerve analysis (its pre-processing with offset removal,
// low-pass and notch, the trigger generator, the averaging, the conduction
// speed and the two nodes, as the file switches them) is created for 2 ENG
// rows, 1 MNG row and 2 medical outputs, runs 40 frames of sines, is reset,
// runs 5 more frames and is freed.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever switches, cutoffs, notch values, lowest frequencies,
// generator rows and pulse values the file gives, and no input leaves memory
// of the memory manager behind.

#include "core/medsigpro/neuro/nerve_analysis.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 16;
const float kFs = 1000.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("neuro_nerve_analysis.ini", std::string(reinterpret_cast<const char*>(data), size));
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tovixfuzz::Rows in(3, kF), out(2, kF);
        tTovixAlgCoreNeuroNerveAnalysis* ps = TovixAlgCoreNeuroNerveAnalysisInit(r.root, r.profiler, kF, kFs, 2, 1, 2);
        if (ps == nullptr)
            return;
        for (int n = 0; n < 45; ++n)
        {
            if (n == 40)
                TovixAlgCoreNeuroNerveAnalysisReset(ps);
            in.fillSine(n, 1.0f, 0.4f);
            TovixAlgCoreNeuroNerveAnalysisProcess(ps, in.data(), out.data());
        }
        TovixAlgCoreNeuroNerveAnalysisFree(ps);
    });
    return 0;
}
