/*
 * Mirrors the modules of the medical simulation as a tree of objects and writes their current
 * settings as ini text. A constructor registers its ini file and creates children for the
 * sub-modules that exist; the destructor removes the registration. The texts are built from the
 * live core structures at the time of the call. Converters, coil, generators, signal selections
 * and filter matrices are written into the text of their owner, whereas the sensor simulation and
 * the ME sensor simulation register files of their own and are not repeated in the owner's text.
 */
#include "gui/syssim/medical_algstruct.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/syssim/medical.h"
#include "gui/common/biquad_matrix.h"
#include "gui/common/nerve_siggen.h"
#include "gui/common/siggen.h"
#include "gui/common/sigsel.h"
#include "gui/common/time_signal.h"
#include "gui/syssim/medical_deltae_algstruct.h"
#include "gui/syssim/medical_mfc_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Sets the sections of embedded sub-modules apart from the owner's own sections, which are written
// without indent.
const QString kMedicalIndent = QStringLiteral("    ");

// A null module gives an empty holder, which the text functions test before they write a section.
// Suits only types built from the module pointer alone; those that also need a plotter category
// are created by hand in the constructors.
template <typename T, typename P>
std::unique_ptr<T> medicalHolder(P* ps)
{
    return ps != nullptr ? std::make_unique<T>(ps) : nullptr;
}

QString medicalModuleKey(const tTovixAlgCoreMemManagement* psMem)
{
    return QString::fromLatin1(TovixAlgCoreMemmanGetModuleKey(psMem));
}

// "    %" and 113 dashes: the rule of a sub-module's banner.
QString medicalBannerRule()
{
    return kMedicalIndent + QStringLiteral("%") + QString(113, QLatin1Char('-')) + kCrLf;
}

QString medicalBanner(const char* pcText)
{
    return medicalBannerRule() + kMedicalIndent + QStringLiteral("% ") + QString::fromLatin1(pcText) + kCrLf + medicalBannerRule();
}

// Key lines of one block, the "=" of all of them in one column: one blank
// after the longest key name.
QString medicalKeyLines(const IniParamWriter& w, std::initializer_list<const void*> elements)
{
    // Two passes: the first finds the longest key, the second pads each key to that length plus
    // one. Keys of 7 and 12 characters get 6 and 1 blanks, so both "=" stand in the same column.
    // The result of entry() is used without a test, so each pointer must be the address of a field
    // listed in the tables given to the writer.
    size_t iLongest = 0;
    for (const void* pv : elements)
        iLongest = std::max(iLongest, std::strlen(w.entry(pv)->pcKey));
    QString text;
    for (const void* pv : elements)
        text += w.paddedLine(QString(), pv, static_cast<int>(iLongest - std::strlen(w.entry(pv)->pcKey)) + 1);
    return text;
}

// Per-channel flags are written as digits, unlike the module's own bActive, which goes through
// iniBoolText().
QString medicalBit(T_BOOL b)
{
    return b != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

// The converter's section under the title of its role.
QString medicalConverterText(const tTovixAlgCoreSyssimMedicalAdc* ps, const char* pcTitle)
{
    const QString key = medicalModuleKey(ps->psMemManagement);
    // Serves both converters: the DAC uses the same structure as the ADC, so this type's tables
    // describe it too.
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreSyssimMedicalAdcGetType();
    // The writer finds an entry by the address of its element, so the lines below pass addresses
    // inside the live structure and not local copies.
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, key);
    QString text = iniSectionHeader(kMedicalIndent, QString::fromLatin1(pcTitle) + QStringLiteral(": ") + key);
    // Passed as the last argument to supply the value's text; the lines without it leave the
    // formatting to the writer.
    const QString active = iniBoolText(ps->bActive != 0);
    text += w.paddedLine(kMedicalIndent, &ps->bActive, 13, &active);
    // Writes six lines for each channel, so 2 channels give 12 lines, and 0 channels leave only
    // the bActive line. The arrays must hold iNumChannels elements.
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        const QString a = medicalBit(ps->pbActive[i]), ac = medicalBit(ps->pbAcCoupling[i]);
        // The blank counts offset the lengths of the field names: pbActive 8 + 10, pbAcCoupling 12
        // + 6 and pfLimitDown 11 + 7 all make 18, which keeps the "=" in one column within the
        // channel lines. A renamed key needs a new count.
        text += w.paddedLine(kMedicalIndent, &ps->pbActive[i], 10, &a);
        text += w.paddedLine(kMedicalIndent, &ps->pbAcCoupling[i], 6, &ac);
        text += w.paddedLine(kMedicalIndent, &ps->pfGain[i], 12);
        text += w.paddedLine(kMedicalIndent, &ps->pfLimitDown[i], 7);
        text += w.paddedLine(kMedicalIndent, &ps->pfLimitUp[i], 9);
        text += w.paddedLine(kMedicalIndent, &ps->piBits[i], 12);
    }
    return text + kCrLf;
}

