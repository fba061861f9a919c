/*
 * Connects the live modules of the delta-E sensor simulation to their ini files and to the
 * plotter. On construction an object registers its file, opens a plot scenario and offers the
 * module's buffers; on destruction it withdraws the registration. Saving runs the other way:
 * generateIniText reads the module's current fields and renders them as text, so values changed at
 * run time reach the file. The model's object nests the scenarios of its block objects under its
 * own. No object owns its module, so a module must live as long as text can still be requested.
 */
#include "gui/syssim/medical_deltae_algstruct.h"

#include <cmath>

#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/syssim/medical_deltae.h"
#include "gui/common/siggen.h"
#include "gui/syssim/medical_me_writer.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

using namespace tovix_me_writer;

// ------------------------------------------------------------- amplifier

TovixAlgstructSyssimMedicalMesimDeltaeAmp::TovixAlgstructSyssimMedicalMesimDeltaeAmp(
    tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // The initializer list has already set m_ps when this call hands out the object, so a later
    // request for text finds its module. The leading blanks indent the title deeper than the
    // model's own, which has 12.
    registerIniFile(this, QStringLiteral("               Charge Amplifier "),
                    QStringLiteral("syssim_medical_mesim_deltae_amp.ini"));
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Charge Amplifier"), pParent, true, nullptr);
    // The buffer pointers are read once, in this call. The module must have allocated its buffers
    // before this object is made, and a buffer allocated anew later would not be the one offered
    // here.
    offerSignals(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels, pScenario,
                 {{"ppdAmpIn", "Input charge amplifier", ps->ppdAmpIn},
                  {"ppdAmpOut", "Output charge amplifier", ps->ppdAmpOut}});
}

TovixAlgstructSyssimMedicalMesimDeltaeAmp::~TovixAlgstructSyssimMedicalMesimDeltaeAmp()
{
    // Withdraws the object while it is still complete, so that the registration does not outlast
    // it. The module behind m_ps is left untouched.
    unregisterIniFile(this);
}

// Builds the text in file order: head with the module's switch, section title, one entry per
// parameter, closing line break. The values are read from the module during the call and nothing
// is cached.
QString TovixAlgstructSyssimMedicalMesimDeltaeAmp::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* ps = m_ps;
    // Type description, instance and memory management go in together and must belong to the same
    // block; the type of another block would describe a different structure.
    const IniParamWriter w = blockWriter(TovixAlgCoreSyssimMedicalMesimDeltaeAmpGetType(), ps, ps->psMemManagement);
    const QString none;
    QString text = blockFileHead(QStringLiteral("Settings of the charge amplifier module"), w, &ps->bActive);
    text += iniSectionHeader(none, QStringLiteral("Parameters (iAmplifierMode: 1 = hard coded value, else = "
                                                  "1/(2*pi*f_res*C_f), capacity in dB (!)"));
    // Each call passes a field's address and, separately, its text. Nothing ties the two together,
    // so both must name the same field.
    text += tableLine(w, &ps->iAmplifierMode, QString::number(ps->iAmplifierMode));
    text += tableLine(w, &ps->fAmplifierGain, num(ps->fAmplifierGain));
    // Unlike the gain, the capacity is stored linear but written in dB: 1e-9 becomes 20 *
    // log10(1e-9) = -180. Whatever reads the entry has to apply the inverse, 10^(-180/20). The
    // value must be above 0, since the logarithm has no finite result otherwise.
    text += tableLine(w, &ps->fAmplifierCapacity, num(20.0 * std::log10(static_cast<double>(ps->fAmplifierCapacity))));
    return text + kCrLf;
}

// --------------------------------------------- inverse magnetostriction

TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto::TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto(
    tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    registerIniFile(this, QStringLiteral("               Inverse magnetostriction"),
                    QStringLiteral("syssim_medical_mesim_deltae_invmagneto.ini"));
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Inverse magnetostriction"), pParent, true, nullptr);
    offerSignals(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels, pScenario,
                 {{"ppdInvmagnetoIn", "Input inverse magnetostriction", ps->ppdInvmagnetoIn},
                  {"ppdInvmagnetoOut", "Output inverse magnetostriction", ps->ppdInvmagnetoOut}});
}

TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto::~TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto()
{
    unregisterIniFile(this);
}

