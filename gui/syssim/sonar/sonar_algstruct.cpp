/*
 * Builds the sonar simulation's part of the ini file as text and, for the noise generator, also
 * registers its buffers as signals for the plotter. The classes keep pointers to core structs and
 * read the values when the text is written, so the structs must outlive them. Constructors create
 * child objects for the core parts that exist at that moment; the write methods then walk this
 * tree downwards from TovixAlgstructSyssimSonar, and a child returns its finished text for the
 * parent to append. The parent hands down its prefix and a deeper indent, and the child extends
 * that prefix from its own memory management. Writers set for the whole process can take over the
 * environment and channel sections.
 */
#include "gui/syssim/sonar/sonar_algstruct.h"

#include <cstring>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/sal.h"
#include "core/syssim/sonar/hardware_sim.h"
#include "core/syssim/sonar/noise_gen.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "gui/common/wavreader.h"
#include "gui/syssim/sonar/sonar_chan_algstruct.h"
#include "gui/syssim/sonar/sonar_env_algstruct.h"
#include "gui/syssim/sonar/sonar_ini_lines.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Six significant digits, not six decimals: 1234.5678 becomes "1234.57" and 1234567 becomes
// "1.23457e+06", so digits beyond the sixth do not survive a save.
QString sonarG6(T_FLOAT f)
{
    return QString::number(f, 'g', 6);
}

// One side of the hardware: activation, the two limits and the two current
// values with two decimals.
QString sonarSideText(const tTovixAlgCoreSyssimSonarDryToWet* ps, const tTovixAlgCoreParamTable* psTable,
                 const QString& indent, const QString& prefix, int iEmptyLines)
{
    // The writer is tied to this table and this struct, so the field pointers given to it below
    // must point into ps itself and not to local copies.
    const IniParamWriter w(psTable, ps, sonarExtendedPrefix(prefix, ps->psMemManagement));
    QString text = sonarActivation(w, indent, &ps->bActive) + iniLineBreaks(iEmptyLines);
    const QString J2 = indent + kSonarStep;
    // The limits and the current values are written in this order, each limit before the current
    // value it belongs to. Two decimals mean that 0.126 is saved as 0.13.
    for (const T_FLOAT* pf : {&ps->fMaxPeakVoltage, &ps->fCurrentPeakVoltage, &ps->fMaxGain, &ps->fCurrentGain})
        text += sonarAlignedLine(w, J2, pf, 24, QString::number(*pf, 'f', 2));
    return text + sonarEol();
}

}  // namespace

// ---------------------------------------------------------------- system

