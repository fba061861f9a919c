/*
 * Makes two control modules, carrier compensation and DC anti-field control, visible in the
 * plotter and writes their parameters as ini text. Both classes follow the same path: the
 * constructor registers the module's buffers and builds scenarios from them, and generateIniText()
 * later reads the struct through a writer made from the module's parameter tables. The helpers at
 * the top hold what both share, namely registration of per-channel buffers, choice of tables and
 * the layout of a line. The classes differ in how they treat a failed registration: the first
 * builds no scenario, the second still does.
 */
#include "gui/medsigpro/mesigpro_control_algstruct.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/medsigpro/mesigpro_control_carcan.h"
#include "core/medsigpro/mesigpro_control_dcantifield.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/medsigpro/cardio_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// One buffer of a module for the signal abstraction layer; the rows name no
// axes, the list's one is passed at registration.
typedef tTovixAlgCoreSalRow SalSignal;

// Registers the buffers in order, one dimension "Ch" of iChannels each;
// false at the first that fails (the later ones are not registered).
template <std::size_t N>
bool registerChannelSignals(const SalSignal (&entries)[N], tTovixAlgCoreMemManagement* psMem, T_FLOAT fSampleRate,
                            T_INT iFrameshift, int iChannels)
{
    // A failure ends the loop at once and leaves the buffers registered so far in place, so a
    // false result can mean a partly registered list.
    for (const SalSignal& s : entries)
    {
        // Every row gets the same single axis, so only buffers with one value per channel may be
        // listed. Anything with a second dimension has to be registered on its own, as the
        // spectrum of the carrier compensation is.
        const tTovixAlgCoreSalDim asDims[1] = {{TOVIX_SAL_AXIS_CHANNEL, iChannels}};
        if (TovixAlgCoreSalAddSignal(s.pvData, psMem, s.pcName, s.pcDescription, fSampleRate, iFrameshift, s.eKind,
                                     s.eType, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
            return false;
    }
    return true;
}

// A writer of every parameter table of the module, its keys after the
// module key.
IniParamWriter moduleWriter(const tTovixAlgCoreModuleType* psType, const void* pvOwner,
                            const tTovixAlgCoreMemManagement* psMem, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    const tTovixAlgCoreParamTable* t[3] = {nullptr, nullptr, nullptr};
    // Collects at most three tables; unfilled places stay null and decide nothing, as the branches
    // below go by iNumTables.
    for (int i = 0; i < psType->iNumTables && i < 3; ++i)
        t[i] = psType->ppsTables[i];
    // A null module key becomes an empty prefix, since QString::fromUtf8 accepts null.
    const QString prefix = QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(psMem));
    // The number of tables is fixed by the braces at compile time, so each count needs its own
    // constructor call.
    if (psType->iNumTables >= 3)
        return IniParamWriter({t[0], t[1], t[2]}, pvOwner, prefix, fSampleRate, iFrameshift);
    if (psType->iNumTables == 2)
        return IniParamWriter({t[0], t[1]}, pvOwner, prefix, fSampleRate, iFrameshift);
    return IniParamWriter(t[0], pvOwner, prefix, fSampleRate, iFrameshift);
}

// indent, the key as its entry spells it (its blanks align the "="), "= ",
// the value (the entry's own where none is given), CR LF.
QString keyLine(const IniParamWriter& w, const QString& indent, const void* pv, const QString* pValue = nullptr)
{
    // The address pv is all that selects the entry, so it must point into the struct or array the
    // tables describe. No blank is added before the "=", because the key text brings its own. A
    // given pValue replaces only the value, never the key.
    return indent + w.key(pv) + QLatin1String("= ") + (pValue != nullptr ? *pValue : w.value(pv)) + kCrLf;
}

// Display mode of a signal shown in dB.
const int kShowDb = 2;

}  // namespace

// ------------------------------------------------------ carrier compensation

