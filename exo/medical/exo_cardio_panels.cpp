/*
 * Shows the results of the R-wave analysis in dock widgets that each constructor fills once and
 * updatePlot then refreshes. The control dock has to exist before the panels derived from
 * TovixBPMPanel, because they take their interval count from its check boxes and ask it on each
 * refresh what to show. The RR histogram decides how long an interval is and whether it is full,
 * even while heart rates are displayed. Plot panels hand Qwt a copy of the numbers, attach the
 * items of checked intervals, detach the others and replot once at the end.
 */
#include "exo/medical/exo_cardio_panels.h"

#include "core/common/histogram.h"
#include "core/medsigpro/cardio_intervals.h"
#include "core/medsigpro/cardio_parameterextraction.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/runtime/memman.h"
#include "core/runtime/published_set.h"
#include "core/runtime/shared_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLCDNumber>
#include <QMainWindow>
#include <QPalette>
#include <QPen>
#include <QVBoxLayout>
#include <QWidget>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_histogram.h>
#include <qwt_symbol.h>

QColor exoCardioIntervalColor(int k, int iNumIntervals, int iSpan, int iAlpha)
{
    // Where K - 1 divides the span the last interval's hue is 360: the same
    // hue as 0, which is the one HSL takes (a hue above 359 is no colour).
    return QColor::fromHsl(TovixCardioIntervalHue(k, iNumIntervals, iSpan) % 360, 255, 127, iAlpha);
}

void exoCardioStylePlot(QwtPlot* pPlot)
{
    pPlot->setCanvasBackground(QBrush(Qt::white));
    // The grid is not stored anywhere: once attached it belongs to the plot, which deletes it
    // together with its other items.
    auto* pGrid = new QwtPlotGrid();
    pGrid->enableXMin(true);
    pGrid->enableYMin(true);
    pGrid->setMajorPen(QPen(Qt::gray, 0, Qt::SolidLine));
    pGrid->setMinorPen(QPen(Qt::gray, 0, Qt::DotLine));
    pGrid->attach(pPlot);
}

namespace
{
// A curve of interval k in the common style.
QwtPlotCurve* exoCardioCurve(int k, int K)
{
    // The curve comes back unattached and without samples, so the caller owns it until it attaches
    // it to a plot.
    auto* pCurve = new QwtPlotCurve();
    pCurve->setPen(QPen(exoCardioIntervalColor(k, K, 240), 3, Qt::SolidLine));
    return pCurve;
}

// [2][iColumns] doubles in the RR histogram's memory context.
double** exoCardioAllocXY(tTovixAlgCoreCommonHistogram* psRR, int iColumns, const char* pcName)
{
    // A nonzero return of the allocator counts as failure, and so does a column count below 1. The
    // caller then gets null and has to do without the coordinate rows, which is why the panels
    // test mppdXY before each use.
    void* pv = nullptr;
    if (iColumns < 1 || TovixAlgCoreMemmanAlloc2D(&pv, 2, iColumns, sizeof(double), pcName, psRR->psMemManagement))
        return nullptr;
    return static_cast<double**>(pv);
}

void exoCardioFreeXY(tTovixAlgCoreCommonHistogram* psRR, double*** pppd, int iColumns)
{
    // Null is accepted, so a panel whose allocation failed can be destroyed the same way. The
    // column count has to be the one used for the allocation, since it is passed on to the memory
    // manager.
    if (*pppd == nullptr)
        return;
    void* pv = *pppd;
    TovixAlgCoreMemmanFree2D(&pv, 2, iColumns, sizeof(double), psRR->psMemManagement);
    *pppd = nullptr;
}

QString exoCardioAxisText(const tTovixAlgCoreCommonHistogram* ps)
{
    // A histogram without an axis text gives an empty title instead of a null pointer passed to
    // Qt.
    return QString::fromUtf8(ps->pcAxisText != nullptr ? ps->pcAxisText : "");
}

void exoCardioReattach(QwtPlotItem* pItem, QwtPlot* pPlot)
{
    // Attaching an item to the plot it already sits on does nothing in Qwt, so it is detached
    // first. It then goes behind the items of equal z in the drawing order and is painted over
    // them. As the callers count k downwards, interval 0 ends up on top of the longer lists of
    // points.
    pItem->detach();
    pItem->attach(pPlot);
}

// A panel's plot deletes the items attached to it when it goes; those of the
// intervals hidden at that time (detached) are the panel's own to delete.
template <class Item>
void exoCardioDeleteDetached(const QList<Item*>& items)
{
    // Runs in the panel destructors, while the plot still exists as a child widget. Attached items
    // are left to the plot, so each item is deleted exactly once.
    for (Item* pItem : items)
        if (pItem->plot() == nullptr)
            delete pItem;
}
}  // namespace

