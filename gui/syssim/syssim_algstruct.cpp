/*
 * Wraps a running system simulation in objects that offer its signals for plotting and write its
 * settings as ini text. The constructors make one object for each child they find, and the writers
 * later treat an empty pointer as "no section". Which of these sections appear is therefore
 * settled at construction, while the flags and counts are read from the live structs at each call.
 * Every parameter line is requested by the address of its field in the module's struct. The sonar
 * part goes through an interface, so an installed factory can replace the writer used by default.
 */
#include "gui/syssim/syssim_algstruct.h"
#include "gui/syssim/medical_algstruct.h"
#include "ini/ini_line_break.h"

#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/syssim/acoustic.h"
#include "core/syssim/syssim.h"
#include "gui/common/gain_delay.h"
#include "gui/common/limiter.h"
#include "gui/common/sigsel.h"
#include "gui/common/snrest.h"
#include "gui/common/timer.h"
#include "gui/common/wavreader.h"
#include "gui/syssim/sonar/sonar_algstruct.h"
#include "ini/conv_sections.h"
#include "ini/equalizer_sections.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// The sonar simulation's parameter object as the section's writer.
class SonarSection final : public TovixAlgstructSyssimSonarSection
{
public:
    explicit SonarSection(tTovixAlgCoreSyssimSonar* ps) : m_object(ps) {}
    QString writeIniSection(const QString& indent) const override
    {
        return m_object.writeSyssimSonarIniSection(indent);
    }

private:
    TovixAlgstructSyssimSonar m_object;
};

// Created on first use and shared by all instances; it stays empty until setSonarFactory stores
// something.
TovixAlgstructSyssim::SonarFactory& sonarFactory()
{
    static TovixAlgstructSyssim::SonarFactory s_factory;
    return s_factory;
}

// Turns a null child into an empty pointer, which the writers test before they add a section. It
// fits only types built from the struct pointer alone; the others are made by hand with their own
// null check.
template <typename T, typename P>
std::unique_ptr<T> holderOf(P* ps)
{
    return ps != nullptr ? std::make_unique<T>(ps) : nullptr;
}

// Values of the switch and count lines.
QString boolValue(T_BOOL b)
{
    // Any value other than zero counts as true.
    return iniBoolText(b != 0);
}

QString countValue(T_INT n)
{
    // Pads to two characters, so 4 becomes " 4" and 12 stays "12"; a longer number such as 128 is
    // kept whole.
    return QStringLiteral("%1").arg(n, 2);
}

}  // namespace

// ------------------------------------------------- acoustic simulation

TovixAlgstructSyssimAcoustic::TovixAlgstructSyssimAcoustic(tTovixAlgCoreSyssimAcoustic* psAcoustic,
                                                           TovixPlotterCategory* pCategory)
    : m_psAcoustic(psAcoustic)
{
    tTovixAlgCoreSyssimAcoustic* ps = psAcoustic;
    // The convolutions' objects register the selectors' settable values
    // (active flag, gain factors) in each convolution's own context; the
    // five work buffers of the instance are not offered for plotting.
    m_pLimiter = holderOf<TovixAlgstructCommonLimiter>(ps->psLimiter);
    // The register function is given the struct itself, so the null check has to come before the
    // call and not only before storing the result.
    if (ps->psConvLocalNoise != nullptr)
        m_pConvLocalNoise =
            std::make_unique<TovixAlgstructCommonConvDiag>(registerConvDiagPlotSignals(ps->psConvLocalNoise));
    if (ps->psEqualizer != nullptr)
        m_pEqualizer = std::make_unique<TovixAlgstructCommonConvDiag>(registerConvDiagPlotSignals(ps->psEqualizer));
    // Of the children here, only the SNR estimation receives the plot category.
    if (ps->psSnrest != nullptr)
        m_pSnrest = std::make_unique<TovixAlgstructCommonSnrest>(ps->psSnrest, pCategory);
    m_pLocalNoise = holderOf<TovixAlgstructCommonWavreader>(ps->psLocalNoise);
    m_pGainDelayNoise = holderOf<TovixAlgstructCommonGainDelay>(ps->psGainDelayNoise);
    m_pGainDelaySource = holderOf<TovixAlgstructCommonGainDelay>(ps->psGainDelaySource);
    m_pGainDelayLsp = holderOf<TovixAlgstructCommonGainDelay>(ps->psGainDelayLsp);
    if (ps->psConvLsp != nullptr)
        m_pConvLsp = std::make_unique<TovixAlgstructCommonConvMatrix>(registerConvMatrixPlotSignals(ps->psConvLsp));
    if (ps->psConvSource != nullptr)
        m_pConvSource =
            std::make_unique<TovixAlgstructCommonConvMatrix>(registerConvMatrixPlotSignals(ps->psConvSource));
}

