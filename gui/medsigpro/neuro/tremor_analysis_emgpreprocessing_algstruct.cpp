/*
 * Registers the input and output signals of the EMG preprocessing for plotting and writes its
 * settings as a piece of text. No file is registered here: TovixAlgstructTremorAnalysis calls
 * generateIniText() and places the result under a heading in its own file.
 */
#include "gui/medsigpro/neuro/tremor_analysis_emgpreprocessing_algstruct.h"

#include "core/medsigpro/neuro/tremor_analysis_emgpreprocessing.h"
#include "core/runtime/memman.h"
#include "gui/medsigpro/medsigpro_time_signal.h"
#include "gui/medsigpro/neuro/tremor_ini_section.h"
#include "ini/ini_line_break.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

TovixAlgstructTremorAnalysisEmgpreprocessing::TovixAlgstructTremorAnalysisEmgpreprocessing(
    tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Emg preprocessing"), pParent, true, nullptr);
    struct Signal
    {
        T_FLOAT** ppf;
        const char* pcName;
        const char* pcDescription;
    };
    // Both loops below use this table with the same null test, so a buffer is added to the
    // scenario only if it was registered before.
    const Signal aSignals[] = {
        {ps->ppfEmgInput, "ppfEmgInput", "Input Emg-Signals"},
        {ps->ppfEmgOutput, "ppfEmgOutput", "Output Emg-Signals"},
    };
    // A null buffer is passed over, while a nonzero result ends the constructor without a
    // scenario, even if the other signal was registered.
    for (const Signal& s : aSignals)
        if (s.ppf != nullptr && medsigproAddTimeSignal(s.ppf, ps->psMemManagement, s.pcName, s.pcDescription,
                                                       ps->fSampleRate, ps->iFrameshift, ps->iNumChannels) != 0)
            return;
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), m_pCategory, true, nullptr);
    m_pScenario->setPlotSetting(1);
    for (const Signal& s : aSignals)
        if (s.ppf != nullptr)
            m_pScenario->addSignal(ps->psMemManagement, s.ppf);
}

QString TovixAlgstructTremorAnalysisEmgpreprocessing::generateIniText() const
{
    const tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps = m_ps;
    QString text = tremorIniActivation(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingSettings(), ps,
                                       ps->psMemManagement,
                                       TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingGetType()->pcKey, &ps->bActive,
                                       30);
    // The fields are given by address and must belong to the struct passed before them.
    text += tremorIniSwitches(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingSettings(), ps,
                              {&ps->bRectificationEnabled, &ps->bHighpassBiquadsEnabled, &ps->bLowpassBiquadsEnabled});
    // The heading closes the text with two blank lines and no keys after it.
    text += QStringLiteral("% --- EMG preprocessing parameters") + kCrLf + kCrLf + kCrLf;
    return text;
}
