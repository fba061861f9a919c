/*
 * Builds the parameter objects of the medical module's children and writes the module's settings
 * as one ini text. The constructor creates an object only for a child that is both enabled and
 * allocated, with one common plot category as the parent. iniText() later reads the live struct
 * and asks those objects for their detail blocks, so the flags may have changed in between while
 * the set of objects stays as built. Two of the children can come from factories kept in a static
 * table, which has to be filled before the constructor runs.
 */
#include "gui/medsigpro/medsigpro_algstruct.h"

#include "core/medsigpro/medsigpro.h"
#include "core/runtime/param_table.h"
#include "gui/common/siggen.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/medsigpro_ini_lines.h"
#include "gui/medsigpro/cardio_algstruct.h"
#include "gui/medsigpro/loc_algstruct.h"
#include "gui/medsigpro/logo/logo_algstruct.h"
#include "core/medsigpro/logo/logo.h"
#include "gui/medsigpro/sigenh_algstruct.h"
#include "ini/equalizer_sections.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

namespace
{

// The table is a function-local static created on first use, so static initialisers of other
// source files can install factories whatever order they run in. Slot 0 is the neurology, slot 1
// any other value. Returning a reference lets the setter and the constructor work on the same
// slot.
TovixAlgstructMedsigpro::ChildFactory& medsigproChildFactory(TovixAlgstructMedsigpro::Child eChild)
{
    static TovixAlgstructMedsigpro::ChildFactory s_aFactories[2];
    return s_aFactories[eChild == TovixAlgstructMedsigpro::Child::Neuro ? 0 : 1];
}

}  // namespace

// Replaces the slot's factory; objects built earlier keep the children they have.
void TovixAlgstructMedsigpro::setChildFactory(Child eChild, ChildFactory factory)
{
    medsigproChildFactory(eChild) = std::move(factory);
}

TovixAlgstructMedsigpro::TovixAlgstructMedsigpro(tTovixAlgCoreMedsigpro* psMedsigpro) : m_psMedsigpro(psMedsigpro)
{
    tTovixAlgCoreMedsigpro* ps = psMedsigpro;
    // Created ahead of the children, which take it as the parent of their own categories or plots.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Medical signal processing"), nullptr, true, nullptr);
    registerIniFile(this, QStringLiteral("Medical signal processing"), QStringLiteral("medsigpro.ini"));
    // The flag and the pointer are tested separately for each child: the flag alone does not prove
    // that the struct exists, and the pointer is handed on to the child's object.
    if (ps->bSigenhEnabled && ps->psSigenh != nullptr)
        m_pSigenh = std::make_unique<TovixAlgstructSigenh>(
            ps->psSigenh, new TovixPlotterCategory(QStringLiteral("Signal enhancement"), m_pCategory, true, nullptr));
    if (ps->bCardioEnabled && ps->psCardio != nullptr)
        m_pCardio = std::make_unique<TovixAlgstructCardio>(ps->psCardio, m_pCategory);
    // An empty slot tests false and leaves m_pNeuro null; calling an empty std::function would
    // throw.
    if (ps->bNeuroEnabled && ps->pvNeuro != nullptr && medsigproChildFactory(Child::Neuro))
        m_pNeuro = medsigproChildFactory(Child::Neuro)(ps->pvNeuro, m_pCategory);
    if (ps->bLogoEnabled && ps->pvLogo != nullptr)
    {
        // At most one of the two pointers is set: m_pLogoObject when a factory is installed,
        // otherwise m_pLogo.
        if (medsigproChildFactory(Child::Logo))
            m_pLogoObject = medsigproChildFactory(Child::Logo)(ps->pvLogo, m_pCategory);
        else
            m_pLogo = std::make_unique<TovixAlgstructLogo>(static_cast<tTovixAlgCoreLogo*>(ps->pvLogo), m_pCategory);
    }
    if (ps->bSiggenEnabled && ps->psSiggen != nullptr)
        m_pSiggen = std::make_unique<TovixAlgstructCommonSiggen>(ps->psSiggen, m_pCategory);
    // The selections and the equaliser get no category, only their struct.
    if (ps->bSigselExcOutEnabled && ps->psSigselExcOut != nullptr)
        m_pSigselExcOut = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselExcOut);
    if (ps->bLocEnabled && ps->psLoc != nullptr)
        m_pLoc = std::make_unique<TovixAlgstructMedsigproLoc>(
            ps->psLoc, new TovixPlotterCategory(QStringLiteral("Localization"), m_pCategory, true, nullptr));
    if (ps->bExcSigEqEnabled && ps->psExcSigEq != nullptr)
        m_pExcSigEq = registerEqualizerFirPlotSignals(ps->psExcSigEq);
    if (ps->bSigselMedOutEnabled && ps->psSigselMedOut != nullptr)
        m_pSigselMedOut = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselMedOut);
    if (ps->bSigselLspOutEnabled && ps->psSigselLspOut != nullptr)
        m_pSigselLspOut = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselLspOut);
}

