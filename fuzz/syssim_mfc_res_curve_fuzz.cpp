// The measured-curve file of the MFC model's mechanical resonance,
// "mech_resonance.ini" (outside input).  The input's first part is the
// module file "syssim_medical_mesim_mfc_res.ini" (load switch, file name,
// the equaliser's keys), the rest after "\n--\n" the curve file (an input
// without separator is the curve file).  Each input creates the block for 3
// sensors at 48 kHz, runs 4 frames of 16 samples, resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever counts, lengths, frequencies and gains the files
// give, the measured curves exist exactly with a positive length, and no
// input leaves memory of the memory manager behind.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/syssim/medical_mfc_res.h"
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
    tovixfuzz::writeInput("syssim_medical_mesim_mfc_res.ini",
                          std::string("ResbActive = 1\nResbLoadResonanceCurve = 1\n") +
                              (bCurveOnly ? std::string() : parts.first));
    tovixfuzz::writeInput("mech_resonance.ini", bCurveOnly ? parts.first : parts.second);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreSyssimMedicalMesimMfcRes* ps =
            TovixAlgCoreSyssimMedicalMesimMfcResInit(r.root, r.profiler, kKey, kF, 48000.0f, kR);
        if (ps == nullptr)
            return;
        if ((ps->iLengthMeasCurves > 0) != (ps->ppfMeasFrequency != nullptr) || ps->iNumSensor > kR)
            std::abort();
        std::vector<std::vector<double>> io(kR, std::vector<double>(kF));
        std::vector<double*> pio(kR);
        for (int i = 0; i < kR; ++i)
            pio[size_t(i)] = io[size_t(i)].data();
        for (int n = 0; n < 4; ++n)
        {
            for (int i = 0; i < kR; ++i)
                for (int t = 0; t < kF; ++t)
                    io[size_t(i)][size_t(t)] = std::sin(0.13 * (n * kF + t) + i);
            TovixAlgCoreSyssimMedicalMesimMfcResProcess(ps, pio.data(), pio.data());
        }
        TovixAlgCoreSyssimMedicalMesimMfcResReset(ps);
        TovixAlgCoreSyssimMedicalMesimMfcResFree(ps);
    });
    return 0;
}
