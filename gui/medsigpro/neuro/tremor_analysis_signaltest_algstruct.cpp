/*
 * Gives the signal test a plot category and writes its ini section. The constructor wraps the
 * enabled tests' core structs in objects that write no text themselves; the section is built here
 * from the core struct's switches as they stand at the call.
 */
#include "gui/medsigpro/neuro/tremor_analysis_signaltest_algstruct.h"

#include "core/medsigpro/neuro/tremor_analysis_signaltest.h"
#include "core/runtime/memman.h"
#include "gui/medsigpro/neuro/tremor_analysis_stages.h"
#include "gui/medsigpro/neuro/tremor_ini_section.h"
#include "ini/ini_line_break.h"
#include "plotter/plotter_category.h"

TovixAlgstructTremorAnalysisSignaltest::TovixAlgstructTremorAnalysisSignaltest(
    tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Signal test processing"), pParent, true, nullptr);
    // An object needs both the switch and a struct; otherwise its getter returns null. The
    // combiner has no object, only a switch in the section.
    if (ps->bZerotestEnabled && ps->psZerotest != nullptr)
        m_pZerotest = std::make_unique<TovixAlgstructTremorAnalysisSignaltestZerotest>(ps->psZerotest);
    if (ps->bKStestEnabled && ps->psKstest != nullptr)
        m_pKstest = std::make_unique<TovixAlgstructTremorAnalysisSignaltestKstest>(ps->psKstest);
    if (ps->bPowertestEnabled && ps->psPowertest != nullptr)
        m_pPowertest = std::make_unique<TovixAlgstructTremorAnalysisSignaltestPowertest>(ps->psPowertest);
}

// Defined here, where the test classes are complete: the header only declares them, and unique_ptr
// cannot delete an incomplete type.
TovixAlgstructTremorAnalysisSignaltest::~TovixAlgstructTremorAnalysisSignaltest() = default;

QString TovixAlgstructTremorAnalysisSignaltest::generateIniText() const
{
    const tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps = m_ps;
    QString text = tremorIniActivation(TovixAlgCoreNeuroTremorAnalysisSignaltestSettings(), ps, ps->psMemManagement,
                                       TovixAlgCoreNeuroTremorAnalysisSignaltestGetType()->pcKey, &ps->bActive, 29);
    text += QStringLiteral("% --- Signal test parameters") + kCrLf;
    // The diagram's boxes write these same flags, so a test switched off while running is passed
    // on as off though its object still exists.
    text += tremorIniSwitches(TovixAlgCoreNeuroTremorAnalysisSignaltestSettings(), ps,
                              {&ps->bKStestEnabled, &ps->bPowertestEnabled, &ps->bZerotestEnabled, &ps->bCombinerEnabled});
    text += kCrLf;
    return text;
}
