/*
 * Builds the splitter's pages: a block diagram with on/off boxes, the loss control's limits and
 * change time, and two read-only listings of which talker feeds which listener and which listener
 * feeds which loudspeaker. The tab constructor creates the diagram first and then the pages that
 * apply, and connects the diagram's switch signals to slots that bring the matching page to the
 * front. Boxes are filled from the splitter's structs before they are connected, so a write
 * happens only when a value changes afterwards. Such a write goes straight into the shared struct
 * through a field store. The listings are filled once at construction and do not follow later
 * changes.
 */
#include "gui/speechenh/icc/splittereq/splitter_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>

#include <algorithm>
#include <climits>

#include "app/widgets/scroll_page.h"
#include "app/layout/gui_layout_settings.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/losscontrol.h"
#include "core/speechenh/icc/splittereq/splitter.h"

namespace
{
// Orientation and arrow values are handed unchanged to the Connector constructor, so they have to
// agree with what that class expects.
const int kSplitterTabHorizontal = 0;
const int kSplitterTabVertical = 1;
const int kSplitterTabArrowUp = 0;
const int kSplitterTabArrowDown = 2;
const int kSplitterTabArrowRight = 6;
const int kSplitterTabNoArrow = 8;
// The gap calculation in layoutElements subtracts a literal 45, equal to this width, to leave room
// for the box right of the last block. Change both together.
const int kOnBoxWidth = 45;
const int kLineThickness = 10;  // a connector draws along the middle of its rectangle
// Even, like the line thickness, so that halving it in whole pixels centres the dot exactly on its
// line.
const int kDotSize = 8;

// One caption in two lengths; layoutElements picks the member by m_bWide each time it runs, so
// both have to be filled even where they are equal.
struct SplitterTabTextPair
{
    const char* pcWide;
    const char* pcNarrow;
};
// Label pairs in the order of m_labels.
const SplitterTabTextPair kSplitterTabLabelTexts[] = {
    {"Voice activity", "Voice activity"}, {"detection", "detection"},  // top line input
    {"Talkers", "Talkers"},               {"spectra", "spectra"},      // block 1 input
    {"NDGC", "NDGC"},                     {"gains", "gains"},          // bottom line input
    {"Talkers", "Talkers"},               {"spectra", "spectra"},      // between blocks 1 and 2
    {"Listeners", "Listeners"},           {"spectra", "spectra"},      // between blocks 2 and 3
    {"Loudspeaker", "Lsp."},              {"spectra", "spectra"},      // output
};
// Indexed by block number, so the order has to follow the Block constants and there must be
// NumBlocks entries. The line break splits each caption over two lines of the button.
const SplitterTabTextPair kSplitterTabBlockTexts[] = {
    {"Loss\ncontrol", "Loss\ncont."}, {"Signal\ndistribution", "Signal\ndist."}, {"Signal\ndistribution", "Signal\ndist."}};

// The row and column pair a grid of seat maps gives position p (see the
// distribution pages).
void addHeader(QGridLayout* pGrid, std::vector<bool>& headers, int p, const QString& text)
{
    // Growing keeps the marks already set and adds unset ones, so positions may arrive in any
    // order.
    if (p >= int(headers.size()))
        headers.resize(size_t(p) + 1, false);
    // The same position turns up again in every seat row that is long enough, but its heading
    // belongs in the grid once. A second label would be drawn on top of the first.
    if (headers[size_t(p)])
        return;
    headers[size_t(p)] = true;
    QLabel* pLabel = new QLabel(text);
    pLabel->setAlignment(Qt::AlignCenter);
    // Position 0 takes columns 2 and 3, position 1 columns 4 and 5. Column 0 is left to the row
    // names, and the pages put nothing in column 1.
    pGrid->addWidget(pLabel, 0, 2 + 2 * p, 1, 2, Qt::AlignHCenter);
}

// The outer layout of a distribution page: header, inner grid, spacer.
QGridLayout* distributionPage(QWidget* pPage, const QString& header)
{
    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(pPage, &pInner);
    pGrid->addWidget(new QLabel(header), 0, 0, 1, 2);
    pGrid->setRowMinimumHeight(0, 20);
    // The map gets a grid of its own, so the long heading above it cannot widen the map's first
    // columns.
    QGridLayout* pMap = new QGridLayout();
    pMap->setRowMinimumHeight(0, 15);
    pMap->setColumnMinimumWidth(0, 40);
    // The map is attached before it is returned, so labels that the pages create without a parent
    // get one as soon as they are added.
    pGrid->addLayout(pMap, 1, 0, 1, 2);
    // The expanding spacer lies below and to the right of the map and takes up the spare room,
    // which keeps the map in the top left corner.
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 3);
    return pMap;
}
}  // namespace

