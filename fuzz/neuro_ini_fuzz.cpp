// medsigpro_neuro.ini and neuro_tremor_analysis.ini as the neurology top
// reads them: the input before its first "\n--\n" becomes the top's file,
// the part after it the tremor file.  The top is created at 44.1 kHz with
// frames of 64 for 1 microphone, 6 medical inputs, 1 loudspeaker and 2
// medical outputs, runs 40 frames of sines, is reset, runs 5 more frames and
// is freed.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever channel counts, converter switches and factors,
// selections, tremor stages, FFT lengths and phase times the files give,
// and no input leaves memory of the memory manager behind.

#include "core/medsigpro/neuro/neuro.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 64;
const float kFs = 44100.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const auto parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("medsigpro_neuro.ini", parts.first);
    tovixfuzz::writeInput("neuro_tremor_analysis.ini", parts.second);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tovixfuzz::Rows mic(1, kF), med(6, kF), lsp(1, kF), out(2, kF);
        tTovixAlgCoreNeuro* ps = TovixAlgCoreNeuroInit(r.root, r.profiler, kF, kFs, 1, 6, 1, 2);
        if (ps == nullptr)
            return;
        for (int n = 0; n < 45; ++n)
        {
            if (n == 40)
                TovixAlgCoreNeuroReset(ps);
            mic.fillSine(n, 1.0f, 0.1f);
            med.fillSine(n, 1.0f, 0.01f);
            TovixAlgCoreNeuroProcess(ps, mic.data(), med.data(), lsp.data(), out.data());
        }
        TovixAlgCoreNeuroFree(ps);
    });
    return 0;
}
