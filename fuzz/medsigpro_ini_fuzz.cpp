// The medical family's files as its modules read them: each input becomes
// "medsigpro.ini", "medsigpro_mesigpro.ini", "opm_enhancement.ini" and
// "parksigpro.ini" at once (their keys do not overlap; the logopedic
// module's "LOGO" keys and the Parkinson top's switches included), then the
// medical top with whatever
// children, ME stages, demodulation types, filters, rates and channel counts
// the text gives is created for 2 medical inputs and outputs, runs 10
// frames of sines, is reset and freed.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), and no input leaves memory of the memory manager behind.

#include "core/medsigpro/medsigpro.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 32;
const float kFs = 8000.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* pcFile : {"medsigpro.ini", "medsigpro_mesigpro.ini", "opm_enhancement.ini", "parksigpro.ini"})
        tovixfuzz::writeInput(pcFile, text);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tovixfuzz::Rows aux(1, kF), in(2, kF), amb(1, kF), lsp(1, kF), out(2, kF);
        tTovixAlgCoreMedsigpro* ps = TovixAlgCoreMedsigproInit(r.root, r.profiler, kF, kFs, 1, 2, 1, 2, nullptr);
        if (ps == nullptr)
            return;
        for (int n = 0; n < 10; ++n)
        {
            in.fillSine(n, 1.0f, 0.4f);
            TovixAlgCoreMedsigproProcess(ps, aux.data(), in.data(), amb.data(), nullptr, lsp.data(), out.data());
        }
        TovixAlgCoreMedsigproReset(ps);
        TovixAlgCoreMedsigproFree(ps);
    });
    return 0;
}
