// sonar_processing_underwatertelephony.ini as the analog underwater telephony
// reads it (its switches and the keys of its stages: speech enhancement,
// bandpasses, frequency shifts, near-end listening enhancement with AGC and
// noise-dependent gain, talk intention).  Each
// input creates the telephony with two microphones, one hydrophone and
// projector and two loudspeakers (or is refused with a message), runs 10
// frames of a tone through both paths, resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever cut-offs, shifts and switches the file gives; the
// outputs stay finite; no input leaves memory of the memory manager behind.

#include "core/uwsigpro/communication/underwater_telephony.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <cmath>
#include <vector>

namespace {
const int kTelFuzzR = 64;
const float kTelFuzzFs = 48000.0f;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("sonar_processing_underwatertelephony.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreUnderwaterTelephony* ps = TovixAlgCoreUnderwaterTelephonyInit(
            r.root, r.profiler, kTelFuzzR, kTelFuzzFs, 2, 1, 1, 2, 4 * kTelFuzzR);
        if (ps == nullptr)
            return;
        std::vector<float> mic0(kTelFuzzR), mic1(kTelFuzzR), hyd(kTelFuzzR), proj(kTelFuzzR), lsp0(kTelFuzzR),
            lsp1(kTelFuzzR);
        for (int n = 0; n < 10; ++n)
        {
            for (int i = 0; i < kTelFuzzR; ++i)
            {
                mic0[i] = 0.5f * std::sin(0.13f * float(n * kTelFuzzR + i));
                mic1[i] = 0.25f * std::sin(0.41f * float(n * kTelFuzzR + i));
                hyd[i] = 0.5f * std::sin(1.17f * float(n * kTelFuzzR + i));
            }
            float* apMic[] = {mic0.data(), mic1.data()};
            float* apHyd[] = {hyd.data()};
            float* apProj[] = {proj.data()};
            float* apLsp[] = {lsp0.data(), lsp1.data()};
            ps->TestmodeActive = static_cast<T_BOOL>(n & 1);
            TovixAlgCoreUnderwaterTelephonyProcess(ps, apHyd, apMic, apProj, apLsp);
            for (int i = 0; i < kTelFuzzR; ++i)
                tovixfuzz::require(std::isfinite(proj[i]) && std::isfinite(lsp0[i]) && std::isfinite(lsp1[i]),
                                   "finite outputs");
        }
        tovixfuzz::require(TovixAlgCoreUnderwaterTelephonyReset(ps) == 0, "reset");
        TovixAlgCoreUnderwaterTelephonyFree(ps);
    });
    return 0;
}
