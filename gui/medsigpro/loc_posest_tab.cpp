/*
 * Builds the Qt pages on which the user sees and changes the live settings of the position
 * estimation. The frame page first creates the pages of the estimators that exist, then the block
 * diagram whose blocks open those pages, and puts the diagram in front as the main tab. The
 * estimator pages fill their controls from the module's fields and connect the signals last, so
 * that filling them does not write back. Later changes go through small slots that store one field
 * each with the shared-field helpers. The pages keep plain pointers to the module structs, which
 * must therefore outlive them.
 */
#include "gui/medsigpro/loc_posest_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>

#include <cmath>
#include <limits>

#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/medsigpro/loc_posest.h"
#include "core/runtime/maths.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/loc_overview.h"

namespace
{

// A resizable scroll area filling the tab; its inner grid takes the group
// boxes side by side (column stretches 20, 40, 40, 40), top-aligned.
QGridLayout* posestPageGrid(QWidget* pTab)
{
    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(pTab, &pInner);
    // Stretches are relative: the first column gets half the share of each of the others.
    const int aiStretch[4] = {20, 40, 40, 40};
    for (int c = 0; c < 4; ++c)
        pGrid->setColumnStretch(c, aiStretch[c]);
    // The groups all sit in row 0; the empty row 1 takes the surplus height and keeps them at the
    // top.
    pGrid->setRowStretch(1, 1);
    return pGrid;
}

// The box is made a child of the widget the grid is installed on, so the grid must already have
// its widget. Qt then deletes the box with the page.
QGroupBox* posestGroup(QGridLayout* pPage, const QString& title, int iColumn)
{
    QGroupBox* pGroup = new QGroupBox(title, pPage->parentWidget());
    pPage->addWidget(pGroup, 0, iColumn, Qt::AlignTop);
    return pGroup;
}

// A check box's state as the combination's slots store it: 0 or 2 (the
// estimators read any non-zero value as on).
int checkState(const QCheckBox* pBox)
{
    // The value goes through isChecked, so the partial state 1 is never returned.
    return pBox->isChecked() ? int(Qt::Checked) : int(Qt::Unchecked);
}

}  // namespace

// ------------------------------------------------------ autocorrelation

