/*
 * Writes the ini section of the mask's radio signal enhancement and builds the tab that shows it
 * as a block diagram. Both classes work on the same core struct: the overview's boxes get the
 * addresses of the parts' bActive fields, and generateIniText() reads the struct anew at each
 * call, so neither class has to call the other. A part gets its page when its enable switch is set
 * and its pointer is not null. The pages come before the overview, because the overview's buttons
 * take them as targets.
 */
#include "gui/speechenh/breathmask/radiosigenh.h"

#include <QVBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/runtime/module_type.h"
#include "core/speechenh/breathmask/radiosigenh.h"
#include "gui/common/noiseest.h"
#include "gui/speechenh/breathmask/breathmask_empty_page.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh::TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh(
    tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // Whether the noise estimation's object exists is settled here once. generateIniText() later
    // asks for the object and not for the switch, so a switch changed after construction neither
    // adds nor removes that section.
    if (ps->bNoiseestEnabled && ps->psNoiseest != nullptr)
        m_pNoiseest.reset(new TovixAlgstructCommonNoiseest(ps->psNoiseest, pParent));
}

// Defaulted here and not in the header, which only forward-declares TovixAlgstructCommonNoiseest:
// the unique_ptr member needs the complete type to delete it.
TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh::~TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh() = default;

QString TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh::generateIniText() const
{
    const QString I = QStringLiteral("      ");
    const QString crlf = iniLineBreaks(1);
    QString text;
    // 1.
    text += iniSectionHeader(I, QStringLiteral("Radio signal enhancement module activation"));
    text += IniParamWriter(TovixAlgCoreSpeechenhBreathmaskRadiosigenhGetType()->ppsTables[0], m_ps)
                .line(I, &m_ps->bActive) +
            crlf;
    // 2.
    if (m_pNoiseest != nullptr)
    {
        const QString rule = I + QStringLiteral("%") + QString(110, QLatin1Char('-')) + crlf;
        text += rule + I + QStringLiteral("% Noise estimation ") + crlf + rule;
        text += m_pNoiseest->writeNoiseestIniSection(QString(), QStringLiteral("Sigenh Radiosigenh "), I);
    }
    // 3.
    const bool bSupp = m_ps->bNoisesuppEnabled && m_ps->psNoisesupp != nullptr;
    // Both conditions are worked out before the header is written, so the header appears only with
    // at least one line below it, and each part's pointer is followed only after its null test.
    const bool bBwe = m_ps->bBandwidthextEnabled && m_ps->psBandwidthext != nullptr;
    if (bSupp || bBwe)
    {
        text += iniSectionHeader(I, QStringLiteral("Radio signal enhancement submodule activation"));
        if (bSupp)
            text += IniParamWriter(TovixAlgCoreSpeechenhBreathmaskRadiosigenhGetType()->ppsTables[0], m_ps)
                        .line(I, &m_ps->psNoisesupp->bActive);
        if (bBwe)
            text += IniParamWriter(TovixAlgCoreSpeechenhBreathmaskBandwidthextGetType()->ppsTables[0],
                                   m_ps->psBandwidthext)
                        .line(I, &m_ps->psBandwidthext->bActive);
    }
    // 4.
    text += crlf;
    return text;
}

TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenhEmpty::
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenhEmpty(TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    breathmaskEmptyPage(this);
}

TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenh::TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenh(
    tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabs);
    QWidget* pNoiseest = nullptr;
    QWidget* pSupp = nullptr;
    QWidget* pBwe = nullptr;
    if (ps->bNoiseestEnabled && ps->psNoiseest != nullptr)
    {
        pNoiseest = new TabAlgoStructureTovixCommonNoiseest(ps->psNoiseest, this, m_pTabs);
        m_pTabs->addTab(pNoiseest, QStringLiteral("Noise estimation"));
    }
    if (ps->bNoisesuppEnabled && ps->psNoisesupp != nullptr)
    {
        pSupp = new TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenhEmpty(this, m_pTabs);
        m_pTabs->addTab(pSupp, QStringLiteral("Noise supppression"));
    }
    if (ps->bBandwidthextEnabled && ps->psBandwidthext != nullptr)
    {
        pBwe = new TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenhEmpty(this, m_pTabs);
        m_pTabs->addTab(pBwe, QStringLiteral("Bandwidth extension"));
    }
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, this);
    m_pOverview = o;
    o->addPushButton(o, QStringLiteral("Noise\nestimation"), QStringLiteral("Noise\nest."), ps->bNoiseestEnabled != 0,
                     pNoiseest, 2, 2, 0, 0, 1, 1);
    // The condition keeps bActive from being reached through a null pointer; for an absent part
    // the box gets a null flag instead.
    o->addCheckBox(o, ps->psNoiseest != nullptr ? &ps->psNoiseest->bActive : nullptr, 3, 2, 0, 0,
                   QStringLiteral("On"), QString());
    // This block has two inputs, arriving at rows 2.5 and 6.5; its output leaves at row 4.5,
    // midway between them.
    o->addPushButton(o, QStringLiteral("Noise\nsuppression"), QStringLiteral("Noise\nsupp."),
                     ps->bNoisesuppEnabled != 0, pSupp, 4, 2, 0, 0, 1, 5);
    o->addCheckBox(o, ps->psNoisesupp != nullptr ? &ps->psNoisesupp->bActive : nullptr, 5, 2, 0, 0,
                   QStringLiteral("On"), QString());
    o->addPushButton(o, QStringLiteral("Bandwidth\nextension"), QStringLiteral("Bandwidth\next."),
                     ps->bBandwidthextEnabled != 0, pBwe, 6, 4, 0, 0, 1, 1);
    o->addCheckBox(o, ps->psBandwidthext != nullptr ? &ps->psBandwidthext->bActive : nullptr, 7, 4, 0, 0,
                   QStringLiteral("On"), QString());
    // Each entry is from column, from row, to column, to row: {3, 2.5, 4, 2.5} leads from the
    // noise estimation to the noise suppression along row 2.5.
    const double lines[][4] = {{-1, 6.5, 4, 6.5}, {0.5, 2.5, 2, 2.5}, {3, 2.5, 4, 2.5}, {5, 4.5, 6, 4.5},
                               {7, 4.5, 10, 4.5}};
    for (const auto& l : lines)
        o->addConnector(0, 6, l[0], l[1], 0, 0, l[2], l[3], 0, 0, true);
    // The branch: at column 0.5 the input running along row 6.5 is also led to row 2.5, where the
    // arrow into the noise estimation starts.
    o->addConnector(1, 8, 0.5, 2.5, 0, 0, 0.5, 6.5, 0, 0, true);
    o->addLabel(QStringLiteral("Radio down-"), QStringLiteral("Radio"), Qt::AlignLeft | Qt::AlignTop, -1, 6.5, 0, 0);
    o->addLabel(QStringLiteral("link signals"), QStringLiteral("downlink"), Qt::AlignLeft | Qt::AlignBottom, -1, 6.5,
                0, 0);
    o->addLabel(QStringLiteral("Radio down-"), QStringLiteral("Radio"), Qt::AlignRight | Qt::AlignTop, 9.93, 4.5, 0,
                0);
    o->addLabel(QStringLiteral("link signals"), QStringLiteral("downlink"), Qt::AlignRight | Qt::AlignBottom, 9.93,
                4.5, 0, 0);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    // Index 0 makes the overview the first tab although it is built last. A part page added
    // earlier would stay the current one, hence the explicit selection.
    m_pTabs->insertTab(0, o, QStringLiteral("Main"));
    m_pTabs->setCurrentWidget(o);
}
