#include "gui/medsigpro/neuro/nerve_analysis_algstruct.h"

#include "core/medsigpro/neuro/nerve_analysis.h"
#include "core/medsigpro/neuro/nerve_analysis_ini.h"
#include "core/common/biquad.h"
#include "core/common/offset_removal.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/common/biquad.h"
#include "gui/common/siggen_triggen.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/medsigpro_time_signal.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

const QString kIndent4 = QStringLiteral("    ");
// Switch lines: the key padded to 42 characters, then "= ".
const int kSwitchColumn = 44;

// A window of L samples per row, registered with the block (frequency-domain)
// code so that the plot shows the whole window.
int addBlockSignal(void* pv, tTovixAlgCoreMemManagement* psMem, const char* pcName, const char* pcDescription,
                   T_FLOAT fs, int F, int iRows, int iLength)
{
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, iRows}, {TOVIX_SAL_AXIS_SUBBAND, iLength}};
    return TovixAlgCoreSalAddSignal(pv, psMem, pcName, pcDescription, fs, F, TOVIX_SAL_KIND_SIGNAL,
                                    TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, 2,
                                    asDims);
}

// A block scenario: linear display of its signals, y -1 .. 1, a window of
// fSeconds on the time axis.
void blockScenario(TovixPlotterScenario* pScenario, float fSeconds)
{
    for (int s = 0; s < pScenario->getNumSignals(); ++s)
        pScenario->setSignalDisplayMode(s, 0);
    pScenario->setYAxisLinMin(-1.0f);
    pScenario->setYAxisLinMax(1.0f);
    pScenario->setXLabel(QStringLiteral("Time in seconds"));
    pScenario->setXLengthFrequency(fSeconds);
}

}  // namespace

// ------------------------------------------------------------ pre-processing

TovixAlgstructNerveAnalysisPreprocessing::TovixAlgstructNerveAnalysisPreprocessing(
    tTovixAlgCoreNeuroNerveAnalysisPreprocessing* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    if (ps->bLowpassEnabled && ps->psLowpass != nullptr)
        m_pLowpass = std::make_unique<TovixAlgstructCommonBiquad>(ps->psLowpass);
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("Preprocessing"), pParent, true, nullptr);
    const int E = ps->iNumEngChannels, M = ps->iNumMngChannels, F = ps->iFrameshift;
    struct Signal
    {
        T_FLOAT** ppf;
        const char* pcName;
        const char* pcDescription;
        int iRows;
    };
    const Signal aSignals[] = {
        {ps->ppfEngDetrendToLowpass, "ppfEngDetrendToLowpass", "ENG Detrending to Lowpass", E >= 1 ? E : 0},
        {ps->ppfEngLowpassToNotch, "ppfEngLowpassToNotch", "ENG Lowpass to Notch", E >= 1 ? E : 0},
        {ps->ppfMngDetrendToLowpass, "ppfMngDetrendToLowpass", "MNG Detrending to Lowpass", M},
        {ps->ppfMngLowpassToNotch, "ppfMngLowpassToNotch", "MNG Lowpass to Notch", M},
    };
    TovixPlotterScenario* pScenario = nullptr;
    for (const Signal& s : aSignals)
    {
        if (s.iRows < 1)
            continue;
        if (medsigproAddTimeSignal(s.ppf, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate, F,
                                   s.iRows) != 0)
            return;
    }
    pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), pCategory, true, nullptr);
    pScenario->setPlotSetting(1);
    for (const Signal& s : aSignals)
        if (s.iRows >= 1)
            pScenario->addSignal(ps->psMemManagement, s.ppf);
}

TovixAlgstructNerveAnalysisPreprocessing::~TovixAlgstructNerveAnalysisPreprocessing() = default;