// ------------------------------------------------------------ overview

TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_splitter_overview.html")),
      m_ps(ps)
{
    // Labels come in pairs around a line: the even one is the upper word and sits on its bottom
    // edge, the odd one is the lower word and hangs from its top edge. Both words thus stay close
    // to the line whatever the block height is.
    for (size_t i = 0; i < sizeof kSplitterTabLabelTexts / sizeof kSplitterTabLabelTexts[0]; ++i)
        addLabel((i % 2 == 0 ? Qt::AlignBottom : Qt::AlignTop) | Qt::AlignLeft);
    // Labels between the blocks are centred.
    for (int i = 6; i < 10; ++i)
        m_labels[size_t(i)]->setAlignment((i % 2 == 0 ? Qt::AlignBottom : Qt::AlignTop) | Qt::AlignHCenter);

    // Both arrays are indexed by the Block constants, like the captions. The loss control keeps
    // its active flag in its own struct, which may be null, while the two distributions keep
    // theirs in the splitter.
    const T_BOOL bEnabled[NumBlocks] = {ps->bEnabledLossControl, ps->bEnabledMapTalkerToListener,
                                        ps->bEnabledMapListenerSpeaker};
    const bool bActive[NumBlocks] = {ps->psLosscontrol != nullptr && ps->psLosscontrol->bActive != 0,
                                     ps->bActiveMapTalkerToListener != 0, ps->bActiveMapListenerSpeaker != 0};
    for (int i = 0; i < NumBlocks; ++i)
    {
        m_apBlocks[i] = new QPushButton(QString::fromLatin1(kSplitterTabBlockTexts[i].pcWide), this);
        // A loss control that is flagged as enabled but has no struct is greyed out, because there
        // would be nothing for its page or its On box to work on.
        m_apBlocks[i]->setEnabled(bEnabled[i] == 1 && (i != BlockLossControl || ps->psLosscontrol != nullptr));
        m_apOnBoxes[i] = new QCheckBox(tr("On"), this);
        // The state is set before the box is connected: building writes nothing.
        const bool bOn = m_apBlocks[i]->isEnabled();
        // A block that is not enabled shows an empty box even if its active flag is set.
        m_apOnBoxes[i]->setChecked(bOn && bActive[i]);
        m_apOnBoxes[i]->setEnabled(bOn);
    }
    // A click is only passed on as a signal of this page. The tab that owns the pages decides
    // whether there is one to show, so a click without a connected page has no effect.
    connect(m_apBlocks[BlockLossControl], &QPushButton::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::switchToTabLossControl);
    connect(m_apBlocks[BlockSignalDist1], &QPushButton::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::switchToTabSignalDist1);
    connect(m_apBlocks[BlockSignalDist2], &QPushButton::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::switchToTabSignalDist2);
    // A greyed-out box is left unconnected, so not even a setChecked from code can write the flag
    // of a block that is not available.
    if (m_apOnBoxes[BlockLossControl]->isEnabled())
        connect(m_apOnBoxes[BlockLossControl], &QCheckBox::toggled, this,
                &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::activateLossControl);
    if (m_apOnBoxes[BlockSignalDist1]->isEnabled())
        connect(m_apOnBoxes[BlockSignalDist1], &QCheckBox::toggled, this,
                &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::activateSignalDist1);
    if (m_apOnBoxes[BlockSignalDist2]->isEnabled())
        connect(m_apOnBoxes[BlockSignalDist2], &QCheckBox::toggled, this,
                &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::activateSignalDist2);

    // Top line with three arrows down, bottom line with three arrows up,
    // talker input, the two links and the output.
    m_connectors.push_back(new Connector(this, kSplitterTabHorizontal, kSplitterTabNoArrow));
    // layoutElements addresses the connectors by index, so this order is fixed: 0 is the top line,
    // 1 to 3 its arrows, 4 the bottom line, 5 to 7 its arrows, 8 the talker input, 9 and 10 the
    // links, 11 the output.
    for (int i = 0; i < NumBlocks; ++i)
        m_connectors.push_back(new Connector(this, kSplitterTabVertical, kSplitterTabArrowDown));
    m_connectors.push_back(new Connector(this, kSplitterTabHorizontal, kSplitterTabNoArrow));
    for (int i = 0; i < NumBlocks; ++i)
        m_connectors.push_back(new Connector(this, kSplitterTabVertical, kSplitterTabArrowUp));
    for (int i = 0; i < 4; ++i)
        m_connectors.push_back(new Connector(this, kSplitterTabHorizontal, kSplitterTabArrowRight));
    // Dots mark the branches: two on the top line and two on the bottom line. At the third block
    // each line simply turns into its arrow, so no dot is needed there.
    for (int i = 0; i < 4; ++i)
        m_dots.push_back(new Splitter(this, true));
    // Has to come last, since it places the labels, blocks, boxes, connectors and dots by index.
    // It also fills the label texts, which are empty until then.
    layoutElements(width());
}

