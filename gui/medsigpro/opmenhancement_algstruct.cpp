/*
 * Turns the live OPM enhancement structs into the text of their settings file and registers the
 * module's input buffers for plotting. The constructor decides once which sub-modules take part,
 * by enable flag and struct pointer, and keeps an object for each; iniText later writes a details
 * section just where such an object exists. Values are read from the structs at the moment the
 * text is generated, so changes made in the meantime appear in it. The file registration made in
 * the constructor is undone in the destructor.
 */
#include "gui/medsigpro/opmenhancement_algstruct.h"

#include "core/medsigpro/opmenhancement.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "gui/common/sigsel.h"
#include "gui/common/time_signal.h"
#include "gui/medsigpro/medsigpro_ini_lines.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

const QString kOpmIndent = QStringLiteral("   ");

// "key = value" with one blank before the "=" (the file's own layout).
QString opmKeyLine(const IniParamWriter& w, const QString& indent, const void* pvElement)
{
    // pvElement is an untyped address, so the key has to come from the writer's table and owner:
    // pass the member inside the struct that w was built for, not a local copy of its value.
    return w.paddedLine(indent, pvElement, 1);
}

const QString kOpmEnableComment = QStringLiteral("% Enable or disable individual modules (set to 'true' or 'false')");
const QString kOpmParamComment = QStringLiteral("% Set parameters ");

}  // namespace

// The caller writes the section's title and bActive line first; this part holds the rest, so both
// have to use the same indent.
QString TovixAlgstructOpmenhancementActiveshielding::writeActiveshieldingIniSection(const QString& qIndent) const
{
    const tTovixAlgCoreMedsigproOpmenhancementActiveshielding* ps = m_psShield;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMedsigproOpmenhancementActiveshieldingGetType();
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, QString(), ps->fSampleRate,
                           ps->iFrameshift);
    QString text = medsigproBanner(qIndent, kOpmEnableComment) + kCrLf;
    text += medsigproBanner(qIndent, kOpmParamComment);
    text += opmKeyLine(w, qIndent, &ps->iNumberOfActiveShieldedSensors);
    text += opmKeyLine(w, qIndent, &ps->iNumberOfInputChannelsPerActiveShieldedSensor);
    text += opmKeyLine(w, qIndent, &ps->iNumberOfOutputChannelsPerActiveShieldedSensor);
    text += opmKeyLine(w, qIndent, &ps->fControlTargetValue);
    text += opmKeyLine(w, qIndent, &ps->fProportionalControlConstant);
    text += opmKeyLine(w, qIndent, &ps->fIntegralControlConstant);
    text += kCrLf;
    // Each sensor gives its flag, a blank line, its weights and another blank line: 2 sensors with
    // 3 output channels yield 2 flag lines and 6 weight lines. With no sensors the arrays are not
    // touched and the section ends after the constants.
    for (int s = 0; s < ps->iNumberOfActiveShieldedSensors; ++s)
    {
        text += opmKeyLine(w, qIndent, &ps->pbSensorMeasuresTotalField[s]) + kCrLf;
        for (int c = 0; c < ps->iNumberOfOutputChannelsPerActiveShieldedSensor; ++c)
            text += opmKeyLine(w, qIndent, &ps->ppfOutputWeights[s][c]);
        text += kCrLf;
    }
    return text;
}

QString TovixAlgstructOpmenhancementQzfmenhancement::writeQzfmenhancementIniSection(const QString& qIndent) const
{
    const tTovixAlgCoreMedsigproOpmenhancementQzfm* ps = m_psQzfm;
    const IniParamWriter w(TovixAlgCoreMedsigproOpmenhancementQzfmGetType()->ppsTables[0], ps, QString(),
                           ps->fSampleRate, ps->iFrameshift);
    QString text = medsigproBanner(qIndent, kOpmEnableComment) + kCrLf;
    text += medsigproBanner(qIndent, kOpmParamComment);
    text += opmKeyLine(w, qIndent, &ps->iNumberOfQzfmSensors);
    text += opmKeyLine(w, qIndent, &ps->iNumberOfMedicalChannelsPerSensor);
    text += opmKeyLine(w, qIndent, &ps->iNumberOfStatusChannelsPerSensor);
    text += kCrLf;
    return text;
}

