/*
 * Shows one signal analysis as a block diagram, where a click on a block emits a signal asking for
 * that analysis' tab and an "On" box writes the analysis' active flag into the core struct. The
 * constructor creates all child widgets once and connects them, but gives them no position;
 * resizeEvent() alone computes the layout, from the page width and the common metrics. Blocks,
 * boxes, texts, signals, slots and flags are parallel arrays indexed by the same analysis number,
 * so their orders must agree. Connectors are matched in the same way, by position, between the
 * table of line kinds and the geometry calls.
 */
#include "gui/speechenh/icc/sigana_overview.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigana.h"

namespace
{

using SiganaOverviewPage = TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview;

// The first two are orientations, the last two arrow kinds; a Connector gets one of each.
constexpr int kSiganaOverviewHorizontal = 0;
constexpr int kSiganaOverviewVertical = 1;
constexpr int kSiganaOverviewArrowRight = 6;
constexpr int kSiganaOverviewNoArrow = 8;

struct SiganaOverviewLineKind
{
    int iOrientation;
    int iKind;
};
// The lines in the order they are laid out.
constexpr SiganaOverviewLineKind kArrow = {kSiganaOverviewHorizontal, kSiganaOverviewArrowRight};
constexpr SiganaOverviewLineKind kSiganaOverviewLine = {kSiganaOverviewHorizontal, kSiganaOverviewNoArrow};
// Vertical, and without an arrowhead despite its name; the arrowheads sit on the horizontal lines
// that follow.
constexpr SiganaOverviewLineKind kSiganaOverviewDown = {kSiganaOverviewVertical, kSiganaOverviewNoArrow};
// Entry k is the kind of c[k] in resizeEvent(): 0 to 7 form the input bus, 8 to 11 serve mean and
// min./max., 12 to 19 the magnitude, and 20 to 27 clipping and the outputs. Inserting an entry
// shifts the later ones, so the geometry calls have to be renumbered with it.
constexpr SiganaOverviewLineKind kSiganaOverviewLines[SiganaOverviewPage::NumConnectors] = {
    kArrow,
    kSiganaOverviewDown,
    kArrow,
    kArrow,
    kArrow,
    kSiganaOverviewLine,
    kSiganaOverviewDown,
    kArrow, // input bus
    kArrow,
    kArrow,
    kSiganaOverviewDown,
    kArrow, // mean, min./max.
    kArrow,
    kSiganaOverviewDown,
    kArrow,
    kArrow,
    kSiganaOverviewDown,
    kSiganaOverviewDown,
    kArrow,
    kSiganaOverviewDown, // magnitude
    kSiganaOverviewLine,
    kSiganaOverviewDown,
    kArrow,
    kArrow,
    kArrow,
    kArrow,
    kArrow,
    kArrow, // clipping and outputs
};

// Captions for a wide and a narrow page; applyTexts() picks one.
struct SiganaOverviewTextPair
{
    const char* pcWide;
    const char* pcNarrow;
};
constexpr SiganaOverviewTextPair kSiganaOverviewTexts[SiganaOverviewPage::NumAnalyses] = {
    {"Mean", "Mean"},
    {"Min. and\nmax. tracking", "Min./max.\ntracking"},
    {"Magnitude\nestimation", "Magn.\nest."},
    {"Clipping\ndetection", "Clip.\ndet."},
    {"Probability\ndensity est.", "Density\nest."},
    {"Noise\nestimation", "Noise\nest."},
    {"Voice activity\ndetection", "VAD"},
    {"Crest\nfactor", "Crest\nfactor"},
    {"Diagnosis", "Diagnosis"},
};

}  // namespace

TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview(
    tTovixAlgCoreSpeechenhIccSigana* psSigana, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_preproanafb_sigana_overview.html")),
      m_psSigana(psSigana)
{
    const tTovixAlgCoreSpeechenhIccSigana* S = psSigana;
    // Like the signal and slot tables below, filled in the order of the analysis numbers, in which
    // the crest factor comes after the voice activity detection.
    const bool abEnabled[NumAnalyses] = {S->bEnabledMean != 0,     S->bEnabledMinMax != 0,
                                         S->bEnabledMagnitudeEst != 0, S->bEnabledClipping != 0,
                                         S->bEnabledProbDensEst != 0, S->bEnabledNoiseEst != 0,
                                         S->bEnabledVAD != 0,      S->bEnabledCrestFac != 0,
                                         S->bEnabledDiagnosis != 0};
    // Pointers to signals, so that one loop can connect the blocks. The checked argument of
    // clicked() is dropped, as these signals take none.
    void (SiganaOverviewPage::*const apSignals[NumAnalyses])() = {&SiganaOverviewPage::switchToTabMean,
                                                                  &SiganaOverviewPage::switchToTabMinmax,
                                                                  &SiganaOverviewPage::switchToTabMagnitude,
                                                                  &SiganaOverviewPage::switchToTabClipping,
                                                                  &SiganaOverviewPage::switchToTabProbabilityDensity,
                                                                  &SiganaOverviewPage::switchToTabNoiseest,
                                                                  &SiganaOverviewPage::switchToTabVad,
                                                                  &SiganaOverviewPage::switchToTabCrestFactor,
                                                                  &SiganaOverviewPage::switchToTabDiagnosis};
    void (SiganaOverviewPage::*const apSlots[NumAnalyses])(bool) = {
        &SiganaOverviewPage::activateSiganaMean,
        &SiganaOverviewPage::activateSiganaMinmax,
        &SiganaOverviewPage::activateSiganaMagnitude,
        &SiganaOverviewPage::activateSiganaClipping,
        &SiganaOverviewPage::activateSiganaProbabilityDensity,
        &SiganaOverviewPage::activateSiganaNoiseest,
        &SiganaOverviewPage::activateSiganaVad,
        &SiganaOverviewPage::activateSiganaCrestFactor,
        &SiganaOverviewPage::activateSiganaDiagnosis};
    for (int i = 0; i < NumAnalyses; ++i)
    {
        m_apBlocks[i] = new QPushButton(tr(kSiganaOverviewTexts[i].pcWide), this);
        // A disabled button emits no clicked(), so the tab of an analysis that is not enabled
        // cannot be requested from here.
        m_apBlocks[i]->setEnabled(abEnabled[i]);
        connect(m_apBlocks[i], &QPushButton::clicked, this, apSignals[i]);
        m_apOnBoxes[i] = new QCheckBox(tr("On"), this);
        if (abEnabled[i])
        {
            // Set before the connection is made; otherwise showing the current state would already
            // call the slot and write the flag back.
            m_apOnBoxes[i]->setChecked(TovixAlgCoreFieldLoad(activeFlag(i)) != 0);
            connect(m_apOnBoxes[i], &QCheckBox::toggled, this, apSlots[i]);
        }
        else
        {
            m_apOnBoxes[i]->setChecked(false);
            m_apOnBoxes[i]->setEnabled(false);
        }
    }
    // No processing stands behind the density estimation: its switch would
    // change nothing, so it stays off and says why; its block opens the page
    // only where a struct arrives with the analysis enabled.
    const QString qNoDensity = tr("Probability density estimation is not available yet: the signal analysis "
                                  "computes no densities.");
    // The connection goes first: unchecking a checked box emits toggled(false), and the slot would
    // then clear the flag in the core struct. This way only the display changes and the flag keeps
    // its value.
    m_apOnBoxes[ProbabilityDensity]->disconnect(this);
    m_apOnBoxes[ProbabilityDensity]->setChecked(false);
    m_apOnBoxes[ProbabilityDensity]->setEnabled(false);
    m_apOnBoxes[ProbabilityDensity]->setToolTip(qNoDensity);
    // An enabled block stays clickable and therefore gets no explanation.
    if (!abEnabled[ProbabilityDensity])
        m_apBlocks[ProbabilityDensity]->setToolTip(qNoDensity);
    // The upper word is aligned to the bottom and the lower one to the top, so both lie close to
    // the line that runs between them.
    const struct
    {
        const char* pcText;
        Qt::Alignment alignment;
    } aLabels[NumLabels] = {{"Input", Qt::AlignBottom},
                            {"signals", Qt::AlignTop},
                            {"Analysis", Qt::AlignBottom | Qt::AlignRight},
                            {"results", Qt::AlignTop | Qt::AlignRight}};
    for (int i = 0; i < NumLabels; ++i)
    {
        m_apLabels[i] = new QLabel(tr(aLabels[i].pcText), this);
        m_apLabels[i]->setAlignment(aLabels[i].alignment);
    }
    for (int i = 0; i < NumConnectors; ++i)
        m_apConnectors[i] = new Connector(this, kSiganaOverviewLines[i].iOrientation, kSiganaOverviewLines[i].iKind);
    // Made after the connectors, so that as later siblings they are stacked above the lines they
    // mark.
    for (Splitter*& pDot : m_apDots)
        pDot = new Splitter(this, true);
}

// Gives the address of the flag inside the core struct, for the load in the constructor and for
// the stores in the slots. iAnalysis must lie between 0 and NumAnalyses - 1, and the table must
// keep the order of the analysis numbers.
T_BOOL* TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::activeFlag(int iAnalysis) const
{
    tTovixAlgCoreSpeechenhIccSigana* S = m_psSigana;
    T_BOOL* const apFlags[NumAnalyses] = {&S->bActiveMean,     &S->bActiveMinMax,      &S->bActiveMagnitudeEst,
                                          &S->bActiveClipping, &S->bActiveProbDensEst, &S->bActiveNoiseEst,
                                          &S->bActiveVAD,      &S->bActiveCrestFac,    &S->bActiveDiagnosis};
    return apFlags[iAnalysis];
}

// Reached through toggled(), so bActive is the new state. The value goes through the shared field
// store, the counterpart of the load in the constructor, and is written as exactly 1 or 0. The
// other slots differ only in the flag.
void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::activateSiganaMean(bool bActive)
{
    TovixAlgCoreFieldStore(activeFlag(Mean), bActive ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::activateSiganaMinmax(bool bActive)
{
    TovixAlgCoreFieldStore(activeFlag(Minmax), bActive ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::activateSiganaMagnitude(bool bActive)
{
    TovixAlgCoreFieldStore(activeFlag(Magnitude), bActive ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::activateSiganaClipping(bool bActive)
{
    TovixAlgCoreFieldStore(activeFlag(Clipping), bActive ? 1 : 0);
}

// The box of this analysis is disconnected in the constructor, so a toggle there does not lead
// here; a direct call still writes the flag.
void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::activateSiganaProbabilityDensity(bool bActive)
{
    TovixAlgCoreFieldStore(activeFlag(ProbabilityDensity), bActive ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::activateSiganaNoiseest(bool bActive)
{
    TovixAlgCoreFieldStore(activeFlag(Noiseest), bActive ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::activateSiganaVad(bool bActive)
{
    TovixAlgCoreFieldStore(activeFlag(Vad), bActive ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::activateSiganaCrestFactor(bool bActive)
{
    TovixAlgCoreFieldStore(activeFlag(CrestFactor), bActive ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::activateSiganaDiagnosis(bool bActive)
{
    TovixAlgCoreFieldStore(activeFlag(Diagnosis), bActive ? 1 : 0);
}

// On a narrow page the boxes lose their "On" and only the tick mark remains. Run before placing,
// as the texts influence the fit.
void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::applyTexts(bool bWide)
{
    for (int i = 0; i < NumAnalyses; ++i)
    {
        m_apBlocks[i]->setText(tr(bWide ? kSiganaOverviewTexts[i].pcWide : kSiganaOverviewTexts[i].pcNarrow));
        m_apOnBoxes[i]->setText(bWide ? tr("On") : QString());
    }
}

// Lays out four columns and four rows of blocks, then routes the lines along them. Lines run
// through the middle of their rectangles, so a line at height y gets a rectangle of height H
// starting at y - H / 2.
void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::resizeEvent(QResizeEvent* pEvent)
{
    TovixWidget::resizeEvent(pEvent);
    // Pixels; products with a fraction are taken in single precision and,
    // like every halving, cut toward zero.
    const int W = width();
    const bool bWide = W >= TovixGuiMetrics::overviewNarrowWidthThreshold();
    const int B = bWide ? TovixGuiMetrics::overviewBlockWidth() : TovixGuiMetrics::overviewBlockWidthNarrow();
    const int H = TovixGuiMetrics::overviewBlockHeight();
    const int C = TovixGuiMetrics::overviewCheckBoxHeight();
    // Width kept at each side for the labels, 14 percent of the page.
    const int L = static_cast<int>(static_cast<float>(W) * 0.14f);
    // The gap between columns is a third of what blocks, label areas and the 45 pixels for the
    // last column's box leave over. With W = 1000 and B = 120, L is 140 and G is (1000 - 480 - 280
    // - 45) / 3 = 65, which puts the columns at 140, 325, 510 and 695.
    const int G = static_cast<int>(static_cast<float>(W - 4 * B - 2 * L - 45) / 3.0f);
    const int X0 = L, X1 = L + B + G, X2 = L + 2 * B + 2 * G, X3 = L + 3 * B + 3 * G;
    // Rows start 15 pixels below the top and are 15 pixels apart.
    const int Y0 = 15, Y1 = H + 30, Y2 = 2 * H + 45, Y3 = 3 * H + 60;
    // Position of the vertical input bus; 90 for L = 140, between the left margin of 20 and the
    // first column.
    const int XB = L - L / 2 + 20;
    // Middle of the gap right of the first column, and below it of the gap right of the second.
    // Vertical branches run there: 292 and 477 in the example above.
    const int XG1 = L + B + G / 2;
    const int XG2 = L + 2 * B + G + G / 2;

    // In the order of the analysis numbers. The last one, the diagnosis, spans four block heights
    // and the three 15 pixel spaces, so lines from any row can end at its left edge.
    const struct
    {
        int x, y, h;
    } aBlocks[NumAnalyses] = {
        {X0, Y0, H}, {X0, Y1, H}, {X0, Y2, H}, {X0, Y3, H}, {X2, Y3, H},
        {X1, Y2, H}, {X2, Y2, H}, {X2, Y1, H}, {X3, Y0, 4 * H + 45},
    };
    // Texts first: the blocks, boxes and labels are fitted to their boxes.
    applyTexts(bWide);
    for (int i = 0; i < NumAnalyses; ++i)
    {
        placeInDiagram(m_apBlocks[i], QRect(aBlocks[i].x, aBlocks[i].y, B, aBlocks[i].h));
        // The box stands 5 pixels right of its block at the upper edge, inside the column gap or,
        // for the last column, in the 45 pixels set aside.
        placeInDiagram(m_apOnBoxes[i], QRect(aBlocks[i].x + B + 5, aBlocks[i].y, 45, C));
    }
    // The two label boxes end 3 pixels above and begin 3 pixels below the middle of the first row,
    // which leaves room for the input line. The result labels do the same around the output line.
    placeInDiagram(m_apLabels[LabelInput], QRect(20, 15, L - 20, H / 2 - 3));
    placeInDiagram(m_apLabels[LabelSignals], QRect(20, H / 2 + 18, L - 20, H / 2 - 3));
    placeInDiagram(m_apLabels[LabelAnalysis], QRect(X3 + B + 55, 2 * H + 30, L - 45, H / 2 - 3));
    placeInDiagram(m_apLabels[LabelResults], QRect(X3 + B + 55, 2 * H + H / 2 + 33, L - 45, H / 2 - 3));

    Connector* const* c = m_apConnectors;
    Splitter* const* d = m_apDots;
    // Input bus.
    c[0]->setGeometry(20, 15, L - 20, H);
    // Centred on XB. It starts at the middle of the first row, H / 2 + 15, and ends 4 * H + 35
    // lower, which is the middle of c[5] below the last row.
    c[1]->setGeometry(XB - G / 2, H / 2 + 15, G, 4 * H + 35);
    c[2]->setGeometry(XB, Y1, L / 2 - 20, H);
    c[3]->setGeometry(XB, Y2, L / 2 - 20, H);
    c[4]->setGeometry(XB, Y3, L / 2 - 20, H);
    // Carries the input under the clipping block and the empty second column to XG2, where c[6]
    // climbs to the middle of the last row and c[7] enters the density estimation.
    c[5]->setGeometry(XB, 4 * H + 50, 2 * B + 3 * G / 2 + L / 2 - 20, H);
    c[6]->setGeometry(X1 + B, Y3 + H / 2, G, H - 10);
    c[7]->setGeometry(XG2, Y3, G / 2, H);
    const int aiRows[4] = {Y0, Y1, Y2, Y3};
    // Marks the four taps of the bus; 10 by 10 pixels, centred on the bus and on the row's middle.
    for (int k = 0; k < 4; ++k)
        d[k]->setGeometry(XB - 5, aiRows[k] + (H - 10) / 2, 10, 10);
    // Mean and min./max. tracking.
    c[8]->setGeometry(X0 + B, Y0, 2 * B + 3 * G, H);
    // Runs from min./max. tracking through the empty second column straight into the crest factor
    // block.
    c[9]->setGeometry(X0 + B, Y1, B + 2 * G, H);
    // Branches off the min./max. line at XG1 and climbs to H / 2 + 27, the height of c[11], which
    // leads on to the diagnosis 12 pixels below the mean's line.
    c[10]->setGeometry(X0 + B, H / 2 + 27, G, H + 3);
    c[11]->setGeometry(XG1, 27, 2 * B + 5 * G / 2, H);
    d[4]->setGeometry(XG1 - 5, Y1 + (H - 10) / 2, 10, 10);
    // Magnitude estimation.
    c[12]->setGeometry(X0 + B, Y2, G, H);
    // Climbs from the magnitude's output to 12 pixels below the min./max. line, where c[14] leads
    // to the crest factor. The same offset of 12 separates c[15] from c[11] on the way to the
    // diagnosis.
    c[13]->setGeometry(X0 + B, Y1 + H / 2 + 12, G, H + 3);
    c[14]->setGeometry(XG1, H + 42, B + 3 * G / 2, H);
    c[15]->setGeometry(XG2, 39, B + 3 * G / 2, H);
    c[16]->setGeometry(X1 + B, Y1 + H / 2 + 3, G, 9);
    // Together with c[16] this is one upward branch, interrupted where it crosses the min./max.
    // line. With H = 38 that line is at 87, this part ends at 84 and c[16] starts at 90. The 26
    // does not follow H, so another block height changes the break.
    c[17]->setGeometry(X1 + B, H / 2 + 39, G, 26);
    // Enters the voice activity detection 12 pixels above the row's middle, which is taken by the
    // noise estimate's arrow c[24]. c[19] brings the magnitude down to it.
    c[18]->setGeometry(XG2, 2 * H + 33, G / 2, H);
    c[19]->setGeometry(X1 + B, Y1 + H / 2 + 9, G, H - 5);
    d[5]->setGeometry(XG1 - 5, Y2 + (H - 10) / 2, 10, 10);
    d[6]->setGeometry(XG2 - 5, Y1 + (H - 10) / 2 + 12, 10, 10);
    // Clipping and the analyses' outputs.
    c[20]->setGeometry(X0 + B, Y3, G / 2, H);
    c[21]->setGeometry(X0 + B, Y3 - 7, G, (H + 15) / 2);
    // Climbs from the clipping output to the space between the third and fourth row. c[22] uses
    // that space to pass the blocks of both rows on its way to the diagnosis.
    c[22]->setGeometry(XG1, Y3 - (H + 15) / 2, 2 * B + 5 * G / 2, H);
    c[23]->setGeometry(X2 + B, Y3, G, H);
    c[24]->setGeometry(X1 + B, Y2, G, H);
    c[25]->setGeometry(X2 + B, Y2, G, H);
    c[26]->setGeometry(X2 + B, Y1, G, H);
    // The output line ends at W - 20, apart from pixels lost in rounding G: 695 + 120 + 165 = 980
    // in the example. This mirrors the margin of 20 at the input.
    c[27]->setGeometry(X3 + B, 2 * H + 30, L + 25, H);
}