// The position in m_labels is the label's identity: it selects the text pair and the place in the
// diagram. Labels therefore have to be added in the order of kSplitterTabLabelTexts.
QLabel* TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::addLabel(int iAlignment)
{
    QLabel* pLabel = new QLabel(this);
    pLabel->setAlignment(Qt::Alignment(iAlignment));
    m_labels.push_back(pLabel);
    return pLabel;
}

// The diagram has no Qt layout that would move its elements, so every change of size computes all
// positions again from the new width.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::resizeEvent(QResizeEvent* ev)
{
    TovixWidget::resizeEvent(ev);
    layoutElements(ev->size().width());
}

// Computes the whole diagram from the width alone; heights depend only on the metrics. It keeps no
// state but m_bWide and can be run any number of times.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::layoutElements(int W)
{
    m_bWide = W >= TovixGuiMetrics::overviewNarrowWidthThreshold();
    const int b = m_bWide ? TovixGuiMetrics::overviewBlockWidth() : TovixGuiMetrics::overviewBlockWidthNarrow();
    const int h = TovixGuiMetrics::overviewBlockHeight();
    const int ch = TovixGuiMetrics::overviewCheckBoxHeight();
    // Whole pixels; divisions truncate.
    const int m = W * 14 / 100;
    // What remains after three blocks, two margins and the last On box is split into two equal
    // gaps. With W = 1000 and b = 100, m is 140 and f is 375 / 2 = 187, which puts the blocks at
    // 140, 427 and 714.
    const int f = (W - 3 * b - 2 * m - 45) / 2;
    const int x[NumBlocks] = {m, m + b + f, m + 2 * b + 2 * f};
    const int yTop = 15;
    const int yBlock = h + 30;
    // The blocks end at 2 * h + 30, so the bottom line runs 15 pixels below them. With h = 40 the
    // blocks span 70 to 110, the middle line is at 90 and the bottom line at 125.
    const int yBottom = 2 * h + 45;
    const int yMid = yBlock + h / 2;
    const int t = kLineThickness / 2;

    for (int i = 0; i < NumBlocks; ++i)
    {
        m_apBlocks[i]->setText(
            QString::fromLatin1(m_bWide ? kSplitterTabBlockTexts[i].pcWide : kSplitterTabBlockTexts[i].pcNarrow));
        placeInDiagram(m_apBlocks[i], QRect(x[i], yBlock, b, h));
        // The narrow form drops the word but keeps the box width, so the labels that start right
        // of the box need no second calculation.
        m_apOnBoxes[i]->setText(m_bWide ? tr("On") : QString());
        placeInDiagram(m_apOnBoxes[i], QRect(x[i] + b + 5, yBlock, kOnBoxWidth, ch));
    }
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(
            QString::fromLatin1(m_bWide ? kSplitterTabLabelTexts[i].pcWide : kSplitterTabLabelTexts[i].pcNarrow));

    // A pair of labels splits the block height around its line, the upper
    // one from yFrom down, the lower one down to yTo.
    auto placePair = [&](int iFirst, int xLeft, int xRight, int yLine, int yFrom = INT_MIN, int yTo = INT_MAX) {
        // In a narrow window the room between a box and the next block can shrink to nothing or
        // below; the width is then held at one pixel so that the rectangle stays valid.
        const int w = xRight - xLeft > 0 ? xRight - xLeft : 1;
        const int yUpper = std::max(yLine - h / 2, yFrom);
        placeInDiagram(m_labels[size_t(iFirst)], QRect(xLeft, yUpper, w, yLine - yUpper));
        placeInDiagram(m_labels[size_t(iFirst + 1)], QRect(xLeft, yLine, w, std::min(yLine + h / 2, yTo) - yLine));
    };
    const int xInEnd = m - 5;
    // The talker input and the gains line lie less than a block height
    // apart: their labels share the rows between them.
    const int yInputs = (yMid + yBottom) / 2;
    // With h = 40, yMid = 90 and yBottom = 125, yInputs is 107. The talker pair then covers 70 to
    // 90 and 90 to 107 instead of 110, and the gains pair 107 to 125 and 125 to 145, so the two do
    // not overlap. The top pair is shifted down by half a block height, because there is too
    // little room above its line.
    placePair(0, 20, xInEnd, yTop + h / 2);
    placePair(2, 20, xInEnd, yMid, INT_MIN, yInputs);
    placePair(4, 20, xInEnd, yBottom, yInputs);
    placePair(6, x[0] + b + 5 + kOnBoxWidth, x[1], yMid);
    placePair(8, x[1] + b + 5 + kOnBoxWidth, x[2], yMid);
    placePair(10, x[2] + b + 5 + kOnBoxWidth, W - 5, yMid);

    const int xc[NumBlocks] = {x[0] + b / 2, x[1] + b / 2, x[2] + b / 2};
    // Top line and its arrows into the blocks.
    m_connectors[0]->setGeometry(20, yTop - t, xc[2] - 20 + t, kLineThickness);
    // Arrow rectangles start t left of the block's centre, because the connector draws along the
    // middle. For the same reason the horizontal lines run t past the last centre, up to the right
    // edge of the last arrow's rectangle.
    for (int i = 0; i < NumBlocks; ++i)
        m_connectors[size_t(1 + i)]->setGeometry(xc[i] - t, yTop, kLineThickness, yBlock - yTop);
    // Bottom line and its arrows up into the blocks.
    m_connectors[4]->setGeometry(20, yBottom - t, xc[2] - 20 + t, kLineThickness);
    // The blocks end at yBlock + h, so these connectors fill exactly the space between there and
    // the bottom line.
    for (int i = 0; i < NumBlocks; ++i)
        m_connectors[size_t(5 + i)]->setGeometry(xc[i] - t, yBlock + h, kLineThickness, yBottom - yBlock - h);
    // Talker input, the links between the blocks and the output.
    m_connectors[8]->setGeometry(20, yMid - t, x[0] - 20, kLineThickness);
    // The link starts at the block's right edge and passes beneath the On box's column; the box
    // itself sits at the top of the block, while the line runs at half its height.
    m_connectors[9]->setGeometry(x[0] + b, yMid - t, x[1] - x[0] - b, kLineThickness);
    m_connectors[10]->setGeometry(x[1] + b, yMid - t, x[2] - x[1] - b, kLineThickness);
    m_connectors[11]->setGeometry(x[2] + b, yMid - t, W - 20 - x[2] - b, kLineThickness);
    const int d = kDotSize / 2;
    m_dots[0]->setGeometry(xc[0] - d, yTop - d, kDotSize, kDotSize);
    m_dots[1]->setGeometry(xc[1] - d, yTop - d, kDotSize, kDotSize);
    m_dots[2]->setGeometry(xc[0] - d, yBottom - d, kDotSize, kDotSize);
    m_dots[3]->setGeometry(xc[1] - d, yBottom - d, kDotSize, kDotSize);
    // Leaves room below the bottom line for the lower gains label, which reaches half a block
    // height further down.
    setMinimumHeight(yBottom + h);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::activateLossControl(bool b)
{
    // The box is connected only if the struct exists; the check also covers a direct call of the
    // slot.
    if (m_ps->psLosscontrol != nullptr)
        TovixAlgCoreFieldStore(&m_ps->psLosscontrol->bActive, T_BOOL(b ? 1 : 0));
}

// Stores exactly 1 or 0, since other code here compares this flag with 1 and not just with zero.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::activateSignalDist1(bool b)
{
    TovixAlgCoreFieldStore(&m_ps->bActiveMapTalkerToListener, T_BOOL(b ? 1 : 0));
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::activateSignalDist2(bool b)
{
    TovixAlgCoreFieldStore(&m_ps->bActiveMapListenerSpeaker, T_BOOL(b ? 1 : 0));
}

// ------------------------------------------------------------ loss control

TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol::
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol(
        tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_splitter_losscontrol.html")),
      m_ps(ps)
{
    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pInner);
    QGroupBox* pGroup = new QGroupBox(tr("Parameters"), pInner);
    pGrid->addWidget(pGroup, 0, 0);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 1);
    QGridLayout* pBox = new QGridLayout(pGroup);
    pBox->setRowMinimumHeight(0, 10);
    // The range has to be set before the value. A new spin box ends at 99.99, so a change time of
    // 200 ms would otherwise be cut to that. The box shows two decimals, but rounding there leaves
    // the struct's value as it is.
    auto row = [&](int iRow, const QString& label, double dMax, T_FLOAT fValue) {
        QDoubleSpinBox* p = new QDoubleSpinBox(pGroup);
        p->setRange(0.0, dMax);
        p->setSingleStep(1.0);
        p->setValue(double(fValue));
        pBox->addWidget(p, iRow, 0);
        pBox->addWidget(new QLabel(label, pGroup), iRow, 1);
        return p;
    };
    m_pMin = row(1, tr("Minimum attentuation (dB)"), 50.0, ps->fLossControlMinAtt);
    m_pMax = row(2, tr("Maximum attentuation (dB)"), 50.0, ps->fLossControlMaxAtt);
    m_pChange = row(3, tr("Attentuation change time (ms)"), 1000.0, ps->fLossControlChangeTime);
    // Connected after the values are set: building writes nothing.
    connect(m_pMin, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol::readSpinBoxAttMin);
    connect(m_pMax, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol::readSpinBoxAttMax);
    connect(m_pChange, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol::readSpinBoxAttChange);
}

// Keeps the minimum at or below the maximum. With a maximum of 20, an entry of 25 is stored as 20
// and the box is set back to 20. That emits valueChanged once more and runs this slot again with
// 20; it stores the same value, the box no longer changes, and the chain ends.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol::readSpinBoxAttMin(double v)
{
    const T_FLOAT fMax = TovixAlgCoreFieldLoad(&m_ps->fLossControlMaxAtt);
    const T_FLOAT f = T_FLOAT(v) < fMax ? T_FLOAT(v) : fMax;
    TovixAlgCoreFieldStore(&m_ps->fLossControlMinAtt, f);
    m_pMin->setValue(double(f));
}

// Mirror image of the minimum: with a minimum of 10, an entry of 5 is stored and shown as 10. The
// other limit is never moved, so to shift both downwards the minimum has to be lowered first.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol::readSpinBoxAttMax(double v)
{
    const T_FLOAT fMin = TovixAlgCoreFieldLoad(&m_ps->fLossControlMinAtt);
    const T_FLOAT f = T_FLOAT(v) > fMin ? T_FLOAT(v) : fMin;
    TovixAlgCoreFieldStore(&m_ps->fLossControlMaxAtt, f);
    m_pMax->setValue(double(f));
}

// The update call receives only the struct, so the new time has to be stored before it. There is
// no counterpart to compare with; the box's range of 0 to 1000 is the only bound here.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol::readSpinBoxAttChange(double v)
{
    TovixAlgCoreFieldStore(&m_ps->fLossControlChangeTime, T_FLOAT(v));
    TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolUpdateSteps(m_ps);
}

// ------------------------------------------------------------ distributions

TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart1::
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart1(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps,
                                                                    TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    m_pGrid = distributionPage(this, tr("Mapping of talker signals to listener signals:"));
    std::vector<bool> headers;
    // Grid row 0 belongs to the headings, so the seat rows start at 1.
    int iRow = 1;
    for (int r = 0; r < ps->iNumRows; ++r)
    {
        m_pGrid->addWidget(new QLabel(tr("Row %1").arg(r)), iRow, 0);
        // Starting at 1 keeps a grid row for the name of a seat row without talkers; with 0 the
        // next seat row would land on top of it.
        int iLongest = 1;
        for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
        {
            // The heading comes before the listeners are looked at, so a talker without listeners
            // still has its column.
            addHeader(m_pGrid, headers, p, tr("Talker %1").arg(p));
            const tTovixAlgCoreSpeechenhIccListenersForTalker& rec = ps->ppsListenersForTalker[r][p];
            // k counts the entries of this talker's list, and the two arrays are read in parallel:
            // entry k of each together names one seat.
            for (int k = 0; k < rec.iNumListeners; ++k)
            {
                m_pGrid->addWidget(new QLabel(tr("Listener %1:").arg(k)), iRow + k, 2 + 2 * p);
                m_pGrid->addWidget(
                    new QLabel(tr("(Row %1, Pos %2)   ").arg(rec.piListenerRow[k]).arg(rec.piListenerPos[k])),
                    iRow + k, 3 + 2 * p);
            }
            if (rec.iNumListeners > iLongest)
                iLongest = rec.iNumListeners;
        }
        // Talkers stand side by side, so the longest list sets the height. If talkers of row 0
        // have two and three listeners, that row takes grid rows 1 to 3 and row 1 starts at 4.
        iRow += iLongest;
    }
}

// Built like the talker page, but a loudspeaker is given by a single number instead of a row and a
// position.
TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart2::
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart2(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps,
                                                                    TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    m_pGrid = distributionPage(this, tr("Mapping of listener signals to loudspeaker signals:"));
    std::vector<bool> headers;
    int iRow = 1;
    for (int r = 0; r < ps->iNumRows; ++r)
    {
        m_pGrid->addWidget(new QLabel(tr("Row %1").arg(r)), iRow, 0);
        int iLongest = 1;  // a row without listeners still takes one grid row
        for (int p = 0; p < ps->piNumListenersPerRow[r]; ++p)
        {
            addHeader(m_pGrid, headers, p, tr("Listener %1").arg(p));
            const tTovixAlgCoreSpeechenhIccLspsForListener& rec = ps->ppsLspsForListener[r][p];
            for (int k = 0; k < rec.iNumLsps; ++k)
            {
                // The first label counts within the listener's list, the second gives the
                // loudspeaker's own number. A listener at position 1 with the list 4, 5 shows 4
                // and below it 5, in grid columns 4 and 5.
                m_pGrid->addWidget(new QLabel(tr("Loudspeaker %1:").arg(k)), iRow + k, 2 + 2 * p);
                m_pGrid->addWidget(new QLabel(tr("ICC loudspeaker%1   ").arg(rec.piLsps[k])), iRow + k, 3 + 2 * p);
            }
            if (rec.iNumLsps > iLongest)
                iLongest = rec.iNumLsps;
        }
        iRow += iLongest;
    }
}

// ------------------------------------------------------------ tab

TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter::TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    // The tab is passed as the Tovix parent, while the tab widget is the Qt parent and so owns the
    // page.
    m_pOverview = new TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview(ps, this, m_pTabs);
    m_pTabs->addTab(m_pOverview, tr("Main"));
    // The same condition enables the loss control's block in the diagram, so a block that can be
    // clicked has its page.
    if (ps->bEnabledLossControl == 1 && ps->psLosscontrol != nullptr)
    {
        m_pLossControl = new TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterLosscontrol(ps->psLosscontrol, this,
                                                                                            m_pTabs);
        m_pTabs->addTab(m_pLossControl, tr("Loss control"));
        connect(m_pOverview, &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::switchToTabLossControl,
                this, &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter::switchToTabLossControl);
    }
    if (ps->bActiveMapTalkerToListener == 1)
    {
        m_pSigDist1 = new TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart1(ps, this, m_pTabs);
        m_pTabs->addTab(m_pSigDist1, tr("Signal distribution 1"));
        connect(m_pOverview, &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::switchToTabSignalDist1,
                this, &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter::switchToTabSignalDist1);
    }
    if (ps->bActiveMapListenerSpeaker == 1)
    {
        m_pSigDist2 = new TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterSigDistPart2(ps, this, m_pTabs);
        m_pTabs->addTab(m_pSigDist2, tr("Signal distribution 2"));
        connect(m_pOverview, &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitterOverview::switchToTabSignalDist2,
                this, &TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter::switchToTabSignalDist2);
    }
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter::switchToTabLossControl()
{
    // The slot can also be called when no such page was built; the current page then stays in
    // front.
    if (m_pLossControl != nullptr)
        m_pTabs->setCurrentWidget(m_pLossControl);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter::switchToTabSignalDist1()
{
    if (m_pSigDist1 != nullptr)
        m_pTabs->setCurrentWidget(m_pSigDist1);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter::switchToTabSignalDist2()
{
    if (m_pSigDist2 != nullptr)
        m_pTabs->setCurrentWidget(m_pSigDist2);
}
