/*
 * Writes the logopedic module's settings text from the live core struct and hangs its plot
 * categories into the tree. The constructor wraps the selections that exist and, given a parent
 * category, builds the categories. The text is made anew at each call, so it shows the struct's
 * values of that moment.
 */
#include "gui/medsigpro/logo/logo_algstruct.h"

#include "core/common/sigsel.h"
#include "core/medsigpro/logo/logo.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/logo/parksigpro_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "plotter/plotter_category.h"

#include <algorithm>

namespace
{

// Where the "=" of each group stands (the keys of a group end there).
const int kLogoSwitchEquals = 27;
const int kLogoCountEquals = 23;
const int kLogoFactorEquals = 29;

QString logoLineAt(const IniParamWriter& w, const void* pv, int iEquals)
{
    // A key of 20 characters with the "=" at 27 gets 7 blanks; a key that reaches or passes the
    // column still gets one.
    return w.paddedLine(QString(), pv, std::max(1, iEquals - int(w.key(pv).size())));
}

}  // namespace

TovixAlgstructLogo::TovixAlgstructLogo(tTovixAlgCoreLogo* ps, TovixPlotterCategory* pParent) : m_ps(ps)
{
    // The order here is the order of the sections in the text; an absent selection leaves its slot
    // null.
    tTovixAlgCoreCommonSigsel* apsSel[4] = {ps->psSigselMicIn, ps->psSigselMedIn, ps->psSigselLspOut,
                                            ps->psSigselMedOut};
    for (int i = 0; i < 4; i++)
        if (apsSel[i] != nullptr)
            m_apSigsel[i] = std::make_unique<TovixAlgstructCommonSigsel>(apsSel[i]);
    // Without a parent the object can still write its text, but it has no category and no
    // Parkinson object.
    if (pParent == nullptr)
        return;
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Logo"), pParent, true, nullptr);
    if (ps->bParkinsonEnabled && ps->psParksigpro != nullptr)
        m_pPark = std::make_unique<TovixAlgstructLogoPark>(
            ps->psParksigpro,
            new TovixPlotterCategory(QStringLiteral("Parkinson signal processing"), m_pCategory, true, nullptr));
}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
TovixAlgstructLogo::~TovixAlgstructLogo() = default;

QString TovixAlgstructLogo::generateIniText() const
{
    const tTovixAlgCoreLogo* ps = m_ps;
    const IniParamWriter w(TovixAlgCoreLogoSettings(), ps, QString::fromLatin1(kTovixLogoPrefix));
    QString text = logoLineAt(w, &ps->bActive, kLogoSwitchEquals) + kCrLf;
    text += logoLineAt(w, &ps->bParkinsonEnabled, kLogoSwitchEquals) + kCrLf;
    text += QStringLiteral("% --- Signal selection settings") + kCrLf;
    for (const T_INT* pi : {&ps->iNumMicToPark, &ps->iNumAmbsimToPark, &ps->iNumMedToPark, &ps->iNumParkToLsp,
                            &ps->iNumParkToMed})
        text += logoLineAt(w, pi, kLogoCountEquals);
    text += kCrLf + QStringLiteral("% --- Sample rate conversion settings") + kCrLf;
    for (const T_INT* pi : {&ps->iDownSampleFactorMicLsp, &ps->iDownSampleFactorMed})
        text += logoLineAt(w, pi, kLogoFactorEquals);
    for (const auto& pSel : m_apSigsel)
    {
        if (!pSel)
            continue;
        text += kCrLf;
        writeSigselIniSection(pSel.get(), text, QString());
    }
    return text;
}
