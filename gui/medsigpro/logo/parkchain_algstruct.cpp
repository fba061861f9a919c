/*
 * Turns the core structs of the Parkinson chain into ini text and enters the pre-processing and
 * A-weighting signals in the plot tree. The constructors decide from the enable flags and the
 * sub-module pointers which child objects exist, so a null child means that its sub-module was off
 * or absent then. Text is built top down: header and own keys first, then the sections of
 * children. Values are read from the live struct at each call, not remembered from construction.
 */
#include "gui/medsigpro/logo/parkchain_algstruct.h"

#include "core/common/distmeas.h"
#include "core/medsigpro/logo/parkpreproc.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/medsigpro/logo/parksigana.h"
#include "core/runtime/module_type.h"
#include "core/runtime/sal.h"
#include "gui/common/distmeas.h"
#include "gui/common/pitchest.h"
#include "gui/common/spectralwgt.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

#include <algorithm>

namespace
{

// Columns of the "=" in the signal analysis's and the A-weighting's groups.
const int kSiganaEquals = 33;
const int kAweightEquals = 36;

// The settings table of a module type (each of these has exactly one).
const tTovixAlgCoreParamTable* parkChainTable(const tTovixAlgCoreModuleType* psType)
{
    return psType->ppsTables[0];
}

// The padding is the wanted column less the key's length, but never below 1. With column 33 a
// 20-character key gets 13, and a 40-character key gets 1 instead of -7. No empty line is added
// here, unlike in parkChainLine; the callers add it where a group ends.
QString parkChainLineAt(const IniParamWriter& w, const void* pv, int iEquals)
{
    return w.paddedLine(QString(), pv, std::max(1, iEquals - int(w.key(pv).size())));
}

// "key = value", then the empty line that follows every key of these files.
QString parkChainLine(const IniParamWriter& w, const void* pv)
{
    return w.paddedLine(QString(), pv, 1) + kCrLf;
}

// One plot signal of a module: registered in its memory context, offered in
// the scenario when bOffer.
struct ParkChainSignal : tTovixAlgCoreSalRow
{
    // False still registers the signal but keeps it out of the scenario. The tables below use this
    // for the array signals when there are no channels.
    bool bOffer;
};

// Registers the signals in order, each only after the ones before it
// succeeded; the number registered.
int parkChainRegister(TovixPlotterScenario* pScenario, tTovixAlgCoreMemManagement* psMem, float fs, int F,
                      const ParkChainSignal* psSignals, int iCount)
{
    // Stops at the first row that fails, whose index equals the number that succeeded. If the
    // third of four fails, i is 2: the first two stay registered, and the fourth is not tried.
    for (int i = 0; i < iCount; ++i)
    {
        const ParkChainSignal& s = psSignals[i];
        if (TovixAlgCoreSalAddRow(&s, psMem, fs, F, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME) != 0)
            return i;
        if (s.bOffer)
            pScenario->addSignal(psMem, s.pvData);
    }
    return iCount;
}

}  // namespace

// ------------------------------------------------------------ pre-processing

QString TovixAlgstructLogoParkPreprocGaincorr::generateIniText() const
{
    const tTovixAlgCoreLogoParkPreprocGaincorr* ps = m_ps;
    // The writer gets the struct together with its table, and a key is asked for by the field's
    // address, so the pointers passed below must point into this same struct.
    const IniParamWriter w(parkChainTable(TovixAlgCoreLogoParkPreprocGaincorrGetType()), ps,
                           QStringLiteral("GAINCORR"));
    QString text = iniSectionHeader(QString(), QStringLiteral("Set Parameters for preprocessing gain correction submodule"));
    text += parkChainLine(w, &ps->fGainCorrectionSmooth);
    text += parkChainLine(w, &ps->fDistToClosestMicRef);
    return text;
}