QString TovixAlgstructSyssimSonarSys::writeSyssimSonarSysIniSection(const QString& indent, const QString& prefix) const
{
    const tTovixAlgCoreSyssimSonarSystem* ps = m_ps;
    const QString P = sonarExtendedPrefix(prefix, ps->psMemManagement);
    const QString T = indent, J = indent + kSonarStep;
    QString text = T + QStringLiteral("% --- Transmitter and receiver parameters") + sonarEol();
    const char* const apcNames[2] = {ps->ppcFileName[0], ps->ppcFileName[1]};
    char pcCommon[TOVIX_TEXT_SIZE] = "";
    // Stays an empty string unless getCommonPath fills it, so the conversion below has a
    // terminated text in either case.
    getCommonPath(apcNames, pcCommon, 2);
    const QString common = QString::fromUtf8(pcCommon);
    const IniParamWriter w(TovixAlgCoreSyssimSonarSystemTable(), ps, P);
    const int iWidth = 33;  // "Transmitter sensitivity file name"
    // The path is derived afresh from the two file names. In the line written below,
    // ps->pcCommonPath only identifies the parameter, while the text behind it comes from here;
    // the stored path can therefore differ from the saved one.
    const QString quotedCommon = iniQuotedText(common);
    text += T + QStringLiteral("% --- Common file path") + sonarEol();
    text += w.paddedLine(T, ps->pcCommonPath, 1, &quotedCommon) + sonarEol();
    const char* const apcTitles[2] = {"% --- Transmitter sensitivity file name", "% --- Receiver sensitivity file name"};
    // Index 0 is the transmitter and index 1 the receiver, in the titles, in ppcFileName and in
    // ppcSensitivityName alike. As with the common path, the sensitivity name field selects the
    // line, and the value is the full file name made relative to the common path just written. The
    // two belong together: changing how one is derived changes what the other means.
    for (int i = 0; i < 2; ++i)
        text += T + QLatin1String(apcTitles[i]) + sonarEol() +
                sonarAlignedLine(w, T, ps->ppcSensitivityName[i], iWidth,
                                 iniQuotedText(getRelativePath(QString::fromUtf8(apcNames[i]), common))) +
                sonarEol();
    text += T + QStringLiteral("% --- Array parameters") + sonarEol();
    text += J + QStringLiteral("% --- Transmitter parameters") + sonarEol();
    // "Hyd%d Pos X [m]" puts its "=" where "Proj%d Pos X [m]" has it.
    auto positions = [&](const char* pcTitle, T_FLOAT** ppfPos, int iCount, int iBlanks) {
        // With a count of 0 the loop writes nothing, and only the heading of the parameter group
        // remains. The counts must match the rows allocated in the position arrays, because the
        // rows are read without a check.
        for (int i = 0; i < iCount; ++i)
        {
            text += J + QStringLiteral("% --- ") + QLatin1String(pcTitle) + QStringLiteral(" ") + QString::number(i) +
                    sonarEol();
            // Three coordinates per element, in metres with three decimals, so positions are saved
            // to the millimetre: 1.23456 becomes "1.235".
            for (int a = 0; a < 3; ++a)
            {
                const QString value = QString::number(ppfPos[i][a], 'f', 3);
                text += w.paddedLine(J, &ppfPos[i][a], iBlanks, &value);
            }
            text += sonarEol();
        }
    };
    positions("Projector", ps->ppfTxArrayPos, ps->iNumProjectors, 1);
    text += sonarEol() + J + QStringLiteral("% --- Receiver parameters") + sonarEol();
    positions("Hydrophone", ps->ppfRxArrayPos, ps->iNumHydrophones, 2);
    return text + sonarEol();
}

// -------------------------------------------------------------- hardware

QString TovixAlgstructSyssimSonarDryToWet::writeSyssimSonarDryToWetIniSection(const QString& indent,
                                                                              const QString& prefix) const
{
    // Both directions share sonarSideText and differ in their table and in the line breaks after
    // the activation, 1 here and 2 for wet to dry.
    return sonarSideText(m_ps, TovixAlgCoreSyssimSonarDryToWetTable(), indent, prefix, 1);
}

QString TovixAlgstructSyssimSonarWetToDry::writeSyssimSonarWetToDryIniSection(const QString& indent,
                                                                              const QString& prefix) const
{
    return sonarSideText(m_ps, TovixAlgCoreSyssimSonarWetToDryTable(), indent, prefix, 2);
}

TovixAlgstructSyssimSonarHardwareSim::TovixAlgstructSyssimSonarHardwareSim(
    tTovixAlgCoreSyssimSonarHardwareSim* psHardware)
    : m_ps(psHardware)
{
    // Either side may be missing, and the object for it then stays null. The write method tests
    // the objects and not the core pointers, so a side that appears in the core struct after
    // construction is not written.
    if (m_ps->psDryToWet != nullptr)
        m_pDryToWet = std::make_unique<TovixAlgstructSyssimSonarDryToWet>(m_ps->psDryToWet);
    if (m_ps->psWetToDry != nullptr)
        m_pWetToDry = std::make_unique<TovixAlgstructSyssimSonarWetToDry>(m_ps->psWetToDry);
}

// Defaulted here, where the owned types are complete, because unique_ptr needs the complete type
// to delete its object.
TovixAlgstructSyssimSonarHardwareSim::~TovixAlgstructSyssimSonarHardwareSim() = default;

