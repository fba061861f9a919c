/*
 * Ties the signal generation records to the plotter and to the ini text. The top object's
 * constructor creates a plot category, then builds the noise and gain objects for the parts that
 * are both enabled and present; the gain object hangs its own category below the one it is given.
 * Spectra are first registered and then put into a scenario. Writing runs the same way down: the
 * top section comes first and appends those of its sub-objects, passing on its indent and prefix.
 * The records are held by pointer, so the text shows their values at the time of the call.
 */
#include "gui/ambsim/siggen_algstruct.h"

#include "core/ambsim/siggen.h"
#include "core/runtime/sal.h"
#include "gui/ambsim/ambsim_section.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

// ------------------------------------------------------ noise generation

QString TovixAlgstructAmbsimSiggenNoisegen::writeIniSection(QString indent, QString keyPrefix) const
{
    const tTovixAlgCoreAmbsimSiggenNoisegen* ps = m_psNoisegen;
    // The section gets no further line after construction, so its text is just what these
    // arguments give, and the object can be const, unlike in the other writers here.
    const AmbsimSection s(indent, keyPrefix, ps->psMemManagement,
                          TovixAlgCoreAmbsimSiggenNoisegenGetType()->ppsTables[0], ps,
                          QStringLiteral("Noise generation"), &ps->bActive, 8);
    return s.text();
}

// ------------------------------------------------------------ subband gain

TovixAlgstructAmbsimSiggenSubgain::TovixAlgstructAmbsimSiggenSubgain(tTovixAlgCoreAmbsimSiggenSubgain* psSubgain,
                                                                     TovixPlotterCategory* pParent)
    : m_psSubgain(psSubgain)
{
    tTovixAlgCoreAmbsimSiggenSubgain* ps = psSubgain;
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Subgain"), pParent, true, nullptr);
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Power Spectra"), pCategory, true, nullptr);
    // The scale follows the domain of the time smoothing: a non-zero switch marks the averaged and
    // the time smoothed spectrum as dB, zero as linear. It is chosen once, at registration; the
    // other two spectra are linear in either case.
    const TovixAlgCoreSalScale eLinOrLog = ps->iTimeSmoothingLinOrLog != 0 ? TOVIX_SAL_SCALE_DB : TOVIX_SAL_SCALE_LINEAR;
    struct Spectrum
    {
        T_FLOAT** ppfData;
        const char* pcName;
        const char* pcDescription;
        int iRows;
        TovixAlgCoreSalScale eScale;
    };
    // The row count is loudspeaker outputs for the first spectrum and clusters for the other
    // three, although the loop registers all of them on the loudspeaker axis.
    const Spectrum aSpectra[] = {
        {ps->ppfRefAbs, "ppfRefAbs", "Reference signal", ps->iNumAuxLspOut, TOVIX_SAL_SCALE_LINEAR},
        {ps->pfRefAver, "ppfRefAver", "Average reference signal", ps->iNumCluster, eLinOrLog},
        {ps->ppfRefTimeSmoothSecond, "ppfRefTimeSmoothSecond", "Time smoothed reference signal", ps->iNumCluster,
         eLinOrLog},
        {ps->ppfRefFreqSmooth, "ppfRefFreqSmooth", "Frequency smoothed reference signal", ps->iNumCluster,
         TOVIX_SAL_SCALE_LINEAR},
    };
    for (const Spectrum& s : aSpectra)
    {
        // A failed registration ends the loop: the spectra after it are neither registered nor
        // plotted, while those before it stay.
        if (TovixAlgCoreSalAddSignal(s.ppfData, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, s.eScale,
                                     TOVIX_SAL_DOMAIN_SUBBAND,
                                     {{TOVIX_SAL_AXIS_LOUDSPEAKER, s.iRows}, {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}) != 0)
            break;
        // Counts only what the scenario accepted. With 0 loudspeaker outputs and 3 clusters, the
        // first spectrum is registered but not plotted, and the count reaches 3 if the rest
        // succeed.
        if (s.iRows > 0 && pScenario->addSignal(ps->psMemManagement, s.ppfData) >= 0)
            ++m_iInScenario;
    }
}

QString TovixAlgstructAmbsimSiggenSubgain::writeIniSection(QString indent, QString keyPrefix) const
{
    const tTovixAlgCoreAmbsimSiggenSubgain* ps = m_psSubgain;
    AmbsimSection s(indent, keyPrefix, ps->psMemManagement, TovixAlgCoreAmbsimSiggenSubgainGetType()->ppsTables[0], ps,
                    QStringLiteral("Subband Gain Control"), &ps->bActive, 8, ps->fSampleRate, ps->iFrameshift);
    s.comment(QStringLiteral("% --- Subgain parameters"));
    s.empty();
    // The section takes addresses of fields in the record it was built with, not names or values,
    // so a local copy of a field would not do.
    s.timeSmoothing(&ps->bRefTimeSmoothEnabled, &ps->fSmoothingBetaTime, &ps->iTimeSmoothingOrder,
                    &ps->iTimeSmoothingLinOrLog);
    s.empty();
    s.comment(QStringLiteral("% --- Freq smoothing"));
    s.key(&ps->bRefFreqSmoothEnabled, 24);
    s.key(&ps->fSmoothingBetaFreqLower, 24);
    s.key(&ps->fSmoothingBetaFreqUpper, 24);
    s.empty();
    s.key(&ps->iNumCluster, 12);
    s.empty();
    return s.text();
}

// ------------------------------------------------------- signal generation

TovixAlgstructAmbsimSiggen::TovixAlgstructAmbsimSiggen(tTovixAlgCoreAmbsimSiggen* psSiggen,
                                                       TovixPlotterCategory* pParent)
    : m_psSiggen(psSiggen)
{
    tTovixAlgCoreAmbsimSiggen* ps = psSiggen;
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("Signal generation"), pParent, true, nullptr);
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), pCategory, true, nullptr);
    if (ps->bNoisegenEnabled && ps->psNoisegen != nullptr)
        m_pNoisegen = std::make_unique<TovixAlgstructAmbsimSiggenNoisegen>(ps->psNoisegen);
    // The gain object registers its spectra here, before this object's own signals, so they stay
    // even if a registration below fails.
    if (ps->bSubgainEnabled && ps->psSubgain != nullptr)
        m_pSubgain = std::make_unique<TovixAlgstructAmbsimSiggenSubgain>(ps->psSubgain, pCategory);
    struct Signal
    {
        tTovixAlgCoreComplex** ppcData;
        const char* pcName;
        const char* pcDescription;
    };
    const Signal aSignals[2] = {{ps->ppcNoise, "ppcNoise", "Noise"},
                                {ps->ppcSubgain, "ppcSubgain", "Subband gain adapted"}};
    // Both spectra must be registered before either is plotted. A failure leaves the constructor
    // early with m_bSignals still false; the category, the scenario without signals and the
    // sub-objects remain.
    for (const Signal& s : aSignals)
        if (TovixAlgCoreSalAddSignal(s.ppcData, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_SUBBAND,
                                     {{TOVIX_SAL_AXIS_LOUDSPEAKER, ps->iNumAuxLspOut},
                                      {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}) != 0)
            return;
    // Without loudspeaker outputs there are no rows to draw, but the registration counts as done,
    // so signalsRegistered() still returns true.
    if (ps->iNumAuxLspOut > 0)
        for (const Signal& s : aSignals)
            pScenario->addSignal(ps->psMemManagement, s.ppcData);
    m_bSignals = true;
}

