/*
 * Makes the parameter objects of the speech-therapy modules and writes their settings as a file
 * separate from the Parkinson one. The constructor registers the file and makes a child for a
 * module that is switched on and has a struct; the destructor takes the file out again. iniText
 * writes the start-up flag and the switches first, then the sections of the selection and the
 * generator. The puzzle contributes its switch but no section here.
 */
#include "gui/medsigpro/logo/speechtherapy_algstruct.h"

#include "core/medsigpro/logo/speechtherapy.h"
#include "gui/common/siggen.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/logo/npuzzle_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

#include <algorithm>

namespace
{

// Columns of the "=" of the start-up line and of the switches.
const int kTherapyStartupEquals = 21;
const int kTherapySwitchEquals = 25;

// Pads the key so that the "=" signs line up. With column 25 the 15-character key bNPuzzleEnabled
// gets 10; a key as long as the column or longer still gets 1.
QString therapyLineAt(const IniParamWriter& w, const void* pv, int iEquals)
{
    return w.paddedLine(QString(), pv, std::max(1, iEquals - int(w.key(pv).size())));
}

}  // namespace

TovixAlgstructLogoParkSpeechtherapy::TovixAlgstructLogoParkSpeechtherapy(tTovixAlgCoreLogoParkSpeechtherapy* ps,
                                                                         TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    registerIniFile(this, QStringLiteral("      Parkinson speech therapy"),
                    QString::fromLatin1(kTovixSpeechtherapyIniFile));
    // Made before the puzzle's and the generator's objects, which take it as parent; the
    // selection's object takes none.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Speech Therapy"), pParent, true, nullptr);
    if (ps->bSignalSelectorEnabled && ps->psSignalSelector != nullptr)
        m_pSigsel = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSignalSelector);
    if (ps->bNPuzzleEnabled && ps->psNpuzzle != nullptr)
        m_pNpuzzle = std::make_unique<TovixAlgstructLogoParkSpeechtherapyNpuzzle>(ps->psNpuzzle, m_pCategory);
    if (ps->bSignalGeneratorEnabled && ps->psSignalGenerator != nullptr)
        m_pSiggen = std::make_unique<TovixAlgstructCommonSiggen>(ps->psSignalGenerator, m_pCategory);
}

TovixAlgstructLogoParkSpeechtherapy::~TovixAlgstructLogoParkSpeechtherapy()
{
    // Done while the children still exist, as they are released after this body.
    unregisterIniFile(this);
}

QString TovixAlgstructLogoParkSpeechtherapy::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

// Takes the time for the header as an argument and does not read the clock itself; generateIniText
// supplies the current time.
QString TovixAlgstructLogoParkSpeechtherapy::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreLogoParkSpeechtherapy* ps = m_ps;
    const QString none;
    const IniParamWriter w(TovixAlgCoreLogoParkSpeechtherapySettings(), ps);
    QString text = iniFileHeader(QStringLiteral("Settings of the parkinson speech therapy module"),
                                 IniHeaderStyle::Standard, when) +
                   kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Signal processing activity on start-up"));
    text += therapyLineAt(w, &ps->bActiveOnStartup, kTherapyStartupEquals) + kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Enable or disable individual modules (set to 'true' or 'false')"));
    // Written for modules without an object too, so a switched-off module keeps its line in the
    // file.
    for (const T_BOOL* pb : {&ps->bSignalSelectorEnabled, &ps->bNPuzzleEnabled, &ps->bSignalGeneratorEnabled})
        text += therapyLineAt(w, pb, kTherapySwitchEquals);
    text += kCrLf;
    // The pointer test covers a switch turned on after construction, for which no object was made.
    if (ps->bSignalSelectorEnabled && m_pSigsel)
    {
        text += iniSectionHeader(none, QStringLiteral("Settings for signal selection"));
        // Is handed the text itself to extend, so the heading must already be in it.
        writeSigselIniSection(m_pSigsel.get(), text, QStringLiteral("   "));
    }
    if (ps->bSignalGeneratorEnabled && m_pSiggen)
    {
        text += iniSectionHeader(none, QStringLiteral("Settings for signal generation"));
        text += m_pSiggen->generateIniText();
    }
    return text;
}
