/*
 * Builds the postfilter page of a seat and its noise-reduction sub-page. The sub-page loads its
 * controls from the live struct and then connects them; a changed overestimation factor or floor
 * is stored in the struct and followed by a redraw that computes the curves from the stored linear
 * values, while the term switches only store. Parallel tables share one term index, which ties a
 * checkbox, a spin box, a struct field and a pair of curves together. The outer page creates its
 * sub-pages before the block diagram, because the diagram's buttons take pointers to them.
 */
#include "gui/speechenh/icc/sigenh/post_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/overview_page.h"
#include "core/common/noiseest.h"
#include "core/common/noisered.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/post.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "gui/common/noiseest.h"
#include "gui/speechenh/icc/sigenh/gain_curve.h"
#include "gui/speechenh/icc/sigenh/noisered_page.h"
#include "plotter/static_plot_vector.h"

namespace
{
typedef tTovixAlgCoreCommonNoisered5Terms tNoisered;

// Pointers to members let a loop over k reach fields that have unrelated names. The order must
// agree with kTerm, kTermNames, kCurveLabels and the slot arrays in the constructor, and k is also
// the column of the dB table written by readOverest.
T_FLOAT tNoisered::*const kOverest[5] = {&tNoisered::fOverestNoise1Lin, &tNoisered::fOverestNoise2Lin,
                                         &tNoisered::fOverest3, &tNoisered::fOverest4, &tNoisered::fOverest5};
T_BOOL tNoisered::*const kTerm[5] = {&tNoisered::bStatNoiseSupp, &tNoisered::bInstatNoiseSupp, &tNoisered::bEchoSupp,
                                     &tNoisered::bTerm4, &tNoisered::bResInterfSupp};
const char* const kTermNames[5] = {"Stationary noise", "Instationary noise", "Residual echo", "Residual feedback",
                                   "Residual interference"};
const char* const kCurveLabels[5] = {"Stationary noise suppression", "Instationary noise suppression",
                                     "Residual echo suppression", "Residual feedback suppression",
                                     "Residual interference suppression"};
}  // namespace

