/*
 * Makes the noise reduction and its cancellation, suppression and control stages visible in the
 * plotter and writes their settings as nested ini sections. The parent object registers its own
 * spectra first and then creates an object for each stage that is enabled and present; the
 * suppression's plot depends on this order, because it finds the parent's spectra by name. For the
 * ini text the parent writes its switches and then puts each existing child's text under a
 * heading. The structs are borrowed, and values are read from them at the time of the call.
 */
#include "gui/medsigpro/mesigpro_noisered_algstruct.h"

#include "core/medsigpro/mesigpro_noisered.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "gui/medsigpro/mesigpro_noisered_control_algstruct.h"
#include "gui/medsigpro/mesigpro_page_parts.h"
#include "ini/ini_line_break.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Plot kind of the subband scenarios and the dB display mode.
const int kNoiseredSubbandPlot = 6;
const int kNoiseredDb = 2;

QString noiseredModuleKey(const tTovixAlgCoreMemManagement* psMem)
{
    // A null key becomes an empty string, so the callers can use its length without a check.
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psMem);
    return QString::fromUtf8(pcKey != nullptr ? pcKey : "");
}

// indent, the module key, the key's name padded to iWidth (with the index
// of an array element after the padding and iIndexGap blanks behind it),
// "= ", the value.
QString noiseredLine(const IniParamWriter& w, const QString& indent, const QString& moduleKey, const void* pv,
                     int iWidth, int iIndex = -1, int iIndexGap = 1)
{
    // The writer's key is the module key, one separator and the name; cutting size + 1 characters
    // leaves the name alone.
    QString name = w.key(pv).mid(moduleKey.size() + 1);
    QString index;
    // The name of an array element ends in its index. These digits are cut off and put back behind
    // the padding, so "name3" at width 8 becomes "name", four blanks, "3", the gap. The index
    // passed must be the element's own, because chop removes as many characters as it has digits,
    // two for index 12.
    if (iIndex >= 0)
    {
        index = QString::number(iIndex);
        name.chop(index.size());
        index += QString(iIndexGap, QLatin1Char(' '));
    }
    // leftJustified pads but does not shorten, so a scalar name of iWidth or more characters runs
    // straight into the "=".
    return indent + moduleKey + QLatin1Char(' ') + name.leftJustified(iWidth, QLatin1Char(' ')) + index +
           QStringLiteral("= ") + w.value(pv) + kCrLf;
}

// The three-line heading of a child's section.
QString noiseredHeading(const QString& title)
{
    const QString I11(11, QLatin1Char(' '));
    // The rule is 11 blanks, "%" and 105 dashes, 117 characters in all. The title gets no "%"
    // here, so the callers bring their own.
    const QString rule = I11 + QStringLiteral("%") + QString(105, QLatin1Char('-')) + kCrLf;
    return rule + I11 + title + kCrLf + rule;
}

// The upper edge of the bins in use.
float noiseredVisibleLength(float fSampleRate, int iNumSubbands, int iFftSize)
{
    // Half the sample rate belongs to all iFftSize / 2 + 1 bins, and the bins in use take their
    // share of it: 3 of the 9 bins of an FFT size of 16 at 48000 Hz reach up to 8000 Hz. A size of
    // zero gives 0.
    return iFftSize > 0 ? fSampleRate * 0.5f * float(iNumSubbands) / float(iFftSize / 2 + 1) : 0.0f;
}

}  // namespace

// ------------------------------------------------------ cancellation

