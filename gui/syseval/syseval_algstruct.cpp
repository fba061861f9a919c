// syseval.ini and syseval_spchcomsys.ini writers.

#include "gui/syseval/syseval_algstruct.h"

#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/report_html.h"
#include "core/syseval/spchcomsys.h"
#include "core/syseval/syseval.h"
#include "gui/common/sigsel.h"
#include "gui/syseval/comsys_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

namespace
{

// Where the values of the two aligned switch lines of syseval.ini start.
const int kSysevalSwitchColumn = 33;

// Gives the key prefix for a record's ini lines. The fallback is taken in three cases: no memory
// management, a null key and an empty key. With psMem null, for example, the top's lines use
// "Syseval". The returned QString holds its own copy of the characters.
QString moduleKey(const tTovixAlgCoreMemManagement* psMem, const char* pcFallback)
{
    const char* pcKey = psMem != nullptr ? TovixAlgCoreMemmanGetModuleKey(psMem) : nullptr;
    return QString::fromLatin1(pcKey != nullptr && pcKey[0] != '\0' ? pcKey : pcFallback);
}

}  // namespace

// ------------------------------------- speech-communication evaluation

TovixAlgstructSysevalSpchcomsys::TovixAlgstructSysevalSpchcomsys(tTovixAlgCoreSysevalSpchcomsys* psSpchcomsys,
                                                                 TovixPlotterCategory* pParent)
    : m_psSpchcomsys(psSpchcomsys)
{
    // The pointer is deliberately not kept: the category belongs under pParent, and the destructor
    // leaves it alone.
    if (pParent != nullptr)
        new TovixPlotterCategory(QStringLiteral("Speech communication system evaluation"), pParent, true, nullptr);
    // Done for a null record too, in which case the file consists of the header and a blank line.
    registerIniFile(this, QStringLiteral("   Spchcomsys evaluation"), QString::fromLatin1(kTovixSpchcomsysIniFile));
}

TovixAlgstructSysevalSpchcomsys::~TovixAlgstructSysevalSpchcomsys()
{
    unregisterIniFile(this);
}

QString TovixAlgstructSysevalSpchcomsys::generateIniText() const
{
    return generateIniText(QDateTime::currentDateTime());
}

QString TovixAlgstructSysevalSpchcomsys::generateIniText(const QDateTime& when) const
{
    QString t = iniFileHeader(QStringLiteral("Speach-Comunication-System Evaluation"),
                              IniHeaderStyle::NoGenerationNote, when);
    t += kCrLf;
    const tTovixAlgCoreSysevalSpchcomsys* ps = m_psSpchcomsys;
    if (ps == nullptr)
        return t;
    const QString none, three(3, QLatin1Char(' ')), six(6, QLatin1Char(' '));
    // Looked up once and given to both writers below, so the main lines and the HTML lines carry
    // the same prefix.
    const QString key = moduleKey(ps->psMemManagement, "Spchcomsyseval");
    const IniParamWriter w(TovixAlgCoreSysevalSpchcomsysGetTable(), ps, key);

    t += iniSectionHeader(none, QStringLiteral("Module activation"));
    t += w.line(none, &ps->bActive) + kCrLf;
    t += iniSectionHeader(none, QStringLiteral("Enable or disable the internal submodules"));
    t += w.line(none, &ps->bHtmlOutputEnabled) + kCrLf;
    t += iniSectionHeader(none, QStringLiteral("Main parameters"));
    t += iniSectionHeader(none, QStringLiteral("Proceeding flag (0 = go on , 1 = wait for command (Running-Button, "
                                               "Process-Button GUI)"));
    t += w.line(none, &ps->iProceedProcessing) + kCrLf;
    // Depends on the HTML writer's existence, not on bHtmlOutputEnabled, which was written above
    // as a switch of its own.
    if (ps->psHtml != nullptr)
    {
        // A second table over the same record ps. The address of bHtmlOutputActive selects the
        // line in it, while the value comes from psHtml->bActive.
        const IniParamWriter h(TovixAlgCoreSysevalSpchcomsysGetHtmlTable(), ps, key);
        t += iniSectionHeader(three, QStringLiteral("HTML Output"));
        t += six + QStringLiteral("% --- Module activation") + kCrLf;
        // The writer's switch as it is now (the tabs may have changed it).
        t += h.lineWithValue(six, &ps->bHtmlOutputActive, iniBoolText(ps->psHtml->bActive != 0)) + kCrLf;
        t += six + QStringLiteral("% --- Result path") + kCrLf;
        // The path is described in the main table, so it goes through w although it stands in the
        // HTML block.
        t += w.line(six, &ps->pcResultPath);
    }
    return t;
}

