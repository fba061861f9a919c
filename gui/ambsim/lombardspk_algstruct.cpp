#include "gui/ambsim/lombardspk_algstruct.h"

#include <algorithm>
#include <vector>

#include "core/ambsim/lombardspk.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "gui/ambsim/ambsim_section.h"
#include "gui/common/noiseest.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// indent, key, blanks up to the width (at least one), "= ", value, CR LF.
QString keyLine(const IniParamWriter& w, const QString& indent, const void* pvField, int iWidth,
                const QString& value = QString())
{
    const int iBlanks = std::max(1, iWidth - w.key(pvField).length());
    const QString v = value.isNull() ? w.value(pvField) : value;
    return w.paddedLine(indent, pvField, iBlanks, &v);
}

// The utterance words as the file gives them (the trailing blanks belong to
// the layout the reader drops).
QString utteranceText(int iType)
{
    switch (iType)
    {
    case TOVIX_UTTERANCE_QUESTION:
        return QStringLiteral("question   ");
    case TOVIX_UTTERANCE_ANSWER:
        return QStringLiteral("answer  ");
    case TOVIX_UTTERANCE_STATEMENT:
        return QStringLiteral("statement  ");
    case TOVIX_UTTERANCE_CONTROL_STATE:
        return QStringLiteral("control_state  ");
    default:
        return QStringLiteral("not identified  ");
    }
}

}  // namespace

// ------------------------------------------------------- signal selection

TovixAlgstructAmbsimLombardspkSignalsel::TovixAlgstructAmbsimLombardspkSignalsel(
    tTovixAlgCoreAmbsimLombardspkSignalsel* psSignalsel)
    : m_psSignalsel(psSignalsel)
{
    const tTovixAlgCoreAmbsimLombardspkSignalsel* ps = psSignalsel;
    if (!ps->bDataSetEnabled || ps->ppsDataSet == nullptr)
        return;
    for (int i = 0; i < ps->iNumStatesOfDataSet; ++i)
        if (ps->ppsDataSet[i] != nullptr && ps->ppsDataSet[i]->bActive)
            m_states.push_back(ps->ppsDataSet[i]);
}

QString TovixAlgstructAmbsimLombardspkSignalsel::commonPath() const
{
    // The common folder of each state, then of those folders.
    std::vector<QByteArray> perState;
    for (const tTovixAlgCoreAmbsimLombardspkState* psState : m_states)
    {
        // Each state's folder stands as a name in it, so that the folders'
        // common part is taken (a name's last part is its file).
        const QString folder = ambsimCommonFolder(psState->ppcWavFileName, psState->iNumLombardLevel);
        perState.push_back(folder.isEmpty() ? QByteArray() : (folder + QStringLiteral("x")).toUtf8());
    }
    std::vector<const char*> apc;
    for (const QByteArray& f : perState)
        apc.push_back(f.constData());
    return ambsimCommonFolder(apc.data(), int(apc.size()));
}

QString TovixAlgstructAmbsimLombardspkSignalsel::writeIniSection(const QString& indent) const
{
    const tTovixAlgCoreAmbsimLombardspkSignalsel* ps = m_psSignalsel;
    const IniParamWriter w(TovixAlgCoreAmbsimLombardspkSignalselGetType()->ppsTables[0], ps);
    const QString& I = indent;
    QString t = iniSectionHeader(I, QStringLiteral("Signal selection"));
    t += keyLine(w, I, &ps->bActiveSignalsel, 17) + I + kCrLf;
    t += iniSubsectionLine(I, QStringLiteral("Enable submodules"));
    t += keyLine(w, I, &ps->bSignalselWavreaderEnabled, 27);
    t += keyLine(w, I, &ps->bLGAEnabled, 27);
    t += keyLine(w, I, &ps->bLGAActive, 27, iniBoolText(TovixAlgCoreFieldLoad(&ps->bLGAActive) != 0));
    t += I + kCrLf;
    t += iniSubsectionLine(I, QStringLiteral("Wavreader settings"));
    t += keyLine(w, I, &ps->fSignalselGlobalGaindB, 27);
    t += keyLine(w, I, &ps->fLGAInc, 27, iniFloatText(TovixAlgCoreFieldLoad(&ps->fLGAInc)));
    t += I + kCrLf;
    if (!ps->bDataSetEnabled)
        return t;
    const QString C = commonPath();
    tTovixAlgCoreAmbsimLombardspkDataSetFile sPath = {};
    const QByteArray c8 = C.toUtf8();
    std::copy_n(c8.constData(), std::min<int>(c8.size(), int(sizeof(sPath.acCommonPath)) - 1), sPath.acCommonPath);
    const IniParamWriter wPath(TovixAlgCoreAmbsimLombardspkGetDataSetPathTable(), &sPath);
    t += iniSubsectionLine(I, QStringLiteral("Common path"));
    t += keyLine(wPath, I, &sPath.acCommonPath, 20, iniQuotedText(C)) + I + kCrLf;
    t += iniSectionHeader(I, QStringLiteral("Data set parameters"));
    t += keyLine(w, I, &ps->iNumStatesOfDataSet, 28) + kCrLf;
    for (const tTovixAlgCoreAmbsimLombardspkState* psState : m_states)
        t += writeStateIniSection(psState, I + kAmbsimIndentStep, C);
    return t;
}

