/*
 * Ties one pre-processing instance to the plotter and to the ini file. The constructor creates the
 * plot category, then the section objects of the enabled stages, and registers the buffers last,
 * so a refused buffer costs the plot scenario but not the ini text. generateIniText writes the
 * switches from the live struct and then asks the section objects for their parts. Which sections
 * appear is therefore fixed at construction, while the switch values follow the struct.
 */
#include "gui/medsigpro/mesigpro_prepro_algstruct.h"

#include "core/medsigpro/mesigpro_prepro.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/medsigpro/medsigpro_ini_lines.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

const QString kPreproIndent = QStringLiteral("    ");
// Blanks between each switch's key and its "=", aligning the "=" of the
// longest one ("bSigselModulationSignalEnabled") one blank after it.
const int kPreproSwitchColumn = 31;
const int kPreproRuleDashes = 105;
const int kPreproPlotTimeDomain = 1;

// The title brings its own "%" and is set between two equal rules at the same indent, so that the
// banner lines up with the switch lines.
QString preproBanner(const QString& title)
{
    return medsigproRule(kPreproIndent, kPreproRuleDashes) + kPreproIndent + title + kCrLf + medsigproRule(kPreproIndent, kPreproRuleDashes);
}

}  // namespace

TovixAlgstructMedsigproMesigproPrepro::TovixAlgstructMedsigproMesigproPrepro(
    tTovixAlgCoreMedsigproMesigproPrepro* psPrepro, TovixPlotterCategory* pParent, const QString& qCategoryName)
    : m_psPrepro(psPrepro)
{
    tTovixAlgCoreMedsigproMesigproPrepro* ps = psPrepro;
    // Created before the stage objects, because the demodulation is handed this category as its
    // parent.
    m_pCategory = new TovixPlotterCategory(qCategoryName, pParent, true, nullptr);
    // The flag alone does not create a section object; the stage's struct must exist too, as the
    // object is built on it. The stages below follow the same pattern.
    if (ps->bPreFilterEnabled && ps->psPreFilter != nullptr)
        m_pPreFilter.reset(new TovixAlgstructMedsigproMesigproPreproFilter(ps->psPreFilter));
    if (ps->bPostFilterEnabled && ps->psPostFilter != nullptr)
        m_pPostFilter.reset(new TovixAlgstructMedsigproMesigproPreproFilter(ps->psPostFilter));
    if (ps->bSigselModulationSignalEnabled && ps->psSigselModulation != nullptr)
        m_pSigsel.reset(new TovixAlgstructCommonSigsel(ps->psSigselModulation));
    // The demodulation registers its own category under this one.
    if (ps->bDemodulationEnabled && ps->psDemodulation != nullptr)
        m_pDemodulation.reset(new TovixAlgstructMedsigproMesigproPreproDemodulation(ps->psDemodulation, m_pCategory));
    if (ps->bGainAndDelayEnabled && ps->psGainAndDelay != nullptr)
        m_pGainDelay.reset(new TovixAlgstructCommonGainDelay(ps->psGainAndDelay));

    struct Signal
    {
        T_FLOAT** ppf;
        const char* pcName;
        const char* pcDescription;
        bool bOut;  // at the output rate
    };
    // This is the order of registration. The demodulated buffer and the two behind it in the
    // signal path use the output rate; the pre-filtered buffer and both modulation signals stay at
    // the input rate.
    const Signal aSignals[] = {
        {ps->ppfMePreFiltered, "ppfMePreFiltered", "Prefiltered", false},
        {ps->ppfMeDemodulated, "ppfMeDemodulated", "Demodulated", true},
        {ps->ppfMePostFiltered, "ppfMePostFiltered", "Postfiltered", true},
        {ps->ppfMeGainedAndDelayed, "ppfMeGainedAndDelayed", "Synchronized", true},
        {ps->ppfInternalModulationsignal, "ppfInternalModulationsignal", "Modulation signal (I)", false},
        {ps->ppfInternalModulationsignalQuad, "ppfInternalModulationsignalQuad", "Modulation signal (Q)", false},
    };
    for (const Signal& s : aSignals)
    {
        // Rate and frame shift must be switched together, since the frame shift is also the length
        // of the sample axis. With iFrameshift = 64 and iFrameshiftOut = 16, ppfMePreFiltered
        // would be registered with 64 samples per channel and ppfMeDemodulated with 16.
        const T_FLOAT fRate = s.bOut ? ps->fSampleRateOut : ps->fSampleRate;
        const T_INT iShift = s.bOut ? ps->iFrameshiftOut : ps->iFrameshift;
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannels},
                                               {TOVIX_SAL_AXIS_SAMPLE, iShift}};
        if (TovixAlgCoreSalAddSignal(s.ppf, ps->psMemManagement, s.pcName, s.pcDescription, fRate, iShift,
                                     TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                     TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
            return;
    }
    // Reached only when all buffers were accepted; otherwise m_pSignals stays null, which callers
    // of signalsScenario() have to expect.
    m_pSignals = new TovixPlotterScenario(QStringLiteral("Signals"), m_pCategory, true, nullptr);
    m_pSignals->setPlotSetting(kPreproPlotTimeDomain);
    // The plot order differs from the registration order: the modulation signals stand before the
    // demodulated one, so the list follows the processing from input to output.
    for (T_FLOAT** ppf : {ps->ppfMePreFiltered, ps->ppfInternalModulationsignal, ps->ppfInternalModulationsignalQuad,
                          ps->ppfMeDemodulated, ps->ppfMePostFiltered, ps->ppfMeGainedAndDelayed})
        m_pSignals->addSignal(ps->psMemManagement, ppf);
}