TovixAlgstructMedsigpro::~TovixAlgstructMedsigpro()
{
    // The destructor body runs before the members are destroyed, so the children still exist while
    // this object leaves the registry.
    unregisterIniFile(this);
}

QString TovixAlgstructMedsigpro::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructMedsigpro::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreMedsigpro* ps = m_psMedsigpro;
    // Lines are requested by the address of a member, so each address passed to the writer has to
    // lie inside *ps.
    const IniParamWriter w(TovixAlgCoreMedsigproGetType()->ppsTables[0], ps);
    const int kColumn = 36;  // the value after the "=" in column 35
    QString text = iniFileHeader(QStringLiteral("Settings of the medical signal processing module"), IniHeaderStyle::Standard, when) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    text += w.line(QString(), &ps->bActive, kColumn);
    struct Switch
    {
        const char* pcComment;
        const T_BOOL* pbSwitch;
    };
    const Switch aSwitches[] = {
        {"% --- Signal enhancement", &ps->bSigenhEnabled},
        {"% --- Logopecic signal processing", &ps->bLogoEnabled},
        {"% --- Cardiologic signal processing", &ps->bCardioEnabled},
        {"% --- Neurologic signal processing", &ps->bNeuroEnabled},
        {"% --- Signalgenerator", &ps->bSiggenEnabled},
        {"% --- Signal selection (excitation signals) ", &ps->bSigselExcOutEnabled},
        {"% --- Localization", &ps->bLocEnabled},
        {"% --- Equalizer", &ps->bExcSigEqEnabled},
        {"% --- Signal selection (medical output) ", &ps->bSigselMedOutEnabled},
        {"% --- Signal selection (loudspeaker output) ", &ps->bSigselLspOutEnabled},
    };
    for (const Switch& s : aSwitches)
        text += kCrLf + QString::fromLatin1(s.pcComment) + kCrLf + w.line(QString(), s.pbSwitch, kColumn);
    text += kCrLf;

    // A flag set after construction has no object to write its block, and a flag cleared since
    // then suppresses the block of an object that still exists; hence both tests.
    if (ps->bSigenhEnabled && m_pSigenh)
        text += medsigproBanner(QString(), QStringLiteral("% Details of signal enhancement")) + m_pSigenh->generateIniText();
    if (ps->bLogoEnabled && (m_pLogoObject || m_pLogo))
        text += medsigproBanner(QString(), QStringLiteral("% Details of Logopecic signal processing")) +
                (m_pLogoObject ? m_pLogoObject->generateIniText() : m_pLogo->generateIniText()) + kCrLf;
    if (ps->bExcSigEqEnabled && m_pExcSigEq)
        text += medsigproBanner(QString(), QStringLiteral("% Details of excitation signal equalization")) +
                m_pExcSigEq->writeEqualizerFirIniSection(QString(), QString());
    // This break and the later ones are added whether or not a block was written: with every child
    // off, the switches are followed by six CR LF in a row.
    text += kCrLf;
    if (ps->bSiggenEnabled && m_pSiggen)
        text += medsigproBanner(QString(), QStringLiteral("% Details of signal generator")) + m_pSiggen->generateIniText();
    text += kCrLf;
    const QString indent = QStringLiteral("   ");
    if (ps->bSigselExcOutEnabled && m_pSigselExcOut)
    {
        text += medsigproBanner(QString(), QStringLiteral("% Details of exc output signal selection"));
        // Appends to text itself, whereas the children above return their block.
        writeSigselIniSection(m_pSigselExcOut.get(), text, indent);
    }
    text += kCrLf;
    if (ps->bSigselMedOutEnabled && m_pSigselMedOut)
    {
        text += medsigproBanner(QString(), QStringLiteral("% Details of med output signal selection"));
        writeSigselIniSection(m_pSigselMedOut.get(), text, indent);
    }
    text += kCrLf;
    if (ps->bSigselLspOutEnabled && m_pSigselLspOut)
    {
        text += medsigproBanner(QString(), QStringLiteral("% Details of lsp output signal selection"));
        writeSigselIniSection(m_pSigselLspOut.get(), text, indent);
    }
    text += kCrLf;
    return text;
}
