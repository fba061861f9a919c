/*
 * Builds the smaller pages of the ambience simulation from records that are held by pointer.
 * Filterbank and wave reader tabs are added in the constructors, and only where both the enable
 * flag and the sub-record are set. The video page copies its record into labels at construction
 * and again on each update request. The virtual sources use two pages: the diagram page turns
 * button clicks into signals, and the page that owns the tabs connects these to the tabs it has.
 * That diagram has no layout, so resizeEvent() computes the geometry of its parts.
 */
#include "gui/ambsim/small_pages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/ambsim/ambsim.h"
#include "core/ambsim/prepostproc.h"
#include "core/ambsim/sigsplit.h"
#include "core/ambsim/vidplay.h"
#include "core/ambsim/vsources.h"
#include "core/runtime/shared_field.h"
#include "gui/ambsim/ambsim_blocks.h"
#include "gui/common/filterbank.h"
#include "gui/common/wavreader.h"

// ------------------------------------------------- pre- and post-processing

TabAlgstructAmbsimPreproc::TabAlgstructAmbsimPreproc(tTovixAlgCoreAmbsimPreproc* psPreproc,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_preproc_overview.html")),
      m_psPreproc(psPreproc)
{
    m_pTabs = new TovixTabWidget(this);
    // Flag and record are both needed, as the page reads through the record. The test is made
    // once, so a filterbank switched on later gets no tab here.
    if (psPreproc->bFilterbankEnabled && psPreproc->psFilterbank != nullptr)
    {
        m_pFilterbank = new TabAlgoStructureTovixCommonFilterbank(psPreproc->psFilterbank, psPreproc->fSampleRate, this,
                                                                  this);
        m_pTabs->addTab(m_pFilterbank, tr("Analysis Filterbank"));
    }
}

TabAlgstructAmbsimPostproc::TabAlgstructAmbsimPostproc(tTovixAlgCoreAmbsimPostproc* psPostproc,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_postproc_overview.html")),
      m_psPostproc(psPostproc)
{
    m_pTabs = new TovixTabWidget(this);
    // Same rule as for the analysis side: without an enabled and existing filterbank the tab
    // widget stays empty.
    if (psPostproc->bFilterbankEnabled && psPostproc->psFilterbank != nullptr)
    {
        m_pFilterbank = new TabAlgoStructureTovixCommonFilterbank(psPostproc->psFilterbank, psPostproc->fSampleRate,
                                                                  this, this);
        m_pTabs->addTab(m_pFilterbank, tr("Synthesis Filterbank"));
    }
}

// -------------------------------------------------------- signal splitting

TabAlgstructAmbsimSigsplit::TabAlgstructAmbsimSigsplit(tTovixAlgCoreAmbsimSigsplit* psSigsplit,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_sigsplit_overview.html")),
      m_psSigsplit(psSigsplit)
{
    m_pTabs = new TovixTabWidget(this);
    // The diagram gets no blocks or connectors here, and the record is stored but not read, so
    // this page looks the same for every setting.
    m_pOverview = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview->updateConnectorGeometry();
    m_pOverview->updateConnectorJunctions();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// ------------------------------------------------------------ video player

TabAlgstructAmbsimVidPlay::TabAlgstructAmbsimVidPlay(tTovixAlgCoreAmbsimVidplay* psVidplay,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_siggen_overview.html")),
      m_psVidplay(psVidplay)
{
    setMinimumWidth(400);
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QVBoxLayout* pColumn = new QVBoxLayout();
    pOuter->addLayout(pColumn);
    QGroupBox* pGroup = new QGroupBox(tr("Parameters"), this);
    pColumn->addWidget(pGroup);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    // The order of the captions fixes the meaning of m_apValues: 0 file, 1 state, 2 start, 3 stop.
    // handleUpdateRequest() fills the values by these indexes, so both must change together.
    const QString captions[4] = {tr("Video file:"), tr("Video player state:"), tr("Video start:"), tr("Video stop:")};
    for (int i = 0; i < 4; ++i)
    {
        m_apCaptions[i] = new QLabel(captions[i], pGroup);
        m_apValues[i] = new QLabel(pGroup);
        // Captions and values take rows 1 to 4, as i starts at 0, and row 0 stays empty.
        pGrid->addWidget(m_apCaptions[i], i + 1, 0);
        pGrid->addWidget(m_apValues[i], i + 1, 1);
    }
    // This spacer sits below the last row and takes the spare height; the next one sits beside the
    // rows and takes the spare width, so the labels stay together at the top left.
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 2);
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 2);
    // Fills the values at once instead of waiting for the first update request. It has to come
    // last, because it writes to the labels created above.
    handleUpdateRequest(QString());
}

// Turns the state into fixed names that are not translated, unlike the captions. A number outside
// the known states gives "Undefined", so the caller need not check the range.
QString TabAlgstructAmbsimVidPlay::stateText(int iState)
{
    switch (iState)
    {
    case TOVIX_VIDPLAY_OPEN_FILE:
        return QStringLiteral("OpenFile");
    case TOVIX_VIDPLAY_READY:
        return QStringLiteral("Ready");
    case TOVIX_VIDPLAY_START:
        return QStringLiteral("Start");
    case TOVIX_VIDPLAY_RUNNING:
        return QStringLiteral("Running");
    case TOVIX_VIDPLAY_STOP:
        return QStringLiteral("Stop");
    case TOVIX_VIDPLAY_HIDE:
        return QStringLiteral("Hide");
    case TOVIX_VIDPLAY_WAITING:
        return QStringLiteral("Waiting");
    case TOVIX_VIDPLAY_ERROR:
        return QStringLiteral("Error");
    default:
        return QStringLiteral("Undefined");
    }
}

void TabAlgstructAmbsimVidPlay::handleUpdateRequest(const QString& qPath)
{
    (void)qPath;
    const tTovixAlgCoreAmbsimVidplay* ps = m_psVidplay;
    // The name changes only while the scenario switch holds the processing.
    m_apValues[0]->setText(QString::fromUtf8(ps->pcFileName));
    // The state goes through the shared-field load and is read once, so the text comes from a
    // single value even if the state changes meanwhile.
    m_apValues[1]->setText(stateText(TovixAlgCoreFieldLoad(&ps->iVideoPlayerState)));
    m_apValues[2]->setText(QString::number(ps->iPosAinSeconds));
    m_apValues[3]->setText(QString::number(ps->iPosBinSeconds));
}

// --------------------------------------------------------- virtual sources

TabAlgstructAmbsimVsourcesOverview::TabAlgstructAmbsimVsourcesOverview(tTovixAlgCoreAmbsimVsources* psVsources,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_vsources_overview.html")),
      m_psVsources(psVsources)
{
    tTovixAlgCoreAmbsimVsources* ps = psVsources;
    // Index 0 stands for the wave reader and 1 for the filterbank in all the arrays of this page.
    // The buttons follow the enable flags alone, whereas the check boxes below also depend on the
    // record.
    const bool abOn[2] = {ps->bWavreaderEnabled != 0, ps->bFilterbankEnabled != 0};
    // The boxes switch the parts that exist (the page writes their bytes
    // through shared-field stores, as every bound box does).
    T_BOOL* apFlags[2] = {ambsimSwitchOf(ps->bWavreaderEnabled, ps->psWavreader),
                          ambsimSwitchOf(ps->bFilterbankEnabled, ps->psFilterbank)};
    for (int i = 0; i < 2; ++i)
    {
        m_apButtons[i] = new QPushButton(this);
        m_apButtons[i]->setEnabled(abOn[i]);
        m_apOn[i] = new TovixGuiCheckBox(tr("On"), apFlags[i], this);
        // A null flag means there is nothing to switch: the box is shown unchecked and greyed
        // instead of being left out, so the diagram keeps its shape.
        if (apFlags[i] == nullptr)
        {
            m_apOn[i]->setChecked(false);
            m_apOn[i]->setEnabled(false);
        }
        // The parts are created without a layout or a position; resizeEvent() places them.
        m_apConnectors[i] = new Connector(this, 0, kAmbsimArrowRight);
        m_apLabels[i] = new QLabel(this);
    }
    m_apLabels[0]->setAlignment(Qt::AlignBottom | Qt::AlignRight);
    m_apLabels[1]->setAlignment(Qt::AlignTop | Qt::AlignRight);
    // The clicks are passed on as signals of this page, which knows nothing of the tabs.
    // TabAlgstructAmbsimVsources connects them to its own slots.
    connect(m_apButtons[0], &QPushButton::clicked, this, &TabAlgstructAmbsimVsourcesOverview::switchToTabWavreader);
    connect(m_apButtons[1], &QPushButton::clicked, this, &TabAlgstructAmbsimVsourcesOverview::switchToTabPreproc);
    showTexts();
}

// Sets the wording for the current value of m_bNarrow, so the flag has to be updated before the
// call. The lower label reads the same in both modes.
void TabAlgstructAmbsimVsourcesOverview::showTexts()
{
    m_apButtons[0]->setText(m_bNarrow ? tr("Virt.\nsources") : tr("Virtual\nsources"));
    m_apButtons[1]->setText(m_bNarrow ? tr("Analysis\nFB") : tr("Analysis\nfilterbank"));
    m_apLabels[0]->setText(m_bNarrow ? tr("Virt. sources") : tr("Virtual sources"));
    m_apLabels[1]->setText(tr("spectra"));
}

void TabAlgstructAmbsimVsourcesOverview::resizeEvent(QResizeEvent* ev)
{
    TovixWidget::resizeEvent(ev);
    const int W = width();
    const bool bNarrow = W < TovixGuiMetrics::overviewNarrowWidthThreshold();
    const int a = bNarrow ? TovixGuiMetrics::overviewBlockWidthNarrow() : TovixGuiMetrics::overviewBlockWidth();
    const int c = TovixGuiMetrics::overviewBlockHeight();
    const int d = TovixGuiMetrics::overviewCheckBoxHeight();
    // Margin L is 12 % of the width, and f is the gap left over after the margins, five block
    // widths and 45 pixels for a check box, divided by four. With W = 1200 and a block width of
    // 120, L is 144 and f is 267 * 0.25 = 66.75, cut to 66. The blocks then start at x 330 and
    // 516, and the last connector runs from 636 to 822.
    const int L = static_cast<int>(W * 0.12);
    const int f = static_cast<int>((W - 2 * L - 5 * a - 45) * 0.25);
    const int y = c + 15;
    // Texts first: the blocks and boxes are fitted to their boxes (a smaller
    // font where the page's font does not fit them, as in every diagram).
    if (bNarrow != m_bNarrow)
    {
        // Runs only when the mode flips, not on every resize. The flag is set first because
        // showTexts() reads it.
        m_bNarrow = bNarrow;
        ++m_iModeChanges;
        showTexts();
    }
    placeInDiagram(m_apButtons[0], QRect(L + a + f, y, a, c));
    placeInDiagram(m_apOn[0], QRect(L + 2 * a + f + 5, y, 45, d));
    // The connector fills the gap f between the blocks and has the same top and height as they do.
    // The check box lies over it, 5 pixels right of its block.
    m_apConnectors[0]->setGeometry(L + 2 * a + f, y, f, c);
    placeInDiagram(m_apButtons[1], QRect(L + 2 * a + 2 * f, y, a, c));
    placeInDiagram(m_apOn[1], QRect(L + 3 * a + 2 * f + 5, y, 45, d));
    // The last connector is longer by a block width, which makes room for the check box and, 55
    // pixels from the block's edge, for the two labels.
    m_apConnectors[1]->setGeometry(L + 3 * a + 2 * f, y, a + f, c);
    // The labels get at least the room their text needs (half a block less
    // three pixels is less than a line of the application's font).
    // The upper label grows upwards, away from the line below it.
    for (int i = 0; i < 2; ++i)
    {
        const QSize need = m_apLabels[i]->sizeHint();
        const int h = std::max(c / 2 - 3, need.height());
        // With c = 60, y is 75 and the middle of the blocks lies at 105. The upper label ends at
        // 75 + 27 = 102 whatever its height: 27 pixels high it starts at 75, 34 pixels high at 68.
        // The lower label starts at 60 + 30 + 18 = 108 and grows downwards, so both keep 3 pixels
        // from the middle.
        const int top = i == 0 ? y + (c / 2 - 3) - h : c + c / 2 + 18;
        m_apLabels[i]->setGeometry(L + 3 * a + 2 * f + 55, top, std::max(a + f - 75, need.width()), h);
    }
}

// Takes the gain in dB and stores it as a linear amplitude factor: 0 dB gives 1, 20 dB gives 10
// and -20 dB gives 0.1. The shared-field store is used as for the other values that are switched
// from the page. Without a wave reader the call does nothing.
void TabAlgstructAmbsimVsourcesOverview::selectGlobalGain(double dValue)
{
    if (m_psVsources->psWavreader != nullptr)
        TovixAlgCoreFieldStore(&m_psVsources->psWavreader->fGlobalGain,
                               static_cast<T_FLOAT>(std::pow(10.0, dValue / 20.0)));
}

TabAlgstructAmbsimVsources::TabAlgstructAmbsimVsources(tTovixAlgCoreAmbsimVsources* psVsources,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_vsources_overview.html")),
      m_psVsources(psVsources)
{
    tTovixAlgCoreAmbsimVsources* ps = psVsources;
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    m_pTabs = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabs);
    // Created without a Qt parent, as addTab() takes the page over. The two sub-pages below are
    // handled the same way and name the diagram page as their TovixWidget parent.
    m_pOverview = new TabAlgstructAmbsimVsourcesOverview(ps, pParentTovixWidget, nullptr);
    m_pTabs->addTab(m_pOverview, tr("Main"));
    if (ps->bWavreaderEnabled && ps->psWavreader != nullptr)
    {
        m_pWavreader = new TabAlgoStructureTovixCommonWavreader(ps->psWavreader, tr("Virtual source"), m_pOverview,
                                                                 nullptr,
                                                                 QStringLiteral("qrc:/res/gui_pc_common_wavreader.html"),
                                                                 0);
        m_pTabs->addTab(m_pWavreader, tr("Virtual sources"));
        // Connected only when the tab exists. If the diagram's button is enabled but the record is
        // missing, a click has no effect.
        connect(m_pOverview, &TabAlgstructAmbsimVsourcesOverview::switchToTabWavreader, this,
                &TabAlgstructAmbsimVsources::switchToTabWavreader);
    }
    if (ps->bFilterbankEnabled && ps->psFilterbank != nullptr)
    {
        m_pFilterbank = new TabAlgoStructureTovixCommonFilterbank(ps->psFilterbank, ps->fSampleRate, m_pOverview,
                                                                  nullptr);
        m_pTabs->addTab(m_pFilterbank, tr("Analysis filterbank"));
        connect(m_pOverview, &TabAlgstructAmbsimVsourcesOverview::switchToTabPreproc, this,
                &TabAlgstructAmbsimVsources::switchToTabPreproc);
    }
}

// The signal is connected only after the page is made, so the null test matters for direct calls.
// The diagram page has a signal of the same name, which leads here.
void TabAlgstructAmbsimVsources::switchToTabWavreader()
{
    if (m_pWavreader != nullptr)
        m_pTabs->setCurrentWidget(m_pWavreader);
}

// Shows the filterbank tab, despite the name; there is no separate page for preprocessing in this
// tab widget.
void TabAlgstructAmbsimVsources::switchToTabPreproc()
{
    if (m_pFilterbank != nullptr)
        m_pTabs->setCurrentWidget(m_pFilterbank);
}

// ---------------------------------------------------------------- scenario

TabAlgstructAmbsimScenesScenario::TabAlgstructAmbsimScenesScenario(tTovixAlgCoreAmbsim* psAmbsim, int iScenario,
                                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psAmbsim(psAmbsim), m_iScenario(iScenario)
{
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    // The contents follow the width of the view and scroll only when they do not fit.
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    QWidget* pContents = new QWidget(pScroll);
    QVBoxLayout* pColumn = new QVBoxLayout(pContents);
    pScroll->setWidget(pContents);

    QGroupBox* pMeta = new QGroupBox(tr("Scenario metadata"), pContents);
    QGridLayout* pGrid = new QGridLayout(pMeta);
    pGrid->addWidget(new QLabel(tr("Scenario name: "), pMeta), 0, 0);
    // Every part is tested before psScen is indexed below. The order counts: the null test on
    // psAmbsim comes before its scenario count is read, and both ends of the index range are
    // covered.
    const bool bExists = psAmbsim != nullptr && iScenario >= 0 && iScenario < psAmbsim->iNumScenarios &&
                         psAmbsim->psScen != nullptr;
    // A missing scenario and an empty name both fall back to a name made from the index, so index
    // 3 gives "scenario_3". The stored name is taken as UTF-8.
    const QString name = bExists && psAmbsim->psScen[iScenario].pcName[0] != '\0'
                             ? QString::fromUtf8(psAmbsim->psScen[iScenario].pcName)
                             : QStringLiteral("scenario_%1").arg(iScenario);
    // A label, not an edit field: the name is read once here and cannot be changed on the page,
    // which is what the tooltip tells the user.
    m_pName = new QLabel(name, pMeta);
    m_pName->setToolTip(tr("To change the scenario name please use the ambsim.ini."));
    pGrid->addWidget(m_pName, 0, 1);
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 2);
    pColumn->addWidget(pMeta);

    QGroupBox* pNotes = new QGroupBox(tr("Scenario description/notes"), pContents);
    QVBoxLayout* pNotesLayout = new QVBoxLayout(pNotes);
    m_pNotes = new QTextEdit(pNotes);
    m_pNotes->setPlainText(QStringLiteral("descr"));
    pNotesLayout->addWidget(m_pNotes);
    pColumn->addWidget(pNotes);
}
