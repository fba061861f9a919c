/*
 * Registers the main signal buffers of the ME processing chain for plotting, builds an object for
 * each enabled sub-module, and writes the chain's settings as ini text. The constructor runs in
 * that order and adds the common "Signals" plot last, and only if no registration failed. The text
 * is produced on request from the live struct, with the existing child objects supplying their own
 * blocks. The struct is used through a plain pointer, so it has to outlive this object.
 */
#include "gui/medsigpro/mesigpro_algstruct.h"

#include "core/medsigpro/mesigpro.h"
#include "core/runtime/param_table.h"
#include "gui/common/siggen.h"
#include "gui/medsigpro/medsigpro_ini_lines.h"
#include "gui/medsigpro/medsigpro_time_signal.h"
#include "gui/medsigpro/mesigpro_control_object.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "gui/medsigpro/mesigpro_input_analyser.h"
#include "gui/medsigpro/mesigpro_postpro_algstruct.h"
#include "gui/medsigpro/mesigpro_prepro_algstruct.h"
#include "gui/medsigpro/mesigpro_sigana_algstruct.h"
#include "gui/medsigpro/mesigpro_sigpro_algstruct.h"
#include "gui/medsigpro/mesigpro_sysana_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigpro tMeTop;

const int kMeTopTimePlot = 1;

}  // namespace

// pCategory becomes the parent of the children's plots and of the "Signals" scenario, so all of
// them appear under the caller's category.
TovixAlgstructMedsigproMesigpro::TovixAlgstructMedsigproMesigpro(tMeTop* psMesigpro, TovixPlotterCategory* pCategory)
    : m_psMesigpro(psMesigpro)
{
    tMeTop* ps = psMesigpro;
    registerIniFile(this, QStringLiteral("   ME signal processing"), QStringLiteral("medsigpro_mesigpro.ini"));
    // The main buffers at the chain's internal rate and frame length.
    const tTovixTimeSignal aSignals[] = {
        {ps->ppfMePreprocessed, "ppfMePreprocessed", "Preprocessed ME signal", ps->iNumMe},
        {ps->ppfMeSigproOut, "ppfMeSigproOut", "Signal enhancement out", ps->iNumMe},
        {ps->ppfMePostproOut, "ppfMePostproOut", "Postprocessing out", ps->iNumMe},
        {ps->ppfSppPreprocessed, "ppfSppPreprocessed", "Preprocessed Spp signal", ps->iNumSppIn},
    };
    // Stays true if all buffers were skipped; the scenario is then created without signals.
    bool bRegistered = true;
    for (const tTovixTimeSignal& s : aSignals)
    {
        // A group without rows has nothing to plot and counts as done.
        if (s.iRows <= 0 || s.ppfData == nullptr)
            continue;
        // Any non-zero result ends the loop. If the third buffer fails, the first two remain
        // registered, the fourth is not tried, and the "Signals" plot is left out.
        if (medsigproAddTimeSignal(s.ppfData, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRateLow,
                                   ps->iFrameshiftLow, s.iRows) != 0)
        {
            bRegistered = false;
            break;
        }
    }

    // The children are built whatever the registrations gave.
    if (ps->bMEPreproEnabled && ps->psMePrepro != nullptr)
        m_pMePrepro = std::make_unique<TovixAlgstructMedsigproMesigproPrepro>(ps->psMePrepro, pCategory,
                                                                             QStringLiteral("Preprocessing (ME)"));
    // The same class serves both preprocessings; they differ in struct and title.
    if (ps->bSppPreproEnabled && ps->psSppPrepro != nullptr)
        m_pSppPrepro = std::make_unique<TovixAlgstructMedsigproMesigproPrepro>(ps->psSppPrepro, pCategory,
                                                                              QStringLiteral("Preprocessing (Spp)"));
    if (ps->bSigproEnabled && ps->psSigpro != nullptr)
        m_pSigpro = std::make_unique<TovixAlgstructMedsigproMesigproSigpro>(ps->psSigpro, pCategory);
    if (ps->bPostprocessingEnabled && ps->psPostpro != nullptr)
        m_pPostpro = std::make_unique<TovixAlgstructMedsigproMesigproPostpro>(ps->psPostpro, pCategory);
    if (ps->bSignalAnalysisEnabled && ps->psSigana != nullptr)
        m_pSigana = std::make_unique<TovixAlgstructMedsigproMesigproSigana>(ps->psSigana, pCategory);
    if (ps->bSignalgeneratorEnabled && ps->psSiggen != nullptr)
        m_pSiggen = std::make_unique<TovixAlgstructCommonSiggen>(ps->psSiggen, pCategory);
    if (ps->bSystemAnalysisEnabled && ps->psSysana != nullptr)
        m_pSysana = std::make_unique<TovixAlgstructMedsigproMesigproSysana>(ps->psSysana, pCategory);
    if (ps->bControlEnabled && ps->psControl != nullptr)
        m_pControl = std::make_unique<TovixAlgstructMedsigproMesigproControl>(ps->psControl, pCategory);
    if (ps->bInputspecEnabled && ps->psInputspec != nullptr)
        m_pInputspec = std::make_unique<TovixAlgstructMagsigenhInputspec>(ps->psInputspec, pCategory);

    // The return sits behind the children, so a failed registration costs the common plot but none
    // of the sub-modules.
    if (!bRegistered)
        return;
    m_pSignals = new TovixPlotterScenario(QStringLiteral("Signals"), pCategory, true, nullptr);
    m_pSignals->setPlotSetting(kMeTopTimePlot);
    // The numbers index aSignals and set the plotting order: preprocessed ME, postprocessing out,
    // enhancement out, preprocessed Spp. Reordering the array changes this list's meaning. The
    // condition repeats the one of the registration loop, so that a skipped buffer is not added to
    // the plot.
    for (const int i : {0, 2, 1, 3})
        if (aSignals[i].iRows > 0 && aSignals[i].ppfData != nullptr)
            m_pSignals->addSignal(ps->psMemManagement, aSignals[i].ppfData);
}

