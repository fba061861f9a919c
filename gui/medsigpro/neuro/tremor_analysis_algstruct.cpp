/*
 * Offers the tremor analysis to the parameter files and to the plotter. The constructor registers
 * the file, creates a child object for each sub-module that is switched on and has a struct, then
 * registers the signals and gathers them in one scenario. Writing goes the other way:
 * generateIniText() hands the current time to iniText(), which writes the module's own values from
 * the core struct and appends the text of the children that exist.
 */
#include "gui/medsigpro/neuro/tremor_analysis_algstruct.h"

#include "core/medsigpro/neuro/tremor_analysis.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/medsigpro/medsigpro_time_signal.h"
#include "gui/medsigpro/neuro/tremor_analysis_emgpreprocessing_algstruct.h"
#include "gui/medsigpro/neuro/tremor_analysis_signaltest_algstruct.h"
#include "gui/medsigpro/neuro/tremor_analysis_stages.h"
#include "gui/medsigpro/neuro/tremor_ini_section.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// The module's keys: at the start of the line, padded to 44, then "= ".
const int kTremorKeyColumn = 46;

}  // namespace

// ps must not be null. A failed signal registration ends the constructor early, but by then the
// file is registered and the children are built, so the parameter text is still complete and just
// the scenario stays null.
TovixAlgstructTremorAnalysis::TovixAlgstructTremorAnalysis(tTovixAlgCoreNeuroTremorAnalysis* ps,
                                                           TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // Created before the children because three of them (EMG preprocessing, signal test, feature
    // extraction) hang their own plots below it.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Tremor signal processing"), pParent, true, nullptr);
    registerIniFile(this, QStringLiteral("      Tremor analysis"), QString::fromLatin1(kTovixTremorAnalysisIniFile));
    // A child that is not created stays null, and iniText() leaves out its section for that
    // reason.
    if (ps->bEmgpreprocessingEnabled && ps->psEmgpreprocessing != nullptr)
        m_pEmg = std::make_unique<TovixAlgstructTremorAnalysisEmgpreprocessing>(ps->psEmgpreprocessing, m_pCategory);
    if (ps->bAccpreprocessingEnabled && ps->psAccpreprocessing != nullptr)
        m_pAcc = std::make_unique<TovixAlgstructTremorAnalysisAccpreprocessing>(ps->psAccpreprocessing);
    if (ps->bSignaltestEnabled && ps->psSignaltest != nullptr)
        m_pSignaltest = std::make_unique<TovixAlgstructTremorAnalysisSignaltest>(ps->psSignaltest, m_pCategory);
    if (ps->bFeatureextractionEnabled && ps->psFeatureextraction != nullptr)
        m_pFeature =
            std::make_unique<TovixAlgstructTremorAnalysisFeatureextraction>(ps->psFeatureextraction, m_pCategory);
    if (ps->bClassificationEnabled && ps->psClassification != nullptr)
        m_pClassification = std::make_unique<TovixAlgstructTremorAnalysisClassification>(ps->psClassification);

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const T_FLOAT fs = ps->fSampleRate;
    const int F = ps->iFrameshift, A = ps->iNumAccChannels, E = ps->iNumEmgChannels;
    // A missing buffer or a channel count of 0 is skipped and does not count as a failure; a
    // nonzero result does, and stops before the scenario is made.
    if (ps->ppfAccEnh != nullptr && A > 0 &&
        medsigproAddTimeSignal(ps->ppfAccEnh, psMem, "ppfAccEnh", "Enhanced Acceleration-Signals", fs, F, A) != 0)
        return;
    if (ps->ppfEmgEnh != nullptr && E > 0 &&
        medsigproAddTimeSignal(ps->ppfEmgEnh, psMem, "ppfEmgEnh", "Enhanced EMG-Signals", fs, F, E) != 0)
        return;
    // One channel per accelerometer and EMG channel together: 3 and 2 give 5. The output is
    // therefore registered even if one of the two kinds has no channels.
    const tTovixAlgCoreSalDim asTestDims[1] = {{TOVIX_SAL_AXIS_CHANNEL, A + E}};
    // Described axis by axis because it holds integers in a single buffer, unlike the two enhanced
    // signals above.
    if (ps->piTestOut != nullptr && A + E > 0 &&
        TovixAlgCoreSalAddSignal(ps->piTestOut, psMem, "piTestOut", "Signal Test Output", fs, F, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_INT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 1,
                                 asTestDims) != 0)
        return;
    // Reached only after the registrations above have succeeded. The conditions below repeat those
    // of the registrations, so that no unregistered buffer is added; keep each pair the same.
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), m_pCategory, true, nullptr);
    m_pScenario->setPlotSetting(TOVIX_PLOT_KIND_TIME);
    if (ps->ppfAccEnh != nullptr && A > 0)
        m_pScenario->addSignal(psMem, ps->ppfAccEnh);
    if (ps->ppfEmgEnh != nullptr && E > 0)
        m_pScenario->addSignal(psMem, ps->ppfEmgEnh);
    if (ps->piTestOut != nullptr && A + E > 0)
        m_pScenario->addSignal(psMem, ps->piTestOut);
}

