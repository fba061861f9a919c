/*
 * Keeps the settings of a data-acquisition card that works without a driver. The constructor's
 * configureRole sets timing and text length; initDevice then makes the text buffers and two
 * counters, registers the counters as signals, logs the absent driver and leaves zero channels.
 * freeArrays releases with the same iTextLength, so that length must not change in between. For
 * io.ini, writeIni joins the device's own lines with one block per channel record, and each record
 * turns its selected indices into text.
 */
#include "io/io_ni.h"
#include "ini/ini_line_break.h"

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "io/io_types.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{


// Two steps: iIndex picks a code from the channel's own list, then the code is turned into its
// name through the table of iRows rows. An index of -1, the mark for no selection, fails the range
// test and gives an empty text.
QString codeText(const char* const* ppcNames, const int32_t* piCodes, int iRows, const QList<int32_t>& codes,
                 int iIndex)
{
    if (iIndex < 0 || iIndex >= codes.size())
        return QString();
    return QString::fromLatin1(IONiTextByCode(ppcNames, piCodes, iRows, codes[iIndex]));
}

} // namespace

QString IONiChannel::termCfgText(int iIndex) const
{
    return codeText(IONiTermCfgNames, IONiTermCfgCodes, IO_NI_NUM_TERM_CFGS, termCfgs, iIndex);
}

QString IONiChannel::termTypeText(int iIndex) const
{
    return codeText(IONiTermTypeNames, IONiTermTypeCodes, IO_NI_NUM_TERM_TYPES, termTypes, iIndex);
}

QString IONiChannel::couplingText(int iIndex) const
{
    return codeText(IONiTermCouplingNames, IONiTermCouplingCodes, IO_NI_NUM_COUPLINGS, couplings, iIndex);
}

QString IONiChannel::rangeText(const QList<float>& ranges, int iIndex)
{
    if (iIndex < 0 || iIndex >= ranges.size())
        return QString();
    // Six significant digits hide the rounding of the float: a range stored as 0.2f prints as 0.2,
    // not 0.200000003.
    return QString::number(static_cast<double>(ranges[iIndex]), 'g', 6);
}

QString IONiChannel::iniText() const
{
    // The key stops before the closing bracket, which the lines below add. Prefix "NI", name "in"
    // and number 3 give "NI in [3] TermCfg = ".
    const QString key = qsKeyPrefix + QLatin1Char(' ') + qsName + QStringLiteral(" [") + QString::number(iNumber);
    QString s;
    s += key + QStringLiteral("] TermCfg = ") + termCfgText(iTermCfgIndex) + kCrLf;
    s += key + QStringLiteral("] Type = ") + termTypeText(iTermTypeIndex) + kCrLf;
    s += key + QStringLiteral("] VRange = ") + rangeText(voltageRanges, iVoltageRangeIndex) + kCrLf;
    s += key + QStringLiteral("] CRange =") + rangeText(currentRanges, iCurrentRangeIndex) + kCrLf;
    s += key + QStringLiteral("] Coupling =") + couplingText(iCouplingIndex) + kCrLf;
    return s;
}

IONi::IONi(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
           float fMasterSampleRateIn, float fMasterFrameshiftIn)
    : IOAbstract(psMemParent, psProfilerParent, fMasterSampleRateIn, fMasterFrameshiftIn)
{
    // A virtual call inside a constructor runs this class's version, even when the object being
    // built is of a derived class.
    configureRole();
}

IONi::~IONi()
{
    // The destructor body runs before the base class is destroyed, so psMemManagement is still
    // there for the frees.
    freeArrays();
    freeBuffers();
    // The channel records belong to whoever added them.
    inputChannels.clear();
    outputChannels.clear();
}

// Each array is released with the count and element size it was allocated with. The null tests
// cover a device that was never initialised or whose allocations stopped partway.
void IONi::freeArrays()
{
    // The arrays live in the device's own context, which exists from init on.
    if (mpcChannelsIn != nullptr)
        TovixAlgCoreMemmanFree1D(&mpcChannelsIn, iTextLength, 1, psMemManagement);
    if (mpcDeviceName != nullptr)
        TovixAlgCoreMemmanFree1D(&mpcDeviceName, iTextLength, 1, psMemManagement);
    if (mpiSamplesFreeOutputBuffer != nullptr)
        TovixAlgCoreMemmanFree1D(&mpiSamplesFreeOutputBuffer, 1, static_cast<int>(sizeof(int)), psMemManagement);
    if (mpiSamplesFreeInputBuffer != nullptr)
        TovixAlgCoreMemmanFree1D(&mpiSamplesFreeInputBuffer, 1, static_cast<int>(sizeof(int)), psMemManagement);
}

// A master sets its own timing, 64 samples at 44100 Hz or about 1.45 ms per frame, and stores it
// in the master fields too. A slave copies rate and frame shift from its master.
void IONi::configureRole()
{
    eIOType = IO_NI;
    qsModuleName = QStringLiteral("NI");
    if (bIsMaster)
    {
        iFrameshift = 64;
        iMasterFrameshift = 64;
        fSampleRate = 44100.0f;
        fMasterSampleRate = 44100.0f;
        logMessage(QStringLiteral("is master IO module."), TOVIX_MESSAGE_INFO);
    }
    else
    {
        logMessage(QStringLiteral("initialized as slave IO."), TOVIX_MESSAGE_INFO);
        iFrameshift = iMasterFrameshift;
        fSampleRate = fMasterSampleRate;
    }
    // -1 means the count is not known yet; initDevice replaces it with 0.
    iNumInputs = -1;
    iNumOutputs = -1;
    iTextLength = 1024;
}

