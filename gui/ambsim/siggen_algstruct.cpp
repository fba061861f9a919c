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
    const QString P = ambsimSectionPrefix(keyPrefix, ps->psMemManagement);
    const QString I = ambsimSectionIndent(indent);
    const IniParamWriter w(TovixAlgCoreAmbsimSiggenNoisegenGetType()->ppsTables[0], ps, P);
    QString text = iniSectionHeader(indent, QStringLiteral("Noise generation"));
    text += I + QStringLiteral("% --- Module activation") + kCrLf;
    text += ambsimKeyLine(w, I, P, &ps->bActive, 8);
    text += kCrLf;
    return text;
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
    const TovixAlgCoreSalScale eLinOrLog = ps->iTimeSmoothingLinOrLog != 0 ? TOVIX_SAL_SCALE_DB : TOVIX_SAL_SCALE_LINEAR;
    struct Spectrum
    {
        T_FLOAT** ppfData;
        const char* pcName;
        const char* pcDescription;
        int iRows;
        TovixAlgCoreSalScale eScale;
    };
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
        if (TovixAlgCoreSalAddSignal(s.ppfData, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, s.eScale,
                                     TOVIX_SAL_DOMAIN_SUBBAND,
                                     {{TOVIX_SAL_AXIS_LOUDSPEAKER, s.iRows}, {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}) != 0)
            break;
        if (s.iRows > 0 && pScenario->addSignal(ps->psMemManagement, s.ppfData) >= 0)
            ++m_iInScenario;
    }
}

QString TovixAlgstructAmbsimSiggenSubgain::writeIniSection(QString indent, QString keyPrefix) const
{
    const tTovixAlgCoreAmbsimSiggenSubgain* ps = m_psSubgain;
    const QString P = ambsimSectionPrefix(keyPrefix, ps->psMemManagement);
    const QString I = ambsimSectionIndent(indent);
    const IniParamWriter w(TovixAlgCoreAmbsimSiggenSubgainGetType()->ppsTables[0], ps, P);
    auto line = [&](const void* pv, int iWidth) { return ambsimKeyLine(w, I, P, pv, iWidth); };
    auto exact = [&](const T_FLOAT* pf, int iWidth) {
        return ambsimKeyLine(w, I, P, pf, iWidth, ambsimExactValueText(w, pf, ps->fSampleRate, ps->iFrameshift));
    };
    QString text = iniSectionHeader(indent, QStringLiteral("Subband Gain Control"));
    text += I + QStringLiteral("% --- Module activation") + kCrLf;
    text += line(&ps->bActive, 8);
    text += kCrLf;
    text += I + QStringLiteral("% --- Subgain parameters") + kCrLf;
    text += kCrLf;
    text += I + QStringLiteral("% --- Time smoothing") + kCrLf;
    text += line(&ps->bRefTimeSmoothEnabled, 23);
    text += exact(&ps->fSmoothingBetaTime, 23);
    text += I + QStringLiteral("  % --- Exponential smoothing order=1 or order=2") + kCrLf;
    text += line(&ps->iTimeSmoothingOrder, 23);
    text += I + QStringLiteral("% --- Smoothing of the absolute value(0) or of the logarithm(1)") + kCrLf;
    text += line(&ps->iTimeSmoothingLinOrLog, 23);
    text += kCrLf;
    text += I + QStringLiteral("% --- Freq smoothing") + kCrLf;
    text += line(&ps->bRefFreqSmoothEnabled, 24);
    text += exact(&ps->fSmoothingBetaFreqLower, 24);
    text += exact(&ps->fSmoothingBetaFreqUpper, 24);
    text += kCrLf;
    text += line(&ps->iNumCluster, 12);
    text += kCrLf;
    return text;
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
    for (const Signal& s : aSignals)
        if (TovixAlgCoreSalAddSignal(s.ppcData, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_SUBBAND,
                                     {{TOVIX_SAL_AXIS_LOUDSPEAKER, ps->iNumAuxLspOut},
                                      {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}) != 0)
            return;
    if (ps->iNumAuxLspOut > 0)
        for (const Signal& s : aSignals)
            pScenario->addSignal(ps->psMemManagement, s.ppcData);
    m_bSignals = true;
}

TovixAlgstructAmbsimSiggen::~TovixAlgstructAmbsimSiggen() = default;

QString TovixAlgstructAmbsimSiggen::writeIniSection(QString indent, QString keyPrefix) const
{
    const tTovixAlgCoreAmbsimSiggen* ps = m_psSiggen;
    const QString P = ambsimSectionPrefix(keyPrefix, ps->psMemManagement);
    const QString I = ambsimSectionIndent(indent);
    const IniParamWriter w(TovixAlgCoreAmbsimSiggenGetType()->ppsTables[0], ps, P);
    QString text = iniSectionHeader(indent, QStringLiteral("Signal generation"));
    text += I + QStringLiteral("% --- Module activation") + kCrLf;
    text += ambsimKeyLine(w, I, P, &ps->bActive, 8);
    text += kCrLf;
    text += I + QStringLiteral("% --- Enable signal generation submodules") + kCrLf;
    text += ambsimKeyLine(w, I, P, &ps->bNoisegenEnabled, 17);
    text += ambsimKeyLine(w, I, P, &ps->bSubgainEnabled, 17);
    // The selection follows the noise generation; the module reads no key
    // for it, and the line is kept for the file's readers.
    text += I + (P.isEmpty() ? P : P + QLatin1Char(' ')) + QStringLiteral("bSinalselEnabled = ") +
            iniBoolText(ps->bSignalselEnabled != 0) + kCrLf;
    text += kCrLf + kCrLf;
    if (ps->bNoisegenEnabled && m_pNoisegen)
        text += m_pNoisegen->writeIniSection(I, P);
    if (ps->bSubgainEnabled && m_pSubgain)
        text += m_pSubgain->writeIniSection(I, P);
    return text;
}