// ----------------------------------------------------------------- top

TovixAlgstructSyseval::TovixAlgstructSyseval(tTovixAlgCoreSyseval* psSyseval) : m_psSyseval(psSyseval)
{
    // Comes first so that the destructor's unregister call has its counterpart even when the
    // constructor returns early for a null record.
    registerIniFile(this, QStringLiteral("System evaluation"), QString::fromLatin1(kTovixSysevalIniFile));
    // Must exist before the evaluation objects, which receive it as parent for their plots. It is
    // also created without a record, so category() is set after every construction.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("System evaluation"), nullptr, true, nullptr);
    tTovixAlgCoreSyseval* ps = psSyseval;
    if (ps == nullptr)
        return;
    // Each object needs both its enable flag and its record. The flags are tested once, here:
    // switching an evaluation on later changes the text of syseval.ini but creates no object for
    // it.
    if (ps->bComsysEvalEnabled && ps->psComsys != nullptr)
        m_pComsys = std::make_unique<TovixAlgstructSysevalComsys>(ps->psComsys, m_pCategory);
    if (ps->bSpchcomsysEvalEnabled && ps->psSpchcomsys != nullptr)
        m_pSpchcomsys = std::make_unique<TovixAlgstructSysevalSpchcomsys>(ps->psSpchcomsys, m_pCategory);
    // Does not look at bComsysEvalEnabled, so the selection object can exist while the
    // communication evaluation is off; generateIniText makes up for that with its own test.
    if (ps->bSigselPhoneDownEnabled && ps->psSigselPhoneDown != nullptr)
        m_pSigselPhoneDown = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselPhoneDown);
}

TovixAlgstructSyseval::~TovixAlgstructSyseval()
{
    // The top's file is withdrawn first. The members then go in reverse order of declaration:
    // signal selection, speech-communication evaluation, communication evaluation, the last two
    // each withdrawing their own file. m_pCategory is a plain pointer and is not deleted.
    unregisterIniFile(this);
}

QString TovixAlgstructSyseval::generateIniText() const
{
    return generateIniText(QDateTime::currentDateTime());
}

QString TovixAlgstructSyseval::generateIniText(const QDateTime& when) const
{
    QString t = iniFileHeader(QStringLiteral("Settings of the system evaluation module"), IniHeaderStyle::Standard,
                              when);
    t += kCrLf;
    const tTovixAlgCoreSyseval* ps = m_psSyseval;
    if (ps == nullptr)
        return t;
    const QString none;
    const IniParamWriter w(TovixAlgCoreSysevalGetTable(), ps, moduleKey(ps->psMemManagement, "Syseval"));
    t += iniSectionHeader(none, QStringLiteral("Activation of system evaluation module"));
    t += w.line(none, &ps->bActive) + kCrLf;
    t += iniSectionHeader(none, QStringLiteral("Enable or disable the internal submodules"));
    t += w.line(none, &ps->bSpchcomsysEvalEnabled, kSysevalSwitchColumn);
    t += w.line(none, &ps->bComsysEvalEnabled, kSysevalSwitchColumn);
    // Combines the flags as they are now with the object made at construction. If
    // bComsysEvalEnabled has been cleared since, the section is left out even though
    // m_pSigselPhoneDown exists, because the selection only feeds that evaluation.
    if (ps->bComsysEvalEnabled && ps->bSigselPhoneDownEnabled && m_pSigselPhoneDown)
    {
        t += iniSectionHeader(none, QStringLiteral("Signal selection for communication system evaluation input "
                                                   "signals"));
        // The section goes into t through the call, indented by three spaces, instead of being
        // appended with +=.
        writeSigselIniSection(m_pSigselPhoneDown.get(), t, QStringLiteral("   "));
    }
    return t;
}
