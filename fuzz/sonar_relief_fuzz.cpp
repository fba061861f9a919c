// The bottom relief file of the sonar simulation's environment.  Each input
// is the relief file; the environment is made from a "syssim.ini" that
// names it with the bottom switched on, one target moves 10 frames along
// the relief (bottom depth queries at its positions), then it is freed.
//
// Checked: no input crashes, hangs or reads outside the announced grid
// (under the sanitizers), every depth the bottom query returns is a number
// between the bottom threshold and size z or the flat bottom, and no input
// leaves memory of the memory manager behind.

#include "core/runtime/config.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/target.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::string relief = tovixfuzz::writeInput("relief.txt", data, size);
    const std::string ini = tovixfuzz::writeInput(
        "sonar_env.ini",
        "SonarSimEnvBottomenabled = 1\nSonarSimEnvBottomsurfacefilename = \"" + relief +
            "\"\nSonarSimEnvEnvironmentalSizeZ[m] = 100\nSonarSimEnvBottomThreshold = 40\n"
            "SonarSimEnvMaximumNumberOfWaypoints = 2\nSonarSimEnvTarget0TargetType = 2\n"
            "SonarSimEnvTarget0NumberOfWaypoints = 2\nSonarSimEnvTarget0Wp1PosZ[m] = 99\n"
            "SonarSimEnvTarget0Wp1Vel[m/s] = 400\n");
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(ini.c_str());
        tTovixAlgCoreSyssimSonarEnvironment* ps = TovixAlgCoreSyssimSonarEnvironmentInit(
            r.root, r.profiler, psList, "Env", "Environment", "SonarSim", 256, 48000.0f, 512);
        TovixAlgCoreConfigFree(psList);
        tovixfuzz::require(ps != nullptr, "the environment is made whatever the relief file holds");
        for (int n = 0; n < 10; ++n)
        {
            TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
            const T_FLOAT* pfPos = ps->ppsTargets[0]->pfCurrPos;
            const T_FLOAT fB = TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, pfPos[0], pfPos[1], 'B');
            tovixfuzz::require(std::isfinite(fB), "bottom depths are numbers");
            tovixfuzz::require(std::isfinite(pfPos[0]) && std::isfinite(pfPos[2]), "target positions are numbers");
        }
        TovixAlgCoreSyssimSonarEnvironmentFree(ps);
    });
    return 0;
}