TovixAlgstructLogoParkPreproc::TovixAlgstructLogoParkPreproc(tTovixAlgCoreLogoParkPreproc* ps,
                                                             TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    m_pScenario =
        new TovixPlotterScenario(QStringLiteral("Parkinson signal analysis preprocessing"), pParent, true, nullptr);
    // Made before the distance measurement object, which takes it as its parent. It is created
    // even when the measurement is off, and then has no such child.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Distance measurement"), pParent, true, nullptr);
    if (ps->bDistMeasEnabled && ps->psDistmeas != nullptr)
        m_pDistmeas = std::make_unique<TovixAlgstructCommonDistmeas>(ps->psDistmeas, m_pCategory);
    if (ps->bGainCorrEnabled && ps->psGaincorr != nullptr)
        m_pGaincorr = std::make_unique<TovixAlgstructLogoParkPreprocGaincorr>(ps->psGaincorr);

    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    // The output's one axis is the input's second.
    const tTovixAlgCoreSalDim asMicIn[2] = {{TOVIX_SAL_AXIS_CHANNEL, C}, {TOVIX_SAL_AXIS_SAMPLE, F}};
    const tTovixAlgCoreSalDim asOne[1] = {{TOVIX_SAL_AXIS_CHANNEL, 1}};
    // With 2 channels and a frame shift of 64, the input is 2 x 64, while pfOut starts at the
    // second dimension entry and is one row of 64. The two scalars share a channel axis of length
    // 1.
    const ParkChainSignal asSignals[] = {
        {{ps->ppfMicIn, "ppfMicIn", "Microphone input signals", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, 2,
          asMicIn},
         C > 0},
        {{ps->pfOut, "pfOut", "Gain normalized output signal", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, 1,
          asMicIn + 1},
         C > 0},
        {{&ps->fDistToClosestMic, "fDistToClosestMic", "Distance to closest mic", TOVIX_SAL_KIND_PARAMETER,
          TOVIX_SAL_TYPE_FLOAT, 1, asOne},
         true},
        {{&ps->iIndexOfNearestChannel, "iIndexOfNearestChannel", "Index Of Nearest Channel",
          TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_INT, 1, asOne},
         true},
    };
    // The count is written by hand and must follow the table when a row is added or removed. A
    // result below 4 means that registration stopped early.
    m_iRegistered = parkChainRegister(m_pScenario, ps->psMemManagement, ps->fSampleRate, F, asSignals, 4);
}

// Defined here because the header only forward declares the distance measurement's class, and
// unique_ptr needs the complete type to delete it.
TovixAlgstructLogoParkPreproc::~TovixAlgstructLogoParkPreproc() = default;

QString TovixAlgstructLogoParkPreproc::generateIniText() const
{
    const tTovixAlgCoreLogoParkPreproc* ps = m_ps;
    const IniParamWriter w(parkChainTable(TovixAlgCoreLogoParkPreprocGetType()), ps, QStringLiteral("PREPROC"));
    QString text = iniSectionHeader(
        QString(),
        QStringLiteral("Enable or disable preprocessing modules (set to 'true' or 'false') and set Parameter"));
    // Both switches are written whatever their state. A sub-module's section follows only if its
    // flag is on now and its object was made at construction, so switching a module off later
    // drops the section although the object stays.
    text += parkChainLine(w, &ps->bDistMeasEnabled);
    text += parkChainLine(w, &ps->bGainCorrEnabled);
    if (ps->bDistMeasEnabled && m_pDistmeas)
        text += m_pDistmeas->generateIniText();
    if (ps->bGainCorrEnabled && m_pGaincorr)
        text += m_pGaincorr->generateIniText();
    return text;
}

// ----------------------------------------------------------- signal analysis

