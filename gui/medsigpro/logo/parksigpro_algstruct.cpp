/*
 * Decides once, in the constructor, which Parkinson modules get a parameter object, and turns the
 * live core struct into ini text on request. iniText reads the switches again and adds a child's
 * section when its switch is on and its object was made. Speech therapy and the manager get
 * objects here but no section in this text. The registry entry lasts from constructor to
 * destructor.
 */
#include "gui/medsigpro/logo/parksigpro_algstruct.h"

#include "core/medsigpro/logo/park_ini.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "gui/common/siggen.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/logo/parkchain_algstruct.h"
#include "gui/medsigpro/logo/parkman_algstruct.h"
#include "gui/medsigpro/logo/speechtherapy_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

#include <algorithm>

namespace
{

// Column of the "=" of the start-up flag and of the switches.
const int kParkSwitchEquals = 21;

// The field's address stands for its key, so pv must point into the struct the writer was made
// with. The padding is the column less the key length: 21 with a 15-character key gives 6. Keys of
// 21 characters or more end up at 1 through std::max.
QString parkLineAt(const IniParamWriter& w, const void* pv, int iEquals)
{
    return w.paddedLine(QString(), pv, std::max(1, iEquals - int(w.key(pv).size())));
}

}  // namespace

TovixAlgstructLogoPark::TovixAlgstructLogoPark(tTovixAlgCoreLogoPark* ps, TovixPlotterCategory* pParent) : m_ps(ps)
{
    registerIniFile(this, QStringLiteral("   Parkinson signal processing"), QString::fromLatin1(kTovixParkIniFile));
    // Must exist before the children below that take it as their parent.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Parkinson signal analysis"), pParent, true, nullptr);
    if (ps->bSpeechTherapyEnabled && ps->psSpeechTherapy != nullptr)
        m_pSpeechtherapy = std::make_unique<TovixAlgstructLogoParkSpeechtherapy>(ps->psSpeechTherapy, m_pCategory);
    if (ps->bSigAnaEnabled && ps->psSigana != nullptr)
        m_pSigana = std::make_unique<TovixAlgstructLogoParkSigana>(ps->psSigana, m_pCategory);
    if (ps->bSiganaPreproEnabled && ps->psPreproc != nullptr)
        m_pPreproc = std::make_unique<TovixAlgstructLogoParkPreproc>(ps->psPreproc, m_pCategory);
    if (ps->bRecordingEnabled && ps->psRec != nullptr)
        m_pRec = std::make_unique<TovixAlgstructLogoParkRec>(ps->psRec);
    if (ps->bManagerEnabled && ps->psMan != nullptr)
        m_pMan = std::make_unique<TovixAlgstructLogoParkMan>(ps->psMan);
    if (ps->bSigselEnabled && ps->psSigsel != nullptr)
        m_pSigsel = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigsel);
    if (ps->bSiggenEnabledMed && ps->psSiggenMed != nullptr)
        m_pSiggenMed = std::make_unique<TovixAlgstructCommonSiggen>(ps->psSiggenMed, m_pCategory);
}

TovixAlgstructLogoPark::~TovixAlgstructLogoPark()
{
    // The destructor body runs before the unique_ptr members are released, so the object leaves
    // the registry while its children still exist.
    unregisterIniFile(this);
}

QString TovixAlgstructLogoPark::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructLogoPark::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreLogoPark* ps = m_ps;
    const QString none;
    const IniParamWriter w(TovixAlgCoreLogoParkSettings(), ps);
    QString text =
        iniFileHeader(QStringLiteral("Settings of the parkinson signal processing module"), IniHeaderStyle::Standard,
                      when) +
        kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Signal processing activity on start-up"));
    text += parkLineAt(w, &ps->bActiveOnStartup, kParkSwitchEquals) + kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Enable or disable individual modules (set to 'true' or 'false')"));
    // This order is the order of the lines in the file. A switch is written even if its module has
    // no object here, and a new switch needs an entry in this list to be saved.
    for (const T_BOOL* pb : {&ps->bManagerEnabled, &ps->bRecordingEnabled, &ps->bSpeechTherapyEnabled,
                             &ps->bSigAnaEnabled, &ps->bFbAnaEnabled, &ps->bSiggenEnabledLsp, &ps->bSiggenEnabledMed,
                             &ps->bSigselEnabled, &ps->bSiganaPreproEnabled, &ps->bTrainingEnabled})
        text += parkLineAt(w, pb, kParkSwitchEquals);
    text += kCrLf;
    text += w.paddedLine(none, &ps->bHtmlOutputActive, 1) + kCrLf;
    // The switch is live, the object dates from construction: a module switched on later has no
    // object and is skipped, one switched off later loses its section.
    if (ps->bSigAnaEnabled && m_pSigana)
        text += m_pSigana->generateIniText();
    if (ps->bRecordingEnabled && m_pRec)
        text += m_pRec->generateIniText();
    if (ps->bSiganaPreproEnabled && m_pPreproc)
        text += m_pPreproc->generateIniText();
    if (ps->bSigselEnabled && m_pSigsel)
        writeSigselIniSection(m_pSigsel.get(), text, QStringLiteral("   "));
    if (ps->bSiggenEnabledMed && m_pSiggenMed)
    {
        // The generator class also serves speech therapy, so the heading that names its use comes
        // from the caller.
        text += iniSectionHeader(none, QStringLiteral("Settings for medical signal generation"));
        text += m_pSiggenMed->generateIniText();
    }
    return text;
}