QString TovixAlgstructNerveAnalysisPreprocessing::generateIniText() const
{
    const tTovixAlgCoreNeuroNerveAnalysisPreprocessing* ps = m_ps;
    const IniParamWriter w(TovixAlgCoreNeuroNerveAnalysisPreprocessingSettings(), ps);
    const QString none;
    QString text = QStringLiteral("% --- Preprocessing parameters") + kCrLf;
    text += w.line(none, &ps->bActive, kSwitchColumn);
    text += w.line(none, &ps->bDetrendEnabled, kSwitchColumn);
    text += w.line(none, &ps->bLowpassEnabled, kSwitchColumn);
    text += w.line(none, &ps->bNotchEnabled, kSwitchColumn);
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString nodeKey = QString::fromUtf8(pcKey ? pcKey : "");
    // The detrending length the tab sets: the offset removal reads it (no
    // prefix) when it is made.
    if (ps->bDetrendEnabled && ps->psOffsetRemoval != nullptr)
    {
        const tTovixAlgCoreCommonOffsetRemoval* psOffset = ps->psOffsetRemoval;
        const IniParamWriter wOffset(TovixAlgCoreCommonOffsetRemovalGetType()->ppsTables[0], psOffset);
        text += iniSectionHeader(none, QStringLiteral("Detrending"));
        text += wOffset.line(none, &psOffset->fDetrendinglength, kSwitchColumn);
    }
    if (m_pLowpass)
    {
        text += iniSectionHeader(none, QStringLiteral("Lowpass"));
        text += m_pLowpass->writeBiquadIniSection(QStringLiteral("noactive"), nodeKey, kIndent4, true, true);
    }
    if (ps->bNotchEnabled)
    {
        text += iniSectionHeader(none, QStringLiteral("Notch 50Hz"));
        text += w.line(none, &ps->fCenterNotch, kSwitchColumn);
        text += w.line(none, &ps->fDamplingNotch, kSwitchColumn);
        text += w.line(none, &ps->fWidthNotch, kSwitchColumn);
        // The notch's section is designed from the three values; of its tab
        // only the channel switches are kept, under the notch's prefix.
        const tTovixAlgCoreCommonBiquad* psNotch = ps->psNotch;
        if (psNotch != nullptr && psNotch->pbChannelActive != nullptr)
        {
            const IniParamWriter wNotch(TovixAlgCoreCommonBiquadGetType()->ppsTables[1], psNotch,
                                        nodeKey + QString::fromLatin1(kTovixNerveAnalysisNotchKeySuffix));
            for (int n = 0; n < psNotch->iNumChannels; ++n)
                text += wNotch.line(none, &psNotch->pbChannelActive[n], kSwitchColumn);
        }
    }
    return text;
}

// ------------------------------------------------------------ averaging

TovixAlgstructNerveAnalysisAveraging::TovixAlgstructNerveAnalysisAveraging(
    tTovixAlgCoreNeuroNerveAnalysisAveraging* ps, TovixPlotterCategory* pParent)
{
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Averaging"), pParent, true, nullptr);
    const int E = ps->iNumEngChannels, L = ps->iBufferLength;
    struct Signal
    {
        T_FLOAT** ppf;
        const char* pcName;
        const char* pcDescription;
    };
    const Signal aSignals[] = {
        {ps->ppfAverageBufferEng, "ppfAverageBufferEng", "ENG Averaging Buffer"},
        {ps->ppfSignalBufferEng, "ppfSumBufferEng", "ENG Sum Buffer"},
        {ps->ppfOutputBufferEng, "ppfOutputBufferEng", "ENG Output Buffer"},
    };
    if (E > 0)
        for (const Signal& s : aSignals)
        {
            if (addBlockSignal(s.ppf, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                               ps->iFrameshift, E, L) != 0)
                break;
            ++m_iRegistered;
        }
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Average"), pCategory, true, nullptr);
    for (int i = 0; i < m_iRegistered; ++i)
        pScenario->addSignal(ps->psMemManagement, aSignals[i].ppf);
    blockScenario(pScenario, ps->fSampleRate > 0.0f ? float(L) / ps->fSampleRate : 0.0f);
}

// ------------------------------------------------------------ conduction speed

