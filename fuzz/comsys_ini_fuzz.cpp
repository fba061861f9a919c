// comsys.ini as the communication-system evaluation reads it (its switches,
// the hang-up key, the detector's spacing and FFT size with its
// filterbank's keys, the recording and playback keys, the playback
// generator's keys).  Each input creates the module at 8 kHz, puts it into a
// call, runs frames of a held DTMF key (5, which arms the playback and with
// the default keys ends the call), then resets and frees it.
//
// Checked: no input crashes or reads outside an array (under the
// sanitizers), an init either fails cleanly or gives a module whose output
// is finite while the generator is silent, the steering value is -1 or a
// key code, and no input leaves memory of the memory manager behind.

#include "core/syseval/comsys.h"
#include "module_rig.h"
#include "fuzz_support.h"

#include <cmath>

namespace {
const int kComsysFuzzF = 32;
const float kComsysFuzzFs = 8000.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("comsys.ini", std::string(reinterpret_cast<const char*>(data), size));
    tovixfuzz::Rows in(1, kComsysFuzzF), out(1, kComsysFuzzF);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreSysevalComsys* ps =
            TovixAlgCoreSysevalComsysInit(r.root, r.profiler, kComsysFuzzF, kComsysFuzzFs, 1);
        if (ps == nullptr)
            return;
        ps->iCallState = TOVIX_COMSYS_CALL_PICKED_UP;
        long t = 0;
        for (int k = 0; k < 24; ++k)
        {
            for (int n = 0; n < kComsysFuzzF; ++n, ++t)
                in.row(0)[n] = 0.3f * std::sin(6.2831853f * 770.0f * float(t) / kComsysFuzzFs) +
                               0.3f * std::sin(6.2831853f * 1336.0f * float(t) / kComsysFuzzFs);
            TovixAlgCoreSysevalComsysProcess(ps, in.data(), out.data());
            const int key = ps->piDtmfOut[0];
            tovixfuzz::require(key >= -1 && key <= 12, "steering is -1 or a key code");
            if (ps->psPlay == nullptr)
                for (int n = 0; n < kComsysFuzzF; ++n)
                    tovixfuzz::require(out.row(0)[n] == 0.0f, "silent without playback");
        }
        tovixfuzz::require(TovixAlgCoreSysevalComsysReset(ps) == 0, "reset");
        tovixfuzz::require(TovixAlgCoreSysevalComsysFree(ps) == 0, "free");
    });
    return 0;
}
