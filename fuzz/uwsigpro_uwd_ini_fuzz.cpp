// sonar_processing_underwater_data_comm.ini as the data modem reads it.  Each
// input creates the modem (or is refused with a message), writes a message,
// runs 10 frames of the closed loop, resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever sizes, rates, letters and switches the file gives;
// the indices stay inside their rings; no input leaves memory of the memory
// manager behind.

#include "core/uwsigpro/communication/uwd.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <vector>

namespace {
const int kUwdF = 64;
const float kUwdFs = 48000.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("sonar_processing_underwater_data_comm.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreUwd* ps = TovixAlgCoreUwdInit(r.root, r.profiler, kUwdF, kUwdFs);
        if (ps == nullptr)
            return;
        std::vector<T_INT> bits(96);
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = static_cast<T_INT>((i * 5 + 1) % 3 == 0);
        TovixAlgCoreUwdWriteMessage(ps->psCoder, ps->psGeneratorSending, bits.data(), 96);
        for (int n = 0; n < 10; ++n)
        {
            TovixAlgCoreUwdProcess(ps);
            const tTovixAlgCoreUwdDecoder* d = ps->psDecoder;
            tovixfuzz::require(d->iSinkWriteIndex >= 0 && d->iSinkWriteIndex < d->iSinkLength, "sink index in its ring");
            tovixfuzz::require(ps->psReceiver->iWritePosition >= 0 &&
                                   ps->psReceiver->iWritePosition < ps->psReceiver->iRingLength,
                               "receive position in its ring");
        }
        tovixfuzz::require(TovixAlgCoreUwdReset(ps) == 0, "reset");
        TovixAlgCoreUwdFree(ps);
    });
    return 0;
}
