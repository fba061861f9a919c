// gps_asynch.ini as the underwater family's GPS module reads it.  Each input
// creates the module (with smoothing when the file switches it on), runs
// enough frames for the predictions and two fix checks without a device,
// resets and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever folders, lengths and switches the file gives, and no
// input leaves memory of the memory manager behind.

#include "core/uwsigpro/gps.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 16;
const float kFs = 8000.0f;  // 500 frames per second: a fix check every 500 frames
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("gps_asynch.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreUwsigproGps* ps = TovixAlgCoreUwsigproGpsInit(r.root, r.profiler, kF, kFs);
        if (ps == nullptr)
            return;
        tovixfuzz::require(ps->sMapDataDirectory[TOVIX_UWSIGPRO_GPS_PATH_SIZE - 1] == '\0' &&
                               ps->sLogDataDirectory[TOVIX_UWSIGPRO_GPS_PATH_SIZE - 1] == '\0',
                           "folder names stay terminated");
        for (int n = 0; n < 1010; ++n)
            TovixAlgCoreUwsigproGpsProcess(ps);
        tovixfuzz::require(!ps->bFixValid, "no device gives no valid fix");
        TovixAlgCoreUwsigproGpsReset(ps);
        TovixAlgCoreUwsigproGpsFree(ps);
    });
    return 0;
}