QString TovixAlgstructSyssimSonarHardwareSim::writeSyssimSonarHardwareSimIniSection(const QString& indent,
                                                                                    const QString& prefix) const
{
    const tTovixAlgCoreSyssimSonarHardwareSim* ps = m_ps;
    const QString P = sonarExtendedPrefix(prefix, ps->psMemManagement);
    const IniParamWriter w(TovixAlgCoreSyssimSonarHardwareSimGetType()->ppsTables[0], ps, P);
    QString text = sonarActivation(w, indent, &ps->bActive) + sonarEol();
    const QString I1 = indent + kSonarStep;
    // The mode alone decides which side is written, even when both objects exist. The heading
    // appears also when the chosen side has no object, and a mode that is neither of the two
    // leaves just the activation.
    if (ps->iHardwareSimMode == TOVIX_SONAR_HARDWARE_WET_TO_DRY)
    {
        text += I1 + QStringLiteral("% --- Wet to dry settings") + sonarEol();
        if (m_pWetToDry)
            text += m_pWetToDry->writeSyssimSonarWetToDryIniSection(I1 + kSonarStep, P);
        text += sonarEol();
    }
    else if (ps->iHardwareSimMode == TOVIX_SONAR_HARDWARE_DRY_TO_WET)
    {
        text += I1 + QStringLiteral("% --- Dry to wet settings") + sonarEol();
        if (m_pDryToWet)
            text += m_pDryToWet->writeSyssimSonarDryToWetIniSection(I1 + kSonarStep, P);
        text += sonarEol();
    }
    return text;
}

// ----------------------------------------------------------------- noise

QString TovixAlgstructSyssimSonarNoiseSource::writeSyssimSonarNoiseSourceIniSection(const QString& indent,
                                                                                    const QString& prefix) const
{
    // Sources and the spatial correlation keep their switch first, where both
    // tables find it.
    const IniParamWriter w({TovixAlgCoreSyssimSonarNoiseSourceTable()}, m_pvSource, sonarExtendedPrefix(prefix, m_psMem));
    return sonarActivation(w, indent, m_pbActive) + sonarEol() + sonarEol();
}