// A file's head: the standard header and an empty line.
QString medicalFileHead(const char* pcTitle)
{
    return iniFileHeader(QString::fromLatin1(pcTitle)) + kCrLf;
}

// Returns an empty string for an empty holder; otherwise the section is written into the string
// passed by reference.
QString medicalSigselText(const std::unique_ptr<TovixAlgstructCommonSigsel>& p)
{
    QString body;
    if (p)
        writeSigselIniSection(p.get(), body, kMedicalIndent);
    return body;
}

}  // namespace

// --------------------------------------------------- converters and coil

QString TovixAlgstructSyssimMedicalAdc::generateIniText() const
{
    return medicalConverterText(m_psAdc, "Analog digital converter");
}

QString TovixAlgstructSyssimMedicalDac::generateIniText() const
{
    // Only the title tells this section from the ADC's; the lines come from the same function.
    return medicalConverterText(m_psDac, "Digital analog converter");
}

// Same layout and blank counts as the converters, but a channel has only its switch and its gain.
QString TovixAlgstructSyssimMedicalCoil::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalCoil* ps = m_psCoil;
    const QString key = medicalModuleKey(ps->psMemManagement);
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreSyssimMedicalCoilGetType();
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, key);
    QString text = iniSectionHeader(kMedicalIndent, QStringLiteral("Coil: ") + key);
    const QString active = iniBoolText(ps->bActive != 0);
    text += w.paddedLine(kMedicalIndent, &ps->bActive, 13, &active);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        const QString a = medicalBit(ps->pbActive[i]);
        text += w.paddedLine(kMedicalIndent, &ps->pbActive[i], 10, &a);
        text += w.paddedLine(kMedicalIndent, &ps->pfGain[i], 12);
    }
    return text + kCrLf;
}

// --------------------------------------------------- ME sensor simulation

TovixAlgstructSyssimMedicalMesim::TovixAlgstructSyssimMedicalMesim(tTovixAlgCoreSyssimMedicalMesim* psMesim,
                                                                   TovixPlotterCategory* pParent)
    : m_psMesim(psMesim)
{
    // The leading blanks belong to the title and show the nesting: 3 for the medical simulation, 6
    // for the sensor simulation and 9 here.
    registerIniFile(this, QStringLiteral("         Magnetoelectric simulation"),
                    QStringLiteral("syssim_medical_mesim.ini"));
    // Comes before the children, because the two sensor models below are handed this category. It
    // depends on bActive at construction; switching the module on later does not create it.
    if (psMesim->bActive)
        m_pCategory = new TovixPlotterCategory(QStringLiteral("ME sensor simulation"), pParent, true, nullptr);
    m_pSigselIn = medicalHolder<TovixAlgstructCommonSigsel>(psMesim->psSigSelMeSimIn);
    if (psMesim->psDeltae != nullptr)
        m_pDeltae = std::make_unique<TovixAlgstructSyssimMedicalMesimDeltae>(psMesim->psDeltae, m_pCategory);
    if (psMesim->psMfc != nullptr)
        m_pMfc = std::make_unique<TovixAlgstructSyssimMedicalMesimMfc>(psMesim->psMfc, m_pCategory);
    m_pSigselOut = medicalHolder<TovixAlgstructCommonSigsel>(psMesim->psSigSelMeSimOut);
}

TovixAlgstructSyssimMedicalMesim::~TovixAlgstructSyssimMedicalMesim()
{
    // The registration was made with this object's address, which must not stay in the registry
    // after the object is gone.
    unregisterIniFile(this);
}