// ------------------------------------------------------------ current rate

TovixBPM::TovixBPM(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave)
    : QDockWidget(title, pParent), mpsRwave(psRwave), mpLcd(new QLCDNumber(this))
{
    setObjectName(QStringLiteral("CardioBPM"));
    mpLcd->setSegmentStyle(QLCDNumber::Flat);
    // The dock would give the digits the height of a line of text; the
    // current heart rate is read from across the room.
    mpLcd->setMinimumHeight(3 * mpLcd->fontMetrics().height());
    setWidget(mpLcd);
    // Puts the present value on the display at once instead of leaving it at zero until the first
    // tick.
    updatePlot();
}

void TovixBPM::updatePlot()
{
    const tTovixAlgCoreCardioParameterExtraction* ps = mpsRwave->psParameterExtraction;
    if (ps == nullptr || ps->pfCurentBPM == nullptr)
        return;
    // With several channels each one overwrites the display, so the last channel's rate stays
    // visible. The rate is rounded to one decimal: 71.96 reads "72.0".
    for (int c = 0; c < ps->iNumChannels; c++)
        mpLcd->display(QStringLiteral("%1").arg(double(TovixAlgCoreFieldLoad(&ps->pfCurentBPM[c])), 0, 'f', 1));
}

// ---------------------------------------------------------------- choosers

TovixBPMControl::TovixBPMControl(const QString& title, QMainWindow* pParent,
                                 tTovixAlgCoreCardioRwaveanalysis* psRwave)
    : QDockWidget(title, pParent), mpsRwave(psRwave)
{
    setObjectName(QStringLiteral("CardioBPMControl"));
    auto* pWidget = new QWidget(this);
    auto* pGrid = new QGridLayout(pWidget);
    mpGroup = new QGroupBox(pWidget);
    pGrid->addWidget(mpGroup, 1, 0);
    auto* pInner = new QGridLayout(mpGroup);
    // The order of the entries matters in both choosers: bpmShown() and densityShown() test for
    // index 1, so RR duration and counts are the defaults at index 0.
    mpQuantity = new QComboBox(mpGroup);
    mpQuantity->addItem(QStringLiteral("RR duration"));
    mpQuantity->addItem(QStringLiteral("Beats per minute"));
    mpQuantity->setFixedWidth(200);
    mpScale = new QComboBox(mpGroup);
    mpScale->addItem(QStringLiteral("Counts"));
    mpScale->addItem(QStringLiteral("Density"));
    mpScale->setFixedWidth(200);
    pInner->addWidget(mpQuantity, 0, 0);
    pInner->addWidget(mpScale, 1, 0);
    const tTovixAlgCoreCommonHistogram* psRR = psRwave->psRrHistogram;
    const int K = psRR->iNumIntervalsHist;
    // A box's position in mBoxes is its interval number, and the number of boxes becomes mK in the
    // panels. Nothing may be inserted or left out here without breaking that match.
    for (int k = 0; k < K; k++)
    {
        const int N = TovixCardioIntervalLength(psRR, k);
        auto* pBox = new QCheckBox(QStringLiteral("Last ") + QString::number(N, 'g', 6) + QStringLiteral(" pulses"),
                                   mpGroup);
        // Only the first interval starts checked; the others stay off until the user chooses them.
        pBox->setChecked(k == 0);
        pInner->addWidget(pBox, 3 + k, 0);
        mBoxes.append(pBox);
    }
    setWidget(pWidget);
    updatePlot();
}

