/*
 * Makes the state and settings of the system analysis available to the plotter and writes them as
 * ini text. The constructor lists the fields in a table, registers those whose buffers exist and
 * then gathers them in one plot scenario; the registrations come first because the scenario refers
 * to its signals by the same addresses. A failed registration ends the constructor early and
 * leaves the scenario null. generateIniText does not depend on any of this: it reads the struct
 * afresh on each call.
 */
#include "gui/medsigpro/mesigpro_sysana_algstruct.h"

#include "core/medsigpro/mesigpro_sysana.h"
#include "core/runtime/sal.h"
#include "gui/common/sal_signal_row.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSysana tSysAna;

const int kSysAnaTimePlot = 1;

}  // namespace

TovixAlgstructMedsigproMesigproSysana::TovixAlgstructMedsigproMesigproSysana(tSysAna* psSysana,
                                                                             TovixPlotterCategory* pParent)
    : m_psSysana(psSysana)
{
    tSysAna* ps = psSysana;
    const int C = ps->iNumChannels, S = ps->iNumScenarios;
    // The mode table needs scenarios as well as channels, while the arrays of actual values need
    // just channels. For 3 scenarios and 2 channels the mode table is registered with 4 rows of 2,
    // one row more than generateIniText writes.
    const bool bTable = S > 0 && C > 0;
    // A scalar is described as an array with a single channel, so that scalars and arrays can
    // share one row type.
    const tTovixAlgCoreSalDim asOne[1] = {{TOVIX_SAL_AXIS_CHANNEL, 1}};
    const tTovixAlgCoreSalDim asChannels[1] = {{TOVIX_SAL_AXIS_CHANNEL, C}};
    // The mode table's rows are scenarios, an axis without a name.
    const tTovixAlgCoreSalDim asModes[2] = {{TOVIX_SAL_AXIS_NONE, S + 1},
                                            {TOVIX_SAL_AXIS_CHANNEL, C}};
    // bMade: the buffer exists (the tables only with scenarios and channels).
    struct Signal : tTovixSalSignalRow
    {
        bool bMade;
    };
    // The inner braces fill the inherited row and the value after them is bMade. The addresses are
    // copied from the struct now, so the buffers must already be allocated.
    const Signal aSignals[] = {
        {{&ps->iCurrentStep, "iCurrentStep", "Current step", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_INT, 1, asOne},
         true},
        {{&ps->fSampleRate, "fSampleRate", "Sample rate", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, 1, asOne},
         true},
        {{&ps->iFrameshift, "iFrameshift", "Frameshift", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_INT, 1, asOne},
         true},
        {{&ps->fActTime, "fActTime", "Actual time", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, 1, asOne}, true},
        {{&ps->iActScenario, "iActScenario", "Actual scenario", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_INT, 1,
          asOne},
         true},
        {{ps->ppiModes, "ppiModes", "Mode", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_INT, 2, asModes}, bTable},
        {{ps->pfFrequencyAct, "pfFrequencyAct", "Actual frequency", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, 1,
          asChannels},
         C > 0},
        {{ps->pfPhaseAct, "pfPhaseAct", "Actual phase", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, 1,
          asChannels},
         C > 0},
        {{ps->pfAmplitudeAct, "pfAmplitudeAct", "Actual amplitude", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
          1, asChannels},
         C > 0},
    };
    // The first failure ends the constructor, so that no scenario is built on a signal that is not
    // registered. Rows with bMade false are skipped and do not count as failures.
    for (const Signal& s : aSignals)
        if (s.bMade &&
            tovixAddSalSignalRow(s, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_DOMAIN_TIME) != 0)
            return;
    TovixPlotterScenario* p = new TovixPlotterScenario(QStringLiteral("System analysis"), pParent, true, nullptr);
    p->setPlotSetting(kSysAnaTimePlot);
    // The casts give the int and float addresses one common type, which the braced list needs.
    for (void* pv : {static_cast<void*>(&ps->iCurrentStep), static_cast<void*>(&ps->iActScenario),
                     static_cast<void*>(&ps->fSampleRate), static_cast<void*>(&ps->iFrameshift)})
        p->addSignal(ps->psMemManagement, pv);
    // Without scenarios these five stay out of the plot, even though the time and, given channels,
    // the actual values have been registered.
    if (bTable)
        for (void* pv : {static_cast<void*>(ps->ppiModes), static_cast<void*>(&ps->fActTime),
                         static_cast<void*>(ps->pfAmplitudeAct), static_cast<void*>(ps->pfFrequencyAct),
                         static_cast<void*>(ps->pfPhaseAct)})
            p->addSignal(ps->psMemManagement, pv);
    p->setSignalDisplayMode(0, 0);
    p->setChannelSignal(0, 0);
    p->setYAxisLinMin(-1.0f);
    p->setYAxisLinMax(1.0f);
    // Set last, so a scenario that is not null is also fully set up.
    m_pScenario = p;
}

QString TovixAlgstructMedsigproMesigproSysana::generateIniText() const
{
    const tSysAna* ps = m_psSysana;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMedsigproMesigproSysanaGetType();
    const QString key = QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    // The writer covers both parameter tables of the module and finds an entry by its address, so
    // the calls below have to pass addresses from this struct and not local copies.
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, key, ps->fSampleRate, ps->iFrameshift);
    const QString I4 = mesigproIndent();
    const auto line = [&](const void* pv) { return mesigproKeyLine(w, key, pv, 32); };
    QString text = iniSectionHeader(I4, QStringLiteral("Systemanalysis: ") + key);
    // Numbers are passed as the address of their field or element, the file names below as the
    // pointer to the text itself.
    text += line(&ps->bActive) + line(&ps->bActiveOnStart);
    // Between quotes: blanks around a name stay; the names the file cannot
    // hold never reach the struct (TovixAlgCoreMedsigproMesigproSysanaSetFileName).
    for (int c = 0; c < ps->iNumChannels; ++c)
        text += w.paddedLine(I4, ps->ppcFileName[c], 1);
    // The same count bounds the loop below, so the number in the file matches the blocks that
    // follow it. Zero gives this line and no blocks.
    text += line(&ps->iNumScenarios);
    for (int s = 0; s < ps->iNumScenarios; ++s)
    {
        // A scenario is its time followed by eight values for each channel, channel by channel: 2
        // channels make 1 + 2 * 8 = 17 entries.
        text += w.paddedLine(I4, &ps->pfScenarioTime[s], 5);
        for (int c = 0; c < ps->iNumChannels; ++c)
            for (const void* pv : {static_cast<const void*>(&ps->ppiModes[s][c]),
                                   static_cast<const void*>(&ps->ppfAmplitudeStart[s][c]),
                                   static_cast<const void*>(&ps->ppfAmplitudeStop[s][c]),
                                   static_cast<const void*>(&ps->ppfAmplitudeStepAmp[s][c]),
                                   static_cast<const void*>(&ps->ppfAmplitudeStepTime[s][c]),
                                   static_cast<const void*>(&ps->ppfFrequencyStart[s][c]),
                                   static_cast<const void*>(&ps->ppfFrequencyStop[s][c]),
                                   static_cast<const void*>(&ps->pfFrequencyStepTime[s][c])})
                text += w.paddedLine(I4, pv, 1);
        // The entries bring their own line ends, so this one leaves a blank line after each
        // scenario. The one added at the return closes the section, also when there are no
        // scenarios.
        text += kCrLf;
    }
    return text + kCrLf;
}