TovixAlgstructSyssimSonarNoiseGen::TovixAlgstructSyssimSonarNoiseGen(tTovixAlgCoreSyssimSonarNoiseGen* psNoiseGen)
    : m_ps(psNoiseGen)
{
    tTovixAlgCoreSyssimSonarNoiseGen* ps = m_ps;
    m_pCategory = new TovixPlotterCategory(QStringLiteral("SONAR system simulation noise generation"), nullptr, true,
                                           nullptr);
    // The order shipping, thermal, turbulence, wind is shared by this array, the source pointers,
    // the signal names and descriptions below, and the iObject numbers in the ini writer. A new or
    // moved source has to change in all of them together.
    const T_BOOL abEnabled[4] = {ps->bShippingnoiseEnabled, ps->bThermalnoiseEnabled, ps->bTurbulencenoiseEnabled,
                                 ps->bWindnoiseEnabled};
    tTovixAlgCoreSyssimSonarShippingNoise* const apsSources[4] = {ps->psShippingnoise, ps->psThermalnoise,
                                                                  ps->psTurbulencenoise, ps->psWindnoise};
    // A source gets its writer object only if it is enabled now. When the text is written later,
    // the "enabled" line shows the current flag, but the source's own lines depend on the object
    // made here.
    for (int i = 0; i < 4; ++i)
        if (abEnabled[i] && apsSources[i] != nullptr)
            m_apSources[i] = std::make_unique<TovixAlgstructSyssimSonarNoiseSource>(apsSources[i]);
    // Slot 4 lies behind the four sources, so the loops over 0 to 3 do not touch it.
    if (ps->bSpatialCorrelationEnabled && ps->psSpatialCorrelation != nullptr)
        m_apSources[4] = std::make_unique<TovixAlgstructSyssimSonarNoiseSource>(ps->psSpatialCorrelation);

    struct Signal
    {
        void* pvData;
        const char* pcName;
        const char* pcDescription;
        bool bComplex;
    };
    // The time domain buffer must stay first: the scenarios below take element 0 as the time
    // signal and everything from element 1 on as frequency domain signals.
    std::vector<Signal> aSignals = {
        {ps->ppfNoiseBuffer, "ppfNoiseBuffer", "Superimposed noise buffer", false},
        {ps->ppcNoiseFreq, "ppcNoiseBufferFreq", "Superimposed complex noise buffer freq. domain", true},
    };
    const char* const apcNames[4] = {"ppcComplexShippingnoiseFreq", "ppcComplexThermalnoiseFreq",
                                     "ppcComplexTurbulencenoiseFreq", "ppcComplexWindnoiseFreq"};
    const char* const apcDescriptions[4] = {
        "Compl. shipping noise frequency domain", "Compl. thermal noise frequency domain",
        "Compl. turbulence noise frequency domain", "Compl. wind noise frequency domain"};
    // Unlike the writer objects, signals depend on the source's existence and not on its enable
    // flag, so a disabled source can still be plotted. The list thus holds 2 to 6 signals.
    for (int i = 0; i < 4; ++i)
        if (apsSources[i] != nullptr)
            aSignals.push_back({apsSources[i]->ppcComplexNoiseFreq, apcNames[i], apcDescriptions[i], true});
    for (const Signal& s : aSignals)
    {
        // The first dimension is the hydrophone, the second the bins of a complex signal or the
        // samples of one frame of a real one. With 4 hydrophones, a frameshift of 256 and 257
        // bins, the superimposed time buffer is described as 4 x 256 and its spectrum as 4 x 257.
        // These sizes must agree with the core's buffers, since the signal is described by them
        // and not by the pointer.
        const tTovixAlgCoreSalDim asDims[2] = {
            {TOVIX_SAL_AXIS_CHANNEL, ps->iNumHydrophones},
            {s.bComplex ? TOVIX_SAL_AXIS_SUBBAND : TOVIX_SAL_AXIS_FRAME, s.bComplex ? ps->iNumBins : ps->iFrameshift}};
        // The first signal that cannot be registered ends the constructor: the category then has
        // no scenarios and m_bSignals is not set. The ini text does not depend on this, as the
        // source objects were created before.
        if (TovixAlgCoreSalAddSignal(s.pvData, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                     s.bComplex ? TOVIX_SAL_TYPE_COMPLEX : TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                     s.bComplex ? TOVIX_SAL_DOMAIN_SUBBAND : TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
            return;
    }
    TovixPlotterScenario* pTime =
        new TovixPlotterScenario(QStringLiteral("Time domain noise signals"), m_pCategory, true, nullptr);
    // A scenario finds its signal by memory management and data pointer, so these must be the same
    // pair that was registered above.
    pTime->addSignal(ps->psMemManagement, aSignals[0].pvData);
    TovixPlotterScenario* pFreq =
        new TovixPlotterScenario(QStringLiteral("Frequency domain noise signals"), m_pCategory, true, nullptr);
    for (size_t i = 1; i < aSignals.size(); ++i)
        pFreq->addSignal(ps->psMemManagement, aSignals[i].pvData);
    // Set last, so that a true value means all signals were registered and both scenarios exist.
    m_bSignals = true;
}

TovixAlgstructSyssimSonarNoiseGen::~TovixAlgstructSyssimSonarNoiseGen() = default;

QString TovixAlgstructSyssimSonarNoiseGen::writeSyssimSonarNoiseGenIniSection(const QString& indent,
                                                                              const QString& prefix) const
{
    const tTovixAlgCoreSyssimSonarNoiseGen* ps = m_ps;
    const QString P = sonarExtendedPrefix(prefix, ps->psMemManagement);
    const IniParamWriter w(TovixAlgCoreSyssimSonarNoiseGenGetType()->ppsTables[0], ps, P);
    QString text = sonarActivation(w, indent, &ps->bActive) + sonarEol();
    const QString J = indent + kSonarStep;
    // The gains the module reads per hydrophone, so that a saved file keeps
    // the ones the user set.
    text += J + QStringLiteral("% --- Noise gains of the hydrophones") + sonarEol();
    for (int i = 0; i < ps->iNumHydrophones; ++i)
        text += w.line(J, &ps->pfNoiseGain[i]);
    text += sonarEol();
    // The enables record the switches of the sources; the module does not
    // read them (it switches every source on at init).
    struct Source
    {
        const char* pcHeading;
        const char* pcLine;
        T_BOOL bEnabled;
        int iObject;
    };
    // These lines are put together by hand instead of through the writer. The leading blank
    // separates the prefix from the name, and the names are padded to 24 characters so that the
    // "=" signs stand in one column; a longer name needs all four adjusted.
    const Source sources[] = {
        {"% --- Shipping noise ", " Shippingnoise enabled   = ", ps->bShippingnoiseEnabled, 0},
        {"% --- Thermal noise ", " Thermalnoise enabled    = ", ps->bThermalnoiseEnabled, 1},
        {"% --- Turbulence noise ", " Turbulencenoise enabled = ", ps->bTurbulencenoiseEnabled, 2},
        {"% --- Wind noise ", " Windnoise enabled       = ", ps->bWindnoiseEnabled, 3},
    };
    for (const Source& s : sources)
    {
        text += J + QLatin1String(s.pcHeading) + sonarEol();
        text += J + P + QLatin1String(s.pcLine) + iniBoolText(s.bEnabled != 0) + sonarEol();
        // The heading and the "enabled" line above are written for all four sources, while the
        // nested activation follows just for those that have an object.
        if (m_apSources[s.iObject])
            text += m_apSources[s.iObject]->writeSyssimSonarNoiseSourceIniSection(J + kSonarStep, P);
    }
    return text;
}

// ------------------------------------------------------ sonar simulation

namespace
{

// One slot per section, shared by all sonar objects. Being a static inside the function, the array
// is constructed at the first call, so a writer can be set before any sonar object exists, even
// during static initialization. The index is not checked and must lie below SectionCount.
TovixAlgstructSyssimSonar::SectionWriter& sonarSectionWriter(TovixAlgstructSyssimSonar::Section eSection)
{
    static TovixAlgstructSyssimSonar::SectionWriter s_writers[TovixAlgstructSyssimSonar::SectionCount];
    return s_writers[eSection];
}

}  // namespace

// Replaces an earlier writer of the section and takes effect at the next write, also for objects
// that already exist. Setting an empty writer brings back the built-in text.
void TovixAlgstructSyssimSonar::setSectionWriter(Section eSection, SectionWriter writer)
{
    sonarSectionWriter(eSection) = std::move(writer);
}

// Children depend on the core part's existence alone, not on the enable flags. A part that is
// switched on after construction therefore gets its section at the next write, without rebuilding
// this object.
TovixAlgstructSyssimSonar::TovixAlgstructSyssimSonar(tTovixAlgCoreSyssimSonar* psSonar) : m_ps(psSonar)
{
    tTovixAlgCoreSyssimSonar* ps = m_ps;
    if (ps->psSystem != nullptr)
        m_pSystem = std::make_unique<TovixAlgstructSyssimSonarSys>(ps->psSystem);
    if (ps->psWavreader != nullptr)
        m_pWavreader = std::make_unique<TovixAlgstructCommonWavreader>(ps->psWavreader);
    if (ps->psNoiseGen != nullptr)
        m_pNoiseGen = std::make_unique<TovixAlgstructSyssimSonarNoiseGen>(ps->psNoiseGen);
    if (ps->psHardwareSimDryToWet != nullptr)
        m_pDryToWet = std::make_unique<TovixAlgstructSyssimSonarHardwareSim>(ps->psHardwareSimDryToWet);
    if (ps->psHardwareSimWetToDry != nullptr)
        m_pWetToDry = std::make_unique<TovixAlgstructSyssimSonarHardwareSim>(ps->psHardwareSimWetToDry);
    if (ps->psEnvironment != nullptr)
        m_pEnvironment = std::make_unique<TovixAlgstructSyssimSonarEnv>(ps->psEnvironment);
    if (ps->psChannelSim != nullptr)
        m_pChannelSim = std::make_unique<TovixAlgstructSyssimSonarChanFreqResp>(ps->psChannelSim);
}

// Defaulted here, where the environment and channel headers are included and the unique_ptr
// members can delete complete types.
TovixAlgstructSyssimSonar::~TovixAlgstructSyssimSonar() = default;

QString TovixAlgstructSyssimSonar::writeSyssimSonarIniSection(const QString& indent) const
{
    const tTovixAlgCoreSyssimSonar* ps = m_ps;
    // The top of the prefix chain: it is made from the module's key alone, whereas the children
    // extend the prefix they are given.
    const QString P = sonarModuleKey(ps->psMemManagement);
    const IniParamWriter w(TovixAlgCoreSyssimSonarGetType()->ppsTables[0], ps, P);
    QString T = indent;
    QString text = sonarActivation(w, T, &ps->bActive) + sonarEol();

    T += kSonarStep;
    const int iWidth = 27;  // "Hardware simulation Enabled"
    text += T + QStringLiteral("% --- Enable or disable the internal submodules") + sonarEol();
    // The same flags gate the sections further down, so the saved switches tell which sections can
    // follow. One hardware switch covers both directions.
    for (const T_BOOL* pb : {&ps->bWavereaderEnabled, &ps->bChannelsimulationEnabled, &ps->bNoisegenerationEnabled,
                             &ps->bEnvironmentEnabled, &ps->bHardwaresimulationEnabled, &ps->bSystemEnabled})
        text += sonarAlignedLine(w, T, pb, iWidth, iniBoolText(*pb != 0));
    text += sonarEol();
    text += T + QStringLiteral("% --- Module parameters") + sonarEol();
    for (const T_FLOAT* pf : {&ps->fProcessingBandwidth, &ps->fCenterFrequency, &ps->fBandwidthOffset})
        text += sonarAlignedLine(w, T, pf, iWidth, sonarG6(*pf));
    // The FFT length in use, so that a regenerated file keeps a configured
    // override of the system simulation's.
    text += sonarAlignedLine(w, T, &ps->iFftOrder, iWidth, QString::number(ps->iFftOrder));
    text += sonarEol();

    T += kSonarStep;
    // The body runs only if the condition holds, which lets the lambdas below use their child
    // pointers without testing them again. T is captured by reference and already has its final
    // depth here; changing it between the calls would shift the later sections. A body returns its
    // text and must not append to the outer one itself.
    auto section = [&](bool bWritten, const char* pcTitle, const std::function<QString()>& body) {
        if (bWritten)
            text += iniSectionHeader(T, QLatin1String(pcTitle)) + body();
    };
    section(ps->bHardwaresimulationEnabled && m_pDryToWet, "Hardware settings dry to wet",
            [&] { return m_pDryToWet->writeSyssimSonarHardwareSimIniSection(T, P); });
    section(ps->bHardwaresimulationEnabled && m_pWetToDry, "Hardware settings wet to dry",
            [&] { return m_pWetToDry->writeSyssimSonarHardwareSimIniSection(T, P); });
    // A writer that has been set wins over the built-in object. It receives the core struct, so
    // that pointer must exist in both cases, but m_pEnvironment is needed only when no writer is
    // set.
    section(ps->bEnvironmentEnabled && ps->psEnvironment != nullptr &&
                (sonarSectionWriter(SectionEnvironment) || m_pEnvironment),
            "Environmental settings", [&] {
                return sonarSectionWriter(SectionEnvironment)
                           ? sonarSectionWriter(SectionEnvironment)(ps->psEnvironment, T, P)
                           : m_pEnvironment->writeSyssimSonarEnvIniSection(T, P);
            });
    section(ps->bSystemEnabled && m_pSystem, "System settings",
            [&] { return m_pSystem->writeSyssimSonarSysIniSection(T, P); });
    section(ps->bNoisegenerationEnabled && m_pNoiseGen, "Noise generation",
            [&] { return m_pNoiseGen->writeSyssimSonarNoiseGenIniSection(T, P); });
    section(ps->bWavereaderEnabled && m_pWavreader, "Wavereader",
            [&] { return writeWavreaderIniSection(m_pWavreader.get(), T, P); });
    // Written whether or not the channel section follows, so the text ends with the same line
    // breaks in both cases.
    text += sonarEol();
    // Same choice as for the environment: the writer set for this section first, otherwise the
    // built-in object, and no section at all without a core struct or with the switch off.
    section(ps->bChannelsimulationEnabled && ps->psChannelSim != nullptr &&
                (sonarSectionWriter(SectionChannelSim) || m_pChannelSim),
            "Channel simulation", [&] {
                return sonarSectionWriter(SectionChannelSim)
                           ? sonarSectionWriter(SectionChannelSim)(ps->psChannelSim, T, P)
                           : m_pChannelSim->writeSyssimSonarChanFreqRespIniSection(T, P);
            });
    return text + sonarEol();
}