TabAlgoStructureTovixMedsigproLocPosestAcf::TabAlgoStructureTovixMedsigproLocPosestAcf(
    tTovixAlgCoreMedsigproLocPosestAcf* psAcf, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_loc_posest_acf.html")),
      m_ps(psAcf)
{
    tTovixAlgCoreMedsigproLocPosestAcf* ps = psAcf;
    QGridLayout* pPage = posestPageGrid(this);

    QGroupBox* pParameters = posestGroup(pPage, tr("Parameters"), 0);
    QGridLayout* g = new QGridLayout(pParameters);
    g->addWidget(new QLabel(tr("Calculation of Acf:"), pParameters), 0, 0);
    m_pMode = new QComboBox(pParameters);
    // The order of the entries is the stored value: acfchanged writes the index straight to
    // eAcfMode, 0 for linear and 1 for recursive.
    m_pMode->addItems({tr("linear"), tr("recursive")});
    g->addWidget(m_pMode, 0, 1);

    QGroupBox* pLinear = posestGroup(pPage, tr("Linear calculation"), 1);
    g = new QGridLayout(pLinear);
    g->addWidget(new QLabel(tr("Number of frames:"), pLinear), 0, 0);
    m_pFrames = new QSpinBox(pLinear);
    // The window is a whole number of frames of the ring.
    const int N = TovixAlgCoreAtLeastOne(ps->iFrameshift);
    // The range must be set before the value: a new QSpinBox ends at 99 and would clamp a longer
    // window.
    m_pFrames->setRange(1, TovixAlgCoreAtLeastOne(ps->iRingbufferFramesMax));
    m_pFrames->setSingleStep(1);
    // The field counts samples, the box frames. With a frame shift of 64, a length of 640 shows as
    // 10, and 650 also shows as 10, because the division drops the rest. N is at least 1, so it
    // cannot divide by zero.
    m_pFrames->setValue(TovixAlgCoreFieldLoad(&ps->iAcfLength) / N);
    g->addWidget(m_pFrames, 0, 1);

    QGroupBox* pRecursive = posestGroup(pPage, tr("Recursive calculation"), 2);
    g = new QGridLayout(pRecursive);
    g->addWidget(new QLabel(tr("Smoothing factor:"), pRecursive), 0, 0);
    // From the rate of the constant 0 (no smoothing) up to that of the
    // largest constant below 1: the constant 1 itself is an infinite rate.
    const float fLargest = std::nextafter(1.0f, 0.0f);
    // The constant used here is the last float below 1, about 0.99999994, so the rate is very
    // large but finite.
    const float fTop = TovixAlgCoreMathSmoothingToDbPerSecond(fLargest, ps->fSampleRate, N);
    // This box is bound to the field itself and therefore needs no slot and no connection below.
    // Rounding the top down keeps the upper limit from exceeding the rate of the largest usable
    // constant.
    m_pSmoothing = new TovixGuiSpinBox(&ps->fSmoothingFactor, TOVIX_SCALE_SMOOTHING_DB_PER_S, N, ps->fSampleRate,
                                       TovixAlgCoreMathSmoothingToDbPerSecond(0.0f, ps->fSampleRate, N),
                                       std::floor(fTop), 0.1f);
    m_pSmoothing->setDecimals(1);
    m_pSmoothing->setSuffix(QStringLiteral(" dB/s"));
    m_pSmoothing->updateValue();
    g->addWidget(m_pSmoothing, 0, 1);

    const int iMode = TovixAlgCoreFieldLoad(&ps->eAcfMode);
    // Any mode other than 0 is shown as recursive; a stored 2, for example, selects entry 1 and
    // the field keeps its 2 until the user changes the selection.
    m_pMode->setCurrentIndex(iMode == 0 ? 0 : 1);
    // Called by hand because the signal is not connected yet, and selecting the entry that is
    // already current would emit nothing anyway.
    showMode(m_pMode->currentIndex());
    connect(m_pMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixMedsigproLocPosestAcf::acfchanged);
    connect(m_pFrames, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TabAlgoStructureTovixMedsigproLocPosestAcf::setAcfLength);
}

// Leaves only the control that the chosen mode uses enabled. The other keeps its value, so
// switching back restores the earlier setting.
void TabAlgoStructureTovixMedsigproLocPosestAcf::showMode(int iMode)
{
    m_pFrames->setEnabled(iMode == 0);
    m_pSmoothing->setEnabled(iMode == 1);
}

// The signal's index argument is dropped, which Qt allows, and the box is read instead. The mode
// is stored first and the controls follow.
void TabAlgoStructureTovixMedsigproLocPosestAcf::acfchanged()
{
    const int iMode = m_pMode->currentIndex();
    TovixAlgCoreFieldStore(&m_ps->eAcfMode, iMode);
    showMode(iMode);
}

// The inverse of the division in the constructor: 10 frames at a frame shift of 64 are stored as
// 640 samples, so an edited window is a whole number of frames.
void TabAlgoStructureTovixMedsigproLocPosestAcf::setAcfLength()
{
    TovixAlgCoreFieldStore(&m_ps->iAcfLength, m_pFrames->value() * m_ps->iFrameshift);
}

// ------------------------------------------------------ combination

TabAlgoStructureTovixMedsigproLocPosestComb::TabAlgoStructureTovixMedsigproLocPosestComb(
    tTovixAlgCoreMedsigproLocPosestComb* psComb, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_loc_posest_comb.html")),
      m_ps(psComb)
{
    tTovixAlgCoreMedsigproLocPosestComb* ps = psComb;
    QGridLayout* pPage = posestPageGrid(this);

    QGroupBox* pParameters = posestGroup(pPage, tr("Parameters"), 0);
    QGridLayout* g = new QGridLayout(pParameters);
    g->addWidget(new QLabel(tr("Selection of positions:"), pParameters), 0, 0);
    m_pSelection = new QComboBox(pParameters);
    // The index is stored as it is by posCombChanged, so the order of the entries must stay: 0
    // combination, 1 best.
    m_pSelection->addItems({tr("combination"), tr("best")});
    m_pSelection->setCurrentIndex(TovixAlgCoreFieldLoad(&ps->ePosComb) == 0 ? 0 : 1);
    g->addWidget(m_pSelection, 0, 1);
    g->addWidget(new QLabel(tr("Combination:"), pParameters), 1, 0);
    m_pBeamf = new QCheckBox(tr("Beamformer"), pParameters);
    m_pMinnorm = new QCheckBox(tr("Minimum Norm"), pParameters);
    m_pMusic = new QCheckBox(tr("Music"), pParameters);
    // Rows 0 and 1 hold the selection and the label, so the three boxes start in row 2, under each
    // other in the second column.
    int iRow = 2;
    for (QCheckBox* p : {m_pBeamf, m_pMinnorm, m_pMusic})
    {
        p->setChecked(true);
        g->addWidget(p, iRow++, 1);
    }

    QGroupBox* pDefault = posestGroup(pPage, tr("Default signal generation"), 1);
    g = new QGridLayout(pDefault);
    g->addWidget(new QLabel(tr("Generation of default signal:"), pDefault), 0, 0);
    m_pDefault = new QCheckBox(pDefault);
    // Any non-zero value counts as on, which fits the 2 that defaultChanged stores for a checked
    // box.
    m_pDefault->setChecked(TovixAlgCoreFieldLoad(&ps->iDefaultSignal) != 0);
    g->addWidget(m_pDefault, 0, 1);
    g->addWidget(new QLabel(tr("Noise Level:"), pDefault), 1, 0);
    m_pNoise = tovixDoubleSpinBox(pDefault, 0.0, 10.0, 0.01, 2, double(TovixAlgCoreFieldLoad(&ps->fNoiseLevel)));
    g->addWidget(m_pNoise, 1, 1);
    // Brings the enabled states in line with the loaded value, since defaultChanged is not
    // connected yet.
    showDefault(m_pDefault->isChecked());

    connect(m_pSelection, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixMedsigproLocPosestComb::posCombChanged);
    connect(m_pDefault, &QCheckBox::stateChanged, this, &TabAlgoStructureTovixMedsigproLocPosestComb::defaultChanged);
    connect(m_pNoise, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixMedsigproLocPosestComb::setNoiseLevel);
    connect(m_pBeamf, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixMedsigproLocPosestComb::combBeamfStateChanged);
    connect(m_pMinnorm, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixMedsigproLocPosestComb::combMinnormStateChanged);
    connect(m_pMusic, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixMedsigproLocPosestComb::combMusicStateChanged);
}

// Default signal and real combination exclude each other on the page: with the default on, only
// the noise level can be edited; with it off, only the selection and the three estimator boxes.
// The stored values are not touched.
void TabAlgoStructureTovixMedsigproLocPosestComb::showDefault(bool bDefault)
{
    // The casts give the braced list one common element type; without them the mixed pointer types
    // would not compile.
    for (QWidget* p : {static_cast<QWidget*>(m_pSelection), static_cast<QWidget*>(m_pBeamf),
                       static_cast<QWidget*>(m_pMinnorm), static_cast<QWidget*>(m_pMusic)})
        p->setEnabled(!bDefault);
    m_pNoise->setEnabled(bDefault);
}

void TabAlgoStructureTovixMedsigproLocPosestComb::posCombChanged()
{
    TovixAlgCoreFieldStore(&m_ps->ePosComb, m_pSelection->currentIndex());
}

// Stores 0 or 2 and then switches the controls over, so the page follows the field without a
// reload.
void TabAlgoStructureTovixMedsigproLocPosestComb::defaultChanged()
{
    TovixAlgCoreFieldStore(&m_ps->iDefaultSignal, checkState(m_pDefault));
    showDefault(m_pDefault->isChecked());
}

void TabAlgoStructureTovixMedsigproLocPosestComb::setNoiseLevel()
{
    // The box works in double, the field is a float; the cast narrows the value explicitly.
    TovixAlgCoreFieldStore(&m_ps->fNoiseLevel, float(m_pNoise->value()));
}

// This slot and the two after it each write one flag of their own and do not look at the others,
// so all three estimators can be unchecked at once.
void TabAlgoStructureTovixMedsigproLocPosestComb::combBeamfStateChanged()
{
    TovixAlgCoreFieldStore(&m_ps->bCombBeamf, checkState(m_pBeamf));
}

void TabAlgoStructureTovixMedsigproLocPosestComb::combMinnormStateChanged()
{
    TovixAlgCoreFieldStore(&m_ps->bCombMinnorm, checkState(m_pMinnorm));
}

void TabAlgoStructureTovixMedsigproLocPosestComb::combMusicStateChanged()
{
    TovixAlgCoreFieldStore(&m_ps->bCombMusic, checkState(m_pMusic));
}

// ------------------------------------------- matched filter, minimum norm

TabAlgoStructureTovixMedsigproLocPosestMatchedfilt::TabAlgoStructureTovixMedsigproLocPosestMatchedfilt(
    tTovixAlgCoreMedsigproLocPosestMatchedfilt* psMatchedfilt, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_medsigpro_loc_posest_matchedfilt.html")),
      m_ps(psMatchedfilt)
{
}

// Adds no controls: the switch of this estimator sits on the overview page, whose block opens this
// one.
TabAlgoStructureTovixMedsigproLocPosestMinnorm::TabAlgoStructureTovixMedsigproLocPosestMinnorm(
    tTovixAlgCoreMedsigproLocPosestMinnorm* psMinnorm, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_loc_posest_minnorm.html")),
      m_ps(psMinnorm)
{
}

// ------------------------------------------------------ the frame

TabAlgoStructureTovixMedsigproLocPosest::TabAlgoStructureTovixMedsigproLocPosest(
    tTovixAlgCoreMedsigproLocPosest* psPosest, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_loc_posest_overview.html")),
      m_ps(psPosest)
{
    tTovixAlgCoreMedsigproLocPosest* ps = psPosest;
    m_pTabs = new TovixTabWidget(this);
    if (ps->bAcfEnabled && ps->psAcf != nullptr)
    {
        // Created without a Qt parent because adding the page to the tab widget gives it one; the
        // first "this" is only the parent among the TovixWidgets.
        m_pAcf = new TabAlgoStructureTovixMedsigproLocPosestAcf(ps->psAcf, this, nullptr);
        m_pTabs->addTab(m_pAcf, tr("Autocorrelation"));
    }
    if (ps->bMatchedfiltEnabled && ps->psMatchedfilt != nullptr)
    {
        m_pMatchedfilt = new TabAlgoStructureTovixMedsigproLocPosestMatchedfilt(ps->psMatchedfilt, this, nullptr);
        m_pTabs->addTab(m_pMatchedfilt, tr("Matched filter"));
    }
    if (ps->bMinnormEnabled && ps->psMinnorm != nullptr)
    {
        m_pMinnorm = new TabAlgoStructureTovixMedsigproLocPosestMinnorm(ps->psMinnorm, this, nullptr);
        m_pTabs->addTab(m_pMinnorm, tr("Minimum norm"));
    }
    if (ps->bCombEnabled && ps->psComb != nullptr)
    {
        m_pComb = new TabAlgoStructureTovixMedsigproLocPosestComb(ps->psComb, this, nullptr);
        m_pTabs->addTab(m_pComb, tr("Combination"));
    }
    // Must come after the pages above, since the diagram's blocks are handed their pointers.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    // Inserting in front of existing tabs keeps the earlier page current, so the main page has to
    // be selected explicitly.
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Draws the signal flow in grid units, x to the right and y downwards. The blocks stand at x 0, 2
// and 4 with their "On" boxes one column further, and the lines run in the gaps between. Moving a
// block means moving the line ends that touch it.
void TabAlgoStructureTovixMedsigproLocPosest::buildOverview()
{
    tTovixAlgCoreMedsigproLocPosest* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(3, 3, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    m_pOverview = o;
    // The same conditions under which the constructor creates the pages; keep the two in step.
    // They also guard the pointers below, since the address of bActive is formed only in the true
    // branch.
    const bool bAcf = ps->bAcfEnabled && ps->psAcf != nullptr;
    const bool bMf = ps->bMatchedfiltEnabled && ps->psMatchedfilt != nullptr;
    const bool bMusic = ps->bMusicEnabled && ps->psMusic != nullptr;
    const bool bBf = ps->bBeamformerEnabled && ps->psBeamformer != nullptr;
    const bool bMn = ps->bMinnormEnabled && ps->psMinnorm != nullptr;
    const bool bComb = ps->bCombEnabled && ps->psComb != nullptr;
    // Each module's "On" box is bound only where the module exists.
    locOverviewBlock(o, tr("Auto-\n correlation"), tr("Acf."), bAcf, m_pAcf, bAcf ? &ps->psAcf->bActive : nullptr, 0,
                     0, 1, 1);
    locOverviewBlock(o, tr("Matched\n filter"), tr("MF"), bMf, m_pMatchedfilt,
                     bMf ? &ps->psMatchedfilt->bActive : nullptr, 0, 2, 1, 1);
    // MUSIC and the beamformer have no page, hence the null: their blocks are enabled when the
    // module exists, but a click opens nothing.
    locOverviewBlock(o, tr("MUSIC"), tr("Mu."), bMusic, nullptr, bMusic ? &ps->psMusic->bActive : nullptr, 2, 0, 1,
                     1);
    locOverviewBlock(o, tr("Beamformer"), tr("Beamf."), bBf, nullptr, bBf ? &ps->psBeamformer->bActive : nullptr, 2,
                     2, 1, 1);
    locOverviewBlock(o, tr("Minimum\n norm"), tr("Minnorm"), bMn, m_pMinnorm,
                     bMn ? &ps->psMinnorm->bActive : nullptr, 2, 4, 1, 1);
    // Five rows high, so that the arrows of all three estimators, at 0.5, 2.5 and 4.5, end on its
    // left edge.
    locOverviewBlock(o, tr("Combination"), tr("Comb."), bComb, m_pComb, bComb ? &ps->psComb->bActive : nullptr, 4,
                     0, 1, 5);

    // The two input labels share x and y with the starts of the input arrows; the output label at
    // 5.5 sits in the middle of the arrow from 5 to 6.
    locOverviewLabels(o, tr("Enh. medical"), tr("Enh. med."), tr("input signals"), tr("i. sig."), -1, 0.5);
    locOverviewLabels(o, tr("Excitation"), tr("Exc."), tr("input signals"), tr("i. sig."), -1, 2.75);
    locOverviewLabels(o, tr("Raw estimated"), tr("Raw est."), tr("position and orientation"), tr("pos. & ori."), 5.5,
                      2.5);

    // The sensor input into the autocorrelation and the matched filter.
    locOverviewArrow(o, -1, 0.5, 0, 0.5);
    // Branches off halfway along the input arrow. Both x values must be equal, since
    // locOverviewLine recognises a vertical line by exact comparison.
    locOverviewLine(o, -0.5, 0.5, -0.5, 2.25);
    locOverviewArrow(o, -0.5, 2.25, 0, 2.25);
    // The excitation input into the matched filter.
    locOverviewArrow(o, -1, 2.75, 0, 2.75);
    // The autocorrelation into MUSIC and the beamformer.
    locOverviewLine(o, 1, 0.5, 1.5, 0.5);
    // Runs from 0.3 to 2.2, past the feeding line at 0.5. Entering high on each block leaves room
    // for the lead field at 0.8 and 2.8.
    locOverviewLine(o, 1.5, 0.3, 1.5, 2.2);
    locOverviewArrow(o, 1.5, 0.3, 2, 0.3);
    locOverviewArrow(o, 1.5, 2.2, 2, 2.2);
    // The matched filter into the minimum norm.
    locOverviewLine(o, 1, 2.5, 1.5, 2.5);
    // Shares the column with the line above but starts at 2.5, below its end at 2.2, so the two
    // signals stay apart.
    locOverviewLine(o, 1.5, 2.5, 1.5, 4.2);
    locOverviewArrow(o, 1.5, 4.2, 2, 4.2);
    // The lead field into the minimum norm, MUSIC and the beamformer.
    locOverviewArrow(o, -1, 4.8, 2, 4.8);
    // A column of its own at 1.7, right of the signals at 1.5, climbing from the lead field's
    // arrow at 4.8 to the MUSIC block.
    locOverviewLine(o, 1.7, 0.8, 1.7, 4.8);
    locOverviewArrow(o, 1.7, 0.8, 2, 0.8);
    locOverviewArrow(o, 1.7, 2.8, 2, 2.8);
    // The estimators into the combination, the combination to the output.
    for (double y : {0.5, 2.5, 4.5})
        locOverviewArrow(o, 3, y, 4, y);
    locOverviewArrow(o, 5, 2.5, 6, 2.5);
    // Both updates come last so that they cover every connector added above.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