// The seat, its psPost and that struct's psNoisered are dereferenced while building, so all three
// must exist. m_work has room for a single curve and is reused for each one drawn.
TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered(
    tTovixAlgCoreSpeechenhIccSigenhCombpf* psSeat, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_combpf_post_noisered.html")),
      m_psSeat(psSeat), m_psPost(psSeat->psPost), m_psNoisered(psSeat->psPost->psNoisered), m_work(kNumPoints, 0.0f)
{
    tNoisered* W = m_psNoisered;
    const tNoiseredPageFrame sFrame = noiseredPageFrame(this);
    QWidget* pInner = sFrame.pInner;

    QGroupBox* pParams = sFrame.pParams;
    QGridLayout* g = sFrame.pParamsGrid;
    // The terms fill grid rows 2 to 6. Row 7 is the gap, row 8 comfort noise and row 9 the floor,
    // so a further term would need those rows moved down.
    for (int k = 0; k < kNumTerms; ++k)
    {
        g->addWidget(new QLabel(tr(kTermNames[k]), pParams), k + 2, 0, 1, 2);
        m_apTerm[k] = new QCheckBox(pParams);
        m_apTerm[k]->setChecked(W->*kTerm[k] != 0);
        g->addWidget(m_apTerm[k], k + 2, 2, Qt::AlignCenter);
        // The factors follow the combiner type on the processing thread.
        const double dLin = TovixAlgCoreFieldLoad(&(W->*kOverest[k]));
        // The struct holds a linear power factor and the box shows dB: 2.0 appears as about 3.01.
        // Zero or a negative factor has no logarithm and is shown as -60, the lower end of the
        // box.
        m_apOverest[k] = noiseredDbBox(pParams, -60.0, 20.0, dLin > 0.0 ? 10.0 * std::log10(dLin) : -60.0);
        g->addWidget(m_apOverest[k], k + 2, 3, Qt::AlignCenter);
    }
    g->setRowMinimumHeight(7, 10);
    m_pComfortNoise = new QCheckBox(tr("Comfort noise injection"), pParams);
    m_pComfortNoise->setChecked(W->bComfortNoise != 0);
    g->addWidget(m_pComfortNoise, 8, 0, 1, 4);
    // The floor is shown as a positive attenuation in dB, taken directly from the struct without
    // conversion.
    m_pFloor = noiseredDbBox(pParams, 0.0, 80.0, W->fMaxAttenuationdB);
    g->addWidget(m_pFloor, 9, 0);
    g->addWidget(new QLabel(tr("Spectral floor (dB)"), pParams), 9, 1, 1, 3);
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 5);

    QGroupBox* pControl = new QGroupBox(tr("Plot control"), pInner);
    QGridLayout* gc = new QGridLayout(pControl);
    for (int k = 0; k < kNumTerms; ++k)
    {
        m_apPlot[k] = new QCheckBox(tr(kTermNames[k]), pControl);
        m_apPlot[k]->setChecked(true);
        gc->addWidget(m_apPlot[k], k + 1, 0);
    }
    gc->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 1);
    m_pPlot = noiseredPageDone(sFrame, this, pParams, pControl, kNumPoints);
    // Curves 2k and 2k + 1 belong to term k. The integer division gives both the same colour;
    // curves 4 and 5, for example, both get default colour 2.
    for (int c = 0; c < 10; ++c)
        m_pPlot->setDataColor(c, m_pPlot->getDefaultColor(c / 2));
    // Only the even curve of a pair is labelled, so each term's name appears once.
    for (int k = 0; k < kNumTerms; ++k)
        m_pPlot->setDataLabel(2 * k, tr(kCurveLabels[k]));
    sFrame.pOuter->addWidget(m_pPlot);

    using T = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered;
    // The signals carry the new value but not the term, so each term has a slot of its own, picked
    // here by the same index k.
    void (T::*const apfOverest[kNumTerms])(double) = {
        &T::readSpinBoxOverestNoiseStat, &T::readSpinBoxOverestNoiseInstat, &T::readSpinBoxOverestEcho,
        &T::readSpinBoxOverestFeedback, &T::readSpinBoxOverestInterference};
    void (T::*const apfTerm[kNumTerms])(int) = {&T::readCheckBoxNoiseStat, &T::readCheckBoxNoiseInstat,
                                                 &T::readCheckBoxEcho, &T::readCheckBoxFeedback,
                                                 &T::readCheckBoxInterference};
    for (int k = 0; k < kNumTerms; ++k)
    {
        connect(m_apTerm[k], &QCheckBox::stateChanged, this, apfTerm[k]);
        connect(m_apOverest[k], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, apfOverest[k]);
        // updatePlot takes no argument; Qt drops the state that the signal carries.
        connect(m_apPlot[k], &QCheckBox::stateChanged, this, &T::updatePlot);
    }
    connect(m_pComfortNoise, &QCheckBox::stateChanged, this, &T::readCheckBoxComfortNoise);
    connect(m_pFloor, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::readSpinBoxSpecFloor);
    // Draws the first picture, as setting the controls above triggered no slot.
    updatePlot();
}

// Recomputes every curve, even when just a visibility box changed. Factors and floor come from the
// struct and not from the boxes, so a factor changed by processing shows up at the next redraw,
// although nothing here moves its box.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::updatePlot()
{
    const tNoisered* W = m_psNoisered;
    // The curves are drawn for one floor value, and subband 0 supplies it.
    const T_FLOAT fFloor = TovixAlgCoreFieldLoad(&W->pfSpectralFloor[0]);
    for (int k = 0; k < kNumTerms; ++k)
    {
        const T_FLOAT fBeta = TovixAlgCoreFieldLoad(&(W->*kOverest[k]));
        // Stationary noise: the recursive rule with its hysteresis; the
        // other terms: the plain Wiener characteristic (both curves alike).
        for (int c = 0; c < 2; ++c)
        {
            // Term 0 gets its rising branch in curve 0 and its falling branch in curve 1. For term
            // 3, curves 6 and 7 are identical and lie on top of each other.
            const tSigenhGainCurve eKind =
                k == 0 ? (c == 0 ? kSigenhGainRising : kSigenhGainFalling) : kSigenhGainPlain;
            sigenhGainCurve(fBeta, fFloor, eKind, m_work.data(), kNumPoints);
            m_pPlot->showDataDB(2 * k + c, m_work.data(), nullptr, 0.0f, 1.0f);
            m_pPlot->setDataVisible(2 * k + c, m_apPlot[k]->checkState() == Qt::Checked);
        }
    }
    m_pPlot->setDataLabelPosition(-1, 0.0f, -1.0f);
    ++m_iPlotUpdates;
}

