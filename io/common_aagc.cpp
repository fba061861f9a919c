/*
 * Makes one gain control module visible to the plotter and to io.ini, working on the module's own
 * memory throughout. The constructor registers addresses inside the module as signals and then
 * puts the same addresses into a plot scenario. generateIniText later reads the module's fields
 * through the stored pointer, so the module must outlive this object.
 */
#include "io/common_aagc.h"

#include "core/common/aagc.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "ini/ini_param_text.h"
#include "plotter/plotter_scenario.h"

namespace
{

enum
{
    DISPLAY_DB = 2  // display mode of a scenario signal shown in dB
};

}  // namespace

TovixAlgstructCommonAagc::TovixAlgstructCommonAagc(tTovixAlgCoreCommonAagc* psAagc, TovixPlotterCategory* pParent)
    : m_psAagc(psAagc)
{
    tTovixAlgCoreMemManagement* psMem = psAagc->psMemManagement;
    const float fs = psAagc->fSampleRate;
    const int F = psAagc->iFrameshift;
    const int M = psAagc->iNumChannels;
    struct Signal
    {
        void* pv;
        const char* pcName;
        const char* pcDescription;
        TovixAlgCoreSalDataType eType;
        int iNumDims;
        tTovixAlgCoreSalDim asDims[2];
    };
    // One table serves both loops below, so a signal's address, type and shape are stated once.
    // Scalars are described as an axis of length 1, and the input and output as M channels by F
    // samples.
    const Signal asSignals[] = {
        {psAagc->pfSetGain, "pfCurrentGain", "Gain", TOVIX_SAL_TYPE_FLOAT, 1, {{TOVIX_SAL_AXIS_CHANNEL, M}, {}}},
        {psAagc->pfMaximum, "pfMaximum", "Maximum", TOVIX_SAL_TYPE_FLOAT, 1, {{TOVIX_SAL_AXIS_CHANNEL, M}, {}}},
        {&psAagc->fLowerTolerance, "pfLowerTolerance", "Lower tolerance border", TOVIX_SAL_TYPE_FLOAT, 1,
         {{TOVIX_SAL_AXIS_SAMPLE, 1}, {}}},
        {&psAagc->fUpperTolerance, "pfUpperTolerance", "Upper tolerance border", TOVIX_SAL_TYPE_FLOAT, 1,
         {{TOVIX_SAL_AXIS_SAMPLE, 1}, {}}},
        {&psAagc->iFrameCounter, "iFrameCounter", "Framecounter", TOVIX_SAL_TYPE_INT, 1,
         {{TOVIX_SAL_AXIS_SAMPLE, 1}, {}}},
        {psAagc->ppfIn, "ppfIn", "Input", TOVIX_SAL_TYPE_FLOAT, 2,
         {{TOVIX_SAL_AXIS_CHANNEL, M}, {TOVIX_SAL_AXIS_SAMPLE, F}}},
        {psAagc->ppfOut, "ppfOut", "Output", TOVIX_SAL_TYPE_FLOAT, 2,
         {{TOVIX_SAL_AXIS_CHANNEL, M}, {TOVIX_SAL_AXIS_SAMPLE, F}}},
    };
    // Registration comes before the scenario is made, because addSignal looks a signal up by its
    // address. The first failure ends the constructor: m_pScenario stays null, while signals
    // registered before it stay registered.
    for (const Signal& s : asSignals)
        if (TovixAlgCoreSalAddSignal(s.pv, psMem, s.pcName, s.pcDescription, fs, F, TOVIX_SAL_KIND_SIGNAL, s.eType,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, s.iNumDims, s.asDims) != 0)
            return;
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Automatic analog gain control"), pParent, true, nullptr);
    for (const Signal& s : asSignals)
    {
        const int iIndex = m_pScenario->addSignal(psMem, s.pv);
        // A negative index has no signal to set a mode on. The gain is recognised by its address,
        // not by its place in the table.
        if (iIndex >= 0 && s.pv == psAagc->pfSetGain)
            m_pScenario->setSignalDisplayMode(iIndex, DISPLAY_DB);
    }
}

QString TovixAlgstructCommonAagc::generateIniText() const
{
    const tTovixAlgCoreCommonAagc* ps = m_psAagc;
    const QString P = QString::fromLatin1(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    const IniParamWriter w(TovixAlgCoreCommonAagcGetType()->ppsTables[0], ps, P, ps->fSampleRate, ps->iFrameshift);
    // Values aligned one column after the longest key; a channel line
    // keeps its own blanks before "=".
    const int iColumn = P.length() + 28;
    const QString eol = QStringLiteral("\r\n");
    QString text;
    text += w.line(QString(), &ps->bActive, iColumn);
    text += eol;
    // The writer is given field addresses, so each pointer must lie inside *ps. The order here is
    // the order of the lines.
    for (const void* pv : {static_cast<const void*>(&ps->fInitialGain), static_cast<const void*>(&ps->fMaxGain),
                           static_cast<const void*>(&ps->fMinGain), static_cast<const void*>(&ps->fTargetModulation),
                           static_cast<const void*>(&ps->fTolerance), static_cast<const void*>(&ps->iTimeNoAction)})
        text += w.line(QString(), pv, iColumn);
    // One line per channel, so zero channels give none.
    for (int c = 0; c < ps->iNumChannels; c++)
        text += w.line(&ps->pbChannelActive[c]);
    text += eol;
    return text;
}