TovixAlgstructMedsigproMesigpro::~TovixAlgstructMedsigproMesigpro()
{
    // Done while the child objects are still alive, as members are destroyed after this body.
    unregisterIniFile(this);
}

// Stamps the header with the current time; iniText() does the work and gives a text with a chosen
// date.
QString TovixAlgstructMedsigproMesigpro::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructMedsigproMesigpro::iniText(const QDateTime& when) const
{
    const tMeTop* ps = m_psMesigpro;
    // The writer is bound to this struct and the first table of its type; the calls below pass
    // addresses of members of *ps.
    const IniParamWriter w(TovixAlgCoreMedsigproMesigproGetType()->ppsTables[0], ps);
    const QString none;
    QString text = iniFileHeader(QStringLiteral("Settings of the MEG signal processing module"),
                                 IniHeaderStyle::Standard, when) +
                   kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Module activation"));
    text += w.paddedLine(none, &ps->bActive, 1) + kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Number of input and output channels"));
    text += w.paddedLine(none, &ps->iNumMe, 5) + kCrLf;
    // Two parameters are joined without an extra break between them, so the additional CR LF
    // closes the pair as one group.
    text += w.paddedLine(none, &ps->iNumModIn, 2) + w.paddedLine(none, &ps->iNumSppIn, 2) + kCrLf;
    text += w.paddedLine(none, &ps->iNumModOut, 1) + w.paddedLine(none, &ps->iFftOrder, 2) + kCrLf;
    text += w.paddedLine(none, &ps->iDownSampleFactor, 1) + kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Submodules"));
    // The values after "= " in column 28.
    const int kSwitchColumn = 28;
    // The order here is the order of the lines in the file. bSRCEnabled gets its switch like the
    // others but has no object and no detail block, so ten switches face nine possible blocks
    // below.
    for (const T_BOOL* pb : {&ps->bMEPreproEnabled, &ps->bSppPreproEnabled, &ps->bSignalgeneratorEnabled,
                             &ps->bSigproEnabled, &ps->bPostprocessingEnabled, &ps->bSRCEnabled,
                             &ps->bSystemAnalysisEnabled, &ps->bSignalAnalysisEnabled, &ps->bControlEnabled,
                             &ps->bInputspecEnabled})
        text += w.line(none, pb, kSwitchColumn);
    text += kCrLf;

    // A block per enabled sub-module whose object exists.
    const QString I4 = mesigproIndent();
    // Captures text by reference and appends to it; a child that is off or was not built adds
    // nothing, not even its title.
    const auto block = [&](bool bOn, const TovixAlgstructConfigIni* pChild, const char* pcTitle) {
        // The banner is assembled by hand because its rules have 109 dashes, while
        // medsigproBanner() is fixed to 113. The titles bring their own "% ".
        if (bOn && pChild != nullptr)
            text += medsigproRule(I4, 109) + I4 + QString::fromLatin1(pcTitle) + kCrLf + medsigproRule(I4, 109) +
                    pChild->generateIniText() + kCrLf;
    };
    // The order of the blocks is independent of the order of construction: the input spectrum
    // analyser is built last but written first. get() yields null for a child without an object,
    // which the lambda checks, so no call needs a condition.
    block(ps->bInputspecEnabled, m_pInputspec.get(), "% Input spectrum analyzer");
    block(ps->bMEPreproEnabled, m_pMePrepro.get(), "% Preprocessing (ME)");
    block(ps->bSppPreproEnabled, m_pSppPrepro.get(), "% Preprocessing (Spp)");
    block(ps->bSigproEnabled, m_pSigpro.get(), "% Signal processing");
    block(ps->bSignalgeneratorEnabled, m_pSiggen.get(), "% Signal generator for modulation output signal");
    block(ps->bPostprocessingEnabled, m_pPostpro.get(), "% Postprocessing");
    block(ps->bSignalAnalysisEnabled, m_pSigana.get(), "% Signal analysis");
    block(ps->bSystemAnalysisEnabled, m_pSysana.get(), "% System analysis");
    block(ps->bControlEnabled, m_pControl.get(), "% Control");
    return text;
}
