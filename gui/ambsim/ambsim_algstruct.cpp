/*
 * Turns the ambience simulation's record into INI text and plotter entries. The top object
 * registers the main file, builds one child per module that is enabled and exists, and adds three
 * subband signals to the plotter; its scenes child holds one object per scenario, each registered
 * as a file of its own. Text is generated on request from the live record, while the set of
 * children stays as it was at construction, so the writers test both. Keys are found by the
 * address of a field in a parameter table, under a prefix that the main and scenario files derive
 * in the same way.
 */
#include "gui/ambsim/ambsim_algstruct.h"

#include "core/ambsim/ambsim.h"
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "gui/ambsim/ambsig_algstruct.h"
#include "gui/ambsim/ambsim_section.h"
#include "gui/ambsim/calib_algstruct.h"
#include "gui/ambsim/lombardspk_algstruct.h"
#include "gui/ambsim/rendering_algstruct.h"
#include "gui/ambsim/siggen_algstruct.h"
#include "gui/ambsim/small_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// A file list under its common path: the comment lines, the quoted common
// path and each name relative to it.
QString fileList(const IniParamWriter& w, const QString& J, const char* pcCommonPath, char* const* ppcNames, int n)
{
    // The common folder is worked out from the current names at the time of writing. The
    // pcCommonPath field serves to find the key; its stored text is not what gets written.
    const QString common = ambsimCommonFolder(ppcNames, n);
    QString t = J + QStringLiteral("% --- Common path") + kCrLf;
    const QString commonText = iniQuotedText(common);
    // The last argument replaces the field's own value in the line, which is how the quoted text
    // gets in. Calls without it write the value held in the record.
    t += w.paddedLine(J, pcCommonPath, 1, &commonText);
    t += J + QStringLiteral("% --- File names") + kCrLf;
    // Each name is looked up by the address of its text, so the entries have to be the record's
    // own pointers, not copies. With n at 0 the common path is still written, followed by an empty
    // list.
    for (int k = 0; k < n; ++k)
    {
        const QString name = iniQuotedText(getRelativePath(QString::fromUtf8(ppcNames[k]), common));
        t += w.paddedLine(J, ppcNames[k], 1, &name);
    }
    return t;
}

}  // namespace

// Shared by the main file and the scenario files, so that their keys begin alike. A scenario adds
// its number to this prefix, for example " Scenario2" for index 2.
QString ambsimKeyPrefix(const tTovixAlgCoreAmbsim* psAmbsim)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psAmbsim->psMemManagement);
    // Without the memory manager the context has no key; the reader still
    // looks the keys up under the module's.
    return QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreAmbsimGetType()->pcKey);
}

// --------------------------------------------------------------- scenario

TovixAlgstructAmbsimScenesScenario::TovixAlgstructAmbsimScenesScenario(tTovixAlgCoreAmbsim* psAmbsim, int iScenario)
    : m_psAmbsim(psAmbsim), m_iScenario(iScenario)
{
    // The number is the zero-based index, so the first scenario is written to scenario_0.ini.
    registerIniFile(this, QStringLiteral("   Scenario %1").arg(iScenario),
                    QStringLiteral("scenario_%1.ini").arg(iScenario));
}

// The registry was given this pointer, so the entry has to go before the object does.
TovixAlgstructAmbsimScenesScenario::~TovixAlgstructAmbsimScenesScenario()
{
    unregisterIniFile(this);
}