TovixAlgstructMedsigproMesigproSigproNoiseredNoisecan::TovixAlgstructMedsigproMesigproSigproNoiseredNoisecan(
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* psCan, TovixPlotterCategory* pParent)
    : m_psCan(psCan)
{
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* ps = psCan;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int M = ps->iNumMe, R = ps->iNumRef, K = ps->iNumSubbands;
    // The adaptive filters' buffers under the names the plotter knows for a
    // filter matrix, then the instability marks.
    const tTovixAlgCoreSalDim asFilters[] = {{TOVIX_SAL_AXIS_CHANNEL_OUT, M},
                                             {TOVIX_SAL_AXIS_CHANNEL_IN, R},
                                             {TOVIX_SAL_AXIS_LAG, ps->iFilterOrder},
                                             {TOVIX_SAL_AXIS_SUBBAND, K}};
    // The same two sizes appear under different axis kinds: M counts output channels for the
    // filter's signals but ME sensors for the instability marks, and R counts the input channels.
    const tTovixAlgCoreSalDim asOut[] = {{TOVIX_SAL_AXIS_CHANNEL_OUT, M}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asIn[] = {{TOVIX_SAL_AXIS_CHANNEL_IN, R}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asMe[] = {{TOVIX_SAL_AXIS_ME_SENSOR, M}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const TovixAlgCoreSalScale L = TOVIX_SAL_SCALE_LINEAR;
    // Each entry's dimension count has to equal the length of the array beside it: four for the
    // filter matrix, two for the others. Some registered names differ from the field names, such
    // as "pppfInputSignalNorm" for ppfPower.
    const MesigproSignal aSignals[] = {
        {ps->ppppcW, "ppppcFilterMatrix", "Filter matrix", TOVIX_SAL_TYPE_COMPLEX, 4, asFilters, L},
        {ps->ppcY, "ppcFilteredSignalMatrix", "Filtered signal matrix", TOVIX_SAL_TYPE_COMPLEX, 2, asOut, L},
        {ps->ppcE, "ppcErrorSignalMatrix", "Error signal matrix", TOVIX_SAL_TYPE_COMPLEX, 2, asOut, L},
        {ps->ppfPower, "pppfInputSignalNorm", "Input signal norm matrix", TOVIX_SAL_TYPE_FLOAT, 2, asIn, L},
        {ps->ppiInstaCheckActive, "ppiInstaCheckActive", "Instability check active", TOVIX_SAL_TYPE_INT, 2, asMe, L},
    };
    m_iRegistered = mesigproRegisterSignals(aSignals, int(sizeof aSignals / sizeof aSignals[0]), psMem,
                                            ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_DOMAIN_FREQUENCY);
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Noise cancellation"), pParent, true, nullptr);
    m_pScenario->setPlotSetting(kNoiseredSubbandPlot);
    // The buffers have different element types, so they are passed as plain addresses. The plotter
    // looks them up among the registered signals, which is why registration comes before this.
    for (void* pv : {static_cast<void*>(ps->ppiInstaCheckActive), static_cast<void*>(ps->ppfPower),
                     static_cast<void*>(ps->ppcY), static_cast<void*>(ps->ppppcW), static_cast<void*>(ps->ppcE)})
        m_pScenario->addSignal(psMem, pv);
    // Ends the frequency axis at the last bin in use, so that no empty range is drawn above it.
    m_pScenario->setXLengthFrequency(noiseredVisibleLength(ps->fSampleRate, K, ps->iFftSize));
}

QString TovixAlgstructMedsigproMesigproSigproNoiseredNoisecan::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* ps = m_psCan;
    const QString K = noiseredModuleKey(ps->psMemManagement);
    const IniParamWriter w(TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanGetType()->ppsTables[0], ps, K,
                           ps->fSampleRate, ps->iFrameshift);
    const QString I11(11, QLatin1Char(' '));
    // Width of the scalar keys' names and of the first channel group's.
    const int kWidth = 23;
    // Without an index the "=" stands right after the padded name, 23 characters behind the module
    // key and its blank. The added kCrLf leaves an empty line after the switch.
    QString text = noiseredLine(w, I11, K, &ps->bActive, kWidth) + kCrLf;
    text += noiseredLine(w, I11, K, &ps->iFilterOrder, kWidth);
    text += noiseredLine(w, I11, K, &ps->iSubbandsCarrier, kWidth);
    text += noiseredLine(w, I11, K, &ps->fMaxStepsize, kWidth);
    // Read by the init like every other key, so written too (it was lost
    // at the next start).
    text += noiseredLine(w, I11, K, &ps->fSmoothingTime, kWidth);
    const int M = ps->iNumMe;
    // The first group goes sensor by sensor with three keys each, the later groups key by key.
    // With M sensors the text has 10 + 7 * M lines, empty ones included, so 24 for two sensors.
    for (int i = 0; i < M; ++i)
    {
        text += noiseredLine(w, I11, K, &ps->pbInstabilityCheck[i], kWidth, i);
        text += noiseredLine(w, I11, K, &ps->pfInstabilityTolerance[i], kWidth, i);
        text += noiseredLine(w, I11, K, &ps->pfForgottennessFactor[i], kWidth, i);
    }
    text += kCrLf;
    // Each group has its own width. Here a one-digit index follows at 19 and the "=" at 21.
    for (int i = 0; i < M; ++i)
        text += noiseredLine(w, I11, K, &ps->pbJustDifference[i], 19, i);
    text += kCrLf;
    // The narrow width of 15 is made up for by six blanks behind the index, which puts the "=" at
    // 15 + 1 + 6 = 22.
    for (int i = 0; i < M; ++i)
        text += noiseredLine(w, I11, K, &ps->pbNoAdaption[i], 15, i, 6);
    text += kCrLf;
    for (int i = 0; i < M; ++i)
        text += noiseredLine(w, I11, K, &ps->pbStepsizeEstActive[i], 20, i);
    text += kCrLf;
    for (int i = 0; i < M; ++i)
        text += noiseredLine(w, I11, K, &ps->pbWeightFilterOutput[i], 21, i);
    // Ends after the last key line without an empty one; the parent adds that itself.
    return text;
}

// ------------------------------------------------------ suppression

TovixAlgstructMedsigproMesigproSigproNoiseredNoisesupp::TovixAlgstructMedsigproMesigproSigproNoiseredNoisesupp(
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* psSupp, TovixPlotterCategory* pParent)
{
    // The struct is used only during construction and not kept, since generateIniText needs
    // nothing from it.
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* ps = psSupp;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumMe}, {TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbands}};
    // The result is not evaluated; the scenario is built either way.
    TovixAlgCoreSalAddSignal(ps->ppfAttFactor, psMem, "ppfAttFactor", "Attentuation factors", ps->fSampleRate,
                             ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                             TOVIX_SAL_DOMAIN_FREQUENCY, asDims);
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Noise suppression"), pParent, true, nullptr);
    m_pScenario->setPlotSetting(kNoiseredSubbandPlot);
    m_pScenario->addSignal(psMem, ps->ppfAttFactor);
    // The three magnitudes belong to the noise reduction and are registered with the parent's
    // memory management, so they are looked up there by name. That works only because the parent
    // registers them before it creates this object.
    tTovixAlgCoreMemManagement* psParentMem = TovixAlgCoreMemmanGetParent(psMem);
    for (const char* pcName : {"ppfNoiseMag", "ppfMagMe", "ppfFilterOutMag"})
        m_pScenario->addSignalByName(psParentMem, pcName);
    // Runs over the signals the scenario really holds, so the dB display also applies to the
    // attenuation factors.
    for (int s = 0; s < m_pScenario->getNumSignals(); ++s)
        m_pScenario->setSignalDisplayMode(s, kNoiseredDb);
}

