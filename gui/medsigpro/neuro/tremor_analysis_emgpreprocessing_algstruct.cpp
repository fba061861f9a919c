#include "gui/medsigpro/neuro/tremor_analysis_emgpreprocessing_algstruct.h"

#include "core/medsigpro/neuro/tremor_analysis_emgpreprocessing.h"
#include "core/runtime/memman.h"
#include "gui/medsigpro/medsigpro_time_signal.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

const QString kEmgIndent = QStringLiteral("    ");
// Value columns counted from the line start with the indent: the node's
// switch pads its key to 30 characters, the stage switches to 36.
const int kEmgNodeColumn = 4 + 30 + 2;
const int kEmgSwitchColumn = 4 + 36 + 2;

}  // namespace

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
    const Signal aSignals[] = {
        {ps->ppfEmgInput, "ppfEmgInput", "Input Emg-Signals"},
        {ps->ppfEmgOutput, "ppfEmgOutput", "Output Emg-Signals"},
    };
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
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString nodeKey = QString::fromUtf8(
        pcKey != nullptr ? pcKey : TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingGetType()->pcKey);
    const IniParamWriter w(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingSettings(), ps);
    const IniParamWriter wNode(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingSettings(), ps, nodeKey);
    QString text = iniSectionHeader(QString(), QStringLiteral("Module activation"));
    // The core reads bActive without the node key: this line documents the
    // node and is not read back.
    text += wNode.line(kEmgIndent, &ps->bActive, kEmgNodeColumn);
    for (const T_BOOL* pb : {&ps->bRectificationEnabled, &ps->bHighpassBiquadsEnabled, &ps->bLowpassBiquadsEnabled})
        text += w.line(kEmgIndent, pb, kEmgSwitchColumn);
    text += QStringLiteral("% --- EMG preprocessing parameters") + kCrLf + kCrLf + kCrLf;
    return text;
}