// Builds the text afresh from the record on every call, and nothing is cached here. The section
// headings for both signal groups are written even when their file lists are left out.
QString TovixAlgstructAmbsimScenesScenario::generateIniText() const
{
    const tTovixAlgCoreAmbsim* ps = m_psAmbsim;
    const int n = m_iScenario;
    QString t = iniFileHeader(QStringLiteral("Scenario %1").arg(n), IniHeaderStyle::NoGenerationNote) + kCrLf;
    // The objects are counted at construction but the record can hold fewer scenarios later. With
    // iNumScenarios at 2, indices 0 and 1 pass and index 2 yields the file header alone; this also
    // guards the array access below.
    if (ps->psScen == nullptr || n < 0 || n >= ps->iNumScenarios)
        return t;
    tTovixAlgCoreAmbsimScenario* psScen = &ps->psScen[n];
    const QString Q = ambsimKeyPrefix(ps) + QStringLiteral(" Scenario%1").arg(n);
    // Table, record and prefix belong together: the writer resolves a field's address within this
    // one scenario, so fields of the parent record need a writer of their own.
    const IniParamWriter w(TovixAlgCoreAmbsimGetScenarioTable(), psScen, Q);
    const QString J = kAmbsimIndentStep;
    t += iniSectionHeader(QString(), QStringLiteral("Scenario parameters "));
    t += J + QStringLiteral("% --- Scenario Name") + kCrLf;
    const QString name = iniQuotedText(QString::fromUtf8(psScen->pcName));
    t += w.paddedLine(J, psScen->pcName, 1, &name) + kCrLf;
    t += iniSectionHeader(J, QStringLiteral("Loudspeaker signals"));
    // The module's output count decides whether there is a list at all, while its length comes
    // from the scenario's own count. The reference list below follows the same pattern.
    if (ps->iNumAuxLspOut != 0)
        t += fileList(w, J, psScen->acLspCommonPath, psScen->ppcLspSignalFileName, psScen->iNumLsp);
    t += kCrLf;
    t += iniSectionHeader(J, QStringLiteral("Reference signals"));
    if (ps->iNumAuxMicIn != 0)
        t += fileList(w, J, psScen->acRefCommonPath, psScen->ppcRefSignalFileName, psScen->iNumRef);
    t += kCrLf;
    if (ps->psVidplay != nullptr && ps->bVideoPlayerEnabled)
    {
        // The section's bounds are written for the file's reader; the core
        // does not read them.
        t += iniSectionHeader(J, QStringLiteral("Video"));
        // A second writer on the same record and prefix, because the two positions are looked up
        // in a different table from the other scenario fields.
        const IniParamWriter section(TovixAlgCoreAmbsimGetScenarioShownTable(), psScen, Q);
        t += section.line(J, &psScen->iPosAinSeconds);
        t += section.line(J, &psScen->iPosBinSeconds);
        t += kCrLf;
        const QString video = iniQuotedText(QString::fromUtf8(psScen->pcVideoFileName));
        t += w.paddedLine(J, psScen->pcVideoFileName, 1, &video);
    }
    return t;
}

// ----------------------------------------------------------------- scenes

TovixAlgstructAmbsimScenes::TovixAlgstructAmbsimScenes(tTovixAlgCoreAmbsim* psAmbsim) : m_psAmbsim(psAmbsim)
{
    // The index passed on is what an object later uses to find its scenario, so the objects hold
    // no pointer into the scenario array, which is fetched again for each text.
    for (int i = 0; i < psAmbsim->iNumScenarios; ++i)
        m_scenarios.push_back(std::make_unique<TovixAlgstructAmbsimScenesScenario>(psAmbsim, i));
}

// Writes just the number of scenarios into the main file; their names, signal files and video go
// to the separate scenario files.
QString TovixAlgstructAmbsimScenes::writeIniSection(const QString& indent, const QString& keyPrefix) const
{
    const tTovixAlgCoreAmbsim* ps = m_psAmbsim;
    const IniParamWriter w(TovixAlgCoreAmbsimGetFamilyTable(), ps, keyPrefix);
    QString t = iniSectionHeader(indent, QStringLiteral("Scenario control"));
    const QString I = indent + kAmbsimIndentStep;
    t += I + QStringLiteral("% --- Number of scenarios") + kCrLf;
    t += w.paddedLine(I, &ps->iNumScenarios, 1);
    return t;
}

// ------------------------------------------------------ ambience simulation

