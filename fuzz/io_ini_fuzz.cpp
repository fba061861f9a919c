// A synchronous device's section of io.ini as the device base reads it: the
// chain switches and equaliser types, a slave's own rate and frameshift, and
// the keys of the chain modules it creates (analog gain control, power
// calibration, equalisers).  The input is one io.ini; a master (44.1 kHz,
// 64 samples) and a slave under it are built from it, run frames through
// their chain and rings, and are torn down.
//
// Checked: init gives 0 or -1; an initialised device has rings whose blocks
// follow from its rates and frameshifts, delivers blocks of the master's
// frameshift to the frame callback, writes a section that a fresh device of
// the same role accepts and writes again unchanged; no input leaves memory
// of the memory manager behind.

#include "connections/common/ringbuffer.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "fuzz_support.h"
#include "io/io_abstract.h"
#include "io/io_types.h"
#include "plotter/plotter_category.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

const int kMasterFrameshift = 64;
const float kMasterRate = 44100.0f;
const int kInputs = 2;
const int kOutputs = 2;
const int kFrames = 12;

class FuzzDevice : public IOAbstract
{
public:
    explicit FuzzDevice(tTovixAlgCoreMemManagement* psMem) : IOAbstract(psMem, nullptr) { configureRole(); }
    FuzzDevice(tTovixAlgCoreMemManagement* psMem, float fRate, float fFrameshift)
        : IOAbstract(psMem, nullptr, fRate, fFrameshift)
    {
        configureRole();
    }
    ~FuzzDevice() override { freeBuffers(); }

    void configureRole() override
    {
        eIOType = IO_UDP;
        qsModuleName = QStringLiteral("Fuzz");
        if (bIsMaster)
        {
            iFrameshift = iMasterFrameshift = kMasterFrameshift;
            fSampleRate = fMasterSampleRate = kMasterRate;
        }
        else
        {
            fSampleRate = fMasterSampleRate;
            iFrameshift = iMasterFrameshift;
        }
        iNumInputs = kInputs;
        iNumOutputs = kOutputs;
    }
    int initDevice() override { return 0; }
    void readIni() override {}
    int start() override { return 0; }
    int reset() override { return 0; }
    void sendAnalogGains() override {}
    // As the devices do: the common text, then the frame keys (read back by
    // slaves only).
    QString writeIni() override
    {
        return generateIniSection() + QStringLiteral("UDP fSampleRate = %1\r\nUDP iFrameshift = %2\r\n")
                                          .arg(static_cast<double>(fSampleRate), 0, 'g', 9)
                                          .arg(iFrameshift);
    }
    void callFrameCallback() override {}
    bool callReadyCallback() override { return true; }
    void activate() override { setProcessingActive(true); }
    void deactivate() override { setProcessingActive(false); }
};

tTovixAlgCoreMemManagement* root()
{
    static tTovixAlgCoreMemManagement* psRoot = [] {
        tovixfuzz::quietMessages();
        static std::vector<char> folder(tovixfuzz::workFolder().begin(), tovixfuzz::workFolder().end());
        folder.push_back('\0');
        TovixAlgCoreGetGlobals()->pcConfigPath = folder.data();
        return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Device section fuzzing");
    }();
    return psRoot;
}

std::unique_ptr<FuzzDevice> makeDevice(bool bMaster)
{
    std::unique_ptr<FuzzDevice> d(bMaster ? new FuzzDevice(root())
                                          : new FuzzDevice(root(), kMasterRate, float(kMasterFrameshift)));
    if (bMaster)
        d->configureMaster(kMasterFrameshift, kMasterRate);
    return d;
}

void check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

// Frames of a ramp through the device side and the frame-callback side.
void runFrames(FuzzDevice* d)
{
    std::vector<std::vector<float>> core(static_cast<size_t>(kInputs),
                                         std::vector<float>(static_cast<size_t>(d->iMasterFrameshift)));
    std::vector<float*> rows;
    for (auto& row : core)
        rows.push_back(row.data());
    // A slave far below the master's rate brings thousands of master blocks
    // per frame: two frames are plenty.
    const int iFrames = d->iFrameshiftInSRC > 16 * d->iMasterFrameshift ? 2 : kFrames;
    for (int k = 0; k < iFrames; k++)
    {
        for (int c = 0; c < d->iNumInputs; c++)
            for (int n = 0; n < d->iFrameshift; n++)
                d->mppfBufferIn[c][n] = 0.01f * static_cast<float>((k * 7 + n + c) % 50) - 0.25f;
        d->applyAnalogGainControl();
        d->applyInputProcessing();
        d->writeInputToRingbuffer();
        while (d->readInputFromRingbuffer(rows.data()))
            d->writeOutputToRingbuffer(rows.data());
        d->readOutputFromRingbuffer();
        d->applyOutputEqualizer();
    }
}

void runRole(bool bMaster, const uint8_t* data, size_t size)
{
    tovixfuzz::writeInput("io.ini", data, size);
    std::unique_ptr<FuzzDevice> d = makeDevice(bMaster);
    const int iResult = d->init();
    check(iResult == 0 || iResult == -1);
    if (iResult != 0)
        return;
    check(d->psBufferIn != nullptr && d->psBufferOut != nullptr);
    check(d->psBufferIn->iReadBlock == d->iMasterFrameshift && d->psBufferOut->iReadBlock == d->iFrameshift);
    if (bMaster)
        check(!d->bSampleRateConversion && d->psBufferIn->iSize == kMasterFrameshift);
    runFrames(d.get());
    d->resetModules();

    // The section it writes is the section a fresh device writes after
    // reading it.  The gains file is left alone.
    const QString text = d->writeIni();
    d.reset();
    const QByteArray bytes = text.toUtf8();
    tovixfuzz::writeInput("io.ini", reinterpret_cast<const uint8_t*>(bytes.constData()),
                          static_cast<size_t>(bytes.size()));
    std::unique_ptr<FuzzDevice> again = makeDevice(bMaster);
    check(again->init() == 0);
    check(again->writeIni() == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int64_t bytes = root()->i64TotalBytes;
    tovixfuzz::removeFile("UDPCalibpower_calibration.cfg");
    runRole(true, data, size);
    runRole(false, data, size);
    // The plot tree owns the categories and scenarios of the devices.
    delete getPlotterCategoryRoot();
    tovixfuzz::removeFile("UDPCalibpower_calibration.cfg");
    check(root()->i64TotalBytes == bytes);
    return 0;
}
