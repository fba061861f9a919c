/*
 * Ties each core struct of the MFC sensor model to an INI file and a plot scenario. A constructor
 * registers the object's file, creates a scenario under the given category and offers the block's
 * buffers; the destructor unregisters the file. generateIniText reads the struct afresh, so the
 * text holds the values at the time of the call. The model's object creates those of its blocks
 * and noise generators under its own scenario; blocks have files of their own, while the
 * generators' text is appended to the model's. The structs are not owned and must outlive these
 * objects.
 */
#include "gui/syssim/medical_mfc_algstruct.h"

#include <cmath>

#include "core/common/equalizer_peak.h"
#include "core/syssim/medical_mfc.h"
#include "gui/common/siggen.h"
#include "gui/syssim/medical_me_writer.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

using namespace tovix_me_writer;

namespace
{

// The shortest text (6 to 9 digits) that reads back as the same float, so
// that a saved file reproduces the running value.
QString floatText(float f)
{
    // Nine significant digits identify any finite single-precision value, so the last try needs no
    // check. A float nearest to 13.64003 fails at six digits, which give 13.64, and passes at
    // seven. A NaN compares unequal to everything and so also ends at nine.
    for (int iDigits = 6; iDigits < 9; ++iDigits)
    {
        const QString s = QString::number(static_cast<double>(f), 'g', iDigits);
        if (s.toFloat() == f)
            return s;
    }
    return QString::number(static_cast<double>(f), 'g', 9);
}

// The same for a value the reader takes in dB: the entry's own conversion
// of the text must give the stored float back.
QString dbText(const IniParamWriter& w, const T_FLOAT* pf)
{
    // The stored value is linear, so 1e-9 is written as about -180. Six digits there leave steps
    // of 0.001 dB, roughly 0.012 percent of the value and much coarser than a float, hence the
    // search for more digits.
    const double dDb = 20.0 * std::log10(static_cast<double>(*pf));
    const tTovixAlgCoreParam* psEntry = w.entry(pf);
    // Without a table entry there is no conversion to test against, so the loop is skipped and the
    // twelve digits below are used.
    for (int iDigits = 6; iDigits < 12 && psEntry != nullptr; ++iDigits)
    {
        const QString s = QString::number(dDb, 'g', iDigits);
        // The comparison follows the cast to T_FLOAT because the field has that precision;
        // comparing in double would reject texts that do reproduce the stored value.
        if (static_cast<T_FLOAT>(TovixAlgCoreParamFileToStored(psEntry, s.toDouble(), 0, 0.0f)) == *pf)
            return s;
    }
    return QString::number(dDb, 'g', 12);
}

}  // namespace

// ------------------------------------------------------------- amplifier

TovixAlgstructSyssimMedicalMesimMfcAmp::TovixAlgstructSyssimMedicalMesimMfcAmp(
    tTovixAlgCoreSyssimMedicalMesimMfcAmp* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // The registry is handed this object itself, so the destructor has to take it out again.
    registerIniFile(this, QStringLiteral("               Charge Amplifier "),
                    QStringLiteral("syssim_medical_mesim_mfc_amp.ini"));
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Charge Amplifier"), pParent, true, nullptr);
    offerSignals(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels, pScenario,
                 {{"ppdAmpIn", "Input charge amplifier", ps->ppdAmpIn},
                  {"ppdAmpOut", "Output charge amplifier", ps->ppdAmpOut}});
    if (pScenario != nullptr)
        pScenario->setYLabel(QStringLiteral("Voltage / V"));
}

TovixAlgstructSyssimMedicalMesimMfcAmp::~TovixAlgstructSyssimMedicalMesimMfcAmp()
{
    unregisterIniFile(this);
}

QString TovixAlgstructSyssimMedicalMesimMfcAmp::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalMesimMfcAmp* ps = m_ps;
    const IniParamWriter w = blockWriter(TovixAlgCoreSyssimMedicalMesimMfcAmpGetType(), ps, ps->psMemManagement);
    const QString none;
    QString text = blockFileHead(QStringLiteral("Settings of the charge amplifier module"), w, &ps->bActive);
    text += iniSectionHeader(none, QStringLiteral("Parameters (iAmplifierMode: 1 = hard coded value, else = "
                                                  "C_ME/C_f), capacities in dB (!)"));
    // Mode, gain and both capacities are written whatever the mode is, so a change of mode in the
    // file still finds the other mode's values.
    text += tableLine(w, &ps->iAmplifierMode, QString::number(ps->iAmplifierMode));
    // Gain and capacitances with the digits that give them back: six digits
    // of the dB values moved the computed gain from 13.64003 to 13.6411.
    text += tableLine(w, &ps->fAmplifierGain, floatText(ps->fAmplifierGain));
    text += tableLine(w, &ps->fSensorCapacity, dbText(w, &ps->fSensorCapacity));
    text += tableLine(w, &ps->fAmplifierCapacity, dbText(w, &ps->fAmplifierCapacity));
    return text + kCrLf;
}

// ---------------------------------------------------- mechanical resonance