// An index outside the list counts as unchecked, so callers need no range check of their own.
bool TovixBPMControl::checked(int k) const { return k >= 0 && k < mBoxes.size() && mBoxes[k]->isChecked(); }

bool TovixBPMControl::bpmShown() const { return mpQuantity->currentIndex() == 1; }

bool TovixBPMControl::densityShown() const { return mpScale->currentIndex() == 1; }

void TovixBPMControl::updatePlot()
{
    // Fullness is read from the RR histogram, whichever quantity is chosen. Disabling a box does
    // not uncheck it, so checked() can be true for an interval that is not full yet; panels that
    // care about this test fullness themselves.
    const tTovixAlgCoreCommonHistogramShownScope sRR(mpsRwave->psRrHistogram);
    for (int k = 0; k < mBoxes.size(); k++)
        mBoxes[k]->setEnabled(TovixCardioIntervalFull(sRR.get(), k) != 0);
}

// ------------------------------------------------------------------ panels

TovixBPMPanel::TovixBPMPanel(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave,
                             TovixBPMControl* pControl)
    : QDockWidget(title, pParent), mpsRwave(psRwave), mpControl(pControl), mpsRR(psRwave->psRrHistogram),
      mpsBPM(psRwave->psBpmHistogram), mK(pControl->numIntervals())
{
}

// Evaluated on each call, so a change of the quantity chooser takes effect at the next updatePlot
// without any signal between the docks.
tTovixAlgCoreCommonHistogram* TovixBPMPanel::shown() const { return mpControl->bpmShown() ? mpsBPM : mpsRR; }

// --------------------------------------------------------------- histogram

TovixBPMHist::TovixBPMHist(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave,
                           TovixBPMControl* pControl)
    : TovixBPMPanel(title, pParent, psRwave, pControl), mpPlot(new QwtPlot(this))
{
    setObjectName(QStringLiteral("CardioBPMHist"));
    // Sized for the larger histogram: the heart-rate one may have more bins.
    miColumns = TovixCardioCoordinateColumns(mpsRR, mpsBPM);
    // If this fails the bars are still drawn, because they use mSamples; only the density curves
    // stay empty.
    mppdXY = exoCardioAllocXY(mpsRR, miColumns, "ppdHistXYCoordinate");
    mSamples.reserve(miColumns);
    exoCardioStylePlot(mpPlot);
    for (int k = 0; k < mK; k++)
    {
        auto* pHist = new QwtPlotHistogram(QStringLiteral("Beats per minutes"));
        pHist->setBrush(QBrush(exoCardioIntervalColor(k, mK, 240, 200)));
        pHist->setPen(QPen(Qt::NoPen));
        mHists.append(pHist);
        mCurves.append(exoCardioCurve(k, mK));
        // fill() writes into mHists[k] and mCurves[k], so both must be in their lists before this
        // call. The temporary scope lives until the end of the statement and thus holds the
        // published copy for the whole fill.
        fill(k, tTovixAlgCoreCommonHistogramShownScope(mpsRR).get(), false);
        pHist->attach(mpPlot);
        mCurves[k]->attach(mpPlot);
    }
    mpPlot->setAxisTitle(QwtPlot::xBottom, exoCardioAxisText(mpsRR));
    mpPlot->setAxisTitle(QwtPlot::yLeft, QStringLiteral("Counts"));
    mpPlot->replot();
    setWidget(mpPlot);
}

TovixBPMHist::~TovixBPMHist()
{
    // Has to come before the base class destroys the plot, since plot() is what tells hidden items
    // from shown ones.
    exoCardioDeleteDetached(mHists);
    exoCardioDeleteDetached(mCurves);
    // The buffer can go before the curves do: setSamples() with two arrays copies the values, so
    // no curve points into it. For the same reason one buffer serves all intervals in turn.
    exoCardioFreeXY(mpsRR, &mppdXY, miColumns);
}