// Frees the two sub-objects. The record is not owned and the plotter nodes are not kept as
// members, so neither is deleted here.
TovixAlgstructAmbsimSiggen::~TovixAlgstructAmbsimSiggen() = default;

QString TovixAlgstructAmbsimSiggen::writeIniSection(QString indent, QString keyPrefix) const
{
    const tTovixAlgCoreAmbsimSiggen* ps = m_psSiggen;
    AmbsimSection s(indent, keyPrefix, ps->psMemManagement, TovixAlgCoreAmbsimSiggenGetType()->ppsTables[0], ps,
                    QStringLiteral("Signal generation"), &ps->bActive, 8);
    s.comment(QStringLiteral("% --- Enable signal generation submodules"));
    s.key(&ps->bNoisegenEnabled, 17);
    s.key(&ps->bSubgainEnabled, 17);
    // The selection follows the noise generation: the module reads no key
    // for it.
    s.unreadKey(TovixAlgCoreAmbsimSiggenShownTable(), ps, &ps->bSignalselEnabled,
                iniBoolText(ps->bSignalselEnabled != 0));
    s.empty();
    s.empty();
    // The flag is read now, but the object dates from construction. A part switched off since then
    // is left out; a part switched on since then has no object and gets no section, though its
    // flag is written above.
    if (ps->bNoisegenEnabled && m_pNoisegen)
        s.append(m_pNoisegen->writeIniSection(s.indent(), s.prefix()));
    if (ps->bSubgainEnabled && m_pSubgain)
        s.append(m_pSubgain->writeIniSection(s.indent(), s.prefix()));
    return s.text();
}