TovixAlgstructMedsigproMesigproPrepro::~TovixAlgstructMedsigproMesigproPrepro() = default;

QString TovixAlgstructMedsigproMesigproPrepro::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproPrepro* ps = m_psPrepro;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMedsigproMesigproPreproGetType();
    const QString key = QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    const IniParamWriter w(psType->ppsTables[0], ps, key);
    // Taking the module key and one separator off the full key leaves the length of the field
    // name, so the "=" column does not depend on the module key. "bActive" has 7 characters and
    // gets 31 - 7 = 24 blanks; "bSigselModulationSignalEnabled" has 30 and gets 1. A longer field
    // name would need a larger kPreproSwitchColumn.
    auto line = [&](const T_BOOL* pb) {
        return w.paddedLine(kPreproIndent, pb, kPreproSwitchColumn - int(w.key(pb).size() - key.size() - 1));
    };
    QString text = line(&ps->bActive) + kCrLf;
    text += line(&ps->bPreFilterEnabled);
    text += line(&ps->bSigselModulationSignalEnabled);
    text += line(&ps->bDemodulationEnabled);
    text += line(&ps->bPostFilterEnabled);
    text += line(&ps->bGainAndDelayEnabled) + kCrLf;

    // The section object decides here, not the live flag: a stage switched off after construction
    // still has its parameters written, and one switched on later gets its switch line but no
    // section.
    if (m_pPreFilter)
        text += preproBanner(QStringLiteral("% Preprocessing / Pre filter")) + m_pPreFilter->generateIniText() + kCrLf;
    // Written with or without the section before it, so an absent stage leaves one empty line in
    // the text.
    text += kCrLf;
    if (m_pSigsel)
    {
        text += preproBanner(QStringLiteral("% Preprocessing / Modulation signal selection"));
        // Unlike the other section writers, this one appends to text directly and returns nothing
        // that is used here, so it has to be called after the banner was added.
        writeSigselIniSection(m_pSigsel.get(), text, kPreproIndent);
        text += kCrLf;
    }
    text += kCrLf;
    if (m_pDemodulation)
        text += preproBanner(QStringLiteral("% Preprocessing / Demodulation")) + m_pDemodulation->generateIniText() +
                kCrLf;
    text += kCrLf;
    if (m_pPostFilter)
        text += preproBanner(QStringLiteral("% Preprocessing / Post filter")) + m_pPostFilter->generateIniText() + kCrLf;
    text += kCrLf;
    // The gain and delay's own module key is the pre-processing's key and
    // "GainAndDelay", the prefix its init reads its keys under.
    if (m_pGainDelay)
        text += preproBanner(QStringLiteral("% Gain and delay")) + m_pGainDelay->writeGainDelayIniSection(kPreproIndent, QString()) +
                kCrLf;
    return text;
}
