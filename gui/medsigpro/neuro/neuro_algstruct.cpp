/*
 * Connects the neuro module's core struct to the plotter and to its ini file. The constructor
 * creates a plot category, registers the ini file, builds the objects of the enabled analyses
 * under that category, and then registers the signal buffers and collects them in a scenario. The
 * ini text is produced on demand from the struct's present values, so the struct must outlive this
 * object. The signal selection objects created at the end of the constructor decide which
 * selection sections the text contains.
 */
#include "gui/medsigpro/neuro/neuro_algstruct.h"

#include "core/common/sigsel.h"
#include "core/medsigpro/neuro/neuro.h"
#include "core/medsigpro/neuro/neuro_ini.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/medsigpro_time_signal.h"
#include "gui/medsigpro/neuro/nerve_analysis_algstruct.h"
#include "gui/medsigpro/neuro/tremor_analysis_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Switch and count lines: the key padded to 43, then "= "; the factors'
// keys padded to 27.
const int kNeuroSwitchColumn = 45;
const int kNeuroFactorColumn = 29;

}  // namespace

// The category has to exist first, because the child objects and the scenario are created under
// it.
TovixAlgstructNeuro::TovixAlgstructNeuro(tTovixAlgCoreNeuro* ps, TovixPlotterCategory* pParent) : m_ps(ps)
{
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Neurologic signal processing"), pParent, true, nullptr);
    // Pairs with unregisterIniFile in the destructor.
    registerIniFile(this, QStringLiteral("   Neuro signal processing"), QString::fromLatin1(kTovixNeuroIniFile));
    // A child needs both its switch and its struct; otherwise the pointer stays null and that
    // analysis adds nothing to the category.
    if (ps->bNeuroNerveAnalysis && ps->psNerveAnalysis != nullptr)
        m_pNerve = std::make_unique<TovixAlgstructNerveAnalysis>(ps->psNerveAnalysis, m_pCategory);
    if (ps->bNeuroTremorAnalysisEnabled && ps->psTremorAnalysis != nullptr)
        m_pTremor = std::make_unique<TovixAlgstructTremorAnalysis>(ps->psTremorAnalysis, m_pCategory);

    const int F = ps->iFrameshift, E = ps->iNumENGIn, M = ps->iNumMNGIn, Mic = ps->iNumMicChannels;
    const int O = ps->iNumMedOut, EMG = ps->iNumEMGIn, A = ps->iNumAccIn;
    // One table drives both loops below: bPresent gates registration and scenario, bInScenario the
    // scenario alone. The converted MNG signals, for instance, are registered but left out of the
    // scenario. For the tremor rows presence depends on the buffer pointer and the scenario on the
    // channel count, so an allocated buffer with 0 channels is registered but not added. The plot
    // name is independent of the field: ppfMedOutputUpNeuro is registered as
    // "ppfMedSRCToSelected".
    struct Signal
    {
        T_FLOAT** ppf;
        const char* pcName;
        const char* pcDescription;
        int iRows, iShift;
        T_FLOAT fs;
        bool bPresent, bInScenario;
    };
    // In the scenario's order.
    const Signal aSignals[] = {
        {ps->ppfMicSelectedToSRC, "ppfMicSelectedToSRC", "Mic selected Input-Signals", Mic, F, ps->fSampleRate,
         ps->iNumAuxMicIn > 0, true},
        {ps->ppfEngSelectedToSRC, "ppfEngSelectedToSRC", "ENG selected Input-Signals", E, F, ps->fSampleRate, E > 0,
         true},
        {ps->ppfMngSelectedToSRC, "ppfMngSelectedToSRC", "MNG selected-Input-Signals", M, F, ps->fSampleRate, M > 0,
         true},
        {ps->ppfEngNeuroMedIn, "ppfEngNeuroMedIn", "ENG SRC converted Input-Signals", E, ps->iFrameshiftNerve,
         ps->fSampleRateNerve, E > 0, true},
        {ps->ppfNeuroMicIn, "ppfNeuroMicIn", "Mic SRC converted Input-Signals", Mic, ps->iFrameshiftMic,
         ps->fSampleRateMic, ps->iNumAuxMicIn > 0, true},
        {ps->ppfMngNeuroMedIn, "ppfMngNeuroMedIn", "MNG SRC converted Input-Signals", M, ps->iFrameshiftNerve,
         ps->fSampleRateNerve, M > 0, false},
        {ps->ppfNeuroMedOut, "ppfNeuroMedOut", "Medical Output-Signals", O, ps->iFrameshiftNerve,
         ps->fSampleRateNerve, O > 0, true},
        {ps->ppfMedOutputUpNeuro, "ppfMedSRCToSelected", "Medical Output-Signals after SRC", O, F, ps->fSampleRate,
         O > 0, true},
        {ps->ppfEmgSelectedToSRC, "ppfEmgSelectedToSRC", "Tremor EMG selected Input-Signals", EMG, F,
         ps->fSampleRate, ps->ppfEmgSelectedToSRC != nullptr, EMG > 0},
        {ps->ppfEmgTremorMedIn, "ppfEmgTremorMedIn", "Tremor EMG Input-Signals to Tremor Analysis", EMG,
         ps->iFrameshiftTremor, ps->fSampleRateTremor, ps->ppfEmgTremorMedIn != nullptr, EMG > 0},
        {ps->ppfAccSelectedToSRC, "ppfAccSelectedToSRC", "Tremor Accelerometer selected Input-Signals", A, F,
         ps->fSampleRate, ps->ppfAccSelectedToSRC != nullptr, A > 0},
        {ps->ppfAccTremorMedIn, "ppfAccTremorMedIn", "Tremor Accelerometer Input-Signals to Tremor Analysis", A,
         ps->iFrameshiftTremor, ps->fSampleRateTremor, ps->ppfAccTremorMedIn != nullptr, A > 0},
    };
    // Absent signals are skipped. A nonzero result ends the constructor at once, so neither the
    // scenario nor the selection objects are created; iniText then finds null entries and leaves
    // their sections out.
    for (const Signal& s : aSignals)
        if (s.bPresent && s.ppf != nullptr &&
            medsigproAddTimeSignal(s.ppf, ps->psMemManagement, s.pcName, s.pcDescription, s.fs, s.iShift, s.iRows) !=
                0)
            return;
    // Reached when all present signals have been registered. The second pass refers to them by
    // buffer pointer and keeps the table's order.
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), m_pCategory, true, nullptr);
    m_pScenario->setPlotSetting(TOVIX_PLOT_KIND_TIME);
    for (const Signal& s : aSignals)
        if (s.bPresent && s.bInScenario && s.ppf != nullptr)
            m_pScenario->addSignal(ps->psMemManagement, s.ppf);
    // The position in this array is the index into m_apSigsel, and iniText picks the section title
    // by the same index. Entry 2, for example, is the AuxLsp output in both places, so a
    // reordering here needs the same change there.
    const struct
    {
        T_BOOL bOn;
        tTovixAlgCoreCommonSigsel* psSel;
    } aSel[4] = {{ps->bSignalselAuxMicToNerveAnalysisEnabled, ps->psSigselMicIn},
                 {ps->bSignalselEnhMedToNerveAnalysisEnabled, ps->psSigselEnhMedIn},
                 {ps->bSignalselNerveAnalysisToAuxLspEnabled, ps->psSigselLspOut},
                 {ps->bSignalselNerveAnalysisToMedOutEnabled, ps->psSigselMedOut}};
    for (int i = 0; i < 4; ++i)
        if (aSel[i].bOn && aSel[i].psSel != nullptr)
            m_apSigsel[i] = std::make_unique<TovixAlgstructCommonSigsel>(aSel[i].psSel);
}