QString TovixAlgstructAmbsimLombardspkSignalsel::writeStateIniSection(
    const tTovixAlgCoreAmbsimLombardspkState* psState, const QString& indent, const QString& commonPath) const
{
    const tTovixAlgCoreAmbsimLombardspkState* ps = psState;
    const QString id = QStringLiteral("StateId %1").arg(ps->iStateId);
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreAmbsimLombardspkStateGetType();
    const IniParamWriter wCounts(psType->ppsTables[0], ps, id);
    const IniParamWriter wLevels(psType->ppsTables[1], ps, id);
    const IniParamWriter wTransitions(psType->ppsTables[2], ps, id);
    const QString& J = indent;
    const int iId = id.length() + 1;
    QString t = iniSectionHeader(J, id);
    t += keyLine(wCounts, J, ps->acUtteranceType, iId + 18, utteranceText(ps->iUtteranceType));
    t += keyLine(wCounts, J, &ps->iOutputChannel, iId + 18) + kCrLf;
    if (ps->iUtteranceType != TOVIX_UTTERANCE_CONTROL_STATE)
    {
        t += iniSubsectionLine(J, QStringLiteral("Lombard level definition"));
        t += keyLine(wCounts, J, &ps->iNumLombardLevel, iId + 19) + kCrLf;
        for (int l = 0; l < ps->iNumLombardLevel; ++l)
            t += keyLine(wLevels, J, ps->ppcWavFileName[l], iId + 36,
                         iniQuotedText(getRelativePath(QString::fromUtf8(ps->ppcWavFileName[l]), commonPath)));
        t += kCrLf;
        for (int l = 0; l < ps->iNumLombardLevel; ++l)
            t += keyLine(wLevels, J, &ps->pfSpeechLevel[l], iId + 18);
        t += kCrLf;
        for (int l = 0; l < ps->iNumLombardLevel; ++l)
            t += keyLine(wLevels, J, &ps->pfNoiseLevel[l], iId + 18);
        t += kCrLf + kCrLf;
    }
    else
    {
        // The counts of a control state: its levels are not written, so none
        // are read back (which would deactivate it); one level stands for them.
        t += keyLine(wCounts, J, &ps->iNumLombardLevel, iId + 19) + kCrLf;
    }
    t += iniSubsectionLine(J, QStringLiteral("Tranisition definition"));
    t += keyLine(wCounts, J, &ps->iNumTransition, iId + 19);
    for (int k = 0; k < ps->iNumTransition; ++k)
        t += keyLine(wTransitions, J, &ps->pfTransitionProb[k], iId + 19);
    t += kCrLf;
    for (int k = 0; k < ps->iNumTransition; ++k)
        t += keyLine(wTransitions, J, &ps->piTransitionID[k], iId + 19);
    t += kCrLf + kCrLf;
    return t;
}

// --------------------------------------------------------- Lombard speaker