// The body runs before the members are destroyed, so the registration is withdrawn while the
// children that iniText() calls still exist.
TovixAlgstructTremorAnalysis::~TovixAlgstructTremorAnalysis()
{
    unregisterIniFile(this);
}

// The time goes into the header, so two calls may give different texts for the same settings;
// iniText() with a fixed time avoids that.
QString TovixAlgstructTremorAnalysis::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructTremorAnalysis::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreNeuroTremorAnalysis* ps = m_ps;
    const QString none;
    QString text = iniFileHeader(QStringLiteral("Settings of the tremor analysis module"), IniHeaderStyle::Standard,
                                 when) +
                   kCrLf;
    text += tremorIniActivation(TovixAlgCoreNeuroTremorAnalysisSettings(), ps, ps->psMemManagement,
                                TovixAlgCoreNeuroTremorAnalysisGetType()->pcKey, &ps->bActive, 29);
    text += QStringLiteral("% --- Tremor analysis parameters") + kCrLf;
    // The writer is tied to one settings table and one struct, and a line is chosen by the address
    // of the field. Pass it only addresses inside *ps; fields of other structs need a writer of
    // their own, as for the FFT order below.
    const IniParamWriter w(TovixAlgCoreNeuroTremorAnalysisSettings(), ps);
    for (const T_BOOL* pb : {&ps->bEmgpreprocessingEnabled, &ps->bAccpreprocessingEnabled, &ps->bSignaltestEnabled,
                             &ps->bFeatureextractionEnabled, &ps->bClassificationEnabled})
        text += w.line(none, pb, kTremorKeyColumn);
    // The FFT order the feature extraction and the power test both read: the
    // feature extraction's, else the power test's, else the default both
    // take (twice the frame shift).
    const tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* psPower =
        ps->psSignaltest != nullptr ? ps->psSignaltest->psPowertest : nullptr;
    // The choice depends on which struct exists, not on the switches: a feature extraction that is
    // switched off but has a struct still supplies the value.
    if (ps->psFeatureextraction != nullptr)
        text += IniParamWriter(TovixAlgCoreNeuroTremorAnalysisFeatureextractionGetType()->ppsTables[0],
                               ps->psFeatureextraction)
                    .line(none, &ps->psFeatureextraction->iFftOrder, kTremorKeyColumn);
    else if (psPower != nullptr)
        text += IniParamWriter(TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestSettings(), psPower)
                    .line(none, &psPower->iFftOrder, kTremorKeyColumn);
    else
    {
        // A zeroed stand-alone struct lets the same table write the line when neither source
        // exists. Only the FFT order is set, since no other field of it is written: a frame shift
        // of 128 gives 256.
        tTovixAlgCoreNeuroTremorAnalysisFeatureextraction sDefault{};
        sDefault.iFftOrder = 2 * ps->iFrameshift;
        text += IniParamWriter(TovixAlgCoreNeuroTremorAnalysisFeatureextractionGetType()->ppsTables[0], &sDefault)
                    .line(none, &sDefault.iFftOrder, kTremorKeyColumn);
    }
    text += kCrLf;
    for (const T_FLOAT* pf : {&ps->fRecordingTime, &ps->fInstructionTime, &ps->fCorrectionTime})
        text += w.line(none, pf, kTremorKeyColumn);
    text += kCrLf + kCrLf;
    struct Section
    {
        const TovixAlgstructConfigIni* pObject;
        const char* pcTitle;
    };
    // The order here is the order of the sections in the file. The pointers are borrowed from the
    // members and are null for sub-modules without an object.
    const Section sections[] = {
        {m_pEmg.get(), "EMG preprocessing"},
        {m_pAcc.get(), "Accelerometer preprocessing"},
        {m_pSignaltest.get(), "Signal test"},
        {m_pFeature.get(), "Feature extraction"},
        {m_pClassification.get(), "Classification"},
    };
    // Heading and text are added together, so an absent sub-module leaves no empty heading. The
    // children's texts bring no section heading themselves.
    for (const Section& s : sections)
        if (s.pObject != nullptr)
            text += iniSectionHeader(none, QString::fromLatin1(s.pcTitle)) + s.pObject->generateIniText();
    text += kCrLf;
    return text;
}
