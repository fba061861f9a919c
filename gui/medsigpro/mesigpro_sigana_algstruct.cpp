/*
 * Creates the plot category and the child parameter objects of one signal analysis, and joins its
 * own switches and the children's texts into one ini part. The children are made once, in the
 * constructor, and the text asks for both the enable flag and the child object. A flag set later
 * thus changes its own line but brings no section for a child that was never made.
 */
#include "gui/medsigpro/mesigpro_sigana_algstruct.h"

#include "core/medsigpro/mesigpro_sigana.h"
#include "core/runtime/memman.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "gui/medsigpro/mesigpro_sigana_spectrum_algstruct.h"
#include "gui/medsigpro/mesigpro_sigana_tdana_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "plotter/plotter_category.h"

namespace
{

// The banner around a child's section: a rule of 105 dashes, the title, the rule.
QString siganaBanner(const QString& title)
{
    // The rule brings its own "%", whereas the title must already start with one, as both callers'
    // titles do.
    const QString rule = mesigproIndent() + QStringLiteral("%") + QString(105, QLatin1Char('-')) + kCrLf;
    return rule + mesigproIndent() + title + kCrLf + rule;
}

}  // namespace

TovixAlgstructMedsigproMesigproSigana::TovixAlgstructMedsigproMesigproSigana(
    tTovixAlgCoreMedsigproMesigproSigana* psSigana, TovixPlotterCategory* pParent)
    : m_psSigana(psSigana)
{
    tTovixAlgCoreMedsigproMesigproSigana* ps = psSigana;
    // Made even when both analyses are off, and before the children, which receive it as their
    // parent.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Signal analysis"), pParent, true, nullptr);
    if (ps->bSpecEnabled && ps->psSpec != nullptr)
        m_pSpec = std::make_unique<TovixAlgstructMedsigproMesigproSiganaSpec>(ps->psSpec, m_pCategory);
    if (ps->bTdAnalysisEnabled && ps->psTdana != nullptr)
        m_pTdana = std::make_unique<TovixAlgstructMedsigproMesigproSiganaTdana>(ps->psTdana, m_pCategory);
}

// Defined here because unique_ptr needs the children's complete types to delete them, and the
// header only declares them.
TovixAlgstructMedsigproMesigproSigana::~TovixAlgstructMedsigproMesigproSigana() = default;

QString TovixAlgstructMedsigproMesigproSigana::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproSigana* ps = m_psSigana;
    const QString key = QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    const IniParamWriter w(TovixAlgCoreMedsigproMesigproSiganaGetType()->ppsTables[0], ps, key, ps->fSampleRate,
                           ps->iFrameshift);
    const auto line = [&](const void* pv) { return mesigproKeyLine(w, key, pv, 25); };
    QString text = line(&ps->bActive) + kCrLf;
    text += line(&ps->bSigselToFftEnabled) + line(&ps->bSigselToSpecEnabled) + line(&ps->bFbAnaEnabled) +
            line(&ps->bSpecEnabled) + line(&ps->bTdAnalysisEnabled) + kCrLf + kCrLf;
    if (ps->bSpecEnabled && m_pSpec)
        text += siganaBanner(QStringLiteral("% Spectrum analyzer")) + m_pSpec->generateIniText() + kCrLf;
    // Added with or without a spectrum section before it.
    text += kCrLf;
    if (ps->bTdAnalysisEnabled && m_pTdana)
        text += siganaBanner(QStringLiteral("% Time domain analysis")) + m_pTdana->generateIniText() + kCrLf;
    return text;
}
