/*
 * Builds the block diagram of the decorrelation branches and keeps it fitted to the page width.
 * The constructor creates the widgets, wires a block's click to a page-switch signal and its "On"
 * box to a slot that stores the branch's switch. Whether a branch exists is decided by activeFlag,
 * which also finds the switch for the mixer, noise and nonlinear slots. Positions come only from
 * resizeEvent, which computes columns and rows from the page width and the layout metrics. Tables
 * and widget arrays share their indices, so entry i describes block or line i.
 */
#include "gui/speechenh/icc/splittereq/decorr_overview_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/decorr.h"

namespace
{

using Page = TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview;

constexpr int kDecorrOverviewPageHorizontal = 0;
constexpr int kDecorrOverviewPageVertical = 1;
constexpr int kDecorrOverviewPageArrowUp = 0;
constexpr int kDecorrOverviewPageArrowRight = 6;
constexpr int kDecorrOverviewPageNoArrow = 8;

// Constructor arguments of one Connector: an orientation and one of the three arrow values. The
// position in the table is also the index used in resizeEvent, so a line inserted here needs its
// geometry at the same index there.
struct DecorrOverviewPageLineKind
{
    int iOrientation;
    int iKind;
};
// The lines in the order they are laid out.
constexpr DecorrOverviewPageLineKind kDecorrOverviewPageLines[Page::NumConnectors] = {
    {kDecorrOverviewPageHorizontal, kDecorrOverviewPageArrowRight}, // input into the frequency shift
    {kDecorrOverviewPageVertical, kDecorrOverviewPageNoArrow},
    {kDecorrOverviewPageVertical, kDecorrOverviewPageNoArrow},   // branch lines down
    {kDecorrOverviewPageHorizontal, kDecorrOverviewPageNoArrow}, // bottom line towards the mixer
    {kDecorrOverviewPageHorizontal, kDecorrOverviewPageArrowRight},
    {kDecorrOverviewPageHorizontal, kDecorrOverviewPageNoArrow}, // into and out of the noise estimation
    {kDecorrOverviewPageHorizontal, kDecorrOverviewPageArrowRight},
    {kDecorrOverviewPageHorizontal, kDecorrOverviewPageArrowRight}, // into nonlinear processing, noise generator
    {kDecorrOverviewPageHorizontal, kDecorrOverviewPageArrowRight},
    {kDecorrOverviewPageHorizontal, kDecorrOverviewPageArrowRight},
    {kDecorrOverviewPageHorizontal, kDecorrOverviewPageArrowRight}, // into the mixer
    {kDecorrOverviewPageVertical, kDecorrOverviewPageArrowUp},      // noise estimate up into the generator
    {kDecorrOverviewPageHorizontal, kDecorrOverviewPageArrowRight},
    {kDecorrOverviewPageHorizontal, kDecorrOverviewPageArrowRight}, // the two outputs
    {kDecorrOverviewPageVertical, kDecorrOverviewPageArrowUp},
    {kDecorrOverviewPageVertical, kDecorrOverviewPageArrowUp}, // voice activity and unprocessed signal
};

struct DecorrOverviewPageTextPair
{
    const char* pcWide;
    const char* pcNarrow;
};
// Indexed by Block, so the order has to follow the enum. The table holds untranslated literals;
// tr() is applied when a text is put on a widget.
constexpr DecorrOverviewPageTextPair kTexts[Page::NumBlocks] = {
    {"Noise est.\n/VAD", "N.est.\n/VAD"},
    {"Frequency\n shift", "Freq.\n shift"},
    {"Nonlinear\n processing", "Non.\n lin."},
    {"Noise\n generator", "Noise.\n gen."},
    {"Mixer", "Mix."},
};

}  // namespace

TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview::TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_decorrelation_overview.html")),
      m_psDecorr(psDecorr)
{
    // Selects signal and slot of the frequency-shift block together. The test is the same as in
    // activeFlag, so the page opened, the switch shown and the switch written belong to the same
    // variant.
    const bool bExtended = psDecorr->bEnabledFrequencyShiftExtended == 1;
    // Both member-pointer arrays are indexed by Block. A wrong order would still compile, but a
    // block would then open or switch another branch.
    void (Page::*const apSignals[NumBlocks])() = {
        &Page::switchToTabNoiseest,
        bExtended ? &Page::switchToTabFreqShift : &Page::switchToTabFreqShiftBasic,
        &Page::switchToTabNonlin,
        &Page::switchToTabNoiseGen,
        &Page::switchToTabDecorrMixer,
    };
    void (Page::*const apSlots[NumBlocks])(bool) = {
        &Page::activateIccSplitterEqDecorrNoiseest,
        bExtended ? &Page::activateIccSplitterEqDecorrFreqShift : &Page::activateIccSplitterEqDecorrFreqShiftBasic,
        &Page::activateIccSplitterEqDecorrNonlin,
        &Page::activateIccSplitterEqDecorrNoiseGen,
        &Page::activateIccSplitterEqDecorrMixer,
    };
    for (int i = 0; i < NumBlocks; ++i)
    {
        // The generator's first text is replaced by the first layout.
        m_apBlocks[i] = new QPushButton(i == NoiseGen ? tr("Noise\n Generation") : tr(kTexts[i].pcWide), this);
        m_apOnBoxes[i] = new QCheckBox(tr("On"), this);
        // Null means the branch does not exist: the block cannot be clicked, and its box stays
        // unchecked, disabled and without a connection.
        T_BOOL* pbActive = activeFlag(i);
        m_apBlocks[i]->setEnabled(pbActive != nullptr);
        connect(m_apBlocks[i], &QPushButton::clicked, this, apSignals[i]);
        if (pbActive != nullptr)
        {
            // Set before the connect below, so showing the stored value does not run the slot and
            // write it back. After the connect, a setChecked from code that changes the state does
            // write the switch, because toggled is emitted for that too.
            m_apOnBoxes[i]->setChecked(TovixAlgCoreFieldLoad(pbActive) != 0);
            connect(m_apOnBoxes[i], &QCheckBox::toggled, this, apSlots[i]);
        }
        else
        {
            m_apOnBoxes[i]->setChecked(false);
            m_apOnBoxes[i]->setEnabled(false);
        }
    }
    // In the order of Label. Two consecutive entries form one caption: the upper label is aligned
    // to its bottom and the lower one to its top, so the two lines of text meet around the middle
    // of the row.
    const struct
    {
        const char* pcText;
        Qt::Alignment alignment;
    } aLabels[NumLabels] = {{"Loudspeaker", Qt::AlignBottom},
                            {"spectra", Qt::AlignTop},
                            {"Loudspeaker", Qt::AlignRight | Qt::AlignBottom},
                            {"spectra", Qt::AlignRight | Qt::AlignTop},
                            {"Uncorrelated loudspeaker", Qt::AlignRight | Qt::AlignBottom},
                            {"component spectra", Qt::AlignRight | Qt::AlignTop}};
    for (int i = 0; i < NumLabels; ++i)
    {
        m_apLabels[i] = new QLabel(tr(aLabels[i].pcText), this);
        m_apLabels[i]->setAlignment(aLabels[i].alignment);
    }
    for (int i = 0; i < NumConnectors; ++i)
        m_apConnectors[i] =
            new Connector(this, kDecorrOverviewPageLines[i].iOrientation, kDecorrOverviewPageLines[i].iKind);
    // Created after the lines, so the dots are stacked above the lines they mark.
    for (Splitter*& pDot : m_apDots)
        pDot = new Splitter(this, true);
}

// Needs both the enable flag equal to 1 and the module pointer set; one without the other counts
// as a missing branch. The result points into the module, so a store through it changes the
// running setting.
T_BOOL* TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview::activeFlag(int iBlock) const
{
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* D = m_psDecorr;
    switch (iBlock)
    {
    case NoiseEst:
        return D->bEnabledNoiseEstVad == 1 && D->psVadNoiseest != nullptr ? &D->psVadNoiseest->bActive : nullptr;
    case FreqShift:
        if (D->bEnabledFrequencyShift != 1)
            return nullptr;
        // There is no fallback between the variants: with the extended flag at 1 and psFreqshift
        // null the block is disabled, even if psFreqshiftbasic is set.
        if (D->bEnabledFrequencyShiftExtended == 1)
            return D->psFreqshift != nullptr ? &D->psFreqshift->bActive : nullptr;
        return D->psFreqshiftbasic != nullptr ? &D->psFreqshiftbasic->bActive : nullptr;
    case Nonlin:
        return D->bEnabledNonlinearProcessing == 1 && D->psNonlin != nullptr ? &D->psNonlin->bActive : nullptr;
    case NoiseGen:
        return D->bEnabledNoiseGenerator == 1 && D->psNoisegen != nullptr ? &D->psNoisegen->bActive : nullptr;
    case Mixer:
        return D->bEnabledMixer == 1 && D->psMixer != nullptr ? &D->psMixer->bActive : nullptr;
    default:
        return nullptr;
    }
}

