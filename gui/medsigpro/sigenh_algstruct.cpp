/*
 * Builds the parameter object of the signal enhancement and writes its part of the ini text. The
 * constructor makes the plot category and a child object per enabled part, registers the module's
 * buffers as time signals, and adds the ME scenarios once registration has succeeded. The children
 * are built once, from the switches as they stand at construction, while generateIniText reads the
 * live struct at the moment of writing. Both work on the same struct through a plain pointer.
 */
#include "gui/medsigpro/sigenh_algstruct.h"

#include "core/medsigpro/opmenhancement.h"
#include "core/medsigpro/sigenh.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "gui/common/sigsel.h"
#include "gui/common/time_signal.h"
#include "gui/medsigpro/medsigpro_ini_lines.h"
#include "gui/medsigpro/mesigpro_algstruct.h"
#include "gui/medsigpro/opmenhancement_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// The function-local static is constructed on first use, so a factory can be installed from
// another file's static initialisation. It starts empty, which selects the built-in chain object.
TovixAlgstructSigenh::MesigproFactory& mesigproFactory()
{
    static TovixAlgstructSigenh::MesigproFactory s_factory;
    return s_factory;
}

}  // namespace

// Takes effect for objects constructed afterwards, because the constructor is what reads the
// factory. An empty function brings the built-in chain object back.
void TovixAlgstructSigenh::setMesigproFactory(MesigproFactory factory)
{
    mesigproFactory() = std::move(factory);
}

TovixAlgstructSigenh::TovixAlgstructSigenh(tTovixAlgCoreMedsigproSigenh* psSigenh, TovixPlotterCategory* pParent)
    : m_psSigenh(psSigenh)
{
    tTovixAlgCoreMedsigproSigenh* ps = psSigenh;
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Signal enhancement"), pParent, true, nullptr);
    // Stays null while the chain is off, and that decides further down whether scenarios are
    // built. The factory's result plays no part in it: a factory returning null still leaves the
    // category and its scenarios.
    TovixPlotterCategory* pMeCategory = nullptr;
    if (ps->bMesigproEnabled && ps->psMesigpro != nullptr)
    {
        pMeCategory = new TovixPlotterCategory(QStringLiteral("ME signal processing"), m_pCategory, true, nullptr);
        if (mesigproFactory())
            m_pMesigpro = mesigproFactory()(ps->psMesigpro, pMeCategory);
        else
            m_pMesigpro = std::make_shared<TovixAlgstructMedsigproMesigpro>(ps->psMesigpro, pMeCategory);
    }
    if (ps->bOpmEnhancementEnabled && ps->psOpmenhancement != nullptr)
        m_pOpm = std::make_unique<TovixAlgstructOpmenhancement>(ps->psOpmenhancement, m_pCategory);
    if (ps->bMesigproSignalselInputEnabled && ps->psSigselInput != nullptr)
        m_pSigselIn = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselInput);
    if (ps->bMesigproSignalselOutputEnabled && ps->psSigselOutput != nullptr)
        m_pSigselOut = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselOutput);

    // Pointers and row counts are copied here, so the module must have allocated its buffers
    // before this object is built. Row counts must match the buffers they stand beside.
    const tTovixTimeSignal aSignals[] = {
        {ps->ppfMeIn, "ppfMeSelectedToMe", "Input ME sensor signals", ps->iNumMe},
        {ps->ppfModIn, "ppfModSelectedToMe", "Input modulation signal", ps->iNumModIn},
        {ps->ppfSppIn, "ppfSppSelectedToMe", "Input Supplementary sensor signals", ps->iNumSppIn},
        {ps->ppfMeOut, "ppfMeOutputMe", "Output ME sensor signals", ps->iNumMeOut},
        {ps->ppfModOut, "ppfModOutputMe", "Output modulation signal", ps->iNumModOut},
        {ps->ppfOpmEnhancementInputSignal, "ppfOpmEnhancementInputSignal", "OPM enhancement input signal",
         ps->iNumberOfOpmEnhancementInputChannels},
        {ps->ppfMedicalInputSignalFromOpmEnhancement, "ppfMedicalInputSignalFromOpmEnhancement",
         "Medical input signal from OPM enhancement ", ps->iNumberOfMedicalInputChannelsFromOpmEnhancement},
        {ps->ppfMedicalOutputSignalFromOpmEnhancement, "ppfMedicalOutputSignalFromOpmEnhancement",
         "Medical output signal from OPM enhancement ", ps->iNumberOfMedicalOutputChannelsFromOpmEnhancement},
    };
    for (const tTovixTimeSignal& s : aSignals)
    {
        // A group without rows is skipped by the registry and counts as done.
        if (s.iRows <= 0 || s.ppfData == nullptr)
            continue;
        // A failure ends the constructor with m_bSignals still false and no scenarios. If the
        // third signal fails, the first two have already been handed over and are not withdrawn
        // here.
        if (tovixAddTimeSignal(s, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift) != 0)
            return;
    }
    // Set before the category test, so an enhancement without the ME chain also reports its
    // signals as registered.
    m_bSignals = true;
    if (pMeCategory == nullptr)
        return;
    new TovixPlotterScenario(QStringLiteral("Inputs"), pMeCategory, true, nullptr);
    TovixPlotterScenario* pOutputs = new TovixPlotterScenario(QStringLiteral("Outputs"), pMeCategory, true, nullptr);
    if (ps->iNumMeOut > 0)
        pOutputs->addSignal(ps->psMemManagement, ps->ppfMeOut);
    if (ps->iNumModOut > 0)
        pOutputs->addSignal(ps->psMemManagement, ps->ppfModOut);
    if (ps->iNumMeOut > 0)
        new TovixPlotterScenario(*pOutputs, QStringLiteral("ME sensor output"), pOutputs, true, nullptr);
    if (ps->iNumModOut > 0)
        new TovixPlotterScenario(*pOutputs, QStringLiteral("Modulation output"), pOutputs, true, nullptr);
}