TovixAlgstructNerveconductionspeed::TovixAlgstructNerveconductionspeed(
    tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps, TovixPlotterCategory* pParent)
{
    if (ps->bSigSelNCSEnabled && ps->psSigsel != nullptr)
        m_pSigsel = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigsel);
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("Nerveconductionspeed est."), pParent, true, nullptr);
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const T_FLOAT fs = ps->fSampleRate;
    const int F = ps->iFrameshift, L = ps->iBufferLength, iLags = 2 * ps->iMaxLag + 1;
    if (medsigproAddTimeSignal(ps->ppfSigSelToXcorr, psMem, "ppfSigSelToXcorr", "Med Signal selection to xCorr", fs,
                               F, 2) != 0)
        return;
    TovixPlotterScenario* pSignals = new TovixPlotterScenario(QStringLiteral("Signals"), pCategory, true, nullptr);
    pSignals->addSignal(psMem, ps->ppfSigSelToXcorr);
    if (addBlockSignal(ps->ppfSignalBuffer, psMem, "ppfSignalBuffer", "XCorr Signal Buffer", fs, F, 2, L) != 0)
        return;
    TovixPlotterScenario* pBuffer = new TovixPlotterScenario(QStringLiteral("Buffer"), pCategory, true, nullptr);
    pBuffer->addSignal(psMem, ps->ppfSignalBuffer);
    blockScenario(pBuffer, fs > 0.0f ? float(L) / fs : 0.0f);
    if (addBlockSignal(ps->ppfCrossCorrSignal, psMem, "ppfCrossCorrSignal", "XCorr Signal ", fs, F, 1, iLags) != 0)
        return;
    TovixPlotterScenario* pCorr = new TovixPlotterScenario(QStringLiteral("XCorr"), pCategory, true, nullptr);
    pCorr->addSignal(psMem, ps->ppfCrossCorrSignal);
    blockScenario(pCorr, fs > 0.0f ? float(iLags) / fs : 0.0f);
}

TovixAlgstructNerveconductionspeed::~TovixAlgstructNerveconductionspeed() = default;

// ------------------------------------------------------------ nerve analysis

TovixAlgstructNerveAnalysis::TovixAlgstructNerveAnalysis(tTovixAlgCoreNeuroNerveAnalysis* ps,
                                                         TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    registerIniFile(this, QStringLiteral("      Nerve Analysis"), QString::fromLatin1(kTovixNerveAnalysisIniFile));
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Nerve analysis"), pParent, true, nullptr);
    if (ps->bNeuroPrepro && ps->psPreprocessing != nullptr)
        m_pPrepro = std::make_unique<TovixAlgstructNerveAnalysisPreprocessing>(ps->psPreprocessing, m_pCategory);
    if (ps->bNeuroSiggen && ps->psSignalgeneration != nullptr &&
        ps->psSignalgeneration->psTriggerGenerator != nullptr)
        m_pTriggen =
            std::make_unique<TovixAlgstructCommonSiggenTriggen>(ps->psSignalgeneration->psTriggerGenerator);
    if (ps->bNeuroAverage && ps->psAveraging != nullptr)
        m_pAveraging = std::make_unique<TovixAlgstructNerveAnalysisAveraging>(ps->psAveraging, m_pCategory);
    if (ps->bNeuroNerveconsp && ps->psNerveconductionspeed != nullptr)
        m_pSpeed = std::make_unique<TovixAlgstructNerveconductionspeed>(ps->psNerveconductionspeed, m_pCategory);

    const int E = ps->iNumEngChannels, M = ps->iNumMngChannels, C = ps->iNumNerveChannels;
    struct Signal
    {
        T_FLOAT** ppf;
        const char* pcName;
        const char* pcDescription;
        int iRows;
        bool bPresent;
    };
    const Signal aSignals[] = {
        {ps->ppfEngPreproToAveraging, "ppfEngPreproToAveraging", "ENG Preporcessing to Averaging", E, E >= 1},
        {ps->ppfMngPreproToAveraging, "ppfMngPreproToAveraging", "MNG Preprocessing to Averaging", M, M > 0},
        {ps->ppfMedPreproToAveraging, "ppfMedPreproToAveraging", "MED Preprocessing to Averaging", C, C > 0},
        {ps->ppfSiggenOut, "ppfTriggenOut", "Trigger Output", ps->iNumSiggenOut, true},
        {ps->ppfMedAveragingToNSC, "ppfMedAveragingToNSC", "Averganing to NSC", C, C > 0},
    };
    for (const Signal& s : aSignals)
        if (s.bPresent && medsigproAddTimeSignal(s.ppf, ps->psMemManagement, s.pcName, s.pcDescription,
                                                 ps->fSampleRate, ps->iFrameshift, s.iRows) != 0)
            return;
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), m_pCategory, true, nullptr);
    pScenario->setPlotSetting(1);
    for (const Signal& s : aSignals)
    {
        const bool bTrigger = s.ppf == ps->ppfSiggenOut;
        if (bTrigger ? ps->bNeuroSiggen != 0 : s.bPresent)
            pScenario->addSignal(ps->psMemManagement, s.ppf);
    }
}