// Defaulted in this file because deleting through the unique_ptr members needs their complete
// types.
TovixAlgstructSyssimAcoustic::~TovixAlgstructSyssimAcoustic() = default;

QString TovixAlgstructSyssimAcoustic::writeIniSection(const QString& indent) const
{
    const tTovixAlgCoreSyssimAcoustic* ps = m_psAcoustic;
    // The class serves both the microphone and the headphone simulation, so the key is read from
    // this instance's memory management and passed on to the line writer and to each child
    // section.
    const QString key = QString::fromLatin1(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    const IniParamWriter w(TovixAlgCoreSyssimAcousticGetType()->ppsTables[0], ps, key);
    QString text = indent + QStringLiteral("% --- Module activation") + kCrLf;
    text += w.lineWithValue(indent, &ps->bActive, boolValue(ps->bActive), 0) + kCrLf;

    // Everything below the activation line is indented three spaces deeper than the caller's
    // indent.
    const QString in = indent + QStringLiteral("   ");
    // "=" 32 characters after the key.
    const int iColumn = in.size() + key.size() + 34;
    text += iniSectionHeader(in, QStringLiteral("Enable or disable the internal submodules"));
    // The flags are written in this order. A flag that is not listed here does not reach the file,
    // since nothing else in this method writes one.
    const T_BOOL* apbFlags[] = {&ps->bLocalNoiseEnabled,           &ps->bConvLspEnabled,
                                &ps->bConvLocalSourceEnabled,      &ps->bConvLocalNoiseEnabled,
                                &ps->bGainDelayLspEnabled,         &ps->bGainDelayLocalSourceEnabled,
                                &ps->bGainDelayLocalNoiseEnabled,  &ps->bSnrEstimationEnabled,
                                &ps->bEqualizerEnabled,            &ps->bLimiterEnabled};
    // The column follows the indent and the key so that the lines stay aligned for any instance:
    // with no outer indent and a key of 10 characters it is 3 + 10 + 34 = 47.
    for (const T_BOOL* pb : apbFlags)
        text += w.lineWithValue(in, pb, boolValue(*pb), iColumn);
    text += kCrLf;

    // From here on the child objects decide, not the flags above. A flag that is set while its
    // child is missing gives a flag line but no section, and a child whose flag is off is still
    // written.
    if (m_pLocalNoise)
        text += iniSectionHeader(in, QStringLiteral("Local noise wavreader")) +
                writeWavreaderIniSection(m_pLocalNoise.get(), in, key);
    if (m_pConvLsp)
        text += iniSectionHeader(in, QStringLiteral("Convolution - Loudspeakers")) +
                m_pConvLsp->writeConvMatrixIniSection(in, key);
    if (m_pConvSource)
        text += iniSectionHeader(in, QStringLiteral("Convolution - Local source")) +
                m_pConvSource->writeConvMatrixIniSection(in, key);
    if (m_pConvLocalNoise)
        text += iniSectionHeader(in, QStringLiteral("Convolution - Local noise")) +
                m_pConvLocalNoise->writeConvDiagIniSection(in, key);
    if (m_pGainDelayLsp)
        text += iniSectionHeader(in, QStringLiteral("Gain and delay - Loudspeakers")) +
                m_pGainDelayLsp->writeGainDelayIniSection(in, key);
    if (m_pGainDelaySource)
        text += iniSectionHeader(in, QStringLiteral("Gain and delay - Local source")) +
                m_pGainDelaySource->writeGainDelayIniSection(in, key);
    if (m_pGainDelayNoise)
        text += iniSectionHeader(in, QStringLiteral("Gain and delay - Local noise")) +
                m_pGainDelayNoise->writeGainDelayIniSection(in, key);
    if (m_pSnrest)
        text += iniSectionHeader(in, QStringLiteral("SNR estimation")) +
                writeSnrestIniSection(m_pSnrest.get(), in, key);
    if (m_pEqualizer)
        text += iniSectionHeader(in, QStringLiteral("Equalizer")) + m_pEqualizer->writeConvDiagIniSection(in, key);
    // The limiter's writer takes the key first and the indent second, the reverse of the other
    // children. Both are QStrings, so the compiler would not notice a swap.
    if (m_pLimiter)
        text += iniSectionHeader(in, QStringLiteral("Limiter")) + m_pLimiter->writeLimiterIniSection(key, in);
    return text + kCrLf;
}

// ---------------------------------------------------- system simulation

void TovixAlgstructSyssim::setSonarFactory(SonarFactory factory)
{
    // Has to be called before a TovixAlgstructSyssim is built, because its constructor asks for
    // the factory once and keeps the result.
    sonarFactory() = std::move(factory);
}

TovixAlgstructSyssim::TovixAlgstructSyssim(tTovixAlgCoreSyssim* psSyssim) : m_psSyssim(psSyssim)
{
    tTovixAlgCoreSyssim* ps = psSyssim;
    // Done before anything that can end the constructor early, so the ini text is registered even
    // when adding a plot signal fails. The destructor takes the entry out again.
    registerIniFile(this, QStringLiteral("System simulation"), QStringLiteral("syssim.ini"));
    // Parent of the scenario and of the simulations' categories below, so it must exist before
    // them.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("System simulation"), nullptr, true, nullptr);
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Time signals"), m_pCategory, true, nullptr);

    // The simulations need both their flag and their struct: a struct that exists with its flag
    // off gets no object and so no section.
    if (ps->bSimMicEnabled && ps->psSimMic != nullptr)
        m_pSimMic = std::make_unique<TovixAlgstructSyssimAcoustic>(
            ps->psSimMic,
            new TovixPlotterCategory(QStringLiteral("Simulation (Microphones)"), m_pCategory, true, nullptr));
    if (ps->bSimHpEnabled && ps->psSimHp != nullptr)
        m_pSimHp = std::make_unique<TovixAlgstructSyssimAcoustic>(
            ps->psSimHp,
            new TovixPlotterCategory(QStringLiteral("Simulation (Headphones)"), m_pCategory, true, nullptr));
    if (ps->bSimSonarEnabled && ps->psSimSonar != nullptr)
    {
        TovixPlotterCategory* pSonar =
            new TovixPlotterCategory(QStringLiteral("Sonar system simulation"), m_pCategory, true, nullptr);
        // The factory may be empty or may return null; both cases end in the default writer, so an
        // enabled sonar simulation with a struct always has its section.
        if (sonarFactory())
            m_pSimSonar = sonarFactory()(ps->psSimSonar, pSonar);
        if (!m_pSimSonar)
            m_pSimSonar = std::make_unique<SonarSection>(ps->psSimSonar);
    }
    // The medical simulation writes its own files through its own object.
    if (ps->bSimMedicalEnabled && ps->psSimMedical != nullptr)
        m_pSimMedical = std::make_unique<TovixAlgstructSyssimMedical>(
            ps->psSimMedical, new TovixPlotterCategory(QStringLiteral("Medical simulation"), m_pCategory, true, nullptr));

    // The wave reader and the selectors go by the pointer alone; their enable flags are not
    // consulted.
    m_pWavreader = holderOf<TovixAlgstructCommonWavreader>(ps->psWavreaderLocSource);
    m_pSigselExtLspIn = holderOf<TovixAlgstructCommonSigsel>(ps->psSigselExtLspIn);
    m_pSigselHpOut = holderOf<TovixAlgstructCommonSigsel>(ps->psSigselHpOut);
    m_pSigselHydIn = holderOf<TovixAlgstructCommonSigsel>(ps->psSigselHydIn);
    m_pSigselMedIn = holderOf<TovixAlgstructCommonSigsel>(ps->psSigselMedIn);
    m_pSigselMedOut = holderOf<TovixAlgstructCommonSigsel>(ps->psSigselMedOut);
    m_pSigselMicOut = holderOf<TovixAlgstructCommonSigsel>(ps->psSigselMicOut);
    m_pSigselProjOut = holderOf<TovixAlgstructCommonSigsel>(ps->psSigselProjOut);
    m_pSigselStdAuxLspIn = holderOf<TovixAlgstructCommonSigsel>(ps->psSigselStdAuxLspIn);
    // Unlike the selectors, the equalizer needs its flag as well as its struct.
    if (ps->bLocalSourceEqEnabled && ps->psEqualizerLocSource != nullptr)
        m_pEqualizer = registerEqualizerFirPlotSignals(ps->psEqualizerLocSource);

    // The sonar-rate buffers carry the sonar rate.
    struct Signal
    {
        const char* pcName;
        const char* pcDescription;
        T_FLOAT** ppfData;
        int iRows;
        int iFrameshift;
        T_FLOAT fSampleRate;
    };
    // Each row ties a buffer to the channel count, frame shift and sample rate it is stored with.
    // The two hydrophone rows show why this matters: both have iNumHydInternal channels, but
    // ppfHydInToSrc runs at the sonar frame shift and rate and ppfHydInToSel at the base ones. A
    // row with the wrong pair would describe the buffer with the wrong length and time axis.
    const Signal aSignals[] = {
        {"ppfLspInternal", "Internal loudspeaker signal", ps->ppfLspInternal, ps->iNumLspInternal, ps->iFrameshift,
         ps->fSampleRate},
        {"ppfExtLspInternal", "External loudspeaker signal", ps->ppfLspInInternal, ps->iNumLspInternal,
         ps->iFrameshift, ps->fSampleRate},
        {"ppfLocalSource", "Local source signal", ps->ppfLocalSource, ps->iNumLocalSource, ps->iFrameshift,
         ps->fSampleRate},
        {"ppfMicInternal", "External microphone signal", ps->ppfMicInternal, ps->iNumMicInternal, ps->iFrameshift,
         ps->fSampleRate},
        {"ppfHpInternal", "External headphone signal", ps->ppfHpInternal, ps->iNumHpInternal, ps->iFrameshift,
         ps->fSampleRate},
        {"ppfProjOutToSim", "Projector output (Sim input) signal", ps->ppfProjOutToSim, ps->iNumProjInternal,
         ps->iFrameshiftSonar, ps->fSampleRateSonar},
        {"ppfHydInToSrc", "Hydrophone input (Sim output) signal", ps->ppfHydInToSrc, ps->iNumHydInternal,
         ps->iFrameshiftSonar, ps->fSampleRateSonar},
        {"ppfHydInToSel", "Hydrophone in to signal selection", ps->ppfHydInToSel, ps->iNumHydInternal,
         ps->iFrameshift, ps->fSampleRate},
    };
    for (const Signal& s : aSignals)
    {
        // A path without channels is left out, and the remaining signals still follow.
        if (s.iRows == 0)
            continue;
        // Channels first, samples second, matching the row layout of the buffers: 4 channels with
        // a frame shift of 256 give {4, 256}.
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, s.iRows},
                                               {TOVIX_SAL_AXIS_SAMPLE, s.iFrameshift}};
        // Any result but zero ends the constructor here: signals already added stay, later ones
        // are not offered, and m_bSignals is not set to true. The objects made above are complete
        // by then, so writing the ini text still works.
        if (TovixAlgCoreSalAddSignal(s.ppfData, ps->psMemManagement, s.pcName, s.pcDescription, s.fSampleRate,
                                     s.iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
            return;
        // The scenario refers to the signal by the same memory management and buffer pointer, so
        // it is added only after its registration succeeded.
        pScenario->addSignal(ps->psMemManagement, s.ppfData);
    }
    // Reached only when every signal that has channels was registered.
    m_bSignals = true;
}

TovixAlgstructSyssim::~TovixAlgstructSyssim()
{
    // The registry was given this object's address, so the entry must go before the object does.
    unregisterIniFile(this);
}

QString TovixAlgstructSyssim::generateIniText() const
{
    const tTovixAlgCoreSyssim* ps = m_psSyssim;
    // Built without a module key, unlike the writer of the acoustic simulation, which passes one.
    const IniParamWriter w(TovixAlgCoreSyssimGetType()->ppsTables[0], ps);
    const QString none;
    QString text = iniFileHeader(QStringLiteral("Settings of the system simulation")) + kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Module activation"));
    text += w.lineWithValue(none, &ps->bActive, boolValue(ps->bActive), 27) + kCrLf;

    // These two parameters are written only while the sonar simulation is enabled. The frame
    // lengths and sample rates after them are written in every case.
    if (ps->bSimSonarEnabled)
    {
        text += iniSectionHeader(none, QStringLiteral("Set parameters for internal submodules"));
        text += w.line(none, &ps->iFrameshiftSonarSimulation, 30);
        text += w.line(none, &ps->iFftOrderSonarSimulation, 30) + kCrLf;
    }
    // Written so that a saved file starts the paths as they run.
    text += iniSectionHeader(none, QStringLiteral("Frame lengths and sample rates of the medical and sonar paths"));
    text += w.line(none, &ps->iFrameshiftMedical, 20);
    text += w.line(none, &ps->fSampleRateMedical, 20);
    text += w.line(none, &ps->iFrameshiftSonar, 20);
    text += w.line(none, &ps->fSampleRateSonar, 20) + kCrLf;

    text += iniSectionHeader(none, QStringLiteral("Enable or disable the internal submodules"));
    // A null entry stands for an empty line and splits the list into groups: nine general flags,
    // four for the medical path and five for the sonar path. A new flag belongs inside its group,
    // and the loop must keep testing for null before it reads the value.
    const T_BOOL* const apbFlags[] = {
        &ps->bSigselStdAuxLspInEnabled, &ps->bSigselExtLspInEnabled, &ps->bLocalSourceEnabled,
        &ps->bLocalSourceEqEnabled, &ps->bSimMicEnabled, &ps->bSimHpEnabled, &ps->bSigselMicOutEnabled,
        &ps->bSigselHpOutEnabled, &ps->bTimerEnabled, nullptr, &ps->bSigselMedInEnabled, &ps->bSigselMedOutEnabled,
        &ps->bSrcMedicalEnabled, &ps->bSimMedicalEnabled, nullptr, &ps->bSigselHydInEnabled,
        &ps->bSigselProjOutEnabled, &ps->bSrcSonarEnabled, &ps->bSonarPassthroughEnabled, &ps->bSimSonarEnabled};
    for (const T_BOOL* pb : apbFlags)
        text += pb != nullptr ? w.lineWithValue(none, pb, boolValue(*pb), 27) : kCrLf;
    text += kCrLf + kCrLf;

    text += iniSectionHeader(none, QStringLiteral("Internal channel counts"));
    // The local source count depends on its flag; the counts below are written regardless, a zero
    // as " 0".
    if (ps->bLocalSourceEnabled)
        text += w.lineWithValue(none, &ps->iNumLocalSource, countValue(ps->iNumLocalSource), 18);
    // Null again means an empty line, here after three, two and two counts; the last one separates
    // the list from the first section.
    const T_INT* const apiCounts[] = {&ps->iNumMicInternal,   &ps->iNumLspInternal,    &ps->iNumHpInternal, nullptr,
                                      &ps->iNumMedInInternal, &ps->iNumMedOutInternal, nullptr,
                                      &ps->iNumHydInternal,   &ps->iNumProjInternal,   nullptr};
    for (const T_INT* pi : apiCounts)
        text += pi != nullptr ? w.lineWithValue(none, pi, countValue(*pi), 20) : kCrLf;

    // Appends a title between two rule lines, followed by the body. The body is an argument and so
    // is built before bWritten is looked at, which is why the calls below test their pointer a
    // second time before using it.
    auto section = [&](bool bWritten, const char* pcTitle, const QString& body) {
        if (bWritten)
            text += iniRuleLine(none) + QString::fromLatin1(pcTitle) + kCrLf + iniRuleLine(none) + body;
    };
    // The selector's writer fills a string passed to it instead of returning one. An empty pointer
    // gives an empty body, which section() then drops.
    auto sigsel = [&](const std::unique_ptr<TovixAlgstructCommonSigsel>& p) {
        QString body;
        if (p)
            writeSigselIniSection(p.get(), body, none);
        return body;
    };
    // The order of these calls is the order of the sections in the file.
    section(m_pSigselStdAuxLspIn != nullptr, "% Signal selection for standard/auxiliary loudspeaker input signals",
            sigsel(m_pSigselStdAuxLspIn));
    section(m_pSigselExtLspIn != nullptr, "% Signal selection for external loudspeaker input signals",
            sigsel(m_pSigselExtLspIn));
    section(m_pWavreader != nullptr, "% Local source wavreader",
            m_pWavreader ? writeWavreaderIniSection(m_pWavreader.get(), none, none) : QString());
    section(m_pEqualizer != nullptr, "% Local source equalizer",
            m_pEqualizer ? m_pEqualizer->writeEqualizerFirIniSection(none, none) : QString());
    section(m_pSimMic != nullptr, "% Simulation of microphone signals",
            m_pSimMic ? m_pSimMic->writeIniSection(none) : QString());
    section(m_pSimHp != nullptr, "% Simulation of headphone signals",
            m_pSimHp ? m_pSimHp->writeIniSection(none) : QString());
    section(m_pSigselMicOut != nullptr, "% Signal selection for microphone output signals", sigsel(m_pSigselMicOut));
    section(m_pSigselHpOut != nullptr, "% Signal selection for headphone output signals", sigsel(m_pSigselHpOut));
    // The timer has no object of its own, so its struct is checked at the time of writing and not
    // at construction.
    section(ps->psTimer != nullptr, "% Timer",
            ps->psTimer != nullptr ? writeTimerIniSection(ps->psTimer, none, none) : QString());
    // For the medical path only the two selectors are written here.
    section(m_pSigselMedIn != nullptr, "% Signal selection for medical input signals", sigsel(m_pSigselMedIn));
    section(m_pSigselMedOut != nullptr, "% Signal selection for medical output signals", sigsel(m_pSigselMedOut));
    section(m_pSigselProjOut != nullptr,
            "% Signal selection for sonar system simulation input (i.e. projector output of real system) ",
            sigsel(m_pSigselProjOut));
    // Calls whichever writer the constructor chose, the factory's or the default one, through the
    // same interface.
    section(m_pSimSonar != nullptr, "% Simulation of sonar signals",
            m_pSimSonar ? m_pSimSonar->writeIniSection(none) : QString());
    section(m_pSigselHydIn != nullptr,
            "% Signal selection for sonar system simulation output (i.e. hydrophone input of real system) ",
            sigsel(m_pSigselHydIn));
    return text;
}
