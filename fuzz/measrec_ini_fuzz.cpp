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
#include "core/runtime/sal.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const int kF = 16;

// The registered entries the recordings can name: a context "Algcore" with
// its signal context "Sig" under the rig's root, made once.
struct Tree
{
    Tree()
    {
        tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
        profiler = r.profiler;
        std::snprintf(recordings, sizeof recordings, "%srec/", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcRecordingsPath = recordings;
        core = TovixAlgCoreMemmanInit(r.root, "Algcore", "Core");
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
    char recordings[TOVIX_TEXT_SIZE];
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
    for (tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(t.sig); e; e = e->psNext)
    {
        TovixAlgCoreSalSelectForWav(e, 0);
        TovixAlgCoreSalSelectForRecording(e, 0);
    }
    tovixfuzz::requireNoMemoryLeft(t.core, [&] {
        tTovixAlgCoreMeasrec* top = TovixAlgCoreMeasrecCreate(t.core, t.profiler, nullptr, kF, 8000.0f, t.core);
        tovixfuzz::require(top != nullptr, "the top from the file alone");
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
            const std::string folder = std::filesystem::weakly_canonical(t.recordings).string();
            tovixfuzz::require(rec->pcLastRecordingPath[0] == '\0' ||
                                   std::strncmp(rec->pcLastRecordingPath, folder.c_str(), folder.size()) == 0,
                               "a recording below the recordings folder");
        }
        tovixfuzz::require(TovixAlgCoreMeasrecFree(top) == 0, "the top's free");
    });
    tovixfuzz::require(t.core->psNext == t.sig, "no context left under the core");
    std::error_code ec;
    std::filesystem::remove_all(t.recordings, ec);
    return 0;
}