TovixAlgstructMedsigproMesigproControlCarcan::TovixAlgstructMedsigproMesigproControlCarcan(
    tTovixAlgCoreMedsigproMesigproControlCarcan* psCarcan, TovixPlotterCategory* pParent)
    : m_psCarcan(psCarcan)
{
    tTovixAlgCoreMedsigproMesigproControlCarcan* ps = psCarcan;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // Created before any registration, so the category exists even when the constructor returns
    // early and leaves it without scenarios.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Carrier compensation"), pParent, true, nullptr);

    const tTovixAlgCoreSalDim asSpecDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannels},
                                               {TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbandsBW}};
    // The spectrum has a subband axis besides the channel axis, which registerChannelSignals()
    // cannot describe, so it is registered separately. It goes first: if it fails, none of the
    // per-channel buffers is tried.
    if (TovixAlgCoreSalAddSignal(ps->ppfSpec, psMem, "ppfSpec", "Spectrum", ps->fSampleRate, ps->iFrameshift,
                                 TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_FREQUENCY, asSpecDims) != 0)
        return;
    const SalSignal aSignals[] = {
        {ps->pfError, "pfError", "Error", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT},
        {ps->pfGain, "pfGain", "Gain", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT},
        {ps->pfPhase, "pfPhase", "Phase", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT},
        {ps->pfPhaseCurrentRange, "pfPhaseCurrentRange", "Phase range", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT},
        {ps->pfAmplitude, "pfAmplitude", "Amplitude", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT},
        {ps->pfAmplitudeCurrentRange, "pfAmplitudeCurrentRange", "Amplitude range", TOVIX_SAL_KIND_SIGNAL,
         TOVIX_SAL_TYPE_FLOAT},
        {ps->peCurrentState, "peCurrentState", "State", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_INT},
        {ps->peCurrentStateDomain, "peCurrentStateDomain", "Domain", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_INT},
        {ps->peCurrentStateDirection, "peCurrentStateDirection", "Direction", TOVIX_SAL_KIND_PARAMETER,
         TOVIX_SAL_TYPE_INT},
        {ps->piDirectionCounter, "piDirectionCounter", "Direction counter", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_INT},
        {ps->piSwapCounter, "piSwapCounter", "Swap counter", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_INT},
    };
    if (!registerChannelSignals(aSignals, psMem, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels))
        return;
    // Reached only when the spectrum and all per-channel buffers are registered; the scenarios
    // below rely on that.
    m_bSignals = true;

    TovixPlotterScenario* pCost = new TovixPlotterScenario(QStringLiteral("Cost functions"), m_pCategory, true, nullptr);
    pCost->addSignal(psMem, ps->ppfSpec);
    pCost->setSignalDisplayMode(0, kShowDb);
    pCost->setPlotSetting(2);
    // The axis ends at the last subband kept: 20 subbands at 48000 Hz and an order of 256 give 20
    // * 48000 / 256 = 3750 Hz. Without a positive order the length is left as it was.
    if (ps->iFftOrder > 0)
        pCost->setXLengthFrequency(float(ps->iNumSubbandsBW) * ps->fSampleRate / float(ps->iFftOrder));

    TovixPlotterScenario* pStates =
        new TovixPlotterScenario(QStringLiteral("Parameters and states"), m_pCategory, true, nullptr);
    const void* const apvStates[] = {ps->pfPhase,         ps->pfPhaseCurrentRange,     ps->pfAmplitude,
                                     ps->pfAmplitudeCurrentRange, ps->peCurrentState, ps->peCurrentStateDomain,
                                     ps->peCurrentStateDirection, ps->pfError,     ps->pfGain,
                                     ps->piDirectionCounter, ps->piSwapCounter};
    int s = 0;
    // s is the position of the signal just added, which is how setSignalDisplayMode() addresses
    // it. Error and gain are recognised by their buffer address and come out at positions 7 and 8,
    // so the list can be reordered without touching the dB selection.
    for (const void* pv : apvStates)
    {
        pStates->addSignal(psMem, const_cast<void*>(pv));
        if (pv == ps->pfError || pv == ps->pfGain)
            pStates->setSignalDisplayMode(s, kShowDb);
        ++s;
    }
    pStates->setXLength(60.0f);
}

