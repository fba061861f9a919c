// The resonance curve file of the delta-E model's resonance block,
// "resonance.ini" (outside input).  The input's first part is the module
// file "syssim_medical_mesim_deltae_res.ini" (load switch, file name, the
// per-sensor parameters), the rest after "\n--\n" the curve file (an input
// without separator is the curve file).  Each input creates the block for 3
// sensors at 48 kHz, runs 4 frames of 16 samples with a moving resonance,
// resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever counts, lengths, bandwidths and gains the files
// give, and no input leaves memory of the memory manager behind.

#include <cmath>
#include <vector>

#include "core/syssim/medical_deltae_res.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 16;
const int kR = 3;
const char* const kKey = "Res";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::pair<std::string, std::string> parts = tovixfuzz::splitInput(data, size);
    const bool bCurveOnly = parts.second.empty();
    tovixfuzz::writeInput("syssim_medical_mesim_deltae_res.ini",
                          std::string("ResbActive = 1\nResbLoadResonanceCurve = 1\n") +
                              (bCurveOnly ? std::string() : parts.first));
    tovixfuzz::writeInput("resonance.ini", bCurveOnly ? parts.first : parts.second);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        const double pdOp[kR] = {7372.0, 7380.0, 7360.0};
        tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps =
            TovixAlgCoreSyssimMedicalMesimDeltaeResInit(r.root, r.profiler, kKey, kF, 48000.0f, kR, pdOp);
        if (ps == nullptr)
            return;
        std::vector<std::vector<double>> in(kR, std::vector<double>(kF)), fr(kR, std::vector<double>(kF)),
            out(kR, std::vector<double>(kF));
        std::vector<double*> pin(kR), pfr(kR), pout(kR);
        for (int i = 0; i < kR; ++i)
        {
            pin[size_t(i)] = in[size_t(i)].data();
            pfr[size_t(i)] = fr[size_t(i)].data();
            pout[size_t(i)] = out[size_t(i)].data();
        }
        for (int n = 0; n < 4; ++n)
        {
            for (int i = 0; i < kR; ++i)
                for (int t = 0; t < kF; ++t)
                {
                    in[size_t(i)][size_t(t)] = std::sin(0.9 * (n * kF + t) + i);
                    fr[size_t(i)][size_t(t)] = pdOp[i] + 20.0 * std::sin(0.01 * (n * kF + t));
                }
            TovixAlgCoreSyssimMedicalMesimDeltaeResProcess(ps, pin.data(), pfr.data(), pout.data());
        }
        TovixAlgCoreSyssimMedicalMesimDeltaeResReset(ps);
        TovixAlgCoreSyssimMedicalMesimDeltaeResFree(ps);
    });
    return 0;
}