// Bars and density curve of interval k of psH.
void TovixBPMHist::fill(int k, const tTovixAlgCoreCommonHistogram* psH, bool bDensity)
{
    // Never more bins than the buffer has columns. Both rows of mppdXY are written up to Nb
    // without another check.
    const int Nb = psH->iNumBins < miColumns ? psH->iNumBins : miColumns;
    const double dScale = TovixCardioBarScale(psH, k, bDensity ? 1 : 0);
    const float* pfCounts = psH->ppfHist[0][k];
    const float* pfGauss = psH->ppfGaussianFunction[0][k];
    // Refilling the vector does not disturb bars handed over earlier: each histogram item keeps
    // its own implicitly shared copy, which detaches when this one is written to.
    mSamples.resize(0);
    for (int b = 0; b < Nb; b++)
    {
        double dLower = 0.0, dUpper = 0.0;
        TovixCardioBarEdges(psH, b, &dLower, &dUpper);
        mSamples.append(QwtIntervalSample(double(pfCounts[b]) * dScale, dLower, dUpper));
        if (mppdXY != nullptr)
        {
            // With fBinMin 0.5 and fBinRes 0.25, bin 2 gets x = 0.5 + 2 * 0.25 = 1.0. The fitted
            // density in the second row is not multiplied by dScale, so it matches the bars' axis
            // only in density mode; updatePlot hides it for counts.
            mppdXY[0][b] = double(psH->fBinMin) + double(b) * double(psH->fBinRes);
            mppdXY[1][b] = double(pfGauss[b]);
        }
    }
    mHists[k]->setSamples(mSamples);
    if (mppdXY != nullptr)
        mCurves[k]->setSamples(mppdXY[0], mppdXY[1], Nb);
}

void TovixBPMHist::updatePlot()
{
    float fLower = 0.0f, fUpper = 0.0f;
    // Marks the first checked interval met, the one with the highest k, as the reference for the
    // axis limits. With intervals 0 and 2 checked, k = 2 is passed as reference and k = 0 is not.
    bool bReference = true;
    const bool bDensity = mpControl->densityShown();
    // The copies the frames published, held while they are drawn.
    const tTovixAlgCoreCommonHistogramShownScope sRR(mpsRR), sShown(shown());
    for (int k = mK - 1; k >= 0; k--)
    {
        if (!mpControl->checked(k))
        {
            mHists[k]->detach();
            mCurves[k]->detach();
            continue;
        }
        const tTovixAlgCoreCommonHistogram* psH = sShown.get();
        TovixCardioHistLimits(psH, k, bReference ? 1 : 0, &fLower, &fUpper);
        bReference = false;
        fill(k, psH, bDensity);
        mpPlot->setAxisTitle(QwtPlot::xBottom, exoCardioAxisText(psH));
        mpPlot->setAxisTitle(QwtPlot::yLeft, bDensity ? QStringLiteral("Density") : QStringLiteral("Counts"));
        exoCardioReattach(mHists[k], mpPlot);
        // The curve needs density mode and a full interval; the bars are drawn for a checked
        // interval even while it is filling.
        if (bDensity && TovixCardioIntervalFull(sRR.get(), k))
            exoCardioReattach(mCurves[k], mpPlot);
        else
            mCurves[k]->detach();
    }
    // Both limits are still zero when no interval is checked. The axis then keeps its last range
    // instead of collapsing to an empty one.
    if (fLower != 0.0f || fUpper != 0.0f)
        mpPlot->setAxisScale(QwtPlot::xBottom, double(fLower), double(fUpper));
    mpPlot->replot();
}

// ---------------------------------------------------------------- measures

TovixBPMMedicalvalues::TovixBPMMedicalvalues(const QString& title, QMainWindow* pParent,
                                             tTovixAlgCoreCardioRwaveanalysis* psRwave, TovixBPMControl* pControl)
    : TovixBPMPanel(title, pParent, psRwave, pControl),
      miMeasure(TovixCardioMeasureOfTitle(title.toUtf8().constData()))
{
    setObjectName(QStringLiteral("CardioBPM"));
    auto* pWidget = new QWidget(this);
    auto* pBox = new QVBoxLayout(pWidget);
    for (int k = 0; k < mK; k++)
    {
        auto* pLcd = new QLCDNumber(pWidget);
        pLcd->setSegmentStyle(QLCDNumber::Flat);
        pLcd->setDigitCount(7);
        // The display and mTexts must start out equal, because show() compares with mTexts and
        // skips the display when the text is the same.
        pLcd->display(QStringLiteral("-"));
        mTexts.append(QStringLiteral("-"));
        QPalette palette = pLcd->palette();
        const bool bChecked = mpControl->checked(k);
        palette.setColor(QPalette::WindowText,
                         bChecked ? exoCardioIntervalColor(k, mK, 240) : QColor(QStringLiteral("lightGray")));
        pLcd->setPalette(palette);
        pLcd->setEnabled(bChecked);
        pBox->addWidget(pLcd);
        mLcds.append(pLcd);
    }
    setWidget(pWidget);
}