TovixAlgstructSyssimMedicalMesimMfcRes::TovixAlgstructSyssimMedicalMesimMfcRes(
    tTovixAlgCoreSyssimMedicalMesimMfcRes* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    registerIniFile(this, QStringLiteral("               Mechanical resonance "),
                    QStringLiteral("syssim_medical_mesim_mfc_res.ini"));
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Mechanical resonance"), pParent, true, nullptr);
    offerSignals(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels, pScenario,
                 {{"ppdResIn", "Input mechanical resonance", ps->ppdResIn},
                  {"ppdResOut", "Output mechanical resonance", ps->ppdResOut}});
}

TovixAlgstructSyssimMedicalMesimMfcRes::~TovixAlgstructSyssimMedicalMesimMfcRes()
{
    unregisterIniFile(this);
}

QString TovixAlgstructSyssimMedicalMesimMfcRes::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalMesimMfcRes* ps = m_ps;
    const IniParamWriter w = blockWriter(TovixAlgCoreSyssimMedicalMesimMfcResGetType(), ps, ps->psMemManagement);
    const QString key = moduleKey(ps->psMemManagement);
    QString text = blockFileHead(QStringLiteral("Settings of the mechanical resonance module"), w, &ps->bActive);
    text += resonanceParameters(w, &ps->bLoadResonanceCurve, ps->pcFileResonance);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        // The channel index is joined to the module key without a separator: a key K gives K0, K1
        // and so on.
        const QString k = key + QString::number(i);
        text += keyLine(kIndent, k, QStringLiteral(" fResFrequency = "), num(ps->pfResFrequency[i]));
        text += keyLine(kIndent, k, QStringLiteral(" fBandwidth    = "), num(ps->pfBandwidth[i]));
        text += keyLine(kIndent, k, QStringLiteral(" fGaindB       = "), num(ps->pfGaindB[i]));
        text += keyLine(kIndent, k, QStringLiteral(" fAttenuation  = "), num(ps->pfAttenuation[i])) + kCrLf;
    }
    text += kCrLf;
    // The equaliser's own keys under the module key, from the equaliser
    // (its switch as read; the peaks are set again by the block at init).
    const tTovixAlgCoreCommonEqualizerPeak* psEq = ps->psPeakEqualizer;
    // Without an equaliser the text ends after the channel lines, with no equaliser heading.
    if (psEq == nullptr)
        return text;
    text += iniSectionHeader(kIndent,
                             QStringLiteral("Equalizer peak initialization parameter (get read in by equalizer ini)"));
    const tTovixAlgCoreModuleType* psEqType = TovixAlgCoreCommonEqualizerPeakGetType();
    // All tables of the equaliser's type are written, whereas blockWriter takes only a type's
    // first table.
    for (int t = 0; t < psEqType->iNumTables; ++t)
    {
        const QString lines = iniParamLines(psEqType->ppsTables[t], psEq, key, 40, ps->fSampleRate, ps->iFrameshift);
        // Splitting the returned text lets each line get the indent. Skipping empty parts keeps a
        // trailing line end from turning into a line of blanks; the empty line that closes a table
        // is added after the loop.
        for (const QString& l : lines.split(kCrLf, Qt::SkipEmptyParts))
            text += kIndent + l + kCrLf;
        text += kCrLf;
    }
    return text;
}

// ---------------------------------------------- nonlinear magnetostriction

TovixAlgstructSyssimMedicalMesimMfcNlmagneto::TovixAlgstructSyssimMedicalMesimMfcNlmagneto(
    tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    registerIniFile(this, QStringLiteral("               Nonlinear magnetostriction"),
                    QStringLiteral("syssim_medical_mesim_mfc_nlmagneto.ini"));
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Nonlinear magnetostriction"), pParent, true, nullptr);
    offerSignals(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels, pScenario,
                 {{"ppdNlmagnetoInv", "Input nonlinear magnetostriction", ps->ppdNlmagnetoIn},
                  {"ppdNlmagnetoOut", "Output nonlinear magnetostriction", ps->ppdNlmagnetoOut}});
}

TovixAlgstructSyssimMedicalMesimMfcNlmagneto::~TovixAlgstructSyssimMedicalMesimMfcNlmagneto()
{
    unregisterIniFile(this);
}

