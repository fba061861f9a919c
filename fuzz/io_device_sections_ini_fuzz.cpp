// The sections of io.ini that the EEG amplifier ("DemetecEeg"), the ECG
// receiver ("ECG"), the sound card ("PA") and the asynchronous GPS (its
// channel counts and the keys of each receiver) read.  Each input is io.ini;
// every device is made from it (the amplifier as a slave, the others as
// master and as slave at 44.1 kHz, 64 samples), its section is written, read
// back into a fresh device of the same kind and role and written again.  No
// socket, port or sound card is opened (no device is initialised).
//
// Checked: channel counts are not negative (the sound card's are -1 until
// the card is opened), the GPS keeps no more receivers
// than its channel count asks for, the written section reads back to the
// same text unless a line of it is longer than the reader keeps (the writer
// warns of that); no input leaves memory of the memory manager behind.

#include "fuzz_support.h"
#include "io/io_demetec.h"
#include "io/io_ecg_bt12.h"
#include "io/io_gps_async.h"
#include "io/io_portaudio.h"
#include "module_rig.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace
{

// Reads the device's section (at construction or with readIni), writes it,
// reads the written text into a second device of the same making and checks
// that it writes the same text.
template <class Device>
void roundTrip(tovixfuzz::ModuleRig& r, const uint8_t* data, size_t size,
               const std::function<Device*()>& make, const std::function<void(Device&)>& check)
{
    tovixfuzz::writeInput("io.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        std::unique_ptr<Device> first(make());
        check(*first);
        const QString text = first->writeIni();
        first.reset();
        const std::string written = text.toUtf8().toStdString();
        tovixfuzz::writeInput("io.ini", written);
        std::unique_ptr<Device> second(make());
        check(*second);
        tovixfuzz::require(!tovixfuzz::iniLinesFit(written) || second->writeIni() == text,
                           "the written section reads back to itself");
    });
}

// iLeast: the smallest count the device keeps before it is initialised (the
// sound card's are -1 until the card tells them).
template <class Device>
void synchronous(tovixfuzz::ModuleRig& r, const uint8_t* data, size_t size, bool bMaster, int iLeast)
{
    roundTrip<Device>(
        r, data, size,
        [&]() -> Device* {
            Device* p = bMaster ? new Device(r.root, r.profiler) : new Device(r.root, r.profiler, 44100.0f, 64.0f);
            p->readIni();
            return p;
        },
        [iLeast](Device& d) {
            tovixfuzz::require(d.iNumInputs >= iLeast && d.iNumOutputs >= iLeast, "channel counts in range");
        });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    roundTrip<IODemetec>(
        r, data, size,
        [&]() {
            IODemetec* p = new IODemetec(r.root, r.profiler, 44100.0f, 64.0f);
            p->readIni();
            return p;
        },
        [](IODemetec& d) {
            tovixfuzz::require(d.iNumInputs >= 0 && d.iNumOutputs >= 0, "channel counts are not negative");
        });
    for (bool bMaster : {true, false})
    {
        synchronous<IOEcgBt12>(r, data, size, bMaster, 0);
        synchronous<IOPortaudio>(r, data, size, bMaster, -1);
    }
    roundTrip<IOGpsAsync>(
        r, data, size, [&]() { return new IOGpsAsync(r.root, r.profiler); },
        [](IOGpsAsync& d) {
            tovixfuzz::require(d.iNumInputs >= 0 && d.iNumOutputs >= 0, "channel counts are not negative");
            tovixfuzz::require(d.numSources() <= d.iNumInputs, "no more receivers than inputs");
        });
    return 0;
}