QString TovixAlgstructSyssimMedicalMesim::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalMesim* ps = m_psMesim;
    const IniParamWriter w(TovixAlgCoreSyssimMedicalMesimGetType()->ppsTables[0], ps,
                           medicalModuleKey(ps->psMemManagement));
    const QString none;
    QString text = medicalFileHead("Settings of the me simulation");
    text += iniSectionHeader(none, QStringLiteral("Module activation")) + medicalKeyLines(w, {&ps->bActive}) + kCrLf;
    // This module writes no parameters, but the heading is kept so that the file has the same
    // three sections as the others.
    text += iniSectionHeader(none, QStringLiteral("Parameters")) + kCrLf;
    // Only the switches of the two sensor models are written here; their own settings do not go
    // into this text.
    text += iniSectionHeader(none, QStringLiteral("Submodules")) +
            medicalKeyLines(w, {&ps->bMfcEnabled, &ps->bDeltaeEnabled, &ps->bSigSelMeSimInEnabled,
                             &ps->bSigSelMeSimOutEnabled}) +
            kCrLf;
    if (m_pSigselIn)
        text += medicalBanner("Signal selection Magnetic in") + medicalSigselText(m_pSigselIn);
    // Outside the test above, so the blank line is there whether or not the input selection
    // exists.
    text += kCrLf;
    if (m_pSigselOut)
        text += medicalBanner("Signal selection Me simulation out") + medicalSigselText(m_pSigselOut);
    return text;
}

// ------------------------------------------------------ sensor simulation

TovixAlgstructSyssimMedicalSensim::TovixAlgstructSyssimMedicalSensim(tTovixAlgCoreSyssimMedicalSensim* psSensim,
                                                                     TovixPlotterCategory* pParent)
    : m_psSensim(psSensim)
{
    registerIniFile(this, QStringLiteral("      Sensor simulation"), QStringLiteral("syssim_medical_sensim.ini"));
    if (psSensim->bActive)
        m_pCategory = new TovixPlotterCategory(QStringLiteral("Sensor simulation"), pParent, true, nullptr);
    m_pSigselIn = medicalHolder<TovixAlgstructCommonSigsel>(psSensim->psSigSelSenSimIn);
    m_pMagn = medicalHolder<TovixAlgstructCommonBiquadMatrix>(psSensim->psBiquadMatrixMagnCoupling);
    // Built by hand and not with medicalHolder(), because the child also takes the category under
    // which it creates its own.
    if (psSensim->psMeSim != nullptr)
        m_pMesim = std::make_unique<TovixAlgstructSyssimMedicalMesim>(psSensim->psMeSim, m_pCategory);
    m_pMech = medicalHolder<TovixAlgstructCommonBiquadMatrix>(psSensim->psBiquadMatrixMechCoupling);
    m_pElec = medicalHolder<TovixAlgstructCommonBiquadMatrix>(psSensim->psBiquadMatrixElecCoupling);
    m_pSigselOut = medicalHolder<TovixAlgstructCommonSigsel>(psSensim->psSigSelSenSimOut);
}

TovixAlgstructSyssimMedicalSensim::~TovixAlgstructSyssimMedicalSensim()
{
    unregisterIniFile(this);
}

