/*
 * Mirrors the live control struct into child parameter objects, a plotter category and ini text.
 * The constructor looks at each switch and child pointer once and builds an object only where both
 * are set, so the set of objects is fixed from then on. It then registers the two spectra and
 * lists them in one scenario. The ini writer reads the struct again on each call and combines the
 * present switches with the objects built earlier, so a section needs both.
 */
#include "gui/medsigpro/mesigpro_control_object.h"

#include "core/medsigpro/mesigpro_control.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/mesigpro_control_algstruct.h"
#include "gui/medsigpro/medsigpro_ini_lines.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// A rule of 109 dashes, the title (it carries its own CR LF), the rule.
QString controlBanner(const QString& title)
{
    const QString rule = medsigproRule(mesigproIndent(), 109);
    return rule + mesigproIndent() + title + rule;
}

// Registers one spectrum of the branch: channels by bins, complex, linear,
// frequency domain.
bool registerSpectrum(tTovixAlgCoreMedsigproMesigproControl* ps, tTovixAlgCoreComplex** ppc, const char* pcName,
                      const char* pcDescription)
{
    // The channel axis comes first and the subband axis second; ppc is an array of channel
    // pointers, so the order follows the buffer's layout.
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannelsAna},
                                           {TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbands}};
    // The call reports success as 0, which becomes true here.
    return TovixAlgCoreSalAddSignal(ppc, ps->psMemManagement, pcName, pcDescription, ps->fSampleRate,
                                    ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                                    TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, asDims) == 0;
}

}  // namespace

TovixAlgstructMedsigproMesigproControl::TovixAlgstructMedsigproMesigproControl(
    tTovixAlgCoreMedsigproMesigproControl* psControl, TovixPlotterCategory* pParent)
    : m_psControl(psControl)
{
    tTovixAlgCoreMedsigproMesigproControl* ps = psControl;
    // The category has to exist before the children, because the DC and carrier objects take it as
    // their parent. The two signal selection objects get no category.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Control"), pParent, true, nullptr);
    if (ps->bDcantifieldEnabled && ps->psDcantifield != nullptr)
        m_pDcantifield =
            std::make_unique<TovixAlgstructMedsigproMesigproControlDcantifield>(ps->psDcantifield, m_pCategory);
    if (ps->bCarcanEnabled && ps->psCarcan != nullptr)
        m_pCarcan = std::make_unique<TovixAlgstructMedsigproMesigproControlCarcan>(ps->psCarcan, m_pCategory);
    if (ps->bSigselAnaEnabled && ps->psSigselAna != nullptr)
        m_pSigselAna = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselAna);
    if (ps->bSigselEnabled && ps->psSigsel != nullptr)
        m_pSigsel = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigsel);

    // A failure only clears the flag behind spectraRegistered(); construction goes on and the
    // object stays usable for ini text.
    m_bSpectra = registerSpectrum(ps, ps->ppcSpectrum, "ppcSpectrum", "Spectrum") &&
                 registerSpectrum(ps, ps->ppcSpectrumToCarcan, "ppcSpectrumToCarcan",
                                  "Spectrum to carrier cancellation");
    // The scenario also when a registration failed: the plotter names the
    // buffers it cannot find.
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Signal spectrum"), m_pCategory, true, nullptr);
    pScenario->addSignal(ps->psMemManagement, ps->ppcSpectrum);
    pScenario->addSignal(ps->psMemManagement, ps->ppcSpectrumToCarcan);
    pScenario->setPlotSetting(kMesigproPlotFrequency);
}

// Defaulted here and not in the header because the unique_ptr members point to types that are only
// forward declared there; deleting them needs the full definitions included above. The category is
// a raw pointer and is not deleted.
TovixAlgstructMedsigproMesigproControl::~TovixAlgstructMedsigproMesigproControl() = default;

QString TovixAlgstructMedsigproMesigproControl::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproControl* ps = m_psControl;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMedsigproMesigproControlGetType();
    const QString key = QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    // The writer gets the module type's two parameter tables together with the struct, so the
    // lines below name a field by its address in that same struct.
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, key, ps->fSampleRate, ps->iFrameshift);
    // The "=" after the key's own blanks: column 19 of the key for the
    // switches and the carrier path's channels, 18 for the DC path's.
    const auto line = [&](const void* pv, int iKeyWidth) { return mesigproKeyLine(w, key, pv, iKeyWidth); };

    // The key line helper ends its own line, so the extra kCrLf here and further down leaves an
    // empty line that separates the groups.
    QString text = line(&ps->bActive, 19) + kCrLf;
    text += line(&ps->bSigselAnaEnabled, 19);
    text += line(&ps->bAnaFBEnabled, 19);
    text += line(&ps->bSigselEnabled, 19);
    text += line(&ps->bCarcanEnabled, 19) + kCrLf;
    text += line(&ps->iNumChannelsAna, 19) + kCrLf;
    text += line(&ps->iNumChannelsDcAna, 18);
    text += line(&ps->iFftOrderHigh, 18);

    // The switch is the present one, the object dates from construction. A switch turned off later
    // drops the section; one turned on later adds none, since no object was built for it.
    if (ps->bSigselAnaEnabled && m_pSigselAna)
    {
        text += controlBanner(QStringLiteral("% Signal selection to analysis (time domain)\r\n"));
        // The selection writer appends to the text passed in, while the carrier and DC objects
        // below return their text.
        writeSigselIniSection(m_pSigselAna.get(), text, mesigproIndent());
        text += kCrLf;
    }
    // The filterbank has no parameter object in this class, so its struct pointer is tested
    // directly and one line is all its section holds.
    if (ps->bAnaFBEnabled && ps->psAnaFB != nullptr)
    {
        text += controlBanner(QStringLiteral("% Anaylsis filterbank\r\n"));
        // The filterbank's own switch (the GUI may turn it off while the
        // path stays enabled).
        text += w.paddedLine(mesigproIndent(), &ps->psAnaFB->bActive, 12) + kCrLf;
    }
    if (ps->bSigselEnabled && m_pSigsel)
    {
        text += controlBanner(QStringLiteral("% Signal selection (frequency domain)\r\n"));
        writeSigselIniSection(m_pSigsel.get(), text, mesigproIndent());
        text += kCrLf;
    }
    // Banner, child text and closing empty line are added in one expression, so a skipped child
    // leaves no stray banner behind.
    if (ps->bCarcanEnabled && m_pCarcan)
        text += controlBanner(QStringLiteral("% Carrier cancellation\r\n")) + m_pCarcan->generateIniText() + kCrLf;
    if (ps->bDcantifieldEnabled && m_pDcantifield)
        text += controlBanner(QStringLiteral("% DC anti field control (deltaE)\r\n")) + m_pDcantifield->generateIniText() +
                kCrLf;
    return text;
}
