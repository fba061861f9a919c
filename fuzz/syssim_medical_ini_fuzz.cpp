// The three files of the medical simulation: "syssim_medical.ini",
// "syssim_medical_sensim.ini" and "syssim_medical_mesim.ini", the input's
// parts separated by "\n--\n" (an input without separators feeds its whole
// text to all three).  Each input creates the medical simulation with a
// frame of 16 samples, 3 input and 4 output channels, runs 10 frames (a
// trigger in the fifth), resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever switches, counts, bits, limits, gains, selections
// and coupling cascades the files give, and no input leaves memory of the
// memory manager behind.

#include "core/syssim/medical.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::pair<std::string, std::string> first = tovixfuzz::splitInput(data, size);
    const std::pair<std::string, std::string> rest = tovixfuzz::splitInput(
        reinterpret_cast<const uint8_t*>(first.second.data()), first.second.size());
    tovixfuzz::writeInput("syssim_medical.ini", first.first);
    tovixfuzz::writeInput("syssim_medical_sensim.ini", rest.first);
    tovixfuzz::writeInput("syssim_medical_mesim.ini", rest.second);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreSyssimMedical* ps = TovixAlgCoreSyssimMedicalInit(r.root, r.profiler, "SimMedical",
                                                                       "Medical system simulation", kF, 1000.0f, 3, 4);
        if (ps == nullptr)
            return;
        tovixfuzz::Rows in(3, kF, 0.25f), out(4, kF);
        for (int n = 0; n < 10; ++n)
        {
            in.row(2)[0] = n == 4 ? 5.0f : 0.0f;
            TovixAlgCoreSyssimMedicalProcess(ps, in.data(), out.data());
        }
        TovixAlgCoreSyssimMedicalReset(ps);
        TovixAlgCoreSyssimMedicalFree(ps);
    });
    return 0;
}