TovixAlgstructAmbsimLombardspk::TovixAlgstructAmbsimLombardspk(tTovixAlgCoreAmbsimLombardspk* psLombardspk,
                                                               TovixPlotterCategory* pParent)
    : m_psLombardspk(psLombardspk)
{
    tTovixAlgCoreAmbsimLombardspk* ps = psLombardspk;
    if (ps->bSignalselectionEnabled && ps->psSignalsel != nullptr)
        m_pSignalsel = std::make_unique<TovixAlgstructAmbsimLombardspkSignalsel>(ps->psSignalsel);
    registerIniFile(this, QStringLiteral("   Lombard speaker"), QStringLiteral("lombardspk.ini"));
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("Lombard speaker"), pParent, true, nullptr);
    bool bFailed = false;
    if (ps->bNoiseestimationEnabled && ps->psNoiseest != nullptr)
    {
        TovixPlotterScenario* pScenario =
            new TovixPlotterScenario(QStringLiteral("Noise estimation"), pCategory, true, nullptr);
        m_pNoiseest = std::make_unique<TovixAlgstructCommonNoiseest>(ps->psNoiseest, pScenario);
        struct Slot
        {
            T_FLOAT*** pppfData;
            const char* pcName;
            const char* pcDescription;
        };
        const Slot aSlots[2] = {
            {ps->psNoiseest->pppfSmoothedMag, "pppfSmoothedMag", "Smoothed aux mic signal magnitude"},
            {ps->psNoiseest->pppfNoiseEstMag, "pppfNoiseEstMag", "Noise estimate magnitude"}};
        for (const Slot& s : aSlots)
        {
            if (TovixAlgCoreSalAddSignal(s.pppfData, ps->psMemManagement, s.pcName, s.pcDescription,
                                         ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                         TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                                         {{TOVIX_SAL_AXIS_NONE, 1},
                                          {TOVIX_SAL_AXIS_MICROPHONE, 1},
                                          {TOVIX_SAL_AXIS_SUBBAND, ps->iFftOrder / 2 + 1}}) != 0)
            {
                bFailed = true;
                break;
            }
            if (pScenario->addSignal(ps->psMemManagement, s.pppfData) >= 0)
                ++m_iSignals;
        }
        pScenario->setYAxisLogMin(-80.0f);
        pScenario->setYAxisLogMax(20.0f);
    }
    if (m_pSignalsel)
    {
        TovixPlotterScenario* pScenario =
            new TovixPlotterScenario(QStringLiteral("Signal selection"), pCategory, true, nullptr);
        tTovixAlgCoreAmbsimLombardspkSignalsel* psSel = ps->psSignalsel;
        if (!bFailed &&
            TovixAlgCoreSalAddSignal(&psSel->fNoiseLevelDb, psSel->psMemManagement, "pppfNoiseEstMag",
                                     "Mean noise estimate magnitude", ps->fSampleRate, ps->iFrameshift,
                                     TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                     TOVIX_SAL_DOMAIN_TIME, 0, nullptr) == 0 &&
            pScenario->addSignal(psSel->psMemManagement, &psSel->fNoiseLevelDb) >= 0)
            ++m_iSignals;
        pScenario->setYAxisLinMin(-80.0f);
    }
}

TovixAlgstructAmbsimLombardspk::~TovixAlgstructAmbsimLombardspk()
{
    unregisterIniFile(this);
}

QString TovixAlgstructAmbsimLombardspk::generateIniText() const
{
    const tTovixAlgCoreAmbsimLombardspk* ps = m_psLombardspk;
    const IniParamWriter w(TovixAlgCoreAmbsimLombardspkGetType()->ppsTables[0], ps);
    QString t = iniFileHeader(QStringLiteral("Settings of the lombard speaker module")) + kCrLf;
    t += iniSectionHeader(QString(), QStringLiteral("Lombard speaker"));
    t += keyLine(w, QString(), &ps->bActiveLombardspk, 28) + kCrLf;
    t += QStringLiteral("% --- Enable submodules") + kCrLf;
    t += keyLine(w, QString(), &ps->bAnalysisFbMicInEnabled, 28);
    t += keyLine(w, QString(), &ps->bNoiseestimationEnabled, 28);
    t += keyLine(w, QString(), &ps->bSignalselectionEnabled, 28) + kCrLf;
    t += QStringLiteral("% --- Fft order") + kCrLf;
    t += keyLine(w, QString(), &ps->iFftOrder, 28, QString::number(ps->iFftOrder).rightJustified(3)) + kCrLf;
    if (ps->bNoiseestimationEnabled && m_pNoiseest)
    {
        t += iniSectionHeader(kAmbsimIndentStep, QStringLiteral("Noise estimation"));
        t += m_pNoiseest->writeNoiseestIniSection(QString(), QString(), kAmbsimIndentStep);
    }
    if (ps->bSignalselectionEnabled && m_pSignalsel)
        t += m_pSignalsel->writeIniSection(kAmbsimIndentStep);
    return t;
}