QString TovixAlgstructSyssimMedicalSensim::generateIniText() const
{
    const tTovixAlgCoreSyssimMedicalSensim* ps = m_psSensim;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreSyssimMedicalSensimGetType();
    // The keys written below are looked up in all four tables of the type together.
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1], psType->ppsTables[2], psType->ppsTables[3]},
                           ps, medicalModuleKey(ps->psMemManagement));
    const QString none;
    QString text = medicalFileHead("Settings of the sensor simulation");
    text += iniSectionHeader(none, QStringLiteral("Module activation")) + medicalKeyLines(w, {&ps->bActive}) + kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Parameters"));
    text += QStringLiteral("% --- Default parameters for biquad matrices ") + kCrLf;
    // Each coupling is a block of its own, so the "=" column is worked out separately for
    // magnetic, mechanic and electric coupling.
    text += medicalKeyLines(w, {&ps->iNumBiquadsMagnCoupling, &ps->eBiquadMatrixFilterTypeMagnCoupling,
                             &ps->fCutOffLowMagnCoupling, &ps->fCutOffHighMagnCoupling}) +
            kCrLf;
    text += medicalKeyLines(w, {&ps->iNumBiquadsMechCoupling, &ps->eBiquadMatrixFilterTypeMechCoupling,
                             &ps->fCutOffLowMechCoupling, &ps->fCutOffHighMechCoupling}) +
            kCrLf;
    text += medicalKeyLines(w, {&ps->iNumBiquadsElecCoupling, &ps->eBiquadMatrixFilterTypeElecCoupling,
                             &ps->fCutOffLowElecCoupling, &ps->fCutOffHighElecCoupling}) +
            kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Submodules")) +
            medicalKeyLines(w, {&ps->bMeSimEnabled, &ps->bFluxSimEnabled, &ps->bMiSimEnabled,
                             &ps->bBiquadMatrixMagnEnabled, &ps->bBiquadMatrixMechEnabled,
                             &ps->bBiquadMatrixElecEnabled, &ps->bSigSelSenSimInEnabled,
                             &ps->bSigSelSenSimOutEnabled}) +
            kCrLf;
    // Writes banner and matrix section when the matrix exists, and the blank line in either case,
    // which keeps the spacing the same for every combination of matrices.
    auto matrix = [&](const std::unique_ptr<TovixAlgstructCommonBiquadMatrix>& p, const char* pcBanner) {
        if (p)
            text += medicalBanner(pcBanner) + p->writeBiquadMatrixIniSection(kMedicalIndent, true, true);
        text += kCrLf;
    };
    matrix(m_pMagn, "Biquad filter matrix - magnetic coupling");
    matrix(m_pMech, "Biquad filter matrix - mechanic coupling");
    matrix(m_pElec, "Biquad filter matrix - electric coupling");
    // The selections come after the matrices in the text, although the input selection is created
    // first in the constructor.
    if (m_pSigselIn)
        text += medicalBanner("Signal selection sensor simulation in") + medicalSigselText(m_pSigselIn);
    text += kCrLf;
    if (m_pSigselOut)
        text += medicalBanner("Signal selection sensor simulation out") + medicalSigselText(m_pSigselOut);
    return text;
}

// ----------------------------------------------------- medical simulation

TovixAlgstructSyssimMedical::TovixAlgstructSyssimMedical(tTovixAlgCoreSyssimMedical* psMedical,
                                                         TovixPlotterCategory* pParent)
    : m_psMedical(psMedical)
{
    tTovixAlgCoreSyssimMedical* ps = psMedical;
    registerIniFile(this, QStringLiteral("   Medical system simulation"), QStringLiteral("syssim_medical.ini"));
    // Both generators carry the module name "Signalgenerator": each gets a
    // category of its own, so their plots can be told apart.
    if (ps->psSiggenMEDesired != nullptr)
        m_pSiggenDesired = std::make_unique<TovixAlgstructCommonSiggen>(
            ps->psSiggenMEDesired, new TovixPlotterCategory(QStringLiteral("Desired field"), pParent, true, nullptr));
    m_pNerve = medicalHolder<TovixAlgstructCommonNerveSiggen>(ps->psNerveSignalGenerator);
    if (ps->psSiggenMechNoise != nullptr)
        m_pSiggenMechNoise = std::make_unique<TovixAlgstructCommonSiggen>(
            ps->psSiggenMechNoise, new TovixPlotterCategory(QStringLiteral("Mechanical noise"), pParent, true, nullptr));
    // Gets the parent category directly, since the sensor simulation creates its own category
    // below it when it is active.
    if (ps->psSenSim != nullptr)
        m_pSensim = std::make_unique<TovixAlgstructSyssimMedicalSensim>(ps->psSenSim, pParent);
    m_pAdc = medicalHolder<TovixAlgstructSyssimMedicalAdc>(ps->psAdc);
    m_pDac = medicalHolder<TovixAlgstructSyssimMedicalDac>(ps->psDac);
    m_pCoil = medicalHolder<TovixAlgstructSyssimMedicalCoil>(ps->psCoil);
    m_pSigselIn = medicalHolder<TovixAlgstructCommonSigsel>(ps->psSigselMeIn);
    m_pSigselOut = medicalHolder<TovixAlgstructCommonSigsel>(ps->psSigselMeOut);

    // Collects the signals registered by the loop below into one scenario.
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Medical simulation"), pParent, true, nullptr);
    const int nME = ps->iNumMeSensors;
    // Each array is paired with its own row count: four signals have one row per ME sensor, the
    // trigger has iNumTriggerChannels rows and the nerve signal iNumSensors. A wrong pairing would
    // describe rows that the array does not have.
    const tTovixTimeSignal aSignals[] = {
        {ps->ppfAdditionalB, "ppfAdditionalB", "Additonal B", nME},
        {ps->ppfTrigger, "ppfTrigger", "Nerve triggersignal", ps->iNumTriggerChannels},
        {ps->ppfNerveSignal, "ppfNerveSignal", "Nerve Signal", ps->iNumSensors},
        {ps->ppfDesiredB, "ppfDesiredB", "Desired B", nME},
        {ps->ppfReadOutVoltage, "ppfReadOutVoltage", "Readout voltage", nME},
        {ps->ppfMeasured, "ppfMeasured", "Simulated sensor signals", nME},
    };
    for (const tTovixTimeSignal& s : aSignals)
    {
        // The ME-sized signals exist only with ME sensors; the nerve signal
        // is registered whatever its count (an empty array has no rows to
        // show, so it is left out as well).
        if (s.iRows <= 0)
            continue;
        // The first failure ends the constructor. If the third signal fails, the first two stay
        // registered and in the scenario, but m_bSignals is not set.
        if (tovixAddTimeSignal(s, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift) != 0)
            return;
        // Only after the registration succeeded. The scenario identifies the signal by memory
        // management and data pointer, not by its name.
        if (pScenario != nullptr)
            pScenario->addSignal(ps->psMemManagement, s.ppfData);
    }
    // Reached only when no registration failed; signals skipped for lack of rows do not count as
    // failures.
    m_bSignals = true;
}