// An unchanged text is not drawn again.
void TovixBPMMedicalvalues::show(int k, const QString& qText)
{
    if (mTexts[k] == qText)
        return;
    mLcds[k]->display(qText);
    // Must follow each change of the display; a stale entry would make show() suppress a needed
    // update.
    mTexts[k] = qText;
}

namespace
{
// Sets the LCD's text colour; an unchanged colour costs no repaint.
void exoCardioLcdColor(QLCDNumber* pLcd, const QColor& color)
{
    if (pLcd->palette().color(QPalette::WindowText) == color)
        return;
    QPalette palette = pLcd->palette();
    palette.setColor(QPalette::WindowText, color);
    pLcd->setPalette(palette);
}
}  // namespace

// Two conditions decide what an interval's LCD does. Full and checked shows the measure in the
// interval's colour, full and unchecked shows a grey "-", and an interval that is not full is
// hidden either way. The enabled state passed to the text helper is the one the control dock set
// in its own updatePlot, so the two depend on each other's refresh.
void TovixBPMMedicalvalues::updatePlot()
{
    const tTovixAlgCoreCardioParameterExtraction* ps = mpsRwave->psParameterExtraction;
    const tTovixAlgCoreCommonHistogramShownScope sRR(mpsRR);
    char pcText[64];
    for (int k = 0; k < mK; k++)
    {
        QLCDNumber* pLcd = mLcds[k];
        const bool bFull = TovixCardioIntervalFull(sRR.get(), k) != 0;
        if (mpControl->checked(k))
        {
            pLcd->setEnabled(true);
            exoCardioLcdColor(pLcd, exoCardioIntervalColor(k, mK, 239));
            if (bFull)
            {
                // LF, HF and LF/HF count only while the box is enabled (the
                // interval is full); the text helper shows "-" for what
                // cannot be a number.
                if (ps == nullptr ||
                    TovixCardioMeasureText(ps, mK, miMeasure, k, mpControl->mBoxes[k]->isEnabled() ? 1 : 0, pcText,
                                           int(sizeof(pcText))) != 0)
                    show(k, QStringLiteral("-"));
                else
                    show(k, QString::fromLatin1(pcText));
                pLcd->setVisible(true);
            }
            else
                pLcd->setVisible(false);
        }
        else
        {
            pLcd->setEnabled(false);
            exoCardioLcdColor(pLcd, QColor(QStringLiteral("lightGray")));
            if (bFull)
            {
                // Clears the old figure, so a value from before the box was unchecked cannot be
                // taken for a current one.
                show(k, QStringLiteral("-"));
                pLcd->setVisible(true);
            }
            else
                pLcd->setVisible(false);
        }
    }
}

// ---------------------------------------------------------------- spectrum

TovixBPMPSD::TovixBPMPSD(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave,
                         TovixBPMControl* pControl)
    : TovixBPMPanel(title, pParent, psRwave, pControl), mpPlot(new QwtPlot(this))
{
    setObjectName(QStringLiteral("PowerSpectralDensity"));
    exoCardioStylePlot(mpPlot);
    for (int k = 0; k < mK; k++)
    {
        mCurves.append(exoCardioCurve(k, mK));
        fill(k);
        mCurves[k]->attach(mpPlot);
    }
    mpPlot->setAxisTitle(QwtPlot::xBottom, QStringLiteral("Frequency Hz"));
    mpPlot->setAxisTitle(QwtPlot::yLeft, QStringLiteral("Power spectral density in sec<sup>2</sup> Hz<sup>-1</sup>"));
    // Both ranges are fixed and updatePlot leaves them alone, so spectra stay comparable from tick
    // to tick; power above 0.015 runs out of the canvas.
    mpPlot->setAxisScale(QwtPlot::yLeft, 0.0, 0.015);
    mpPlot->setAxisScale(QwtPlot::xBottom, 0.0, 0.5);
    mpPlot->replot();
    setWidget(mpPlot);
}

