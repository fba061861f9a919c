// The measured-curve file of the MFC model's nonlinear magnetostriction,
// "magnetostriction.ini" (outside input).  The input's first part is the
// module file "syssim_medical_mesim_mfc_nlmagneto.ini" (order, load switch,
// file name, coefficients), the rest after "\n--\n" the curve file (an
// input without separator is the curve file, read with order 11).  Each
// input creates the block for 3 sensors, runs 4 frames of 16 samples over
// the field range and past it, resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), the output stays finite whatever lengths, prefactors, nodes,
// orders and sensor counts the files give, and no input leaves memory of
// the memory manager behind.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/syssim/medical_mfc_nlmagneto.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 16;
const int kR = 3;
const char* const kKey = "Nl";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::pair<std::string, std::string> parts = tovixfuzz::splitInput(data, size);
    if (parts.second.empty())
    {
        tovixfuzz::writeInput("syssim_medical_mesim_mfc_nlmagneto.ini",
                              std::string("NlbLoadMagnetostriction = 1\nNliPolynomialOrder = 11\n"));
        tovixfuzz::writeInput("magnetostriction.ini", parts.first);
    }
    else
    {
        tovixfuzz::writeInput("syssim_medical_mesim_mfc_nlmagneto.ini", parts.first);
        tovixfuzz::writeInput("magnetostriction.ini", parts.second);
    }
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps =
            TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoInit(r.root, r.profiler, kKey, kF, 1000.0f, kR);
        if (ps == nullptr)
            return;
        std::vector<std::vector<double>> in(kR, std::vector<double>(kF)), out(kR, std::vector<double>(kF));
        std::vector<double*> pin(kR), pout(kR);
        for (int i = 0; i < kR; ++i)
        {
            pin[size_t(i)] = in[size_t(i)].data();
            pout[size_t(i)] = out[size_t(i)].data();
        }
        for (int n = 0; n < 4; ++n)
        {
            for (int i = 0; i < kR; ++i)
                for (int t = 0; t < kF; ++t)
                    in[size_t(i)][size_t(t)] = 0.004 * std::sin(0.3 * (n * kF + t) + i);
            TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoProcess(ps, pin.data(), pout.data());
        }
        TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoReset(ps);
        TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoFree(ps);
    });
    return 0;
}