// Besides the table parameters this writes arrays with one element per channel. Those go out
// through keyLine, with the channel number in the key, and the curve data follows from a helper.
QString TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* ps = m_ps;
    const IniParamWriter w = blockWriter(TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoGetType(), ps, ps->psMemManagement);
    const QString key = moduleKey(ps->psMemManagement);
    const QString none;
    // The one local copy feeds both the written order and the curve sections below, so the two
    // agree within a file.
    const int n = ps->iPolynomialOrder;
    QString text = blockFileHead(QStringLiteral("Settings of the inverse magnetostriction module"), w, &ps->bActive);
    text += iniSectionHeader(none, QStringLiteral("Parameters"));
    text += tableLine(w, &ps->bLoadMagnetostriction, iniBoolText(ps->bLoadMagnetostriction != 0));
    // The configured curve file, so that saving keeps the user's choice.
    text += tableLine(w, ps->pcFileMagnetostriction, QString::fromLocal8Bit(ps->pcFileMagnetostriction));
    text += tableLine(w, &ps->iPolynomialOrder, QString::number(n));
    // The additional line break sets the parameters apart from the curve data that follows.
    text += tableLine(w, &ps->fThresholdBias, num(ps->fThresholdBias)) + kCrLf;
    text += iniSectionHeader(kIndent, QStringLiteral("Default curve data (don't add more points or change values, "
                                                     "without adjust default poly-order in code, newton coeff. are "
                                                     "in dB)"));
    const int R = ps->iNumChannels;
    for (int i = 0; i < R; ++i)
    {
        // The channel number is appended directly to the module key, counting from 0: three
        // channels give the suffixes 0, 1 and 2. With no channels the loop writes nothing.
        const QString k = key + QString::number(i);
        // The operation point is narrowed to float before formatting, so the file carries about
        // seven significant digits and not the full precision of the live value.
        text += keyLine(kIndent, k, QStringLiteral(" OperationPointB    = "),
                        num(static_cast<float>(ps->pdOperationPointTesla[i])));
        text += keyLine(kIndent, k, QStringLiteral(" OperationPointFreq = "),
                        num(static_cast<float>(ps->pdOperationPointFreq[i])));
        text += keyLine(kIndent, k, QStringLiteral(" OperationPointBIdx = "), QString::number(ps->piOperationPointBIdx[i]));
        text += kCrLf;
    }
    // The helper gets R and n as the bounds of the arrays, so the coefficients, the sign flags and
    // the curve positions must be laid out for that many channels and that order.
    text += newtonCurveSections(key, R, n, ps->pfPolynomialCoeff, ps->ppbNewtonCoeffPositive,
                                ps->ppfMagnetostrictionX);
    return text + kCrLf;
}

// --------------------------------------------------------------- lowpass

TovixAlgstructSyssimMedicalMesimDeltaeLp::TovixAlgstructSyssimMedicalMesimDeltaeLp(
    tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    registerIniFile(this, QStringLiteral("               Lowpass "), QStringLiteral("syssim_medical_mesim_deltae_lp.ini"));
    // This is the one scenario here that sets its own Y label, because the lowpass works on the
    // magnetic field in tesla.
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Lowpass"), pParent, true, nullptr);
    if (pScenario != nullptr)
        pScenario->setYLabel(QStringLiteral("Magnetic field / T"));
    offerSignals(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels, pScenario,
                 {{"ppdLpIn", "Input lowpass", ps->ppdLpIn}, {"ppdLpOut", "Output lowpass", ps->ppdLpOut}});
}

TovixAlgstructSyssimMedicalMesimDeltaeLp::~TovixAlgstructSyssimMedicalMesimDeltaeLp()
{
    unregisterIniFile(this);
}

// Apart from the switch only the cut-off frequency is written. Filter coefficients do not appear
// in the file.
QString TovixAlgstructSyssimMedicalMesimDeltaeLp::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps = m_ps;
    const IniParamWriter w = blockWriter(TovixAlgCoreSyssimMedicalMesimDeltaeLpGetType(), ps, ps->psMemManagement);
    const QString none;
    QString text = blockFileHead(QStringLiteral("Settings of the delta E lowpass module"), w, &ps->bActive);
    text += iniSectionHeader(none, QStringLiteral("Parameters"));
    text += tableLine(w, &ps->fFc, num(ps->fFc));
    return text + kCrLf;
}

// -------------------------------------------------- mechanical resonance

TovixAlgstructSyssimMedicalMesimDeltaeMechRes::TovixAlgstructSyssimMedicalMesimDeltaeMechRes(
    tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    registerIniFile(this, QStringLiteral("               Mechanic resonance "),
                    QStringLiteral("syssim_medical_mesim_deltae_mres.ini"));
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Mechanical resonance"), pParent, true, nullptr);
    offerSignals(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels, pScenario,
                 {{"ppdMechResIn", "Input mechanical resonance", ps->ppdMechResIn},
                  {"ppdMechResOut", "Output mechanical resonance", ps->ppdMechResOut}});
}