TovixAlgstructAmbsim::TovixAlgstructAmbsim(tTovixAlgCoreAmbsim* psAmbsim) : m_psAmbsim(psAmbsim)
{
    tTovixAlgCoreAmbsim* ps = psAmbsim;
    registerIniFile(this, QStringLiteral("Ambiance simulation"), QStringLiteral("ambsim.ini"));
    // Created ahead of the modules because several of them take it as parent for their own
    // categories. It is a raw pointer that the destructor deletes after those modules.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Ambiance simulation"), nullptr, true, nullptr);
    TovixPlotterCategory* pCategory = m_pCategory;
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), pCategory, true, nullptr);
    // Both conditions matter here and for the modules below: a module that is switched on but has
    // no record gets no object, and one that is switched off gets none even if its record exists.
    if (ps->bSignalGenerationEnabled && ps->psSiggen != nullptr)
        m_pSiggen = std::make_unique<TovixAlgstructAmbsimSiggen>(ps->psSiggen, pCategory);
    if (ps->bSigsplitEnabled && ps->psSigsplit != nullptr)
        m_pSigsplit = std::make_unique<TovixAlgstructAmbsimSigsplit>(ps->psSigsplit);
    if (ps->bAmbsigEnabled && ps->psAmbsig != nullptr)
        m_pAmbsig = std::make_unique<TovixAlgstructAmbsimAmbsig>(ps->psAmbsig, pCategory);
    if (ps->bLombardspkEnabled && ps->psLombardspk != nullptr)
        m_pLombardspk = std::make_unique<TovixAlgstructAmbsimLombardspk>(ps->psLombardspk, pCategory);
    // The scenes have no switch and are created unconditionally, which is why generateIniText can
    // use this pointer without a test.
    m_pScenes = std::make_unique<TovixAlgstructAmbsimScenes>(ps);
    if (ps->bCalibrationEnabled && ps->psCalib != nullptr)
        m_pCalib = std::make_unique<TovixAlgstructAmbsimCalib>(ps->psCalib, pCategory);
    if (ps->bRenderingEnabled && ps->psRendering != nullptr)
        m_pRendering = std::make_unique<TovixAlgstructAmbsimRendering>(ps->psRendering);
    if (ps->bVideoPlayerEnabled && ps->psVidplay != nullptr)
        m_pVidPlay = std::make_unique<TovixAlgstructAmbsimVidPlay>(ps->psVidplay);
    if (ps->bVsourcesEnabled && ps->psVsources != nullptr)
        m_pVsources = std::make_unique<TovixAlgstructAmbsimVsources>(ps->psVsources);

    struct Spectrum
    {
        tTovixAlgCoreComplex** ppcData;
        const char* pcName;
        const char* pcDescription;
        int iChannels;
    };
    // The generator's signals have as many channels as the loudspeaker signals, so the first and
    // third entries share one count.
    const Spectrum aSpectra[3] = {{ps->ppcAmbsigLsp, "ppcAmbsigLsp", "Lsp signal", ps->iNumAuxLspOut},
                                  {ps->ppcAmbsigReference, "ppcAmbsigReference", "Ref signal", ps->iNumAuxMicIn},
                                  {ps->ppcSiggenSignals, "ppcSiggenSignals", "Siggen signal", ps->iNumAuxLspOut}};
    // Registers all three signals before any is shown. The first failure leaves the constructor,
    // so nothing joins the scenario and m_iSignals stays 0, but the modules built above remain
    // usable for INI text.
    for (const Spectrum& s : aSpectra)
        if (TovixAlgCoreSalAddSignal(s.ppcData, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_SUBBAND,
                                     {{TOVIX_SAL_AXIS_CHANNEL, s.iChannels}, {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}) != 0)
            return;
    // A signal without channels is skipped, and a negative result from addSignal is not counted,
    // so m_iSignals ends between 0 and 3.
    for (const Spectrum& s : aSpectra)
        if (s.iChannels > 0 && pScenario->addSignal(ps->psMemManagement, s.ppcData) >= 0)
            ++m_iSignals;
}

// Unregisters first, so that no text can be requested through the registry while the children are
// going away. The explicit resets are needed because members are otherwise destroyed after this
// body, that is after the category which several of them were given as parent has been deleted.
TovixAlgstructAmbsim::~TovixAlgstructAmbsim()
{
    unregisterIniFile(this);
    m_pVsources.reset();
    m_pVidPlay.reset();
    m_pRendering.reset();
    m_pCalib.reset();
    m_pScenes.reset();
    m_pLombardspk.reset();
    m_pAmbsig.reset();
    m_pSiggen.reset();
    m_pSigsplit.reset();
    delete m_pCategory;
}

