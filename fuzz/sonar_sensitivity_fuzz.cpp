// The sensitivity curve files of the sonar simulation's system description.
// Each input holds the transmitter curve before its first "\n--\n" and the
// receiver curve after it; the system description is made from a
// "syssim.ini" that names both, at 250 kHz with an FFT of 256, then freed.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), both tables are iNumBins wide and hold finite values in
// every row, and no input leaves memory of the memory manager behind.

#include "core/runtime/config.h"
#include "core/syssim/sonar/system.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::pair<std::string, std::string> parts = tovixfuzz::splitInput(data, size);
    const std::string tx = tovixfuzz::writeInput("tx_curve.txt", parts.first);
    const std::string rx = tovixfuzz::writeInput("rx_curve.txt", parts.second);
    const std::string ini = tovixfuzz::writeInput(
        "sonar_sys.ini", "SonarSimSysTransmittersensitivityfilename = \"" + tx +
                             "\"\nSonarSimSysReceiversensitivityfilename = \"" + rx + "\"\n");
    const float kSize[3] = {500.0f, 500.0f, 500.0f};
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(ini.c_str());
        tTovixAlgCoreSyssimSonarSystem* ps = TovixAlgCoreSyssimSonarSystemInit(
            r.root, r.profiler, psList, "Sys", "System", "SonarSim", 128, 250000.0f, 256, 3, 2, kSize);
        TovixAlgCoreConfigFree(psList);
        tovixfuzz::require(ps != nullptr, "the system description is made whatever the files hold");
        tovixfuzz::require(ps->piNfftHalfPlusOneFromFile[0] == ps->iNumBins &&
                               ps->piNfftHalfPlusOneFromFile[1] == ps->iNumBins,
                           "both tables are iNumBins wide");
        for (int m = 0; m < ps->iNumBins; ++m)
        {
            for (int i = 0; i < ps->iNumProjectors; ++i)
                tovixfuzz::require(std::isfinite(ps->ppfTransmittingSensitivityLin[i][m]), "finite transmit curve");
            for (int i = 0; i < ps->iNumHydrophones; ++i)
                tovixfuzz::require(std::isfinite(ps->ppfReceivingSensitivityLin[i][m]), "finite receive curve");
        }
        TovixAlgCoreSyssimSonarSystemFree(ps);
    });
    return 0;
}
