/*
 * Builds the tab pages for two de-essers, one working on signals with biquad band-passes and one
 * on spectra with equalizers. Each tab constructor makes the control, compressor and two band-pass
 * pages first, then an overview whose buttons are tied to them. The control page holds one band
 * choice per channel, and a change there is written straight into the de-esser's own pbMale array.
 * The choices keep pointers into that array, so it has to outlive them. The channel count is read
 * once, while the page is built.
 */
#include "gui/common/deesser.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>

#include "app/widgets/overview_page.h"
#include "core/common/deesser.h"
#include "core/common/deesser_fd.h"
#include "core/runtime/shared_field.h"
#include "gui/common/biquad.h"
#include "gui/common/compressor.h"
#include "gui/common/fd_equalizer.h"

namespace
{

// Overview of either de-esser: input to the compressor, a branch through the
// band-pass into the compressor's side-chain input, compressor to the output.
TabAlgoStructureCommonOverviewGui* buildOverview(TovixWidget* pTab, QTabWidget* pTabs, QWidget* pBandpass,
                                                 QWidget* pControl, QWidget* pCompressor, const QString& qWhat)
{
    // The buttons are handed the page widgets, so those must exist before this call. Apart from
    // the pages, qWhat, the second caption at both ends, is what differs between the two uses.
    TabAlgoStructureCommonOverviewGui* p = new TabAlgoStructureCommonOverviewGui(2, 3, pTabs, QString(), pTab, pTab);
    p->addPushButton(p, QStringLiteral("Bandpass"), QStringLiteral("Band-\npass"), true, pBandpass, 0, 2, 0, 0, 1, 1);
    p->addPushButton(p, QStringLiteral("Control"), QStringLiteral("Contr."), true, pControl, 0, 4, 0, 0, 1, 1);
    p->addPushButton(p, QStringLiteral("Compressor"), QStringLiteral("Comp."), true, pCompressor, 2, 0, 0, 0, 1, 1);
    // End points use the same grid as the buttons: the compressor, placed at 2, 0, is met at x =
    // 2, y = 0.5, the middle of its left side. The branch leaves this line at x = -0.5, drops to
    // the band-pass at y = 2.5, and rises at x = 1.5 to enter the compressor at 0.7, just below
    // the main input. Moving a button means changing these numbers too.
    p->addConnector(0, 6, -1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    p->addConnector(1, 8, -0.5, 0.5, 0, 0, -0.5, 2.5, 0, 0, true);
    p->addConnector(0, 6, -0.5, 2.5, 0, 0, 0, 2.5, 0, 0, true);
    p->addConnector(0, 8, 1, 2.5, 0, 0, 1.5, 2.5, 0, 0, true);
    p->addConnector(1, 8, 1.5, 2.5, 0, 0, 1.5, 0.7, 0, 0, true);
    p->addConnector(0, 6, 1.5, 0.7, 0, 0, 2, 0.7, 0, 0, true);
    p->addConnector(0, 6, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    p->addLabel(QStringLiteral("Input"), QStringLiteral("Input"), 32, -1, 0.5, 0, 0);
    p->addLabel(qWhat, qWhat, 64, -1, 0.5, 0, 0);
    p->addLabel(QStringLiteral("De-essed"), QStringLiteral("De-essed"), 34, 3.9, 0.5, 0, 0);
    p->addLabel(qWhat, qWhat, 66, 3.9, 0.5, 0, 0);
    // The frame around the side chain belongs to the page (placing it moves
    // it onto the page's canvas).
    p->addWidget(new QGroupBox(p), 0, 2, -20, -20, 1, 5, 20, 20, -20, -20, 20, 20);
    // Both passes follow the last connector, so a new one belongs above them.
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
    return p;
}

}  // namespace

// ------------------------------------------------------------ band choice

WidgetMaleFemaleBase::WidgetMaleFemaleBase(unsigned char* pbMale, int iChannel, QHBoxLayout* pRow,
                                           TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_pbMale(pbMale)
{
    m_pGroup = new QGroupBox(QStringLiteral("Channel %1").arg(iChannel));
    QGridLayout* pGrid = new QGridLayout(m_pGroup);
    pGrid->addWidget(new QLabel(QStringLiteral("De-esser characteristics:")), 0, 0);
    m_pFemale = new QRadioButton(QStringLiteral("Female"));
    m_pMale = new QRadioButton(QStringLiteral("Male"));
    pGrid->addWidget(m_pFemale, 1, 0);
    pGrid->addWidget(m_pMale, 2, 0);
    // Both buttons share the group box: exclusive.
    const bool bMale = *pbMale != 0;
    // Set before the connect below, so showing the present choice does not write the field back.
    // Any non-zero byte counts as male, though onFemaleToggled() stores just 0 or 1.
    m_pFemale->setChecked(!bMale);
    m_pMale->setChecked(bMale);
    pRow->addWidget(m_pGroup);
    // One connection covers both buttons: choosing Male unchecks Female, which emits
    // toggled(false) and stores 1; choosing Female stores 0. Connecting Male as well would store
    // each change twice.
    connect(m_pFemale, &QRadioButton::toggled, this, &WidgetMaleFemaleBase::onFemaleToggled);
}

void WidgetMaleFemaleBase::onFemaleToggled(bool bChecked)
{
    TovixAlgCoreFieldStore(m_pbMale, static_cast<unsigned char>(bChecked ? 0 : 1));
}

// Passes on the address of this channel's byte alone, which lets the base class serve both
// de-essers. iChannel has to be a valid index of pbMale.
WidgetMaleFemale::WidgetMaleFemale(tTovixAlgCoreCommonDeEsser* psDeEsser, int iChannel, QHBoxLayout* pRow,
                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : WidgetMaleFemaleBase(&psDeEsser->pbMale[iChannel], iChannel, pRow, pParentTovixWidget, pParent)
{
}

WidgetMaleFemaleFd::WidgetMaleFemaleFd(tTovixAlgCoreCommonDeEsserFd* psDeEsser, int iChannel, QHBoxLayout* pRow,
                                       TovixWidget* pParentTovixWidget, QWidget* pParent)
    : WidgetMaleFemaleBase(&psDeEsser->pbMale[iChannel], iChannel, pRow, pParentTovixWidget, pParent)
{
}

// ---------------------------------------------------------- control page

QHBoxLayout* WidgetDeEsserControl::buildRow()
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pLayout->addWidget(pScroll);
    // Has no parent until setWidget() hands it to the scroll area. Its layout is set before that,
    // as QScrollArea requires; the channel boxes come later, and the resizable setting lets the
    // widget grow with them.
    QWidget* pInner = new QWidget;
    QHBoxLayout* pRow = new QHBoxLayout(pInner);
    pScroll->setWidget(pInner);
    pScroll->setWidgetResizable(true);
    return pRow;
}

WidgetDeEsserControl::WidgetDeEsserControl(tTovixAlgCoreCommonDeEsser* psDeEsser, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    QHBoxLayout* pRow = buildRow();
    for (int c = 0; c < psDeEsser->iNumChannels; ++c)
    {
        // The widget belongs to the page, while its group box moves into the row. It has to live
        // on though hidden, because it receives the radio button's signal and holds the pointer to
        // the channel's byte.
        WidgetMaleFemale* p = new WidgetMaleFemale(psDeEsser, c, pRow, this, this);
        p->hide();  // what it shows is its group box in the row
        m_channels.append(p);
    }
}

WidgetDeEsserControl::WidgetDeEsserControl(tTovixAlgCoreCommonDeEsserFd* psDeEsser, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    QHBoxLayout* pRow = buildRow();
    for (int c = 0; c < psDeEsser->iNumChannels; ++c)
    {
        WidgetMaleFemaleFd* p = new WidgetMaleFemaleFd(psDeEsser, c, pRow, this, this);
        p->hide();
        m_channels.append(p);
    }
}

// ------------------------------------------------------------------ tabs

TabAlgoStructureTovixCommonAudioEffectsDeEsser::TabAlgoStructureTovixCommonAudioEffectsDeEsser(
    tTovixAlgCoreCommonDeEsser* psDeEsser, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_audio_effects_deesser.html")),
      m_psDeEsser(psDeEsser)
{
    m_pTabs = new TovixTabWidget(this);
    m_pControl = new WidgetDeEsserControl(psDeEsser, this, m_pTabs);
    m_pTabs->addTab(m_pControl, QStringLiteral("Control"));
    QWidget* pCompressor = new TabAlgoStructureTovixCommonAudioEffectsCompressor(psDeEsser->psCompressor, this, m_pTabs);
    m_pTabs->addTab(pCompressor, QStringLiteral("Compressor"));
    const QString qBiquadPage = QStringLiteral("qrc:/res/gui_pc_common_biquad.html");
    QWidget* pFemale = new TabAlgoStructureTovixCommonBiquadPlot(psDeEsser->psBiquadFemale, this, m_pTabs, qBiquadPage);
    m_pTabs->addTab(pFemale, QStringLiteral("Bandpass female"));
    QWidget* pMale = new TabAlgoStructureTovixCommonBiquadPlot(psDeEsser->psBiquadMale, this, m_pTabs, qBiquadPage);
    m_pTabs->addTab(pMale, QStringLiteral("Bandpass male"));
    // Made last because it needs the pages. Its band-pass button gets the female page; the male
    // page has its own tab.
    m_pOverview = buildOverview(this, m_pTabs, pFemale, m_pControl, pCompressor, QStringLiteral("signals"));
    m_pTabs->insertTab(0, m_pOverview, QStringLiteral("Main"));
    // QTabWidget keeps the current page, here Control, when a tab is inserted before it, so Main
    // must be selected explicitly. The order ends up as Main 0, Control 1, Compressor 2, female 3,
    // male 4.
    m_pTabs->setCurrentIndex(0);
}

TabAlgoStructureTovixCommonDeEsser::TabAlgoStructureTovixCommonDeEsser(tTovixAlgCoreCommonDeEsserFd* psDeEsser,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_deesser.html")),
      m_psDeEsser(psDeEsser)
{
    m_pTabs = new TovixTabWidget(this);
    m_pControl = new WidgetDeEsserControl(psDeEsser, this, m_pTabs);
    m_pTabs->addTab(m_pControl, QStringLiteral("Control"));
    QWidget* pCompressor = new TabAlgoStructureTovixCommonCompressor(psDeEsser->psCompressor, this, m_pTabs);
    m_pTabs->addTab(pCompressor, QStringLiteral("Compressor"));
    // Takes the place of the biquad plot in the other tab, with the parent TovixWidget as first
    // argument. One page is made per band, whatever the channel count.
    QWidget* pFemale = new TabAlgoStructureTovixCommonFdEqualizer(this, psDeEsser->psEqualizerFemale, m_pTabs);
    m_pTabs->addTab(pFemale, QStringLiteral("Bandpass female"));
    QWidget* pMale = new TabAlgoStructureTovixCommonFdEqualizer(this, psDeEsser->psEqualizerMale, m_pTabs);
    m_pTabs->addTab(pMale, QStringLiteral("Bandpass male"));
    m_pOverview = buildOverview(this, m_pTabs, pFemale, m_pControl, pCompressor, QStringLiteral("spectra"));
    m_pTabs->insertTab(0, m_pOverview, QStringLiteral("Main"));
    m_pTabs->setCurrentIndex(0);
}