QString TovixAlgstructMedsigproMesigproSigproNoiseredNoisesupp::generateIniText() const
{
    // Empty, so the parent's section for this stage consists of the heading and an empty line.
    return QString();
}

// ------------------------------------------------------ noise reduction

TovixAlgstructMedsigproMesigproSigproNoisered::TovixAlgstructMedsigproMesigproSigproNoisered(
    tTovixAlgCoreMedsigproMesigproSigproNoisered* psNoisered, TovixPlotterCategory* pParent)
    : m_psNoisered(psNoisered)
{
    tTovixAlgCoreMedsigproMesigproSigproNoisered* ps = psNoisered;
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Noise reduction"), pParent, true, nullptr);
    const int M = ps->iNumMe, R = ps->iNumRef, K = ps->iNumSubbands;
    const tTovixAlgCoreSalDim asMe[] = {{TOVIX_SAL_AXIS_ME_SENSOR, M}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asPath[] = {
        {TOVIX_SAL_AXIS_ME_SENSOR, M}, {TOVIX_SAL_AXIS_REFERENCE, R}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const TovixAlgCoreSalDataType F = TOVIX_SAL_TYPE_FLOAT;
    const MesigproSignal aSignals[] = {
        {ps->ppfFilterOutMag, "ppfFilterOutMag", "Cancellation filter output", F, 2, asMe, TOVIX_SAL_SCALE_LINEAR},
        {ps->ppfNoiseMag, "ppfNoiseMag", "Estimated noise spectrum", F, 2, asMe, TOVIX_SAL_SCALE_LINEAR},
        {ps->ppfMagMe, "ppfMagMe", "Estimaned spectrum of ME sensor", F, 2, asMe, TOVIX_SAL_SCALE_LINEAR},
        {ps->pppfWeightFilterOutput, "pppfWeightFilterOutput", "Weight of filter output", F, 3, asPath,
         TOVIX_SAL_SCALE_LINEAR},
        {ps->pppfFilterWeight, "pppfFilterWeight", "Weight of filter", F, 3, asPath, TOVIX_SAL_SCALE_POWER},
    };
    // Has to come before the children are created: the suppression looks up three of these signals
    // by name.
    m_iRegistered = mesigproRegisterSignals(aSignals, int(sizeof aSignals / sizeof aSignals[0]), ps->psMemManagement,
                                            ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_DOMAIN_FREQUENCY);
    // A child needs both its switch and its struct. The decision is made once here, so a switch
    // changed later neither adds nor removes a child or its ini section.
    if (ps->bCanEnabled && ps->psNoisecan != nullptr)
        m_pCan.reset(new TovixAlgstructMedsigproMesigproSigproNoiseredNoisecan(ps->psNoisecan, m_pCategory));
    if (ps->bSuppEnabled && ps->psNoisesupp != nullptr)
        m_pSupp.reset(new TovixAlgstructMedsigproMesigproSigproNoiseredNoisesupp(ps->psNoisesupp, m_pCategory));
    // The control object also gets the noise reduction's own struct, unlike the other two
    // children.
    if (ps->bControlEnabled && ps->psControl != nullptr)
        m_pControl.reset(new TovixAlgstructMedsigproMesigproSigproNoiseredControl(ps, ps->psControl, m_pCategory));
}

// Defaulted in this file, where the control object's header is included, because deleting a child
// needs its complete type.
TovixAlgstructMedsigproMesigproSigproNoisered::~TovixAlgstructMedsigproMesigproSigproNoisered() = default;

QString TovixAlgstructMedsigproMesigproSigproNoisered::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproSigproNoisered* ps = m_psNoisered;
    const QString K = noiseredModuleKey(ps->psMemManagement);
    const IniParamWriter w(TovixAlgCoreMedsigproMesigproSigproNoiseredGetType()->ppsTables[0], ps, K,
                           ps->fSampleRate, ps->iFrameshift);
    const QString I8 = mesigproIndent() + mesigproIndent();
    QString text = noiseredLine(w, I8, K, &ps->bActive, 19) + kCrLf;
    // The four switches are written from the struct, whether or not the matching child exists.
    for (const T_BOOL* pb : {&ps->bCanEnabled, &ps->bControlEnabled, &ps->bSigselNoiseEnabled, &ps->bSuppEnabled})
        text += noiseredLine(w, I8, K, pb, 20);
    text += kCrLf;
    // Without a child only the separating empty line remains, so the settings of a stage that was
    // not built do not appear in the text. The cancellation's lines end in CR LF, so with a child
    // two empty lines follow the section.
    if (m_pCan)
        text += noiseredHeading(QStringLiteral("% Noise cancellation")) + m_pCan->generateIniText() + kCrLf;
    text += kCrLf;
    if (m_pControl)
        text += noiseredHeading(QStringLiteral("% Control")) + m_pControl->generateIniText() + kCrLf;
    text += kCrLf;
    // Last section, so no further separating line follows it.
    if (m_pSupp)
        text += noiseredHeading(QStringLiteral("% Noise suppression")) + m_pSupp->generateIniText() + kCrLf;
    return text;
}