QString TovixAlgstructMedsigproMesigproControlCarcan::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproControlCarcan* ps = m_psCarcan;
    // The sample rate and frame shift are those of the module itself, so values converted with
    // them match its frame rate.
    const IniParamWriter w = moduleWriter(TovixAlgCoreMedsigproMesigproControlCarcanGetType(), ps,
                                          ps->psMemManagement, ps->fSampleRate, ps->iFrameshift);
    const QString indent(11, QLatin1Char(' '));
    // The key texts carry their own alignment: the "=" right after them.
    // Switches and counts as their entries write them; the floats in fixed
    // point, most of them trimmed.
    const auto line = [&](const void* pv) { return keyLine(w, indent, pv); };
    // Same key and layout as line(), but with a text made here instead of the entry's own format.
    const auto lineWith = [&](const void* pv, const QString& value) { return keyLine(w, indent, pv, &value); };
    // Fixed point of the float's shortest decimal (0.002f is written
    // 0.0020000000, not 0.0020000001).
    const auto fixed = [](const T_FLOAT* pf, int iDecimals) {
        // std::to_chars writes no terminator, so one byte is held back for the '\0' that strtod
        // needs. The shortest form of a float has far fewer than 63 characters, so the conversion
        // cannot run out of room.
        char acShortest[64];
        const std::to_chars_result r = std::to_chars(acShortest, acShortest + sizeof(acShortest) - 1, *pf);
        *r.ptr = '\0';
        // Infinity and NaN skip the detour through text and are widened to double directly.
        const double dValue = std::isfinite(*pf) ? std::strtod(acShortest, nullptr) : double(*pf);
        return iniFixedText(dValue, 0, iDecimals).trimmed();
    };

    QString text = line(&ps->bActive);
    text += line(&ps->bUseCurrentAsInitial);
    text += line(&ps->iNumWaitFrames);
    text += line(&ps->iNumWaitFramesUpdate);
    text += line(&ps->iNumWaitDirectionMin);
    text += line(&ps->iNumWaitDirectionMax);
    // Five decimals here, but ten for fPhaseRangeMin below; the other floats use the trimmed text
    // of the cardio module.
    text += lineWith(&ps->fMinSwapRatio, fixed(&ps->fMinSwapRatio, 5));
    text += line(&ps->iNumSubbandsBW);
    text += lineWith(&ps->fPhaseRangeMin, fixed(&ps->fPhaseRangeMin, 10));
    for (const T_FLOAT* pf : {&ps->fPhaseRangeMinToStartAmp, &ps->fAmplitudeRangeMin, &ps->fAmplitudeUpperLimit})
        text += lineWith(pf, cardioTrimmedFloatText(*pf));
    text += kCrLf;
    // One block per channel: two whole numbers, five floats and an empty line, 8 lines in all.
    // With the 13 lines before the loop and the closing empty line, two channels give 13 + 2 * 8 +
    // 1 = 30 lines. The address of element i is all that tells the writer which channel is meant.
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        text += line(&ps->piCenterSubband[i]);
        text += line(&ps->piErrorMEChannel[i]);
        for (const T_FLOAT* pf : {&ps->pfPhaseInitial[i], &ps->pfPhaseRangeInitial[i], &ps->pfAmplitudeInitial[i],
                                  &ps->pfAmplitudeRangeInitial[i], &ps->pfFrequency[i]})
            text += lineWith(pf, cardioTrimmedFloatText(*pf));
        text += kCrLf;
    }
    text += kCrLf;
    return text;
}