TovixBPMPSD::~TovixBPMPSD() { exoCardioDeleteDetached(mCurves); }

void TovixBPMPSD::fill(int k)
{
    const tTovixAlgCoreCardioParameterExtraction* psPe = mpsRwave->psParameterExtraction;
    // The curve copies the spectra the frames published while they are held.
    const TovixAlgCorePublishedSetHold<tTovixAlgCoreCardioPsdShown> sPsd(psPe != nullptr ? &psPe->psPsdShown
                                                                                        : nullptr);
    const tTovixAlgCoreCardioPsdShown* ps = sPsd.get();
    // Without published spectra, or for an interval beyond their count, the curve keeps the
    // samples it had.
    if (ps == nullptr || k >= ps->iNumIntervals)
        return;
    // The cardio chain has one channel; with several the last one is drawn.
    for (int c = 0; c < ps->iNumChannels; c++)
        mCurves[k]->setSamples(ps->pdPSDFreq, ps->pppdPSD[c][k], ps->iFftLength);
}

void TovixBPMPSD::updatePlot()
{
    for (int k = 0; k < mK; k++)
    {
        if (!mpControl->checked(k))
        {
            mCurves[k]->detach();
            continue;
        }
        mpPlot->setAxisTitle(QwtPlot::xBottom, QStringLiteral("Frequency Hz"));
        mpPlot->setAxisTitle(QwtPlot::yLeft,
                             QStringLiteral("Power spectral density in sec<sup>2</sup> Hz<sup>-1</sup>"));
        fill(k);
        // A curve already on the plot keeps its place here, as attach() to the same plot does
        // nothing. One that was hidden is inserted after the others and drawn over them.
        mCurves[k]->attach(mpPlot);
    }
    mpPlot->replot();
}

// ---------------------------------------------------------------- Poincare

TovixBPMPoincare::TovixBPMPoincare(const QString& title, QMainWindow* pParent,
                                   tTovixAlgCoreCardioRwaveanalysis* psRwave, TovixBPMControl* pControl)
    : TovixBPMPanel(title, pParent, psRwave, pControl), mpPlot(new QwtPlot(this))
{
    setObjectName(QStringLiteral("CardioBPMPoincare"));
    // One column for each value the RR buffer can hold, which bounds the points an interval may
    // write.
    mppdXY = exoCardioAllocXY(mpsRR, mpsRR->iLengthBuffer, "ppdPoincareXYCoordinate");
    exoCardioStylePlot(mpPlot);
    for (int k = 0; k < mK; k++)
    {
        auto* pCurve = exoCardioCurve(k, mK);
        // No connecting line: successive points would otherwise be joined across the cloud. Only
        // the symbols are drawn.
        pCurve->setStyle(QwtPlotCurve::NoCurve);
        const QColor color = exoCardioIntervalColor(k, mK, 240);
        auto* pSymbol = new QwtSymbol(QwtSymbol::XCross, QBrush(color), QPen(color, 3), QSize(6, 6));
        // Up to 9,000 crosses per tick: drawn once and copied, not stroked
        // one by one.
        pSymbol->setCachePolicy(QwtSymbol::Cache);
        // The curve takes ownership of the symbol and deletes it, which is why each interval gets
        // a symbol of its own.
        pCurve->setSymbol(pSymbol);
        if (mppdXY != nullptr)
        {
            const int n = TovixCardioPoincarePoints(tTovixAlgCoreCommonHistogramShownScope(mpsRR).get(),
                                                    TovixCardioIntervalLength(mpsRR, k), mppdXY[0], mppdXY[1]);
            pCurve->setSamples(mppdXY[0], mppdXY[1], n);
        }
        pCurve->attach(mpPlot);
        mCurves.append(pCurve);
    }
    mpPlot->setAxisTitle(QwtPlot::xBottom, exoCardioAxisText(mpsRR));
    mpPlot->setAxisTitle(QwtPlot::yLeft, exoCardioAxisText(mpsRR));
    mpPlot->setAxisScale(QwtPlot::xBottom, 0.0, double(mpsRR->fBinMax));
    mpPlot->setAxisScale(QwtPlot::yLeft, 0.0, double(mpsRR->fBinMax));
    mpPlot->replot();
    setWidget(mpPlot);
}

