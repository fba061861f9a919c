// eventdetect.ini and siren.ini as event detection reads them: the input's
// two parts (split at "\n--\n") become the two files.  Each input builds
// event detection at 16 kHz / 32 with 3 inputs and 2 outputs, runs frames
// of a tone, resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever counts, frame shifts, rates and selections the files
// give, and no input leaves memory of the memory manager behind.


#include "core/speechenh/eventdetect/eventdetect.h"
#include "module_rig.h"
#include "fuzz_support.h"

namespace {
const int kF = 32;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const auto parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("eventdetect.ini", parts.first);
    tovixfuzz::writeInput("siren.ini", parts.second);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreSpeechenhEventdetect* ps =
            TovixAlgCoreSpeechenhEventdetectInit(r.root, r.profiler, kF, 16000.0f, 3, 2);
        if (ps == nullptr)
            return;
        // The caller's blocks are sized by what the module reports.
        const int F = ps->iEventdetectFrameshift;
        tovixfuzz::Rows in(ps->iNumSirenInput, F), out(ps->iNumSirenOutput, F);
        for (int k = 0; k < 6; ++k)
        {
            in.fillSine(k, 0.5f, 0.3f);
            TovixAlgCoreSpeechenhEventdetectProcess(ps, in.data(), out.data());
        }
        TovixAlgCoreSpeechenhEventdetectReset(ps);
        TovixAlgCoreSpeechenhEventdetectFree(ps);
    });
    return 0;
}