TovixAlgstructSyssimMedicalMesimDeltaeMechRes::~TovixAlgstructSyssimMedicalMesimDeltaeMechRes()
{
    unregisterIniFile(this);
}

// The "Parameters" section has no entries of its own; the settings follow in the indented section,
// one pair of lines per channel.
QString TovixAlgstructSyssimMedicalMesimDeltaeMechRes::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* ps = m_ps;
    const IniParamWriter w = blockWriter(TovixAlgCoreSyssimMedicalMesimDeltaeMechResGetType(), ps, ps->psMemManagement);
    const QString key = moduleKey(ps->psMemManagement);
    const QString none;
    QString text = blockFileHead(QStringLiteral("Settings of the mechanic resonance module"), w, &ps->bActive);
    text += iniSectionHeader(none, QStringLiteral("Parameters"));
    text += iniSectionHeader(kIndent, QStringLiteral("Default resonance curve data (every channel)"));
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        const QString k = key + QString::number(i);
        // Bandwidth and gain are written as stored. The gain is already held in dB, so converting
        // it here as the amplifier does with its capacity would apply the logarithm twice.
        text += keyLine(kIndent, k, QStringLiteral(" fBandwidth    = "), num(ps->pfBandwidth[i]));
        text += keyLine(kIndent, k, QStringLiteral(" fGaindB       = "), num(ps->pfGaindB[i])) + kCrLf;
    }
    return text + kCrLf;
}

// ------------------------------------------------------ resonance curve

TovixAlgstructSyssimMedicalMesimDeltaeRes::TovixAlgstructSyssimMedicalMesimDeltaeRes(
    tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    registerIniFile(this, QStringLiteral("               Resonance "),
                    QStringLiteral("syssim_medical_mesim_deltae_res.ini"));
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Resonance"), pParent, true, nullptr);
    offerSignals(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels, pScenario,
                 {{"ppdElecIn", "Input voltage", ps->ppdElecIn},
                  {"ppdFreqIn", "Input frequency", ps->ppdFreqIn},
                  {"ppdResOut", "Output resonance", ps->ppdResOut}});
}

TovixAlgstructSyssimMedicalMesimDeltaeRes::~TovixAlgstructSyssimMedicalMesimDeltaeRes()
{
    unregisterIniFile(this);
}

// The curve-file switch and name come first, then six lines per channel. The peak values are read
// from the live arrays, whichever source filled them.
QString TovixAlgstructSyssimMedicalMesimDeltaeRes::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps = m_ps;
    const IniParamWriter w = blockWriter(TovixAlgCoreSyssimMedicalMesimDeltaeResGetType(), ps, ps->psMemManagement);
    const QString key = moduleKey(ps->psMemManagement);
    QString text = blockFileHead(QStringLiteral("Settings of the resonance module"), w, &ps->bActive);
    text += resonanceParameters(w, &ps->bLoadResonanceCurve, ps->pcFileResonance);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        const QString k = key + QString::number(i);
        // In both two-element arrays index 0 is the Bp peak and index 1 the Br peak. The resonance
        // tab reads them in the same order, so swapping one place would exchange the peaks between
        // file and display. The bandwidth is a single value shared by both peaks.
        text += keyLine(kIndent, k, QStringLiteral(" fResFrequencyBp = "), num(ps->ppfResFrequency[i][0]));
        text += keyLine(kIndent, k, QStringLiteral(" fResFrequencyBr = "), num(ps->ppfResFrequency[i][1]));
        text += keyLine(kIndent, k, QStringLiteral(" fBandwidth      = "), num(ps->pfBandwidth[i]));
        text += keyLine(kIndent, k, QStringLiteral(" fGaindBBp       = "), num(ps->ppfGaindB[i][0]));
        text += keyLine(kIndent, k, QStringLiteral(" fGaindBBr       = "), num(ps->ppfGaindB[i][1]));
        // The attenuation is linear in the module and in dB in the file, as the trailing text
        // tells the reader. The logarithm takes the absolute value: 0.001 gives -60, and so does
        // -0.001. It needs a value other than 0 to give a finite number.
        text += keyLine(kIndent, k, QStringLiteral(" fAttenuation    = "),
                        num(20.0 * std::log10(std::fabs(static_cast<double>(ps->pfAttenuation[i])))) +
                            QStringLiteral("      % in dB (!)"));
        text += kCrLf;
    }
    return text + kCrLf;
}

// ------------------------------------------------------------- the model