QString TovixAlgstructSyssimMedicalMesimMfcNlmagneto::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps = m_ps;
    const IniParamWriter w = blockWriter(TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoGetType(), ps, ps->psMemManagement);
    const QString key = moduleKey(ps->psMemManagement);
    const QString none;
    // The order sets how many lines follow: order n has n + 1 coefficients, signs and nodes per
    // channel, so order 3 writes 12 value lines for each.
    const int n = ps->iPolynomialOrder;
    QString text = blockFileHead(QStringLiteral("Settings of the nonlinear magnetostriction module"), w, &ps->bActive);
    text += iniSectionHeader(none, QStringLiteral("Parameters"));
    text += tableLine(w, &ps->bLoadMagnetostriction, iniBoolText(ps->bLoadMagnetostriction != 0));
    text += tableLine(w, ps->pcFileMagnetostriction, QString::fromLocal8Bit(ps->pcFileMagnetostriction));
    text += tableLine(w, &ps->iPolynomialOrder, QString::number(n)) + kCrLf;
    text += iniSectionHeader(kIndent, QStringLiteral("Default curve data (don't add more points, without adjust "
                                                     "default poly-order in code (!)), (newton coeff. are in dB)"));
    // After a curve file the coefficient rows hold the resampled curve
    // values; they are read back only without one.
    text += newtonCurveSections(key, ps->iNumChannels, n, ps->ppfNewtonCoeff, ps->ppbNewtonCoeffPositive,
                                ps->ppfMagnetostrictionX);
    return text + kCrLf;
}

// ------------------------------------------------------------- the model

TovixAlgstructSyssimMedicalMesimMfc::TovixAlgstructSyssimMedicalMesimMfc(tTovixAlgCoreSyssimMedicalMesimMfc* ps,
                                                                         TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // The model registers its file before the block objects below are created and register theirs.
    registerIniFile(this, QString(12, QLatin1Char(' ')) + QStringLiteral("Magnetic frequency conversion"),
                    QStringLiteral("syssim_medical_mesim_mfc.ini"));
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Magnetic frequency conversion"), pParent, true, nullptr);
    // A block gets an object only when its switch is set and its struct exists; otherwise the
    // pointer stays null and the block registers no file and no signals here. Passing pScenario as
    // the parent puts the block's scenario under the model's.
    if (ps->bNlmagnetoEnabled && ps->psNlmagneto != nullptr)
        m_pNlmagneto = std::make_unique<TovixAlgstructSyssimMedicalMesimMfcNlmagneto>(ps->psNlmagneto, pScenario);
    if (ps->bResEnabled && ps->psRes != nullptr)
        m_pRes = std::make_unique<TovixAlgstructSyssimMedicalMesimMfcRes>(ps->psRes, pScenario);
    if (ps->bAmpEnabled && ps->psAmp != nullptr)
        m_pAmp = std::make_unique<TovixAlgstructSyssimMedicalMesimMfcAmp>(ps->psAmp, pScenario);
    // The generators depend on the struct pointer alone; their enable switches are not tested
    // here. A null struct gives a null object, whose section generateIniText then leaves out.
    m_pNoiseElectronic = generatorObject(ps->psSiggenNoiseElectronic, pScenario);
    m_pNoiseMag = generatorObject(ps->psSiggenNoiseMag, pScenario);
    m_pNoiseStress = generatorObject(ps->psSiggenNoiseStress, pScenario);
    m_pNoiseAmp = generatorObject(ps->psSiggenNoiseAmp, pScenario);
    // These are registered in the model's own memory context, apart from the signals the blocks
    // offer in theirs. The order counts: a null ppdResIn would leave only the two magnetostriction
    // signals, even if the later buffers exist.
    offerSignals(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels, pScenario,
                 {{"ppdNlmagnetoIn", "Input nonlinear magnetostriction", ps->ppdNlmagnetoIn},
                  {"ppdNlmagnetoOut", "Output nonlinear magnetostriction", ps->ppdNlmagnetoOut},
                  {"ppdResIn", "Input mechanical resonance", ps->ppdResIn},
                  {"ppdResOut", "Output mechanical resonance", ps->ppdResOut},
                  {"ppdAmpOutMfc", "Output charge amplifier", ps->ppdAmpOutMfc}});
}

TovixAlgstructSyssimMedicalMesimMfc::~TovixAlgstructSyssimMedicalMesimMfc()
{
    // This body runs before the members are destroyed, so the model's file leaves the registry
    // first and the block objects then unregister their own.
    unregisterIniFile(this);
}

QString TovixAlgstructSyssimMedicalMesimMfc::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalMesimMfc* ps = m_ps;
    const IniParamWriter w(TovixAlgCoreSyssimMedicalMesimMfcGetType()->ppsTables[0], ps, moduleKey(ps->psMemManagement));
    // The switches go by address because the writer needs it to find the key, and the value is
    // read through the same pointer. All seven are written even where no object exists, so a
    // disabled block keeps its line in the file, while a generator's section needs its object.
    return meModelIniText(QStringLiteral("Settings of the magnetic frequency conversion module"), w, &ps->bActive,
                          {&ps->bNlmagnetoEnabled, &ps->bResEnabled, &ps->bAmpEnabled,
                           &ps->bSiggenNoiseElectronicEnabled, &ps->bSiggenNoiseMagEnabled,
                           &ps->bSiggenNoiseStressEnabled, &ps->bSiggenNoiseAmpEnabled},
                          {{m_pNoiseElectronic.get(), "% Noise generator electronic"},
                           {m_pNoiseMag.get(), "% Magnetic noise generator"},
                           {m_pNoiseStress.get(), "% Mechanic noise generator"},
                           {m_pNoiseAmp.get(), "% Amplifier noise generator"}});
}