TovixAlgstructOpmenhancement::TovixAlgstructOpmenhancement(tTovixAlgCoreMedsigproOpmenhancement* psOpm,
                                                           TovixPlotterCategory* pParent)
    : m_psOpm(psOpm)
{
    tTovixAlgCoreMedsigproOpmenhancement* ps = psOpm;
    // Registered under this object's address before anything that can end the constructor early;
    // the object is then still complete, and its destructor removes the entry.
    registerIniFile(this, QStringLiteral("   OPM enhancement"), QStringLiteral("opm_enhancement.ini"));
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("OPM enhancement"), pParent, true, nullptr);
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("OPM enhancement"), pCategory, true, nullptr);
    // The flag and the pointer are tested once, here. Later code asks the unique_ptr instead, so a
    // flag changed at run time does not add or remove a section.
    if (ps->bInputSignalSelectionEnabled && ps->psInputSignalSelection != nullptr)
        m_pSigsel = std::make_unique<TovixAlgstructCommonSigsel>(ps->psInputSignalSelection);
    if (ps->bActiveShieldingEnabled && ps->psActiveshielding != nullptr)
        m_pShield = std::make_unique<TovixAlgstructOpmenhancementActiveshielding>(ps->psActiveshielding, pCategory);
    if (ps->bQzfmEnhancementEnabled && ps->psQzfm != nullptr)
        m_pQzfm = std::make_unique<TovixAlgstructOpmenhancementQzfmenhancement>(ps->psQzfm, pCategory);

    const tTovixTimeSignal aSignals[] = {
        {ps->ppfMedicalInputSignal, "ppfMedicalInputSignal", "Medical input signal", ps->iNumMedicalInput},
        {ps->ppfMedicalInputSignalForActiveShielding, "ppfMedicalInputSignalForActiveShielding",
         "Medical input Signal for active shielding", ps->iNumberOfMedicalInputChannelsForActiveShielding},
        {ps->ppfReferenceInputSignalForActiveShielding, "ppfReferenceInputSignalForActiveShielding",
         "Reference input signal for active shielding", ps->iNumberOfReferenceInputChannelsForActiveShielding},
        {ps->ppfMedicalInputSignalForQzfmEnhancement, "ppfMedicalInputSignalForQzfmEnhancement",
         "Medical input signal for QZFM enhancement", ps->iNumberOfMedicalInputChannelsForQzfmEnhancement},
        {ps->ppfStatusInputSignalForQzfmEnhancement, "ppfStatusInputSignalForQzfmEnhancement",
         "Status input signal for QZFM enhancement", ps->iNumberOfStatusInputChannelsForQzfmEnhancement},
    };
    for (const tTovixTimeSignal& s : aSignals)
    {
        // A buffer that is null is left out without counting as a failure, so the later groups are
        // still handled.
        if (s.ppfData == nullptr)
            continue;
        // A nonzero result stops the loop with m_bSignals still false; groups handled earlier stay
        // in the scenario, and the ini file and the sub-objects are not affected.
        if (tovixAddTimeSignal(s, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift) != 0)
            return;
        // A group without rows is not registered (and has nothing to show).
        if (s.iRows > 0)
            pScenario->addSignal(ps->psMemManagement, s.ppfData);
    }
    // Reached also when groups were skipped: true means that no registration failed, not that all
    // five groups have a plot.
    m_bSignals = true;
}

TovixAlgstructOpmenhancement::~TovixAlgstructOpmenhancement()
{
    unregisterIniFile(this);
}

QString TovixAlgstructOpmenhancement::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructOpmenhancement::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreMedsigproOpmenhancement* ps = m_psOpm;
    const IniParamWriter w(TovixAlgCoreMedsigproOpmenhancementGetType()->ppsTables[0], ps, QString(),
                           ps->fSampleRate, ps->iFrameshift);
    QString text = iniFileHeader(QStringLiteral("Settings of the medical signal processing module"), IniHeaderStyle::Standard, when) + kCrLf;
    text += medsigproActivationComment(QString()) + (opmKeyLine(w, QString(), &ps->bActive)) + kCrLf;
    text += medsigproBanner(QString(), kOpmEnableComment);
    // The enable flags and the channel counts are written whether or not the sub-modules exist; a
    // switched-off one loses just its details section below.
    text += opmKeyLine(w, QString(), &ps->bInputSignalSelectionEnabled);
    text += opmKeyLine(w, QString(), &ps->bActiveShieldingEnabled);
    text += opmKeyLine(w, QString(), &ps->bQzfmEnhancementEnabled) + kCrLf;
    text += medsigproBanner(QString(), kOpmParamComment);
    text += opmKeyLine(w, QString(), &ps->iNumberOfMedicalInputChannelsForActiveShielding);
    text += opmKeyLine(w, QString(), &ps->iNumberOfReferenceInputChannelsForActiveShielding);
    text += opmKeyLine(w, QString(), &ps->iNumberOfMedicalInputChannelsForQzfmEnhancement);
    text += opmKeyLine(w, QString(), &ps->iNumberOfStatusInputChannelsForQzfmEnhancement) + kCrLf;
    // m_pShield is set only if psActiveshielding was non-null at construction, which is what
    // allows the pointer to be followed without a further test.
    if (m_pShield)
    {
        const tTovixAlgCoreMedsigproOpmenhancementActiveshielding* psShield = ps->psActiveshielding;
        // A second writer is needed because bActive here belongs to the shielding's struct and not
        // to the one w describes.
        const IniParamWriter ws(TovixAlgCoreMedsigproOpmenhancementActiveshieldingGetType()->ppsTables[0], psShield);
        text += medsigproBanner(QString(), QStringLiteral("% Details of the active shielding")) + kCrLf;
        text += medsigproActivationComment(kOpmIndent) + (opmKeyLine(ws, kOpmIndent, &psShield->bActive)) + kCrLf;
        text += m_pShield->writeActiveshieldingIniSection(kOpmIndent);
    }
    if (m_pQzfm)
    {
        const tTovixAlgCoreMedsigproOpmenhancementQzfm* psQzfm = ps->psQzfm;
        const IniParamWriter wq(TovixAlgCoreMedsigproOpmenhancementQzfmGetType()->ppsTables[0], psQzfm);
        text += medsigproBanner(QString(), QStringLiteral("% Details of the QZFM enhancement")) + kCrLf;
        text += medsigproActivationComment(kOpmIndent) + (opmKeyLine(wq, kOpmIndent, &psQzfm->bActive)) + kCrLf;
        text += m_pQzfm->writeQzfmenhancementIniSection(kOpmIndent);
    }
    text += kCrLf;
    if (m_pSigsel)
    {
        text += medsigproBanner(QString(), QStringLiteral("% Signal selection for OPM enhancement input signals"));
        // This helper takes text as an argument and adds to it, whereas the two section writers
        // return a string to be appended.
        writeSigselIniSection(m_pSigsel.get(), text, kOpmIndent);
    }
    return text;
}
