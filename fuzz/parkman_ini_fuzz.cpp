// "parksigpro_manager.ini", "patient_data.ini" and "ambsim.ini" as the
// Parkinson test manager reads them: each input becomes all three files (so
// one input can set the plan, the patient and the scenario count), then the
// manager is created, reset, stepped through every command in every state
// and freed.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever counts, names and flags the files give, and no input
// leaves memory of the memory manager behind.

#include "core/medsigpro/logo/parkman.h"
#include "fuzz_support.h"
#include "module_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* pcFile : {"parksigpro_manager.ini", "patient_data.ini", "ambsim.ini"})
        tovixfuzz::writeInput(pcFile, text);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreLogoParkMan* ps = TovixAlgCoreLogoParkManInit(r.root, r.profiler, 64, 44100.0f, 1, nullptr);
        if (ps == nullptr)
            return;
        TovixAlgCoreLogoParkManReset(ps);
        for (int k = 0; k < 30; ++k)
        {
            TovixAlgCoreLogoParkManPost(ps, k % 4);
            ps->bLoadScenario = 1;
            TovixAlgCoreLogoParkManProcess(ps);
        }
        // Touch every record the plan made.
        volatile int sum = 0;
        for (int j = 0; j < ps->iNumGroups; ++j)
            for (int k = 0; k < ps->psGroupInfo[j].iNumTests; ++k)
                for (int l = 0; l < ps->iNumNoiseScenarios; ++l)
                    sum += ps->psGroupInfo[j].psTestInfo[k].pbScenarioInfo[l];
        for (int l = 0; l < ps->iNumNoiseScenarios; ++l)
            sum += ps->psNoiseScenarioInfo[l].pcName[0];
        TovixAlgCoreLogoParkManFree(ps);
    });
    return 0;
}