// ------------------------------------------------------ DC anti-field control

TovixAlgstructMedsigproMesigproControlDcantifield::TovixAlgstructMedsigproMesigproControlDcantifield(
    tTovixAlgCoreMedsigproMesigproControlDcantifield* psDc, TovixPlotterCategory* pParent)
    : m_psDc(psDc)
{
    tTovixAlgCoreMedsigproMesigproControlDcantifield* ps = psDc;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const SalSignal aSignals[] = {
        {ps->pfCostfunction, "pfCostfunction", "Cost function", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT},
        {ps->pfLowerSideband, "pfLowerSideband", "Lower sideband", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT},
        {ps->pfUpperSideband, "pfUpperSideband", "Upper sideband", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT},
        {ps->pfSmoothedCostfunction, "pfSmoothedCostfunction", "Smoothed cost function", TOVIX_SAL_KIND_SIGNAL,
         TOVIX_SAL_TYPE_FLOAT},
        {ps->pfOutput, "pfOutput", "Controlled value (output)", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT},
    };
    // The result is only remembered; unlike the carrier compensation, the constructor carries on
    // after a failure.
    m_bSignals = registerChannelSignals(aSignals, psMem, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels);
    // The scenario also when a registration failed: the plotter names the
    // signals it misses.
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("DC anti field control (delta-E)"), pParent, true, nullptr);
    // Plot order, not registration order: the smoothed cost function follows directly after the
    // raw one. The sidebands are at positions 2 and 3.
    const void* const apv[] = {ps->pfCostfunction, ps->pfSmoothedCostfunction, ps->pfLowerSideband,
                               ps->pfUpperSideband, ps->pfOutput};
    int s = 0;
    for (const void* pv : apv)
    {
        // The cast only removes the const that the array adds; the buffers themselves are writable
        // members of the module.
        pScenario->addSignal(psMem, const_cast<void*>(pv));
        // Only the sidebands are switched to dB; the cost functions and the controlled value keep
        // the scenario's default display.
        if (pv == ps->pfLowerSideband || pv == ps->pfUpperSideband)
            pScenario->setSignalDisplayMode(s, kShowDb);
        ++s;
    }
}

QString TovixAlgstructMedsigproMesigproControlDcantifield::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproControlDcantifield* ps = m_psDc;
    // Writer and indent are local to the call, so the text shows the fields as they are now and
    // the method changes nothing in the object.
    const IniParamWriter w = moduleWriter(TovixAlgCoreMedsigproMesigproControlDcantifieldGetType(), ps,
                                          ps->psMemManagement, ps->fSampleRate, ps->iFrameshift);
    const QString indent(4, QLatin1Char(' '));
    // Each value as its entry writes it: the gains in dB, the smoothing in
    // dB/s (with their unit comments), the bins as whole numbers.
    const auto line = [&](const void* pv) { return keyLine(w, indent, pv); };

    // Each extra kCrLf adds an empty line after a group; the two gains share a group and stay
    // together.
    QString text = line(&ps->bActive) + kCrLf;
    text += line(&ps->fControlP);
    text += line(&ps->fControlI) + kCrLf;
    text += line(&ps->fSmoothingConstant) + kCrLf;
    // Every channel takes 10 lines, five of them empty, after the 7 lines above: two channels give
    // 7 + 2 * 10 = 27. With no channels the text ends after the smoothing constant and its empty
    // line.
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        text += line(&ps->piCostfunctionCarrierBin[i]);
        text += line(&ps->piCostfunctionPilotBin[i]) + kCrLf;
        text += line(&ps->pfOffset[i]) + kCrLf;
        text += line(&ps->pbInvertDirection[i]) + kCrLf;
        // Two line ends follow the last entry, so the gap between channels is wider than the one
        // between the groups inside a channel.
        text += line(&ps->pbActiveControl[i]) + kCrLf + kCrLf;
    }
    return text;
}