namespace
{
void store(T_BOOL* pbActive, bool bActive)
{
    // The null test lets the slots pass on the result of activeFlag unchecked; for a missing
    // branch the call does nothing.
    if (pbActive != nullptr)
        TovixAlgCoreFieldStore(pbActive, bActive ? 1 : 0);
}
}  // namespace

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview::activateIccSplitterEqDecorrMixer(bool bActive)
{
    store(activeFlag(Mixer), bActive);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview::activateIccSplitterEqDecorrNoiseest(bool bActive)
{
    store(activeFlag(NoiseEst), bActive);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview::activateIccSplitterEqDecorrNoiseGen(bool bActive)
{
    store(activeFlag(NoiseGen), bActive);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview::activateIccSplitterEqDecorrNonlin(bool bActive)
{
    store(activeFlag(Nonlin), bActive);
}

// Each frequency-shift slot writes only its own module, whichever variant
// the block is connected to.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview::activateIccSplitterEqDecorrFreqShift(bool bActive)
{
    if (m_psDecorr->psFreqshift != nullptr)
        store(&m_psDecorr->psFreqshift->bActive, bActive);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview::activateIccSplitterEqDecorrFreqShiftBasic(
    bool bActive)
{
    if (m_psDecorr->psFreqshiftbasic != nullptr)
        store(&m_psDecorr->psFreqshiftbasic->bActive, bActive);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview::applyTexts(bool bWide)
{
    // Runs on each resize, also when the width class stays the same. In the narrow layout the "On"
    // boxes lose their text and only the check mark field remains; the input and output captions
    // keep theirs.
    for (int i = 0; i < NumBlocks; ++i)
    {
        m_apBlocks[i]->setText(tr(bWide ? kTexts[i].pcWide : kTexts[i].pcNarrow));
        m_apOnBoxes[i]->setText(bWide ? tr("On") : QString());
    }
    m_apLabels[LabelUncorr]->setText(bWide ? tr("Uncorrelated loudspeaker") : tr("Uncorr. lsp."));
    m_apLabels[LabelUncorrSpectra]->setText(bWide ? tr("component spectra") : tr("spectra"));
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview::resizeEvent(QResizeEvent* pEvent)
{
    TovixWidget::resizeEvent(pEvent);
    // Pixels; products with a fraction are truncated toward zero, halves and
    // thirds of the block width are integer divisions.
    const int W = width();
    // A page exactly as wide as the threshold still gets the wide layout.
    const bool bWide = W >= TovixGuiMetrics::overviewNarrowWidthThreshold();
    const int bw = bWide ? TovixGuiMetrics::overviewBlockWidth() : TovixGuiMetrics::overviewBlockWidthNarrow();
    const int bh = TovixGuiMetrics::overviewBlockHeight();
    const int ch = TovixGuiMetrics::overviewCheckBoxHeight();
    const int m = static_cast<int>(0.14 * W);
    // Gap between columns: a quarter of what five block widths, both margins and 45 pixels leave
    // over. With W = 1000 and bw = 100, m is 140 and g is 175 / 4, truncated to 43. That gives xa
    // = 240, xb = 283, xc = 383, xd = 426, xe = 569 and xf = 812.
    const int g = static_cast<int>((W - 5 * bw - 2 * m - 45) * 0.25);
    const int xa = m + bw;           // the input's branch line
    const int xb = m + bw + g;       // noise estimation
    const int xc = m + 2 * bw + g;   // second branch line
    const int xd = m + 2 * bw + 2 * g;  // frequency shift, nonlinear processing, noise generator
    const int xe = m + 3 * bw + 3 * g;  // mixer
    const int xf = m + 5 * bw + 4 * g;
    // Row tops, one block height plus 15 pixels apart. The mixer's height of 3 * bh + 30 covers
    // the first three rows with the two spaces between them, so its lower edge is level with the
    // noise generator's.
    const int y0 = 15, y1 = bh + 30, y2 = 2 * bh + 45, y3 = 3 * bh + 60;
    const int half = bh / 2;

    // Texts first: the blocks, boxes and labels are fitted to their boxes.
    applyTexts(bWide);
    const struct
    {
        int x, y, h;
    } aBlocks[NumBlocks] = {{xb, y3, bh}, {xd, y0, bh}, {xd, y1, bh}, {xd, y2, bh}, {xe, y0, 3 * bh + 30}};
    for (int i = 0; i < NumBlocks; ++i)
    {
        placeInDiagram(m_apBlocks[i], QRect(aBlocks[i].x, aBlocks[i].y, bw, aBlocks[i].h));
        placeInDiagram(m_apOnBoxes[i], QRect(aBlocks[i].x + bw + 5, aBlocks[i].y, TovixGuiMetrics::overviewOnBoxWidth(g), ch));
    }
    // The captions leave 3 pixels free on either side of the row's middle, where the line runs.
    // With bh = 40 they cover 15 to 32 and 38 to 55, around the line at 35.
    placeInDiagram(m_apLabels[LabelInput], QRect(20, 15, xb - 20, half - 3));
    placeInDiagram(m_apLabels[LabelInputSpectra], QRect(20, half + 18, xb - 20, half - 3));
    placeInDiagram(m_apLabels[LabelOutput], QRect(xf + 55, 15, m - 45, half - 3));
    placeInDiagram(m_apLabels[LabelOutputSpectra], QRect(xf + 55, half + 18, m - 45, half - 3));
    placeInDiagram(m_apLabels[LabelUncorr], QRect(xf + 35, y1, m - 25, half - 3));
    placeInDiagram(m_apLabels[LabelUncorrSpectra], QRect(xf + 35, y1 + half + 3, m - 25, half - 3));

    Connector* const* c = m_apConnectors;
    c[0]->setGeometry(20, 15, xd - 20, bh);
    // Vertical lines get a box one block wide, centred on their column. This one ends at half + 3
    // * bh + 90, the middle of the bottom line's box, so the two meet in a corner.
    c[1]->setGeometry(xa - bw / 2, half + 15, bw, 3 * bh + 75);
    c[2]->setGeometry(xc - bw / 2, half + 15, bw, 2 * bh + 30);
    c[3]->setGeometry(xa, 3 * bh + 90, 3 * g + 3 * bw - bw / 3, bh);
    c[4]->setGeometry(xa, y3, g, bh);
    c[5]->setGeometry(xb + bw, y3, bw / 3 + 2 * g + bw, bh);
    c[6]->setGeometry(xc, y1, g, bh);
    c[7]->setGeometry(xc, y2, g, bh);
    c[8]->setGeometry(xd + bw, y0, g, bh);
    c[9]->setGeometry(xd + bw, y1, g, bh);
    c[10]->setGeometry(xd + bw, y2, g, bh);
    c[11]->setGeometry(xd, 3 * bh + 45, bw, half + 15);
    // The outputs end at xf + m + 25, which is 20 pixels from the right edge plus up to 3 lost by
    // truncating g: 977 for W = 1000.
    c[12]->setGeometry(xe + bw, y0, g + m + 25 + bw, bh);
    c[13]->setGeometry(xe + bw, y1, g + m + 25 + bw, bh);
    c[14]->setGeometry(static_cast<int>(xe - 0.5 * bw + bw / 3), 3 * bh + 45, bw, half + 15);
    c[15]->setGeometry(static_cast<int>(0.5 * bw + xe - bw / 3), 3 * bh + 45, bw, half + 45);

    // Top left corners of 10 pixel dots, hence the 5 subtracted from the junction's coordinates.
    // Only points where a line branches off have a dot; plain corners have none.
    const int aiDots[NumDots][2] = {{xa - 5, half + 10},
                                    {xc - 5, half + 10},
                                    {xc - 5, y1 + half - 5},
                                    {xa - 5, y3 + half - 5},
                                    {xd + bw / 2 - 5, y3 + half - 5}};
    for (int i = 0; i < NumDots; ++i)
        m_apDots[i]->setGeometry(aiDots[i][0], aiDots[i][1], 10, 10);
}
