// measrec.ini as the measurements-and-recordings top and its recordings read
// it: switches, folder name, WAV format, and the entries to record by dotted
// path with their WAV keys.  Each input creates the top over a small tree of
// registered entries, records a few frames (jobs run at once) when the
// recordings exist, and frees everything.
//
// Checked: no input crashes or reads outside an array (under the
// sanitizers), a folder name never puts a recording outside the recordings
// folder, and no input leaves memory of the memory manager behind.

#include "core/measrec/measrec.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/sal.h"
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const int kF = 16;

struct Tree
{
    Tree()
    {
        tovixfuzz::quietMessages();
        std::snprintf(config, sizeof config, "%s", tovixfuzz::workFolder().c_str());
        std::snprintf(recordings, sizeof recordings, "%srec/", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = config;
        TovixAlgCoreGetGlobals()->pcRecordingsPath = recordings;
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "Root", 1, 1.0f);
        core = TovixAlgCoreMemmanInit(root, "Algcore", "Core");
        sig = TovixAlgCoreMemmanInit(core, "Sig", "Signals");
        TovixAlgCoreMemmanAlloc2D(&ppfRows, 2, kF, sizeof(float), "ppfRows", sig);
        TovixAlgCoreMemmanAlloc1D(&piBins, 3, sizeof(int), "piBins", sig);
        TovixAlgCoreSalAddSignal(ppfRows, sig, "ppfRows", "Rows", 8000.0f, kF, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                 {{TOVIX_SAL_AXIS_CHANNEL, 2}, {TOVIX_SAL_AXIS_SAMPLE, kF}});
        TovixAlgCoreSalAddSignal(piBins, sig, "piBins", "Bins", 8000.0f, kF, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_INT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                                 {{TOVIX_SAL_AXIS_SUBBAND, 3}});
        TovixAlgCoreSalAddSignal(&fGain, sig, "fGain", "Gain", 8000.0f, kF, TOVIX_SAL_KIND_PARAMETER,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr);
    }
    char config[TOVIX_TEXT_SIZE];
    char recordings[TOVIX_TEXT_SIZE];
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreMemManagement* core = nullptr;
    tTovixAlgCoreMemManagement* sig = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    float** ppfRows = nullptr;
    int* piBins = nullptr;
    float fGain = 1.0f;
};

Tree& tree()
{
    static Tree s_tree;
    return s_tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tree& t = tree();
    tovixfuzz::writeInput("measrec.ini", data, size);
    const int64_t iBytes = t.core->i64TotalBytes;
    for (tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(t.sig); e; e = e->psNext)
    {
        TovixAlgCoreSalSelectForWav(e, 0);
        TovixAlgCoreSalSelectForRecording(e, 0);
    }
    tTovixAlgCoreMeasrec* top = TovixAlgCoreMeasrecCreate(t.core, t.profiler, nullptr, kF, 8000.0f, t.core);
    if (top == nullptr)
        std::abort();  // the file alone never makes the top fail
    if (top->psRec != nullptr)
    {
        tTovixAlgCoreMeasrecRec* rec = top->psRec;
        TovixAlgCoreMeasrecRecStart(rec);
        for (int k = 0; k < 5; k++)
        {
            t.ppfRows[0][0] = static_cast<float>(k);
            TovixAlgCoreMeasrecRecProcess(rec);
        }
        TovixAlgCoreMeasrecRecStop(rec);
        TovixAlgCoreMeasrecRecProcess(rec);
        // A recording only ever lands below the recordings folder.
        if (rec->pcLastRecordingPath[0] != '\0' &&
            std::strncmp(rec->pcLastRecordingPath, std::filesystem::weakly_canonical(t.recordings).c_str(),
                         std::strlen(std::filesystem::weakly_canonical(t.recordings).c_str())) != 0)
            std::abort();
    }
    if (TovixAlgCoreMeasrecFree(top) != 0)
        std::abort();
    if (t.core->i64TotalBytes != iBytes || t.core->psNext != t.sig)
        std::abort();
    std::error_code ec;
    std::filesystem::remove_all(t.recordings, ec);
    return 0;
}
