// The UDP device's section of io.ini (channel counts, local and remote
// address and port, the senders it accepts with their channels and names)
// as the device reads it, for a master and for a slave (44.1 kHz, 64
// samples).  Each input is io.ini; the section is read, written, read back
// into a fresh device of the same role and written again.  No socket is
// opened (the device is never initialised).
//
// Checked: the channel counts are not negative; the written section reads
// back to the same text unless a line of it is longer than the reader keeps
// (the writer warns of that); no input leaves memory of the memory manager
// behind.

#include "fuzz_support.h"
#include "io/io_udp.h"
#include "module_rig.h"

#include <QString>

#include <memory>
#include <string>

namespace
{

std::unique_ptr<IOUdp> makeDevice(tovixfuzz::ModuleRig& r, bool bMaster)
{
    std::unique_ptr<IOUdp> p(bMaster ? new IOUdp(r.root, r.profiler) : new IOUdp(r.root, r.profiler, 44100.0f, 64.0f));
    p->readIni();
    tovixfuzz::require(p->iNumInputs >= 0 && p->iNumOutputs >= 0, "channel counts are not negative");
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    for (bool bMaster : {true, false})
    {
        tovixfuzz::writeInput("io.ini", data, size);
        tovixfuzz::requireNoMemoryLeft(r.root, [&] {
            const QString text = makeDevice(r, bMaster)->writeIni();
            const std::string written = text.toUtf8().toStdString();
            tovixfuzz::writeInput("io.ini", written);
            const QString again = makeDevice(r, bMaster)->writeIni();
            tovixfuzz::require(!tovixfuzz::iniLinesFit(written) || again == text,
                               "the written section reads back to itself");
        });
    }
    return 0;
}
