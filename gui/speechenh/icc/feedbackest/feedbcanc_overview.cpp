/*
 * Builds the block diagram of a feedback canceller from Qt child widgets and lets the user switch
 * its four blocks on and off. Either constructor reduces its canceller struct to one small set of
 * switches and flag addresses, and build creates the widgets from that set, so the rest of the
 * page does not depend on the struct type. Ticking an On box goes through an activate slot
 * straight into the canceller's flag. Positions are set in resizeEvent, which addresses the
 * widgets by index, so the tables, the enums and the layout code must keep one common order.
 */
#include "gui/speechenh/icc/feedbackest/feedbcanc_overview.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"

namespace
{

// Connector kinds (see Connector): arrow heads and no arrow, black.
constexpr int kArrowUp = 0;
constexpr int kArrowDown = 2;
constexpr int kArrowLeft = 4;
constexpr int kArrowRight = 6;
constexpr int kNoArrow = 8;
constexpr int kHorizontal = 0;
constexpr int kVertical = 1;

// The lines in the order they are laid out in resizeEvent.
struct LineKind
{
    int iOrientation;
    int iKind;
};
// The index here is also the index into m_apConnectors and into C[...] in resizeEvent. A new line
// needs an entry, a larger kNumConnectors and a geometry; a forgotten entry would be zero-filled
// and so become a horizontal connector of kind kArrowUp.
constexpr LineKind kLines[TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::kNumConnectors] = {
    {kHorizontal, kNoArrow},     // microphone line
    {kHorizontal, kArrowRight},  // loudspeaker input
    {kHorizontal, kNoArrow},     // output line
    {kHorizontal, kNoArrow},     // loudspeaker line after the projection filter
    {kVertical, kArrowDown},     // loudspeaker feed into convolution
    {kVertical, kNoArrow},       // convolution output
    {kVertical, kArrowDown},     // loudspeaker feed into adaptation
    {kHorizontal, kArrowLeft},   // filter update from adaptation to convolution
    {kVertical, kArrowUp},       // error into adaptation
    {kVertical, kNoArrow},       // error tap under adaptation
    {kVertical, kArrowDown},     // loudspeaker feed into control
    {kVertical, kArrowDown},     // microphone feed into control
    {kVertical, kArrowUp},       // estimated feedback into control
    {kVertical, kArrowUp},       // error into control
    {kVertical, kNoArrow},       // error tap under control
    {kHorizontal, kArrowLeft},   // step size from control to adaptation
    {kHorizontal, kArrowRight},  // residual feedback output
    {kHorizontal, kArrowRight},  // estimated feedback line
};

struct TextPair
{
    const char* pcLong;
    const char* pcShort;
};
// Indexed by Label, two rows per caption: the even row is the upper text line, the odd row the
// lower one. build relies on this parity for the alignment.
constexpr TextPair kLabelTexts[TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::NumLabels] = {
    {"Microphone", "Mic."},
    {"signals", "signals"},
    {"Loudspeaker", "Lsp."},
    {"signals", "signals"},
    {"Feedback canceled", "Feedb. canc."},
    {"mic spectra", "mic spec."},
    {"Residual feedback", "Res. feedb."},
    {"magnitude spectra", "mag. spec."},
    {"Estimated", "Est."},
    {"feedback spectrum", "feedb. spec."},
};
constexpr TextPair kBlockTexts[TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::NumBlocks] = {
    {"Projection\nfilter", "Proj.\nfil."},
    {"Convolution", "Conv."},
    {"Adaptation", "Adap."},
    {"Control", "Ctrl."},
};

}  // namespace

// One template serves both cancellers because it needs only their common member names. The enable
// switches are copied as they stand now, whereas the activation flags are kept as addresses for
// later writes. Both brace lists follow the order of Block; swapping two entries would still
// compile and let a box drive the wrong block.
template <typename T>
TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::Flags TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::flagsOf(
    T* ps)
{
    return Flags{{ps->bEnabledProjectionFilter != 0, ps->bEnabledConvolution != 0, ps->bEnabledAdaptation != 0,
                  ps->bEnabledStepsizeControl != 0},
                 {&ps->bActiveProjectionFilter, &ps->bActiveConvolution, &ps->bActiveAdaptation,
                  &ps->bActiveStepsizeControl}};
}

TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview(
    tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_feedbcanc_overview.html"))
{
    build(flagsOf(psFeedbcanc));
}

TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview(
    tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_feedbcanc_overview.html"))
{
    build(flagsOf(psCombCanc));
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::build(const Flags& flags)
{
    for (int i = 0; i < NumLabels; ++i)
    {
        m_apLabels[i] = new QLabel(tr(kLabelTexts[i].pcLong), this);
        // Labels from index 6 on belong to the outputs at the right edge. The upper line is
        // aligned to the bottom of its box and the lower one to the top, so the two meet in the
        // middle: label 7, LabelResidualSub, gets right and top.
        const bool bRight = i >= LabelResidual;
        const bool bSub = (i % 2) == 1;
        m_apLabels[i]->setAlignment((bRight ? Qt::AlignRight : Qt::AlignLeft) | (bSub ? Qt::AlignTop : Qt::AlignBottom));
    }
    for (int i = 0; i < kNumConnectors; ++i)
        m_apConnectors[i] = new Connector(this, kLines[i].iOrientation, kLines[i].iKind);
    for (int i = 0; i < kNumDots; ++i)
        m_apDots[i] = new Splitter(this, true);

    const bool* abEnabled = flags.abEnabled;
    bool abActive[NumBlocks];
    for (int i = 0; i < NumBlocks; ++i)
    {
        m_apbActive[i] = flags.apbActive[i];
        abActive[i] = TovixAlgCoreFieldLoad(m_apbActive[i]) != 0;
    }
    // Listed by Block, not in the order in which the class declares the slots, because the loop
    // below picks the slot by block index.
    void (TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::*const apSlots[NumBlocks])(bool) = {
        &TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::activateProjectionFilter,
        &TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::activateConvolution,
        &TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::activateAdaptation,
        &TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::activateStepsize};
    for (int i = 0; i < NumBlocks; ++i)
    {
        m_apBlocks[i] = new QPushButton(tr(kBlockTexts[i].pcLong), this);
        m_apBlocks[i]->setEnabled(abEnabled[i]);
        m_apOnBoxes[i] = new QCheckBox(tr("On"), this);
        // State first, connection after: building the page writes nothing.
        m_apOnBoxes[i]->setChecked(abEnabled[i] && abActive[i]);
        // A block without its enable switch shows an unticked, disabled box even if its activation
        // flag is set. Its toggled signal stays unconnected, so the box cannot change that flag.
        m_apOnBoxes[i]->setEnabled(abEnabled[i]);
        if (abEnabled[i])
            connect(m_apOnBoxes[i], &QCheckBox::toggled, this, apSlots[i]);
    }
    // The projection filter has no page of its own.
    connect(m_apBlocks[BlockConvolution], &QPushButton::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::switchToTabFeedbcancConvolution);
    connect(m_apBlocks[BlockAdaptation], &QPushButton::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::switchToTabFeedbcancAdaptation);
    connect(m_apBlocks[BlockControl], &QPushButton::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::switchToTabFeedbcancControl);
}

TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::~TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview() = default;

// Like the other activate slots, this neither looks at the enable switch nor moves the box: a
// direct caller changes the flag while the diagram keeps its old tick.
void TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::activateConvolution(bool bActive)
{
    TovixAlgCoreFieldStore(m_apbActive[BlockConvolution], bActive ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::activateAdaptation(bool bActive)
{
    TovixAlgCoreFieldStore(m_apbActive[BlockAdaptation], bActive ? 1 : 0);
}

// The step size flag belongs to the block that the diagram calls control.
void TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::activateStepsize(bool bActive)
{
    TovixAlgCoreFieldStore(m_apbActive[BlockControl], bActive ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::activateProjectionFilter(bool bActive)
{
    TovixAlgCoreFieldStore(m_apbActive[BlockProjectionFilter], bActive ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::applyTexts(bool bShort)
{
    for (int i = 0; i < NumLabels; ++i)
        m_apLabels[i]->setText(tr(bShort ? kLabelTexts[i].pcShort : kLabelTexts[i].pcLong));
    for (int i = 0; i < NumBlocks; ++i)
    {
        m_apBlocks[i]->setText(tr(bShort ? kBlockTexts[i].pcShort : kBlockTexts[i].pcLong));
        m_apOnBoxes[i]->setText(bShort ? QString() : tr("On"));
    }
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview::resizeEvent(QResizeEvent* pEvent)
{
    TovixWidget::resizeEvent(pEvent);
    // All sizes in px; products with a fraction and divisions truncate.
    const int W = width();
    const bool bNarrow = W < TovixGuiMetrics::overviewNarrowWidthThreshold();
    const int a = bNarrow ? TovixGuiMetrics::overviewBlockWidthNarrow() : TovixGuiMetrics::overviewBlockWidth();
    const int c = TovixGuiMetrics::overviewBlockHeight();
    const int k = TovixGuiMetrics::overviewCheckBoxHeight();
    // d is the margin for the captions. What remains after five block widths, both margins and 45
    // px is split into four gaps of e. With W = 1200 and a = 100, d is 168 and e is 319 * 0.25,
    // cut to 79. The block columns then start at 168, 347, 526 and 705, each a + e = 179 apart,
    // and the right captions at 1029.
    const int d = static_cast<int>(W * 0.14);
    const int e = static_cast<int>((W - 5 * a - 2 * d - 45) * 0.25);
    const int h = c / 2;
    const int q = a / 4;
    const int xP = d;
    const int xC = a + d + e;
    const int xA = d + 2 * a + 2 * e;
    const int xS = d + 3 * a + 3 * e;
    const int xR = d + 5 * a + 4 * e + 45;
    const int o = TovixGuiMetrics::overviewOnBoxWidth(e);

    // Texts first: the labels, blocks and boxes are fitted to their boxes.
    if (bNarrow != m_bShortTexts)
        applyTexts(bNarrow);
    // The member starts as false, matching the long texts from build, so texts are set again only
    // when the width crosses the threshold.
    m_bShortTexts = bNarrow;

    QLabel* const* L = m_apLabels;
    Connector* const* C = m_apConnectors;
    placeInDiagram(L[LabelMic], QRect(20, 15, d - 20, h - 3));
    placeInDiagram(L[LabelMicSub], QRect(20, h + 18, d - 20, h - 3));
    C[0]->setGeometry(20, 15, xS - 20 + (3 * a / 4), c);
    placeInDiagram(L[LabelLsp], QRect(20, c + 15, d - 20, h - 3));
    placeInDiagram(L[LabelLspSub], QRect(20, c + h + 18, d - 20, h - 3));
    C[1]->setGeometry(20, c + 15, d - 20, c);
    placeInDiagram(L[LabelOutput], QRect(20, 3 * c + h + 60, d - 20, h - 3));
    placeInDiagram(L[LabelOutputSub], QRect(20, 4 * c + 63, d - 20, h - 3));
    C[2]->setGeometry(20, 3 * c + h + 60, xS - 20 + (3 * a / 4), c);
    placeInDiagram(m_apBlocks[BlockProjectionFilter], QRect(xP, c + 15, a, c));
    placeInDiagram(m_apOnBoxes[BlockProjectionFilter], QRect(a + d + 5, c + 15, o, k));
    C[3]->setGeometry(a + d, c + 15, 2 * a + q + 3 * e, c);
    placeInDiagram(m_apBlocks[BlockConvolution], QRect(xC, 2 * c + 30, a, c));
    placeInDiagram(m_apOnBoxes[BlockConvolution], QRect(xC + a + 5, 2 * c + 30, o, k));
    // Runs from the middle of the loudspeaker line's box down to the block's top edge: with c = 40
    // it starts at y = 75 and is 35 px high, ending at 110 = 2 * 40 + 30.
    C[4]->setGeometry(xC, c + h + 15, a, h + 15);
    m_apDots[0]->setGeometry(xC + a / 2 - 5, c + h + 10, 10, 10);
    C[5]->setGeometry(xC, 3 * c + 30, a, h + 15);
    placeInDiagram(m_apBlocks[BlockAdaptation], QRect(xA, 2 * c + 30, a, c));
    placeInDiagram(m_apOnBoxes[BlockAdaptation], QRect(xA + a + 5, 2 * c + 30, o, k));
    C[6]->setGeometry(xA, c + h + 15, a, h + 15);
    m_apDots[1]->setGeometry(xA + a / 2 - 5, c + h + 10, 10, 10);
    C[7]->setGeometry(xC + a, 2 * c + 33, e, c);
    C[8]->setGeometry(xA, 3 * c + 30, a, 32);
    // C[8] and C[9] leave a gap of 5 px where the estimated feedback line C[17] crosses. With c =
    // 40 the gap runs from y = 182 to 187 and the middle of C[17] is at 185. C[13] and C[14]
    // repeat this under control.
    C[9]->setGeometry(xA, 3 * c + 67, a, c - 7);
    m_apDots[2]->setGeometry(xA + a / 2 - 5, 4 * c + 55, 10, 10);
    placeInDiagram(m_apBlocks[BlockControl], QRect(xS, 2 * c + 30, a, c));
    placeInDiagram(m_apOnBoxes[BlockControl], QRect(xS + a + 5, 2 * c + 30, o, k));
    // Feeds into control are shifted by a quarter block to either side of its middle, so that two
    // signals can enter one edge. With xS = 705 and a = 100 their middles are at 730 and 780,
    // which is where C[3] and C[0] end.
    C[10]->setGeometry(xS - q, c + h + 14, a, h + 16);
    C[11]->setGeometry(xS + q, h + 15, a, 2 * c + 15 - h);
    C[12]->setGeometry(xS - q, 3 * c + 30, a, h + 15);
    C[13]->setGeometry(xS + q, 3 * c + 30, a, h + 12);
    C[14]->setGeometry(xS + q, 3 * c + 67, a, c - 7);
    C[15]->setGeometry(xA + a, 2 * c + 33, e, c);
    // xC + 25 serves as a width here: it brings the end to 5a + 2d + 4e + 25, about 20 px before
    // the right edge, or 1177 in the example with W = 1200. C[17] starts further left and is
    // longer, so that it stops at the same x.
    C[16]->setGeometry(xS + a, 2 * c + 33, xC + 25, c);
    placeInDiagram(L[LabelResidual], QRect(xR, 2 * c + 33, d - 45, h));
    placeInDiagram(L[LabelResidualSub], QRect(xR, 2 * c + h + 35, d - 45, h));
    m_apDots[3]->setGeometry(xS + q - 4, 3 * c + h + 40, 10, 10);
    C[17]->setGeometry(xC + a / 2, 3 * c + 45, xC + 25 + (5 * a / 2) + 2 * e, c);
    placeInDiagram(L[LabelEstimate], QRect(xR, 3 * c + 48, d - 45, h));
    placeInDiagram(L[LabelEstimateSub], QRect(xR, 3 * c + h + 47, d - 45, h));

}