TovixAlgstructLogoParkSiganaAweight::TovixAlgstructLogoParkSiganaAweight(tTovixAlgCoreLogoParkSiganaAweight* ps,
                                                                         TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    m_pScenario = new TovixPlotterScenario(QStringLiteral("A-weighting"), pParent, true, nullptr);
    if (ps->bSpectralWeightingEnabled && ps->psSpectralwgt != nullptr)
        m_pSpectralwgt = std::make_unique<TovixAlgstructCommonSpectralwgt>(ps->psSpectralwgt);
    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    // The result's one axis is the input's first.
    const tTovixAlgCoreSalDim asMicIn[2] = {{TOVIX_SAL_AXIS_CHANNEL, C}, {TOVIX_SAL_AXIS_SAMPLE, F}};
    // Giving the same dimensions with a count of 1 uses just the channel entry: for 2 channels and
    // 64 samples the input is 2 x 64 and the result has 2 values, one per channel.
    const ParkChainSignal asSignals[] = {
        {{ps->ppfMicIn, "ppfMicIn", "Microphone input signals", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, 2,
          asMicIn},
         C > 0},
        {{ps->pfAweightOutMean, "pfAweightOutMean", "A-weighting result", TOVIX_SAL_KIND_PARAMETER,
          TOVIX_SAL_TYPE_FLOAT, 1, asMicIn},
         C > 0},
    };
    m_iRegistered = parkChainRegister(m_pScenario, ps->psMemManagement, ps->fSampleRate, F, asSignals, 2);
}

TovixAlgstructLogoParkSiganaAweight::~TovixAlgstructLogoParkSiganaAweight() = default;

QString TovixAlgstructLogoParkSiganaAweight::generateIniText() const
{
    const tTovixAlgCoreLogoParkSiganaAweight* ps = m_ps;
    const IniParamWriter w(parkChainTable(TovixAlgCoreLogoParkSiganaAweightGetType()), ps, QStringLiteral("AWEIGHT"));
    QString text = iniSectionHeader(
        QString(), QStringLiteral("Enable or disable Spectral weighting module (set to 'true' or 'false')"));
    text += parkChainLineAt(w, &ps->bSpectralWeightingEnabled, kAweightEquals) + kCrLf;
    return text;
}

TovixAlgstructLogoParkSigana::TovixAlgstructLogoParkSigana(tTovixAlgCoreLogoParkSigana* ps,
                                                           TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // There is no scenario at this level; both children receive the caller's category directly.
    // The filterbank has a switch in the ini text but no object here.
    if (ps->bPitchEstimationEnabled && ps->psPitchest != nullptr)
        m_pPitchest = std::make_unique<TovixAlgstructCommonPitchest>(ps->psPitchest, pParent);
    if (ps->bAWeightingEnabled && ps->psAweight != nullptr)
        m_pAweight = std::make_unique<TovixAlgstructLogoParkSiganaAweight>(ps->psAweight, pParent);
}

TovixAlgstructLogoParkSigana::~TovixAlgstructLogoParkSigana() = default;

QString TovixAlgstructLogoParkSigana::generateIniText() const
{
    const tTovixAlgCoreLogoParkSigana* ps = m_ps;
    const IniParamWriter w(parkChainTable(TovixAlgCoreLogoParkSiganaGetType()), ps, QStringLiteral("SIGANA"));
    QString text = iniSectionHeader(
        QString(), QStringLiteral("Enable or disable signal analysis modules (set to 'true' or 'false')"));
    // Addresses are collected rather than values, because the writer finds the key by address. The
    // three lines form one aligned block, closed by the single line break after the loop.
    for (const T_BOOL* pb : {&ps->bPitchEstimationEnabled, &ps->bFbanaEnabled, &ps->bAWeightingEnabled})
        text += parkChainLineAt(w, pb, kSiganaEquals);
    text += kCrLf;
    if (ps->bAWeightingEnabled && m_pAweight)
        text += m_pAweight->generateIniText();
    return text;
}

// ----------------------------------------------------------------- recording

QString TovixAlgstructLogoParkRec::generateIniText() const
{
    const tTovixAlgCoreLogoParkRec* ps = m_ps;
    const IniParamWriter w(parkChainTable(TovixAlgCoreLogoParkRecGetType()), ps, QStringLiteral("REC"));
    QString text =
        iniSectionHeader(QString(), QStringLiteral("Enable or disable recording modules (set to 'true' or 'false')"));
    text += parkChainLine(w, &ps->fMaxRecLengthInMin);
    return text;
}