TovixBPMPoincare::~TovixBPMPoincare()
{
    exoCardioDeleteDetached(mCurves);
    // The length is read again rather than remembered, so iLengthBuffer must not change during the
    // life of the panel.
    exoCardioFreeXY(mpsRR, &mppdXY, mpsRR->iLengthBuffer);
}

void TovixBPMPoincare::updatePlot()
{
    // The order is x lower, y lower, x upper, y upper, as the axis calls after the loop use it.
    double adLimits[4] = {0.0, 0.0, 0.0, 0.0};
    bool bReference = true;
    const tTovixAlgCoreCommonHistogramShownScope sShown(shown());
    for (int k = mK - 1; k >= 0; k--)
    {
        if (!mpControl->checked(k))
        {
            mCurves[k]->detach();
            continue;
        }
        const tTovixAlgCoreCommonHistogram* psH = sShown.get();
        // The length comes from the RR histogram even when heart rates are shown, so both
        // quantities cover the same number of beats.
        const int N = TovixCardioIntervalLength(mpsRR, k);
        int n = 0;
        // A point pairs a value with its predecessor, so fewer than two values give none; n then
        // stays 0 and the curve is emptied. The limits get a margin of five bins: a bin width of
        // 0.01 gives 0.05.
        if (N >= 2 && mppdXY != nullptr)
        {
            n = TovixCardioPoincarePoints(psH, N, mppdXY[0], mppdXY[1]);
            TovixCardioPointLimits(mppdXY[0], mppdXY[1], n, bReference ? 1 : 0, 5.0 * double(psH->fBinRes),
                                   adLimits);
        }
        bReference = false;
        mpPlot->setAxisTitle(QwtPlot::xBottom, exoCardioAxisText(psH));
        mpPlot->setAxisTitle(QwtPlot::yLeft, exoCardioAxisText(psH));
        // A fallback range from zero to the top bin. It stays in force only if the limits are
        // still zero after the loop; otherwise they replace it.
        mpPlot->setAxisScale(QwtPlot::xBottom, 0.0, double(psH->fBinMax));
        mpPlot->setAxisScale(QwtPlot::yLeft, 0.0, double(psH->fBinMax));
        if (mppdXY != nullptr)
            mCurves[k]->setSamples(mppdXY[0], mppdXY[1], n);
        exoCardioReattach(mCurves[k], mpPlot);
    }
    if (adLimits[2] != 0.0 || adLimits[0] != 0.0)
    {
        mpPlot->setAxisScale(QwtPlot::xBottom, adLimits[0], adLimits[2]);
        mpPlot->setAxisScale(QwtPlot::yLeft, adLimits[1], adLimits[3]);
    }
    mpPlot->replot();
}

// --------------------------------------------------------------- tachogram

namespace
{
// Indexed by the unit number, so the order has to match the units that TovixCardioTachogramUnit
// returns.
const char* const kapcExoCardioTimeTitles[3] = {"Time in seconds", "Time in minutes", "Time in hours"};

// Points of interval k in the coordinate rows, the time row in iUnit.
void exoCardioTachogramRows(double** ppdXY, int n, int iUnit)
{
    const float fFactor = TovixCardioTachogramFactor(iUnit);
    // Scales the time row in place and leaves the value row alone. It must run once per filling of
    // the buffer, or the times would be scaled twice.
    if (fFactor != 1.0f)
        for (int j = 0; j < n; j++)
            ppdXY[0][j] *= double(fFactor);
}
}  // namespace