TovixAlgstructNerveAnalysis::~TovixAlgstructNerveAnalysis()
{
    unregisterIniFile(this);
}

QString TovixAlgstructNerveAnalysis::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructNerveAnalysis::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreNeuroNerveAnalysis* ps = m_ps;
    const QString none;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString nodeKey = QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreNeuroNerveAnalysisGetType()->pcKey);
    const IniParamWriter w(TovixAlgCoreNeuroNerveAnalysisSettings(), ps);
    const IniParamWriter wNode(TovixAlgCoreNeuroNerveAnalysisSettings(), ps, nodeKey);
    QString text = iniFileHeader(QStringLiteral("Settings of the nerve analysis module"), IniHeaderStyle::Standard,
                                 when) +
                   kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Module activation"));
    // The core reads bActive without the node key: this line documents the
    // node and is not read back.
    text += wNode.line(kIndent4, &ps->bActive, kSwitchColumn);
    text += QStringLiteral("% --- Nerve analysis parameters") + kCrLf;
    for (const T_BOOL* pb : {&ps->bNeuroPrepro, &ps->bNeuroAverage, &ps->bNeuroFilterbank, &ps->bNeuroNerveconsp,
                             &ps->bNeuroSiggen, &ps->bNeuroNerveloca})
        text += w.line(none, pb, kSwitchColumn);
    text += kCrLf;
    if (ps->bNeuroPrepro && m_pPrepro)
        text += iniSectionHeader(none, QStringLiteral("Preprocessing")) + m_pPrepro->generateIniText();
    if (ps->bNeuroSiggen)
    {
        text += iniSectionHeader(none, QStringLiteral("Signalgeneration "));
        text += w.line(none, &ps->iNumSiggenOut, kSwitchColumn);
        if (m_pTriggen)
            text += m_pTriggen->generateIniText();
    }
    if (ps->bNeuroAverage && ps->psAveraging != nullptr)
    {
        const tTovixAlgCoreNeuroNerveAnalysisAveraging* psAvg = ps->psAveraging;
        const IniParamWriter wAvg(TovixAlgCoreNeuroNerveAnalysisAveragingSettings(), psAvg);
        text += iniSectionHeader(none, QStringLiteral("Averaging"));
        text += wAvg.line(none, &psAvg->fMaxFrequency, kSwitchColumn);
        text += wAvg.line(none, &psAvg->fMinFrequency, kSwitchColumn);
    }
    if (ps->bNeuroNerveconsp && ps->psNerveconductionspeed != nullptr)
    {
        const tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* psNcs = ps->psNerveconductionspeed;
        const IniParamWriter wNcs(TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedSettings(), psNcs);
        text += iniSectionHeader(none, QStringLiteral("Nerveconduction speed est. "));
        text += wNcs.line(none, &psNcs->bSigSelNCSEnabled, kSwitchColumn);
        text += wNcs.line(none, &psNcs->bXCorrNCSEnabled, kSwitchColumn);
        // The distance and the selection as the tab leaves them: the module
        // reads both back at its next init.
        text += wNcs.line(none, &psNcs->fDistance, kSwitchColumn);
        if (m_pSpeed && m_pSpeed->sigsel() != nullptr)
            writeSigselIniSection(m_pSpeed->sigsel(), text, none);
    }
    text += kCrLf;
    return text;
}
