// io.ini's top section as the I/O manager reads it (threading, latency
// bounds, device switches, master type) and the two signal mappers' keys
// (hidden channels, group switches, cells with switch and gain, aliases)
// for a set-up of three device types and the core's eight groups per side.
// Each input is io.ini; the top section is read into a manager without a
// core, the mappers are made from it and map a few frames, and every text
// written is read back into fresh objects and written again.
//
// Checked: mapped frames of bounded samples stay finite, the texts read back
// to the same text (the generation date and time aside) unless a line of
// them is longer than the reader keeps (the writer warns of that); no input
// leaves memory of the memory manager behind.

#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "fuzz_qt.h"
#include "fuzz_support.h"
#include "io/io_manager.h"
#include "io/io_signal_mapper.h"
#include "io/io_types.h"
#include "module_rig.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace
{

const int kFrameshift = 32;

QStringList names(const char* const* ppc, int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QString::fromLatin1(ppc[i]);
    return list;
}

QString topText(tovixfuzz::ModuleRig& r)
{
    IOManager manager(r.root, r.profiler, nullptr, nullptr, false);
    if (tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("io.ini"))
    {
        TovixAlgCoreParamTableRead(IOManager::paramTable(), &manager, "", psList, 1, 1.0f);
        TovixAlgCoreConfigFree(psList);
    }
    return tovixfuzz::withoutGenerationTime(manager.generateIniText());
}

// Devices: 2 sound-card, 3 file, 1 UDP channels in; 2, 0, 2 out.  The core's
// groups: a few channels in some of them.
QString mapperText(tovixfuzz::ModuleRig& r)
{
    const std::vector<int> devicesIn = {2, 3, 0, 0, 1, 0, 0};
    const std::vector<int> devicesOut = {2, 0, 0, 0, 2, 0, 0};
    const std::vector<int> coreIn = {0, 2, 0, 1, 0, 2, 0, 1};
    const std::vector<int> coreOut = {1, 0, 0, 1, 0, 2, 0, 0};
    const QStringList typeNames = names(IOTypeNames, IO_NUM_TYPES);
    const QStringList typeKeys = names(IOTypeNameKeys, IO_NUM_TYPES);
    IOSignalMapper in(r.root, r.profiler, kFrameshift, 16000.0f, 6, 6, devicesIn, typeNames, typeKeys, coreIn,
                      names(IOChannelGroupInNames, IO_NUM_CHANNEL_GROUPS),
                      names(IOChannelGroupInKeys, IO_NUM_CHANNEL_GROUPS), QStringLiteral("Input"));
    IOSignalMapper out(r.root, r.profiler, kFrameshift, 16000.0f, 4, 4, coreOut,
                       names(IOChannelGroupOutNames, IO_NUM_CHANNEL_GROUPS),
                       names(IOChannelGroupOutKeys, IO_NUM_CHANNEL_GROUPS), devicesOut, typeNames, typeKeys,
                       QStringLiteral("Output"));
    for (IOSignalMapper* p : {&in, &out})
    {
        tovixfuzz::Rows src(p->numChannelsIn(), kFrameshift), dst(p->numChannelsOut(), kFrameshift);
        for (int k = 0; k < 3; ++k)
        {
            src.fillSine(k);
            p->mapFrame(kFrameshift, src.data(), dst.data());
        }
        // Huge gains may overflow to infinity, but no cell may turn finite
        // samples into undefined ones.
        for (int row = 0; row < p->numChannelsOut(); ++row)
            for (int n = 0; n < kFrameshift; ++n)
                tovixfuzz::require(dst.row(row)[n] == dst.row(row)[n], "no undefined mapped sample");
    }
    return in.generateIniText() + out.generateIniText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::requireRoundTrip("io.ini", data, size, [&r] { return topText(r) + mapperText(r); });
    return 0;
}
