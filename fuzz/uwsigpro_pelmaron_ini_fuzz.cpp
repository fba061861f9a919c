// pelmaron.ini as the recorded-ping reader reads it, with two small signal
// files in its folder.  Each input creates the reader, runs ten frames
// (the first reads a ping and converts a block), resets it, runs two more
// and frees it.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever geometry, rates, receiver type and compass the file
// gives, and no input leaves memory of the memory manager behind.

#include <sys/stat.h>

#include <string>

#include "core/runtime/globals.h"
#include "core/uwsigpro/pelmaron.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
const int kF = 16;

// Two pings of 4 hydrophones x 40 samples at 8 kHz, one file with a header
// that asks for another geometry.
void writeSignalFiles()
{
    static bool s_bWritten = false;
    if (s_bWritten)
        return;
    s_bWritten = true;
    const std::string folder = std::string(TovixAlgCoreGetConfigPath()) + "pelmaron";
    ::mkdir(folder.c_str(), 0700);
    std::string ping = "$DATA\n";
    for (int i = 0; i < 4 * 40; ++i)
        ping += std::string{char(i), char(i >> 8), char(3 * i), char(-i)};
    tovixfuzz::writeInput("pelmaron/a.sig", "$SIGNAL_FILE\nSampleRate = 8000\nArray Size = 4 * 40\n" + ping + ping);
    tovixfuzz::writeInput("pelmaron/b.sig", "$SIGNAL_FILE\nArray Size = 2 * 40\n" + ping);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    writeSignalFiles();
    tovixfuzz::writeInput("pelmaron.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreUwsigproPelmaron* ps = TovixAlgCoreUwsigproPelmaronInit(r.root, r.profiler, kF, 32000.0f);
        if (ps == nullptr)
            return;
        for (int n = 0; n < 10; ++n)
            TovixAlgCoreUwsigproPelmaronProcess(ps);
        TovixAlgCoreUwsigproPelmaronReset(ps);
        for (int n = 0; n < 2; ++n)
            TovixAlgCoreUwsigproPelmaronProcess(ps);
        TovixAlgCoreUwsigproPelmaronFree(ps);
    });
    return 0;
}