// Writes the module's own parameters, then the switches, then one section per active module. The
// switch lines reflect the record alone, so a module switched on after construction is saved as
// enabled but has no section until this object is built again.
QString TovixAlgstructAmbsim::generateIniText() const
{
    const tTovixAlgCoreAmbsim* ps = m_psAmbsim;
    const QString P = ambsimKeyPrefix(ps);
    const IniParamWriter w(TovixAlgCoreAmbsimGetFamilyTable(), ps, P);
    // Writes a field with its current value; the blanks default to one and are raised where values
    // should line up.
    auto line = [&](const QString& indent, const void* pvField, int iBlanks = 1) {
        return w.paddedLine(indent, pvField, iBlanks);
    };
    QString t = iniFileHeader(QStringLiteral("Ambiance simulation"), IniHeaderStyle::NoGenerationNote) + kCrLf;
    t += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    t += line(QString(), &ps->bActive) + kCrLf;
    t += iniSectionHeader(QString(), QStringLiteral("Module frameshift and FFT order"));
    // The frame shift is the core's; this line only shows it.
    t += IniParamWriter(TovixAlgCoreAmbsimGetFamilyShownTable(), ps, P).line(QString(), &ps->iFrameshift);
    t += line(QString(), &ps->iFftSize) + kCrLf;
    t += iniSectionHeader(QString(), QStringLiteral("Ambiance simulation parameters"));
    QString I = kAmbsimIndentStep;
    t += line(I, &ps->iNumAuxLspOut);
    t += line(I, &ps->iNumAuxSubOut) + kCrLf;
    t += line(I, &ps->iNumVsources, 2) + kCrLf;
    t += iniSectionHeader(I, QStringLiteral("Restart calibration flag (0 = restart each time , 1 = use the old results "
                                            ", 2 = ask what to do)"));
    t += line(I, &ps->iRestartCalib) + kCrLf;
    t += iniSectionHeader(I, QStringLiteral("Proceeding flag (0 = go on , 1 = wait for command (Running-Button, "
                                            "Process-Button GUI)"));
    t += line(I, &ps->iProceedProcessing) + kCrLf;
    t += iniSectionHeader(I, QStringLiteral("Start flag (true = prepare and run the scene whenever the processing "
                                            "starts, as the Preparation and Run buttons do)"));
    t += line(I, &ps->bStartOnStartup) + kCrLf;
    t += iniSectionHeader(I, QStringLiteral("Enable ambiance simulation modules"));
    // From here on the text sits two steps deep, both for the switches and for the module sections
    // that are given this indent.
    I += kAmbsimIndentStep;
    // The order in this array is the order of the lines in the file.
    const T_BOOL* apbEnables[10] = {&ps->bPreprocEnabled,    &ps->bPostprocEnabled,         &ps->bAmbsigEnabled,
                                    &ps->bSignalGenerationEnabled, &ps->bSigsplitEnabled, &ps->bCalibrationEnabled,
                                    &ps->bVsourcesEnabled,   &ps->bRenderingEnabled,        &ps->bLombardspkEnabled,
                                    &ps->bVideoPlayerEnabled};
    // Pads the keys so that the values start in one column. With a prefix of 6 characters the
    // width is 6 + 1 + 25 = 32, so a key of 20 characters gets 12 blanks. A key of 32 or more
    // would give zero or less, and max keeps the one blank that separates it from its value.
    const int iKeyWidth = P.length() + 1 + 25;
    for (const T_BOOL* pb : apbEnables)
        t += line(I, pb, std::max(1, iKeyWidth - w.key(pb).length()));
    t += kCrLf;
    t += m_pScenes->writeIniSection(I, P);
    // The switch is read now and the object dates from construction; a section needs both. The
    // same pair of tests guards the modules below.
    if (ps->bAmbsigEnabled && m_pAmbsig)
        t += m_pAmbsig->writeIniSection(I, P);
    if (ps->bSignalGenerationEnabled && m_pSiggen)
        t += m_pSiggen->writeIniSection(I, P);
    if (ps->bSigsplitEnabled && m_pSigsplit)
        t += m_pSigsplit->writeIniSection(I, P);
    if (ps->bCalibrationEnabled && m_pCalib)
        t += m_pCalib->writeIniSection(I, P);
    // The sources' files and trajectories: without them a saved file would
    // start the sources silent and unplaced.
    if (ps->bVsourcesEnabled && m_pVsources)
        t += m_pVsources->writeIniSection(I);
    // Rendering and the Lombard part take neither indent nor prefix, so their text does not follow
    // the indent used here.
    if (ps->bRenderingEnabled && m_pRendering)
        t += m_pRendering->generateIniText();
    if (ps->bLombardspkEnabled && m_pLombardspk)
        t += m_pLombardspk->generateIniText();
    if (ps->bVideoPlayerEnabled && m_pVidPlay)
        t += m_pVidPlay->writeIniSection(I, P);
    return t;
}