// Common path of the five overestimation slots. It stores the value twice: in dB in the table row
// of the combiner type, and as the linear factor that the noise reduction holds. The other table
// row keeps its own setting.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readOverest(int k, double x)
{
    // The dB table row of the combiner type the seat runs (or is about to).
    const int iRow = TovixAlgCoreSpeechenhIccSigenhCombpfNextType(m_psSeat) != 0 ? 1 : 0;
    TovixAlgCoreFieldStore(&m_psPost->ppfOverestNoiseIndB[iRow][k], static_cast<T_FLOAT>(x));
    // A power ratio, hence the division by 10: 3 dB becomes about 1.995. The lowest entry, -60 dB,
    // becomes 0.000001 and not zero, so a page built later can still take its logarithm.
    TovixAlgCoreFieldStore(&(m_psNoisered->*kOverest[k]), static_cast<T_FLOAT>(std::pow(10.0, x / 10.0)));
    updatePlot();
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readSpinBoxOverestNoiseStat(double x)
{
    readOverest(0, x);
}
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readSpinBoxOverestNoiseInstat(double x)
{
    readOverest(1, x);
}
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readSpinBoxOverestEcho(double x)
{
    readOverest(2, x);
}
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readSpinBoxOverestFeedback(double x)
{
    readOverest(3, x);
}
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readSpinBoxOverestInterference(double x)
{
    readOverest(4, x);
}

// The order is store, commit, redraw: the commit has to follow the store to hand over the new
// values, and the plot reads the floor back from the struct.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readSpinBoxSpecFloor(double x)
{
    noiseredStoreFloor(m_psNoisered, m_psPost->iNumSubbands, x);
    // Processing takes the whole new floor at its next frame.
    TovixAlgCoreSpeechenhIccSigenhCombpfPostCommitSpectralFloor(m_psPost);
    updatePlot();
}

// iState is a Qt check state, 0 for unchecked and 2 for checked in a two-state box. The switch
// slots do not redraw, because the curves depend on the factors and the floor and not on whether a
// term is switched on.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readCheckBoxNoiseStat(int iState)
{
    noiseredStoreCheckState(&m_psNoisered->bStatNoiseSupp, iState);
}
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readCheckBoxNoiseInstat(int iState)
{
    noiseredStoreCheckState(&m_psNoisered->bInstatNoiseSupp, iState);
}
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readCheckBoxEcho(int iState)
{
    noiseredStoreCheckState(&m_psNoisered->bEchoSupp, iState);
}
// The feedback term is the fourth in the tables and its switch is the field bTerm4.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readCheckBoxFeedback(int iState)
{
    noiseredStoreCheckState(&m_psNoisered->bTerm4, iState);
}
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readCheckBoxInterference(int iState)
{
    noiseredStoreCheckState(&m_psNoisered->bResInterfSupp, iState);
}
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered::readCheckBoxComfortNoise(int iState)
{
    noiseredStoreCheckState(&m_psNoisered->bComfortNoise, iState);
}

// The base class is initialised first, so m_psSeat is already set when psPost is read from it.
// Both sub-pages are built whether or not the postfilter is enabled, so its structs must exist in
// either case.
TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPost::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPost(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixSigenhSeatPage(psSigenh, pParentTovixWidget, pParent,
                          QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_combpf_post.html")),
      m_psPost(m_psSeat->psPost)
{
    m_pNoiseest = new TabAlgoStructureTovixCommonNoiseest(m_psPost->psNoiseest, this, this);
    m_pTabWidget->addTab(m_pNoiseest, tr("Noise estimation"));
    m_pNoisered = new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered(m_psSeat, this, this);
    // The doubled ampersand shows as one; a single one would be taken as a shortcut marker.
    m_pTabWidget->addTab(m_pNoisered, tr("Noise && disturbance reduction"));
    // Needs both sub-pages, whose pointers it passes to the buttons. showOverviewPage then inserts
    // the diagram ahead of the two tabs already added.
    createOverviewPage();
    showOverviewPage();
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPost::createOverviewPage()
{
    TabAlgoStructureCommonOverviewGui* o = makeOverviewPage(3, 4);
    // With the postfilter disabled the diagram is still drawn, but its buttons get no page to open
    // and its checkboxes no field to write.
    const bool bOn = m_psSeat->bEnabledPost != 0;
    m_apBlocks[0] = o->addPushButton(o, tr("Noise\nestimation"), tr("Noise\nestimation"), bOn,
                                     bOn ? m_pNoiseest : nullptr, 2, 2, 0, 0, 1, 1);
    m_apCheckBoxes[0] =
        o->addCheckBox(o, bOn ? &m_psPost->psNoiseest->bActive : nullptr, 3, 2, 0, 0, tr("On"), QString());
    m_apBlocks[1] = o->addPushButton(o, tr("Noise and\ndisturbance \nreduction"), tr("Noise \ndisturb.\nred."), bOn,
                                     bOn ? m_pNoisered : nullptr, 4, 0, 0, 0, 1, 7);
    m_apCheckBoxes[1] =
        // Under the output line, clear of the output labels.
        o->addCheckBox(o, bOn ? &m_psPost->psNoisered->bActive : nullptr, 5, 1, 0, 3, tr("On"), QString());
    for (TovixGuiCommonOverviewCheckBox* p : m_apCheckBoxes)
        if (!bOn)
            p->setEnabled(false);
    const int kTop = Qt::AlignTop, kTopRight = Qt::AlignTop | Qt::AlignRight,
              kBottomRight = Qt::AlignBottom | Qt::AlignRight;
    // The input labels sit at the heights of the input lines below, 0.5, 4.5, 5.5 and 6.5, so a
    // label and its line must be moved together.
    o->addLabel(tr("Talker spectra"), tr("Talker spectra"), kTop, -1, 0.5, 0, 0);
    o->addLabel(tr("Residual echo and feedback"), tr("Res. echo and feedb."), kTop, -1, 4.5, 0, 0);
    o->addLabel(tr("Instationary noise"), tr("Instationary noise"), kTop, -1, 5.5, 0, 0);
    o->addLabel(tr("Residual interference"), tr("Residual interf."), kTop, -1, 6.5, 0, 0);
    // The output caption is two labels with the same anchor and offset; their different vertical
    // alignment is what separates them.
    o->addLabel(tr("Enhanced talker"), tr("Enh. talk."), kTopRight, 6, 0.5, -20, 0);
    o->addLabel(tr("spectra"), tr("spectra"), kBottomRight, 6, 0.5, -20, 0);
    const int kRight = 6, kLine = 8;
    // The last four numbers of an entry are its start and end points. The one vertical line, at x
    // = 1 from 0.5 to 2.5, branches the talker spectra off to the noise estimation, whose result
    // then runs at height 2.5 into the reduction block.
    static const tTovixOverviewLine kLines[] = {
        {0, kRight, -1, 0.5, 4, 0.5}, {0, kRight, 1, 2.5, 2, 2.5}, {1, kLine, 1, 0.5, 1, 2.5},
        {0, kRight, 3, 2.5, 4, 2.5},  {0, kRight, -1, 4.5, 4, 4.5}, {0, kRight, -1, 5.5, 4, 5.5},
        {0, kRight, -1, 6.5, 4, 6.5}, {0, kRight, 5, 0.5, 6, 0.5},
    };
    addOverviewLines(o, kLines);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