TovixAlgstructSyssimMedicalMesimDeltae::TovixAlgstructSyssimMedicalMesimDeltae(
    tTovixAlgCoreSyssimMedicalMesimDeltae* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // 0x0394 is the Greek capital delta, given by code point so that the source stays plain ASCII.
    // The model registers before its blocks do, as their objects are made further down.
    registerIniFile(this, QString(12, QLatin1Char(' ')) + QChar(0x0394) + QStringLiteral(" E"),
                    QStringLiteral("syssim_medical_mesim_deltae.ini"));
    // Must exist before the block objects, because each receives it as the parent category for its
    // own scenario.
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Delta E"), pParent, true, nullptr);
    // A block object needs both the enable flag and the module. If either is absent the pointer
    // stays null, the block's file is not registered, and the matching accessor returns null,
    // which callers have to expect. The flag is tested only here, so enabling a block later does
    // not create its object.
    if (ps->bLpEnabled && ps->psLp != nullptr)
        m_pLp = std::make_unique<TovixAlgstructSyssimMedicalMesimDeltaeLp>(ps->psLp, pScenario);
    if (ps->bInvmagnetoEnabled && ps->psInvmagneto != nullptr)
        m_pInvmagneto = std::make_unique<TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto>(ps->psInvmagneto, pScenario);
    if (ps->bResEnabled && ps->psRes != nullptr)
        m_pRes = std::make_unique<TovixAlgstructSyssimMedicalMesimDeltaeRes>(ps->psRes, pScenario);
    if (ps->bMechResEnabled && ps->psMechRes != nullptr)
        m_pMechRes = std::make_unique<TovixAlgstructSyssimMedicalMesimDeltaeMechRes>(ps->psMechRes, pScenario);
    if (ps->bAmpEnabled && ps->psAmp != nullptr)
        m_pAmp = std::make_unique<TovixAlgstructSyssimMedicalMesimDeltaeAmp>(ps->psAmp, pScenario);
    // The generators are passed on without a test of their enable flags at this point. The results
    // are kept as members because generateIniText needs them for the generator sections.
    m_pNoiseElectronic = generatorObject(ps->psSiggenNoiseElectronic, pScenario);
    m_pNoiseMag = generatorObject(ps->psSiggenNoiseMag, pScenario);
    m_pNoiseAmp = generatorObject(ps->psSiggenNoiseAmp, pScenario);
    // These are the signals at the model's own stage boundaries. The blocks have already offered
    // theirs in their own scenarios, so a stage can be compared from both sides.
    offerSignals(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels, pScenario,
                 {{"ppdLpIn", "Input lowpass", ps->ppdLpIn},
                  {"ppdInvmagnetoIn", "Input inverse magnetostriction", ps->ppdInvmagnetoIn},
                  {"ppdInvmagnetoOut", "Output inverse magnetostriction", ps->ppdInvmagnetoOut},
                  {"ppdResIn", "Input resonance", ps->ppdResIn},
                  {"ppdResOut", "Output resonance", ps->ppdResOut},
                  {"ppdAmpOutDeltaE", "Output charge amplifier", ps->ppdAmpOutDeltaE}});
}

TovixAlgstructSyssimMedicalMesimDeltae::~TovixAlgstructSyssimMedicalMesimDeltae()
{
    // The body runs before the members are destroyed: the model withdraws itself first, then the
    // block objects go and withdraw their own files.
    unregisterIniFile(this);
}

// Writes the model's own file only, meaning its switches and the noise generators. The settings of
// the blocks are left to the files of their objects.
QString TovixAlgstructSyssimMedicalMesimDeltae::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalMesimDeltae* ps = m_ps;
    // The writer is built directly from the type's first parameter table and the module key,
    // without the blockWriter helper that the blocks use.
    const IniParamWriter w(TovixAlgCoreSyssimMedicalMesimDeltaeGetType()->ppsTables[0], ps,
                           moduleKey(ps->psMemManagement));
    // The flags and the generator sections are two separate lists in different order: the magnetic
    // noise stands before the electronic noise in the first and after it in the second. They must
    // not be matched by index.
    return meModelIniText(QStringLiteral("Settings of the delta E module"), w, &ps->bActive,
                          {&ps->bLpEnabled, &ps->bInvmagnetoEnabled, &ps->bResEnabled, &ps->bMechResEnabled,
                           &ps->bAmpEnabled, &ps->bSiggenNoiseMagEnabled, &ps->bSiggenNoiseElectronicEnabled,
                           &ps->bSiggenNoiseAmpEnabled},
                          {{m_pNoiseElectronic.get(), "% Noise generator electronic"},
                           {m_pNoiseMag.get(), "% Magnetic noise generator"},
                           {m_pNoiseAmp.get(), "% Amplifier noise generator"}});
}