TovixAlgstructNeuro::~TovixAlgstructNeuro()
{
    // Runs before the members are destroyed, so the file is unregistered while the child objects
    // still exist.
    unregisterIniFile(this);
}

QString TovixAlgstructNeuro::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

// Taking the time as a parameter makes the text repeatable: equal settings and an equal `when`
// give the same header. The headings and switch lines are written whatever the switches say; the
// selection sections are the part that depends on which objects exist.
QString TovixAlgstructNeuro::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreNeuro* ps = m_ps;
    const QString none;
    // The writer gets the settings table together with the struct, and the calls below name a
    // parameter by the address of its field. A new line therefore needs a field of this same
    // struct.
    const IniParamWriter w(TovixAlgCoreNeuroSettings(), ps);
    QString text =
        iniFileHeader(QStringLiteral("Settings of the neuro signal processing module"), IniHeaderStyle::Standard, when) +
        kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Module activation"));
    text += w.paddedLine(none, &ps->bActive, 1) + kCrLf;
    text += QStringLiteral("% --- Nerv analysis") + kCrLf + w.line(none, &ps->bNeuroNerveAnalysis, kNeuroSwitchColumn) +
            kCrLf;
    text += QStringLiteral("% --- Tremor analysis") + kCrLf +
            w.line(none, &ps->bNeuroTremorAnalysisEnabled, kNeuroSwitchColumn) + kCrLf;
    text += QStringLiteral("% --- Main parameters") + kCrLf;
    // The order of the addresses in the list is the order of the lines in the file.
    for (const T_INT* pi : {&ps->iNumENGIn, &ps->iNumMNGIn, &ps->iNumEMGIn, &ps->iNumAccIn})
        text += w.line(none, pi, kNeuroSwitchColumn);
    text += QStringLiteral("% --- Signal selections") + kCrLf;
    for (const T_BOOL* pb : {&ps->bSignalselAuxMicToNerveAnalysisEnabled, &ps->bSignalselEnhMedToNerveAnalysisEnabled,
                             &ps->bSignalselNerveAnalysisToAuxLspEnabled, &ps->bSignalselNerveAnalysisToMedOutEnabled})
        text += w.line(none, pb, kNeuroSwitchColumn);
    text += QStringLiteral("% --- Samplerate conversions") + kCrLf;
    for (const T_BOOL* pb : {&ps->bSamplerateconAuxMicToNerveAnalysisEnabled,
                             &ps->bSamplerateconMedToNerveAnalysisEnabled, &ps->bSamplerateconMedToTremorAnalysisEnabled,
                             &ps->bSamplerateconNeuroMedOutEnabled, &ps->bSamplerateconNeuroAuxLspEnabled})
        text += w.line(none, pb, kNeuroSwitchColumn);
    text += kCrLf;
    const char* const apcTitles[4] = {"Signal selection for AuxMic signals", "Signal selection for Enh. medical signals",
                                      "Signal selection for AuxLsp output signals",
                                      "Signal selection for Medical output signals"};
    // A selection that was switched off or had no struct has a null entry and gets no section, not
    // even a heading.
    for (int i = 0; i < 4; ++i)
        if (m_apSigsel[i])
        {
            text += iniSectionHeader(none, QString::fromLatin1(apcTitles[i]));
            writeSigselIniSection(m_apSigsel[i].get(), text, QStringLiteral("   "));
        }
    text += QStringLiteral("% --- Sample rate conversion settings") + kCrLf;
    // The factors use the narrower column of 29, against 45 for the switches and counts above.
    for (const T_INT* pi : {&ps->iDownSampleFactorMicLsp, &ps->iDownSampleFactorMed, &ps->iDownSampleFactorMedTremor})
        text += w.line(none, pi, kNeuroFactorColumn);
    text += kCrLf;
    return text;
}