TovixBPMTachogram::TovixBPMTachogram(const QString& title, QMainWindow* pParent,
                                     tTovixAlgCoreCardioRwaveanalysis* psRwave, TovixBPMControl* pControl)
    : TovixBPMPanel(title, pParent, psRwave, pControl), mpPlot(new QwtPlot(this))
{
    setObjectName(QStringLiteral("CardioBPMTachogram"));
    mppdXY = exoCardioAllocXY(mpsRR, mpsRR->iLengthBuffer, "ppdTachogramXYCoordinate");
    exoCardioStylePlot(mpPlot);
    for (int k = 0; k < mK; k++)
    {
        auto* pCurve = exoCardioCurve(k, mK);
        if (mppdXY != nullptr)
        {
            const int N = TovixCardioIntervalLength(mpsRR, k);
            const tTovixAlgCoreCommonHistogramShownScope sRR(mpsRR);
            const float T = TovixCardioTachogramPoints(sRR.get(), sRR.get(), N, mppdXY[0], mppdXY[1]);
            exoCardioTachogramRows(mppdXY, N, TovixCardioTachogramUnit(T));
            pCurve->setSamples(mppdXY[0], mppdXY[1], N);
        }
        pCurve->attach(mpPlot);
        mCurves.append(pCurve);
    }
    mpPlot->setAxisTitle(QwtPlot::yLeft, exoCardioAxisText(mpsRR));
    mpPlot->setAxisScale(QwtPlot::yLeft, 0.0, double(mpsRR->fBinMax));
    mpPlot->replot();
    setWidget(mpPlot);
}

TovixBPMTachogram::~TovixBPMTachogram()
{
    exoCardioDeleteDetached(mCurves);
    exoCardioFreeXY(mpsRR, &mppdXY, mpsRR->iLengthBuffer);
}

void TovixBPMTachogram::updatePlot()
{
    double adLimits[4] = {0.0, 0.0, 0.0, 0.0};
    // Times that lie before zero are negative, so the longest stretch has the smallest T. If the
    // first interval gives -900 and a shorter one -60, the value stays at -900 and both curves get
    // the unit for 900 seconds.
    float fMostNegative = 0.0f;
    bool bReference = true;
    // The tachogram needs both histograms at once: the RR one is passed first for every quantity,
    // the chosen one second.
    const tTovixAlgCoreCommonHistogramShownScope sRR(mpsRR), sShown(shown());
    for (int k = mK - 1; k >= 0; k--)
    {
        if (!mpControl->checked(k))
        {
            mCurves[k]->detach();
            continue;
        }
        const tTovixAlgCoreCommonHistogram* psH = sShown.get();
        const int N = TovixCardioIntervalLength(mpsRR, k);
        int n = 0;
        if (mppdXY != nullptr)
        {
            n = N;
            const float T = TovixCardioTachogramPoints(sRR.get(), psH, N, mppdXY[0], mppdXY[1]);
            if (T < fMostNegative)
                fMostNegative = T;
            // Every curve takes the unit of the reference (largest) interval.
            miUnit = TovixCardioTachogramUnit(fMostNegative);
            exoCardioTachogramRows(mppdXY, n, miUnit);
            // The null x row leaves only the value limits to be worked out; the time axis is
            // scaled automatically below.
            TovixCardioPointLimits(nullptr, mppdXY[1], n, bReference ? 1 : 0, 5.0 * double(psH->fBinRes), adLimits);
        }
        bReference = false;
        mpPlot->setAxisTitle(QwtPlot::xBottom, QString::fromLatin1(kapcExoCardioTimeTitles[miUnit]));
        mpPlot->setAxisTitle(QwtPlot::yLeft, exoCardioAxisText(psH));
        if (mppdXY != nullptr)
            mCurves[k]->setSamples(mppdXY[0], mppdXY[1], n);
        exoCardioReattach(mCurves[k], mpPlot);
    }
    // Only the y entries are tested, as the x entries are not used here. With no checked interval
    // the former range remains.
    if (adLimits[3] != 0.0 || adLimits[1] != 0.0)
        mpPlot->setAxisScale(QwtPlot::yLeft, adLimits[1], adLimits[3]);
    // The time span changes with the checked intervals and with the unit, so Qwt fits this axis to
    // the attached curves at the replot.
    mpPlot->setAxisAutoScale(QwtPlot::xBottom);
    mpPlot->replot();
}