// Defaulted here rather than in the header, where the types held by the unique_ptr members are
// merely forward-declared; deleting them needs the complete types.
TovixAlgstructSigenh::~TovixAlgstructSigenh() = default;

QString TovixAlgstructSigenh::generateIniText() const
{
    const tTovixAlgCoreMedsigproSigenh* ps = m_psSigenh;
    // Lines are requested by the address of the field, so the pointers passed must point into the
    // struct itself and not to a local copy of a value.
    const IniParamWriter w(TovixAlgCoreMedsigproSigenhGetType()->ppsTables[0], ps);
    const int kSwitchColumn = 36;  // the value after the "=" in column 35
    QString text = medsigproBanner(QString(), QStringLiteral("% Enable or disable individual modules (set to 'true' or 'false')"));
    text += QStringLiteral("% --- MEG signal processing") + kCrLf;
    text += w.line(QString(), &ps->bMesigproEnabled, kSwitchColumn);
    text += w.line(QString(), &ps->bMesigproSignalselInputEnabled, kSwitchColumn);
    text += w.line(QString(), &ps->bMesigproSignalselOutputEnabled, kSwitchColumn) + kCrLf;
    text += QStringLiteral("% --- OPM enhancement") + kCrLf;
    text += w.line(QString(), &ps->bOpmEnhancementEnabled, kSwitchColumn) + kCrLf;
    text += medsigproBanner(QString(), QStringLiteral("% Parameters of signal enhancement (set to integer number > 0)"));
    text += w.paddedLine(QString(), &ps->iNumberOfOpmEnhancementInputChannels, 2);
    text += w.paddedLine(QString(), &ps->iNumberOfMedicalInputChannelsFromOpmEnhancement, 1);
    text += w.paddedLine(QString(), &ps->iNumberOfMedicalOutputChannelsFromOpmEnhancement, 1) + kCrLf;
    // Tests the struct and not m_pMesigpro, so the activation is written even when the factory
    // gave no chain object.
    if (ps->bMesigproEnabled && ps->psMesigpro != nullptr)
    {
        const QString indent = QStringLiteral("   ");
        text += medsigproBanner(QString(), QStringLiteral("% Details of the MEG signal processing")) + kCrLf;
        text += medsigproRule(indent, 110) + indent + QStringLiteral("% Activation at program startup ('true' or 'false') ") +
                kCrLf + medsigproRule(indent, 110);
        // The chain's flag lies in the chain's struct but is described by the enhancement's second
        // table, with the enhancement as owner; the writer for the first table does not serve
        // here.
        const IniParamWriter chain(TovixAlgCoreMedsigproSigenhGetType()->ppsTables[1], ps);
        text += chain.line(indent, &ps->psMesigpro->bActive);
    }
    text += kCrLf;
    // Needs the section object from the constructor as well as the live switch. Switching the
    // selection off later drops the section, while switching it on later adds none.
    if (ps->bMesigproSignalselInputEnabled && m_pSigselIn)
    {
        text += medsigproBanner(QString(), QStringLiteral("% Signal selection for MEG signal processing input signals"));
        writeSigselIniSection(m_pSigselIn.get(), text, QStringLiteral("   "));
    }
    if (ps->bMesigproSignalselOutputEnabled && m_pSigselOut)
    {
        text += medsigproBanner(QString(), QStringLiteral("% Signal selection for MEG signal processing output signals"));
        writeSigselIniSection(m_pSigselOut.get(), text, QStringLiteral("   "));
    }
    return text;
}