int IONi::initDevice()
{
    bAmpLimitEnabled = 1;
    // At the first failure that array stays null and the later ones are not
    // made; the device goes on (it never uses them without a driver).
    if (TovixAlgCoreMemmanAlloc1D(&mpcDeviceName, iTextLength, 1, "mpcDeviceName",
                                  psMemManagement) == 0 &&
        TovixAlgCoreMemmanAlloc1D(&mpcChannelsIn, iTextLength, 1, "mpcChannelsIn",
                                  psMemManagement) == 0 &&
        TovixAlgCoreMemmanAlloc1D(&mpiSamplesFreeInputBuffer, 1, static_cast<int>(sizeof(int)),
                                  "mpiSamplesFreeInputBuffer", psMemManagement) == 0)
    {
        *mpiSamplesFreeInputBuffer = 0;
        // Kept out of the chain above so that the first counter is already zeroed if this
        // allocation fails.
        if (TovixAlgCoreMemmanAlloc1D(&mpiSamplesFreeOutputBuffer, 1, static_cast<int>(sizeof(int)),
                                      "mpiSamplesFreeOutputBuffer", psMemManagement) == 0)
            *mpiSamplesFreeOutputBuffer = 0;
    }

    // Stays null without a plot category; the counters are then registered as signals but not
    // plotted.
    TovixPlotterScenario* pScenario = nullptr;
    if (pPlotCategory != nullptr)
    {
        pScenario = new TovixPlotterScenario(QStringLiteral("NI buffers"), pPlotCategory, true, nullptr);
        pScenario->setYAxisLinMax(8000.0f);
        pScenario->setYAxisLinMin(0.0f);
    }
    struct Counter
    {
        int* pi;
        const char* pcName;
        const char* pcDescription;
    };
    // The pointers are copied into the table, so it has to be built after the allocations. A
    // counter that was not allocated is null here and its row is skipped.
    const Counter counters[] = {{mpiSamplesFreeInputBuffer, "miSamplesFreeInputBuffer", "Samples input buffer"},
                                {mpiSamplesFreeOutputBuffer, "miSamplesFreeOutputBuffer", "Samples output buffer"}};
    for (const Counter& c : counters)
    {
        if (c.pi == nullptr)
            continue;
        // Registration comes before plotting: name, description and rate are given here, while
        // addSignal below passes just the address.
        TovixAlgCoreSalAddSignal(c.pi, psMemManagement, c.pcName, c.pcDescription, fSampleRate, iFrameshift,
                                 TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_INT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_NONE, 1}});
        if (pScenario != nullptr)
            pScenario->addSignal(psMemManagement, c.pi);
    }
    iNumInputs = 0;
    iNumOutputs = 0;
    logMessage(QStringLiteral("No driver installed or system environment variable NI_AVAILABLE not set."),
               TOVIX_MESSAGE_ERROR);
    return 0;
}

void IONi::callFrameCallback()
{
    if (frameCallback)
        frameCallback(isProcessingActive() ? 1 : 0);
}

// With 64 samples per frame at 44100 Hz, 4 frames give "4 frames / 256 samples / 0.00580499 s". A
// rate of zero or less gives 0 s, which avoids the division.
QString IONi::bufferDelayText(int iFrames) const
{
    const int iSamples = iFrames * iFrameshift;
    const float fSeconds = fSampleRate > 0.0f ? static_cast<float>(iSamples) / fSampleRate : 0.0f;
    return QString::number(iFrames) + QStringLiteral(" frames / ") + QString::number(iSamples) +
           QStringLiteral(" samples / ") + QString::number(static_cast<double>(fSeconds), 'g', 6) +
           QStringLiteral(" s");
}

QString IONi::writeIni()
{
    // The key prefix is looked up by device type, so eIOType must be set first, as configureRole
    // does.
    const QString P = QString::fromLatin1(IOTypeKeys[eIOType]);
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    QString s;
    s += rule + kCrLf;
    s += QStringLiteral("% National instruments ") + kCrLf;
    s += rule + kCrLf;
    s += QStringLiteral("% These params only apply when the module is not master ") + kCrLf;
    // The base's tables hold the base's fields: written from the base's
    // part of the device.
    const IniParamWriter w(slaveParamTable(), static_cast<const IOAbstract*>(this), P);
    s += w.line(&fSampleRate);
    s += w.line(&iFrameshift);
    s += kCrLf;
    s += generateIniSection();
    s += P + QStringLiteral(" bAmpLimitEnabled = ") + iniBoolText(bAmpLimitEnabled != 0) + kCrLf;
    s += P + QStringLiteral(" bSetBufferManually = ") + iniBoolText(bSetBufferManually != 0) + kCrLf;
    s += P + QStringLiteral(" bLowDelay = ") + iniBoolText(bLowDelay != 0) + kCrLf;
    s += P + QStringLiteral(" iBufferMultFrameshiftInManually = ") + QString::number(iBufferMultFrameshiftInManually) +
         kCrLf;
    s += P + QStringLiteral(" iBufferMultFrameshiftOutManually = ") +
         QString::number(iBufferMultFrameshiftOutManually) + kCrLf;
    s += kCrLf;
    // Inputs come before outputs, each in list order. iniText already ends its last line, so the
    // extra line break leaves a blank line between channels; an empty list adds nothing.
    for (const QList<IONiChannel*>* pList : {&inputChannels, &outputChannels})
    {
        for (const IONiChannel* pChannel : *pList)
            s += pChannel->iniText() + kCrLf;
    }
    return s;
}