TovixAlgstructSyssimMedical::~TovixAlgstructSyssimMedical()
{
    unregisterIniFile(this);
}

QString TovixAlgstructSyssimMedical::generateIniText() const
{
    const tTovixAlgCoreSyssimMedical* ps = m_psMedical;
    const IniParamWriter w(TovixAlgCoreSyssimMedicalGetType()->ppsTables[0], ps, medicalModuleKey(ps->psMemManagement));
    const QString none;
    QString text = medicalFileHead("Settings of the medical system simulation");
    text += iniSectionHeader(none, QStringLiteral("Module activation")) + medicalKeyLines(w, {&ps->bActive}) + kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Parameters")) +
            medicalKeyLines(w, {&ps->iNumDeltaeSensors, &ps->iNumMfcSensors, &ps->iNumMISensors, &ps->iNumFluxSensors}) +
            kCrLf;
    // bSenSimEnabled is written here, while the settings of the sensor simulation go into
    // syssim_medical_sensim.ini.
    text += iniSectionHeader(none, QStringLiteral("Submodules")) +
            medicalKeyLines(w, {&ps->bMeDesiredSignalsEnabled, &ps->bMechNoiseSignalsEnabled, &ps->bSigselMeInEnabled,
                             &ps->bSigselMeOutEnabled, &ps->bDacEnabled, &ps->bAdcEnabled, &ps->bCoilEnabled,
                             &ps->bSenSimEnabled, &ps->bNervSignalsEnabled}) +
            kCrLf;
    if (m_pSiggenDesired)
        text += medicalBanner("Desired signal generation") + m_pSiggenDesired->generateIniText();
    // The blank lines between the generator and selection sections do not depend on the sections
    // themselves, so a missing generator leaves only its blank line.
    text += kCrLf;
    if (m_pNerve)
        text += medicalBanner("Nerve signal generation") + m_pNerve->generateIniText();
    text += kCrLf;
    if (m_pSiggenMechNoise)
        text += medicalBanner("Mechanic noise signal generation") + m_pSiggenMechNoise->generateIniText();
    text += kCrLf;
    if (m_pSigselIn)
        text += medicalBanner("Signal selection ME in") + medicalSigselText(m_pSigselIn);
    text += kCrLf;
    if (m_pSigselOut)
        text += medicalBanner("Signal selection ME out") + medicalSigselText(m_pSigselOut);
    // Converters and coil need no separate blank line, as their texts already end with one. A part
    // that does not exist therefore leaves no trace here.
    if (m_pAdc)
        text += medicalBanner("Analog digital converter") + m_pAdc->generateIniText();
    if (m_pDac)
        text += medicalBanner("Digital analog converter") + m_pDac->generateIniText();
    if (m_pCoil)
        text += medicalBanner("Coil") + m_pCoil->generateIniText();
    return text;
}
