/*
 * Builds the parameter tab of the noise-dependent gain control, with parameter pages on the left
 * and plot pages on the right, around one module structure. An edit runs from a control through
 * its read slot into a module setter or a field store, and the curve plots draw from the module's
 * own values, not from the boxes. On the mapping page five combo boxes choose one characteristic;
 * their lists depend on each other, so row, position and loudspeaker slot are refreshed in that
 * order. Plot pages must exist before the parameter pages that draw on them. A global correction
 * is applied to the module and also passed outwards as a signal.
 */
#include "gui/speechenh/icc/splittereq/ndgc_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/scroll_page.h"
#include "app/widgets/bound_controls.h"
#include "core/common/inv_mel_filterbank.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/ndgc.h"
#include "gui/common/noiseest.h"
#include "plotter/static_plot_vector.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqNDGC tNd;

// Number of loudspeaker slots of position p in row r. A missing table, a missing row or a negative
// count gives 0, so loops over the slots simply do not run. The caller must pass valid r and p,
// since neither is checked here.
int slotsOf(const tNd* ps, int r, int p)
{
    if (ps->ppsLspsForListener == nullptr || ps->ppsLspsForListener[r] == nullptr)
        return 0;
    const int n = ps->ppsLspsForListener[r][p].iNumLsps;
    return n > 0 ? n : 0;
}

// A page whose content is a grid in a resizable scroll area filling it.
QGridLayout* ndgcTabScrolledGrid(QWidget* pPage)
{
    // The content widget is not handed back: callers get it again with parentWidget() of the grid
    // and use it as the parent of their controls.
    QWidget* pContent = nullptr;
    return scrollGridPage(pPage, &pContent);
}


// Makes the plot the sole content of the page. The layout is installed on the page, so the page
// must not have one yet; the page owns the plot and deletes it.
TovixStaticPlotVector* plotIn(QWidget* pPage, float fXmin, float fXmax, int iSize, int iCurves)
{
    QHBoxLayout* pLayout = new QHBoxLayout(pPage);
    TovixStaticPlotVector* p = new TovixStaticPlotVector(pPage, fXmin, fXmax, iSize, iCurves, 0, false, false);
    pLayout->addWidget(p);
    return p;
}
}  // namespace

// ------------------------------------------------------------- plot pages

TabNdgcPlotsMapping::TabNdgcPlotsMapping(tNd* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    const int N = ps->iNumMappingPoints;
    // Two entries more than there are points: one in front and one behind carry the flat ends of
    // the curve.
    m_x.assign(size_t(N + 2), 0.0f);
    m_y.assign(size_t(N + 2), 0.0f);
    m_pPlot = plotIn(this, -150.0f, 50.0f, N + 2, 1);
    m_pPlot->setXLabel(QStringLiteral("Noise in dB"));
    m_pPlot->setYLabel(QStringLiteral("Gain in dB"));
    m_pPlot->setDataMarker(0, QwtSymbol::Ellipse, 5, 5);
    // Replaces the start range given above when the module has points; otherwise the range of -150
    // to 50 dB stays. No curve is drawn yet, because the selection belongs to the mapping page,
    // which draws with its first refresh.
    fitXLimits();
    fitYLimits();
}

// Redraws the curve of one characteristic from the module's table. The indices are used unchecked,
// so callers first make sure that selectedPoints() is not null. At least one point is needed, as
// the first and the last are both read.
void TabNdgcPlotsMapping::updateMappingCurve(int iRow, int iPos, int iSlot, int iBand, int iMelBand)
{
    const tTovixNdgcPoint* P = m_ps->ppppppsMappingNoiseToGain[iRow][iPos][iSlot][iBand][iMelBand];
    const int N = m_ps->iNumMappingPoints;
    // Left of the first point the gain stays at that of the first point, and right of the last at
    // that of the last. With points (-60, 0) and (-20, 12) the curve runs (-1000, 0), (-60, 0),
    // (-20, 12), (1000, 12); the outer ends lie far outside the visible range, so the lines leave
    // the plot horizontally.
    m_x[0] = -1000.0f;
    m_y[0] = P[0].fGaindB;
    for (int i = 0; i < N; ++i)
    {
        m_x[size_t(i + 1)] = P[i].fNoisedB;
        m_y[size_t(i + 1)] = P[i].fGaindB;
    }
    m_x[size_t(N + 1)] = 1000.0f;
    m_y[size_t(N + 1)] = P[N - 1].fGaindB;
    m_pPlot->showDataLinear(0, m_y.data(), m_x.data());
}

namespace
{
// Smallest and largest noise (bNoise) or gain of every point of the module;
// false when there is none.
bool extremes(const tNd* ps, bool bNoise, float* pfMin, float* pfMax)
{
    *pfMin = 1000.0f;
    *pfMax = -1000.0f;
    // Tells a real result from the start values, which are reversed (minimum 1000, maximum -1000)
    // so that the first point replaces both. Without a point they would be useless as axis limits.
    bool bAny = false;
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumListenersPerRow[r]; ++p)
            for (int s = 0; s < slotsOf(ps, r, p); ++s)
                for (int b = 0; b < ps->iNumAccumulationBands; ++b)
                    for (int m = 0; m < ps->iNumMelBands; ++m)
                        for (int i = 0; i < ps->iNumMappingPoints; ++i)
                        {
                            const tTovixNdgcPoint& P = ps->ppppppsMappingNoiseToGain[r][p][s][b][m][i];
                            const float v = bNoise ? P.fNoisedB : P.fGaindB;
                            *pfMin = v < *pfMin ? v : *pfMin;
                            *pfMax = v > *pfMax ? v : *pfMax;
                            bAny = true;
                        }
    return bAny;
}
}  // namespace

// Fits the noise axis to every characteristic, not just the shown one, so that the axis stays put
// when another one is selected. The margin is 2 dB on both sides: noise from -60 to 20 dB gives
// -62 to 22. Without points the limits are left as they are.
void TabNdgcPlotsMapping::fitXLimits()
{
    float fMin = 0.0f, fMax = 0.0f;
    if (extremes(m_ps, true, &fMin, &fMax))
        m_pPlot->setXLimits(fMin - 2.0f, fMax + 2.0f);
}

// Same as fitXLimits() for the gain axis. Each call walks through every point of the module, so it
// is called after a gain edit and not on each redraw.
void TabNdgcPlotsMapping::fitYLimits()
{
    float fMin = 0.0f, fMax = 0.0f;
    if (extremes(m_ps, false, &fMin, &fMax))
        m_pPlot->setYLimits(fMin - 2.0f, fMax + 2.0f);
}

TabNdgcPlotsMelbank::TabNdgcPlotsMelbank(tNd* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    const int K = ps->iNumSubbands;
    // Upper end of the frequency axis, K of the iFftOrder bins times the sample rate. With K =
    // 129, an order of 256 and 16000 Hz this is 8062.5 Hz, one bin width above the centre of the
    // last bin.
    const float fTop = float(K) / float(ps->iFftOrder) * ps->fSampleRate;
    m_even.assign(size_t(K), 0.0f);
    m_odd.assign(size_t(K), 0.0f);
    const tTovixAlgCoreCommonInvMelFilterbank* psMel = ps->psInvMelFilterbank;
    // Bands go alternately into two curves, because neighbouring mel bands may share bins and
    // would overwrite each other in a single array. Within one curve a value is assigned, not
    // added, so where two bands of the same parity met, the later one would win. Without a filter
    // bank the loop does not run and both curves stay zero.
    for (int j = 0; psMel != nullptr && j < psMel->iNumMelBands; ++j)
    {
        std::vector<T_FLOAT>& v = j % 2 == 0 ? m_even : m_odd;
        for (int i = 0; i < psMel->piMelBandLengths[j]; ++i)
        {
            // A band's weights start at its lower edge. Bins outside the K displayed ones are
            // dropped, which keeps the write inside the vectors.
            const int k = psMel->piMelBandEdges[j] + i;
            if (k >= 0 && k < K)
                v[size_t(k)] = psMel->ppfMelFilters[j][i];
        }
    }
    m_pPlot = plotIn(this, 0.0f, fTop, K, 2);
    m_pPlot->setXLabel(QStringLiteral("Frequency in Hz"));
    m_pPlot->setYLabel(QStringLiteral("Mel filter amplitude in dB"));
    m_pPlot->setXDataVector(0.0f, fTop, 0, K);
    m_pPlot->showDataDB(0, m_even.data());
    m_pPlot->showDataDB(1, m_odd.data());
    m_pPlot->setDataLabel(0, QStringLiteral("Even melbands"));
    m_pPlot->setDataLabel(1, QStringLiteral("Odd melbands"));
    m_pPlot->setDataLabelPosition(-1, 0, -10);
    // The small offset keeps the logarithm finite: an amplitude of 0 becomes about -300 dB. This
    // line and the next read the first and the last bin, so K must be at least 1.
    const float fMaxDb = 20.0f * std::log10(m_even[0] + 1e-15f) + 2.0f;
    const float fLastOdd = 20.0f * std::log10(m_odd[size_t(K - 1)] + 1e-15f) - 40.0f;
    // The top lies 2 dB above the first bin of the even curve, and the axis normally spans 40 dB.
    // A first bin of 1.0 gives a range of -38 to 2 dB. The lower end moves up only when the last
    // odd bin is more than 2 dB above the first even one; it then lies 40 dB below that last bin.
    m_pPlot->setYLimits(fMaxDb - 40.0f > fLastOdd ? fMaxDb - 40.0f : fLastOdd, fMaxDb);
    // Labels every 10 dB: a label every 5 dB would ask for more height than
    // the tab tree gives the page.
    m_pPlot->setAxisMaxMajor(QwtPlot::yLeft, 5);
}

TabNdgcPlotsMusicMapping::TabNdgcPlotsMusicMapping(tNd* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    m_pPlot = plotIn(this, -80.0f, 50.0f, 4, 1);
    m_pPlot->setXLabel(QStringLiteral("Music in dB"));
    m_pPlot->setYLabel(QStringLiteral("Gain in dB"));
    m_pPlot->setDataMarker(0, QwtSymbol::Ellipse, 5, 5);
    // Unlike the noise characteristic this curve depends on no selection, so it can be drawn at
    // once.
    updateMusicMappingCurve();
}

// Draws the music characteristic from the module's fields: constant low gain, a ramp between the
// two music levels, constant high gain. With levels -40 and 0 dB and gains -10 and 5 dB the points
// are (-1000, -10), (-40, -10), (0, 5), (1000, 5).
void TabNdgcPlotsMusicMapping::updateMusicMappingCurve()
{
    T_FLOAT afX[4] = {-1000.0f, m_ps->fMDGCMusicLevelMindB, m_ps->fMDGCMusicLevelMaxdB, 1000.0f};
    T_FLOAT afY[4] = {m_ps->fMDGCGainMindB, m_ps->fMDGCGainMindB, m_ps->fMDGCGainMaxdB, m_ps->fMDGCGainMaxdB};
    m_pPlot->showDataLinear(0, afY, afX);
}

// ------------------------------------------------------------ mapping page

WidgetMappingPoint::WidgetMappingPoint(TabNdgcParametersMapping* pMapping, QGridLayout* pGrid, int iPoint, tNd* ps)
    : QWidget(pMapping), m_pMapping(pMapping), m_iPoint(iPoint), m_ps(ps)
{
    const int N = ps->iNumMappingPoints;
    // Each point takes two grid rows, below the heading (row 0) and the global correction (row 1).
    // Point 0 sits in row 2 and point 1 in row 4; the odd row after a point holds the rates of the
    // interval up to the next one.
    const int g = 2 * iPoint + 2;
    QLabel* pLabel = new QLabel(QString::number(iPoint), pMapping);
    pLabel->setAlignment(Qt::AlignCenter);
    pGrid->addWidget(pLabel, g, 1);
    // Noise and gain get their values from the first refresh.
    m_pNoise = tovixDoubleSpinBox(pMapping, -120.0, 50.0, 0.5, 2, 0.0);
    m_pGain = tovixDoubleSpinBox(pMapping, -100.0, 60.0, 0.5, 2, 0.0);
    pGrid->addWidget(m_pNoise, g, 2);
    pGrid->addWidget(m_pGain, g, 3);
    connect(m_pNoise, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &WidgetMappingPoint::readSpinBoxNoise);
    connect(m_pGain, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &WidgetMappingPoint::readSpinBoxGain);
    // Rates belong to the intervals between points, so N points have N - 1 pairs and the last
    // point gets no rate boxes. Its m_pInc and m_pDec are not set here.
    if (iPoint < N - 1)
    {
        // Values first, then the connections: building the page writes no
        // rate back.
        const double dPerSecond = double(ps->fSampleRate) / double(ps->iFrameshift);
        // The module keeps rates in dB per frame, the boxes show dB per second. At 48000 Hz and a
        // frame shift of 480 there are 100 frames per second, so 0.05 dB per frame is shown as
        // 5.00.
        m_pInc = tovixDoubleSpinBox(pMapping, 0.0, 50.0, 0.5, 2, double(ps->pfGainInc_dBperFrame[iPoint]) * dPerSecond);
        // Decrements are stored as negative numbers and shown as positive ones: -0.05 dB per frame
        // at 100 frames per second also reads 5.00. readSpinBoxGainDec() puts the sign back.
        m_pDec = tovixDoubleSpinBox(pMapping, 0.0, 50.0, 0.5, 2, -double(ps->pfGainDec_dBperFrame[iPoint]) * dPerSecond);
        pGrid->addWidget(m_pInc, g + 1, 4, Qt::AlignBottom);
        pGrid->addWidget(m_pDec, g + 1, 5, Qt::AlignTop);
        connect(m_pInc, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &WidgetMappingPoint::readSpinBoxGainInc);
        connect(m_pDec, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &WidgetMappingPoint::readSpinBoxGainDec);
    }
    pGrid->setRowMinimumHeight(g + 1, 0);
    hide();  // its controls live in the page's grid
}

// Common way from the four boxes into the module. iType says what x is: 0 gain, 1 noise, 2
// increment, 3 decrement per frame. Without a selected characteristic the edit is dropped, for the
// shared rates as well, because the setter is called with the complete set of indices.
void WidgetMappingPoint::setPoint(int iType, double x)
{
    if (m_pMapping->selectedPoints() == nullptr)
        return;
    TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(m_ps, iType, T_FLOAT(x), m_pMapping->row(), m_pMapping->pos(),
                                                m_pMapping->slot(), m_pMapping->band(), m_pMapping->melBand(),
                                                m_iPoint);
}

// Takes over an edited noise value after limiting it to the neighbouring points, which keeps the
// points in ascending order. With neighbours at -40 and -20 dB an entry of -10 becomes -20; equal
// noise values are therefore possible. The first point has no lower neighbour and the last no
// upper one.
void WidgetMappingPoint::readSpinBoxNoise(double x)
{
    const tTovixNdgcPoint* P = m_pMapping->selectedPoints();
    if (P == nullptr)
        return;
    const int N = m_ps->iNumMappingPoints;
    // A point never passes its neighbours; the box shows what is stored.
    if (m_iPoint > 0 && x < P[m_iPoint - 1].fNoisedB)
        x = P[m_iPoint - 1].fNoisedB;
    if (m_iPoint < N - 1 && x > P[m_iPoint + 1].fNoisedB)
        x = P[m_iPoint + 1].fNoisedB;
    // True only when the value was limited, since x arrives as the box's own value. The blocker
    // keeps setValue() from calling this slot a second time.
    if (x != m_pNoise->value())
    {
        const QSignalBlocker blocker(m_pNoise);
        m_pNoise->setValue(x);
    }
    // The point goes into the module first: the axis fit and the redraw below read the module's
    // table and would otherwise show the old value.
    setPoint(1, x);
    m_pMapping->plotPage()->fitXLimits();
    m_pMapping->plotPage()->updateMappingCurve(m_pMapping->row(), m_pMapping->pos(), m_pMapping->slot(),
                                               m_pMapping->band(), m_pMapping->melBand());
}

// Gains have no order to keep, so the value is passed on unlimited. Only the gain axis can change,
// hence fitYLimits() alone.
void WidgetMappingPoint::readSpinBoxGain(double x)
{
    if (m_pMapping->selectedPoints() == nullptr)
        return;
    setPoint(0, x);
    m_pMapping->plotPage()->fitYLimits();
    m_pMapping->plotPage()->updateMappingCurve(m_pMapping->row(), m_pMapping->pos(), m_pMapping->slot(),
                                               m_pMapping->band(), m_pMapping->melBand());
}

// The rates are shared by every characteristic; the setter takes them per
// frame (|v|, at most 50 dB/s).
void WidgetMappingPoint::readSpinBoxGainInc(double x)
{
    // Inverse of the conversion in the constructor: 5 dB per second at 48000 Hz and a frame shift
    // of 480 gives 0.05 dB per frame.
    setPoint(2, x * double(m_ps->iFrameshift) / double(m_ps->fSampleRate));
}

void WidgetMappingPoint::readSpinBoxGainDec(double x)
{
    setPoint(3, -(x * double(m_ps->iFrameshift) / double(m_ps->fSampleRate)));
}

TabNdgcParametersMapping::TabNdgcParametersMapping(tNd* ps, TabNdgcPlotsMapping* pPlot,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps), m_pPlot(pPlot)
{
    QGridLayout* pGrid = ndgcTabScrolledGrid(this);
    QWidget* pContent = pGrid->parentWidget();
    const char* const apcHeads[] = {"Selection", "Point", "Noise", "Gain", "Increment", "Decrement"};
    for (int c = 0; c < 6; ++c)
        pGrid->addWidget(new QLabel(QString::fromLatin1(apcHeads[c]), pContent), 0, c, Qt::AlignCenter);
    m_pRow = new QComboBox(pContent);
    m_pPos = new QComboBox(pContent);
    m_pSlot = new QComboBox(pContent);
    m_pBand = new QComboBox(pContent);
    m_pMel = new QComboBox(pContent);
    // Rows without listeners are left out, so the index in the box can differ from the row number.
    // The row number travels as item data and is read back from there.
    for (int r = 0; r < ps->iNumRows; ++r)
        if (ps->piNumListenersPerRow[r] > 0)
            m_pRow->addItem(QStringLiteral("Row %1").arg(r), r);
    for (int b = 0; b < ps->iNumAccumulationBands; ++b)
        m_pBand->addItem(QStringLiteral("Accband %1").arg(b));
    for (int m = 0; m < ps->iNumMelBands; ++m)
        m_pMel->addItem(QStringLiteral("Melband %1").arg(m));
    QComboBox* const apBoxes[] = {m_pRow, m_pPos, m_pSlot, m_pBand, m_pMel};
    for (int i = 0; i < 5; ++i)
        pGrid->addWidget(apBoxes[i], i + 1, 0);

    pGrid->addWidget(new QLabel(QStringLiteral("Global"), pContent), 1, 1, Qt::AlignCenter);
    m_pCorrNoise = tovixDoubleSpinBox(pContent, -30.0, 30.0, 1.0, 2, 0.0);
    m_pCorrGain = tovixDoubleSpinBox(pContent, -30.0, 30.0, 1.0, 2, 0.0);
    m_pCorrNoise->setAlignment(Qt::AlignCenter);
    m_pCorrGain->setAlignment(Qt::AlignCenter);
    pGrid->addWidget(m_pCorrNoise, 1, 2);
    pGrid->addWidget(m_pCorrGain, 1, 3);
    m_pCorrButton = new QPushButton(QStringLiteral("Global correction"), pContent);
    pGrid->addWidget(m_pCorrButton, 1, 4, 1, 2);
    // Button and boxes share one slot. When a click takes the focus from an edited box,
    // editingFinished comes first and applies the correction; the click then finds both boxes at
    // zero and corrects by nothing. That is why the slot has to reset the boxes.
    connect(m_pCorrButton, &QPushButton::clicked, this, &TabNdgcParametersMapping::executeGlobalCorrection);
    connect(m_pCorrNoise, &QDoubleSpinBox::editingFinished, this, &TabNdgcParametersMapping::executeGlobalCorrection);
    connect(m_pCorrGain, &QDoubleSpinBox::editingFinished, this, &TabNdgcParametersMapping::executeGlobalCorrection);

    const int N = ps->iNumMappingPoints;
    // The point widgets are children of the page, which deletes them, while their controls go
    // straight into the shared grid.
    for (int p = 0; p < N; ++p)
        m_points.push_back(new WidgetMappingPoint(this, pGrid, p, ps));
    // First row below both columns: the points with their rates end at row 2 N + 1, the five combo
    // boxes at row 5. Three points give row 9, one point gives the minimum of 7.
    const int iSpacer = 2 * N + 3 > 7 ? 2 * N + 3 : 7;
    pGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), iSpacer, 0);
    pGrid->addWidget(new QLabel(QStringLiteral("Noise and gain in dB, gain increment and decrement in dB per second."),
                                pContent),
                     iSpacer + 1, 0, 1, 6, Qt::AlignCenter | Qt::AlignBottom);

    // Qt calls the slots of one signal in the order they were connected, and the three steps build
    // on each other: the positions of the new row, then the slots of the new position, then the
    // values. Connected in another order, the values would be looked up with lists of the old row.
    connect(m_pRow, qOverload<int>(&QComboBox::activated), this, &TabNdgcParametersMapping::updateSeatSelection);
    connect(m_pRow, qOverload<int>(&QComboBox::activated), this, &TabNdgcParametersMapping::updateLspSelection);
    connect(m_pRow, qOverload<int>(&QComboBox::activated), this, &TabNdgcParametersMapping::updateSpinBoxValues);
    connect(m_pPos, qOverload<int>(&QComboBox::activated), this, &TabNdgcParametersMapping::updateLspSelection);
    connect(m_pPos, qOverload<int>(&QComboBox::activated), this, &TabNdgcParametersMapping::updateSpinBoxValues);
    // Nothing depends on these three lists, so a change in them only needs the values shown again.
    for (QComboBox* p : {m_pSlot, m_pBand, m_pMel})
        connect(p, qOverload<int>(&QComboBox::activated), this, &TabNdgcParametersMapping::updateSpinBoxValues);
    // activated() comes only from the user, not from filling a box in code, so the first pass
    // through the chain is made by hand.
    updateSeatSelection();
    updateLspSelection();
    updateSpinBoxValues();
}

// Points of the selected characteristic, or null when nothing valid is selected; the edit slots
// and the refresh rely on this check. The order of the tests matters: row and position are proven
// before the listener count and slotsOf() index with them. The pointer leads into the module's own
// table, so the caller must not free it.
tTovixNdgcPoint* TabNdgcParametersMapping::selectedPoints() const
{
    if (m_iSlot < 0 || m_iRow < 0 || m_iRow >= m_ps->iNumRows || m_iPos < 0 ||
        m_iPos >= m_ps->piNumListenersPerRow[m_iRow] || m_iSlot >= slotsOf(m_ps, m_iRow, m_iPos))
        return nullptr;
    return m_ps->ppppppsMappingNoiseToGain[m_iRow][m_iPos][m_iSlot][m_iBand][m_iMelBand];
}

// Reads the selection from the boxes into the index members. Row and position come from the item
// data, as both lists can have gaps: if only rows 0 and 2 have listeners, box index 1 means row 2.
// An empty box falls back to 0, except for the slot, where -1 marks that there is no selection.
void TabNdgcParametersMapping::updateSelectetedIdxs()
{
    m_iRow = m_pRow->currentIndex() >= 0 ? m_pRow->currentData().toInt() : 0;
    m_iPos = m_pPos->currentIndex() >= 0 ? m_pPos->currentData().toInt() : 0;
    m_iSlot = m_pSlot->count() > 0 ? m_pSlot->currentIndex() : -1;
    m_iBand = m_pBand->currentIndex() > 0 ? m_pBand->currentIndex() : 0;
    m_iMelBand = m_pMel->currentIndex() > 0 ? m_pMel->currentIndex() : 0;
}

// Refills the positions of the selected row with those that have at least one slot. Qt makes the
// first added item current, so the selection starts again at the first usable position. m_iPos
// still holds the old position afterwards and is refreshed by the next step of the chain.
void TabNdgcParametersMapping::updateSeatSelection()
{
    updateSelectetedIdxs();
    m_pPos->clear();
    // Without an entry m_iRow is only the fallback 0 and does not stand for a row that may be
    // used.
    if (m_pRow->count() == 0)
        return;
    for (int p = 0; p < m_ps->piNumListenersPerRow[m_iRow]; ++p)
        if (slotsOf(m_ps, m_iRow, p) > 0)
            m_pPos->addItem(QStringLiteral("Position %1").arg(p), p);
}

// Refills the slots of the selected position. If there are none, the list stays empty, the slot
// index becomes -1 and selectedPoints() returns null, so edits and refreshes do nothing.
void TabNdgcParametersMapping::updateLspSelection()
{
    updateSelectetedIdxs();
    m_pSlot->clear();
    if (m_pRow->count() == 0 || m_pPos->count() == 0)
        return;
    // The table needs no null test here: a position is listed only when slotsOf() was above 0,
    // which requires the table and the row to exist.
    const tTovixAlgCoreSpeechenhIccLspsForListener& sLsps = m_ps->ppsLspsForListener[m_iRow][m_iPos];
    for (int s = 0; s < sLsps.iNumLsps; ++s)
        m_pSlot->addItem(QStringLiteral("ICC lsp %1").arg(sLsps.piLsps[s]));
}

// Shows the selected characteristic.  Showing writes nothing back: the
// boxes are filled without their slots, and the plot is redrawn once.
void TabNdgcParametersMapping::updateSpinBoxValues()
{
    updateSelectetedIdxs();
    const tTovixNdgcPoint* P = selectedPoints();
    if (P == nullptr)
        return;
    // With signals active, setValue() would send the shown value back into the module, rounded to
    // the two decimals of the box and limited by neighbours that may not have been shown yet.
    for (size_t p = 0; p < m_points.size(); ++p)
    {
        const QSignalBlocker gain(m_points[p]->gainBox());
        const QSignalBlocker noise(m_points[p]->noiseBox());
        m_points[p]->gainBox()->setValue(double(P[p].fGaindB));
        m_points[p]->noiseBox()->setValue(double(P[p].fNoisedB));
    }
    m_pPlot->updateMappingCurve(m_iRow, m_iPos, m_iSlot, m_iBand, m_iMelBand);
}

// Shifts the characteristics by the entered gain and noise offsets. The signal goes out before the
// module is changed and carries the same two values, gain first.
void TabNdgcParametersMapping::executeGlobalCorrection()
{
    const T_FLOAT fCorrNoise = T_FLOAT(m_pCorrNoise->value());
    const T_FLOAT fCorrGain = T_FLOAT(m_pCorrGain->value());
    emit sigPassGlobalCorr(fCorrGain, fCorrNoise);
    TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrection(m_ps, fCorrGain, fCorrNoise);
    // Shows the corrected values of the selected characteristic, since the correction changed the
    // tables without going through the boxes.
    updateSpinBoxValues();
    // Back to zero, because the offsets are relative: a second editingFinished or a click on the
    // button would otherwise add them again. Setting the value in code does not emit
    // editingFinished, so this does not call the slot again.
    m_pCorrNoise->setValue(0.0);
    m_pCorrGain->setValue(0.0);
}

void TabNdgcParametersMapping::updateAllSlopes()
{
    // A correction by nothing recomputes every slope and publishes the set.
    TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrection(m_ps, 0.0f, 0.0f);
}

// ------------------------------------------------ noise-estimation page

WidgetEstMics::WidgetEstMics(tNd* ps, int iRow, int iPos, QGridLayout* pGrid, int iGridRow, QWidget* pParent)
    : QWidget(pParent), m_ps(ps), m_iRow(iRow), m_iPos(iPos)
{
    pGrid->addWidget(new QLabel(QStringLiteral("Row %1").arg(iRow), pParent), iGridRow, 0);
    pGrid->addWidget(new QLabel(QStringLiteral("Pos %1").arg(iPos), pParent), iGridRow, 1);
    m_pCombo = new QComboBox(pParent);
    for (int i = 0; i < ps->iNumMicInternal; ++i)
        m_pCombo->addItem(QStringLiteral("ICC microphone %1").arg(i));
    // Selected before the connection below is made, so building the page writes no microphone
    // back. Only the listener's first microphone entry is shown and changed here.
    m_pCombo->setCurrentIndex(ps->ppsMicsForListener[iRow][iPos].piMics[0]);
    pGrid->addWidget(m_pCombo, iGridRow, 2);
    connect(m_pCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &WidgetEstMics::readComboBoxMic);
    hide();
}

// Stores the chosen microphone as the listener's first one. The range test also covers the -1 that
// a combo box reports when nothing is selected.
void WidgetEstMics::readComboBoxMic(int i)
{
    if (i >= 0 && i < m_ps->iNumMicInternal)
        TovixAlgCoreFieldStore(&m_ps->ppsMicsForListener[m_iRow][m_iPos].piMics[0], i);
}

WidgetEstBands::WidgetEstBands(tNd* ps, int iBand, QGridLayout* pGrid, int iGridRow, QWidget* pParent)
    : QWidget(pParent), m_ps(ps), m_iBand(iBand)
{
    QLabel* pLabel = new QLabel(QString::number(iBand), pParent);
    pLabel->setAlignment(Qt::AlignCenter);
    pGrid->addWidget(pLabel, iGridRow, 0);
    // Limits in Hz up to the top of the processed band (K / N x fs), steps of
    // one subband.
    const double dTop = double(ps->iNumSubbands) / double(ps->iFftOrder) * double(ps->fSampleRate);
    // Integer division, which gives a step in whole Hz to match boxes without decimals: 44100 Hz
    // with an order of 512 gives 86.
    const double dStep = double(int(ps->fSampleRate) / ps->iFftOrder);
    m_pLow = tovixDoubleSpinBox(pParent, 0.0, dTop, dStep, 0, double(ps->pfCutoffLowHz[iBand]));
    m_pHigh = tovixDoubleSpinBox(pParent, 0.0, dTop, dStep, 0, double(ps->pfCutoffHighHz[iBand]));
    pGrid->addWidget(m_pLow, iGridRow, 1);
    pGrid->addWidget(m_pHigh, iGridRow, 2);
    connect(m_pLow, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &WidgetEstBands::readSpinBoxCutoffLow);
    connect(m_pHigh, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &WidgetEstBands::readSpinBoxCutoffHigh);
    hide();
}

// Limits the lower edge to the upper one, so the band never turns round. In a band of 300 to 3400
// Hz an entry of 4000 becomes 3400 and the band shrinks to a single frequency. The setter takes
// both edges together, so the unchanged one is read from its box.
void WidgetEstBands::readSpinBoxCutoffLow(double x)
{
    if (x > m_pHigh->value())
    {
        x = m_pHigh->value();
        const QSignalBlocker blocker(m_pLow);
        m_pLow->setValue(x);
    }
    TovixAlgCoreSpeechenhIccSplitterEqNDGCSetBand(m_ps, m_iBand, T_FLOAT(x), T_FLOAT(m_pHigh->value()));
}

// Counterpart for the upper edge, which stops at the lower one. The blocker keeps the corrected
// value from calling this slot again.
void WidgetEstBands::readSpinBoxCutoffHigh(double x)
{
    if (x < m_pLow->value())
    {
        x = m_pLow->value();
        const QSignalBlocker blocker(m_pHigh);
        m_pHigh->setValue(x);
    }
    TovixAlgCoreSpeechenhIccSplitterEqNDGCSetBand(m_ps, m_iBand, T_FLOAT(m_pLow->value()), T_FLOAT(x));
}

TabNdgcParamsNoiseEstGeneral::TabNdgcParamsNoiseEstGeneral(tNd* ps, TovixWidget* pParentTovixWidget,
                                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    QGridLayout* pGrid = ndgcTabScrolledGrid(this);
    QWidget* pContent = pGrid->parentWidget();
    QGroupBox* pMics = new QGroupBox(QStringLiteral("Noise estimation microphones"), pContent);
    QGridLayout* pMicGrid = new QGridLayout(pMics);
    // Counts grid rows across all seat rows: with two listeners in row 0, the first listener of
    // row 1 lands in grid row 2.
    int c = 0;
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumListenersPerRow[r]; ++p, ++c)
            m_mics.push_back(new WidgetEstMics(ps, r, p, pMicGrid, c, pMics));
    pMicGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    pGrid->addWidget(pMics, 0, 0);

    QGroupBox* pBands = new QGroupBox(QStringLiteral("Noise estimation accumulation bands"), pContent);
    QGridLayout* pBandGrid = new QGridLayout(pBands);
    const char* const apcHeads[] = {"Band", "Lower limit (Hz)", "Upper limit (Hz)"};
    for (int k = 0; k < 3; ++k)
        pBandGrid->addWidget(new QLabel(QString::fromLatin1(apcHeads[k]), pBands), 0, k, Qt::AlignCenter);
    pBandGrid->setRowMinimumHeight(1, 10);
    // Grid row 0 holds the headings and row 1 a gap of 10 pixels, so band j goes into row j + 2.
    for (int j = 0; j < ps->iNumAccumulationBands; ++j)
        m_bands.push_back(new WidgetEstBands(ps, j, pBandGrid, j + 2, pBands));
    pBandGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    pGrid->addWidget(pBands, 1, 0);
    pGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
}

// --------------------------------------------------------------- MDGC page

TabNdgcParametersMdgc::TabNdgcParametersMdgc(tNd* ps, TabNdgcPlotsMusicMapping* pPlot,
                                             TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps), m_pPlot(pPlot)
{
    QGridLayout* pGrid = ndgcTabScrolledGrid(this);
    QWidget* pContent = pGrid->parentWidget();
    m_pActive = new QCheckBox(QStringLiteral("Activate MDGC"), pContent);
    m_pActive->setChecked(ps->bActiveMDGC != 0);
    pGrid->addWidget(m_pActive, 0, 0);
    QGroupBox* pMusic = new QGroupBox(QStringLiteral("Music estimation"), pContent);
    QGroupBox* pMute = new QGroupBox(QStringLiteral("Mute control"), pContent);
    m_pGainChar = new QGroupBox(QStringLiteral("Gain characteristics"), pContent);
    // Qt disables the contents of a checkable group box while it is unchecked, so the four
    // characteristic values can be edited only while the characteristic is active.
    m_pGainChar->setCheckable(true);
    m_pGainChar->setChecked(ps->bActiveMDGCGainChar != 0);
    pGrid->addWidget(pMusic, 1, 0, 2, 1);
    pGrid->addWidget(pMute, 1, 1);
    pGrid->addWidget(m_pGainChar, 2, 1);
    pGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    typedef void (TabNdgcParametersMdgc::*Slot)(double);
    // One line per spin box: group, label, range, step, decimals, start value and slot. The label
    // doubles as the key for box(), so changing the text here means changing it in the slots that
    // look it up too. The low boxes of the three low and high pairs take the current high value as
    // their maximum.
    struct Row
    {
        QGroupBox* pGroup;
        const char* pcLabel;
        double dMin, dMax, dStep;
        int iDecimals;
        T_FLOAT fValue;
        Slot pfSlot;
    };
    const Row rows[] = {
        {pMusic, "High increase time (in s)", 0, 100, 0.1, 2, ps->fMDGCIncreaseTimesec,
         &TabNdgcParametersMdgc::readSpinBoxIncreaseTime},
        {pMusic, "Low decrease time (in s)", 0, 100, 0.1, 2, ps->fMDGCDecreaseTimesec,
         &TabNdgcParametersMdgc::readSpinBoxDecreaseTime},
        {pMusic, "Low decrease time constant (in dBs)", 0, 300, 0.0001, 4, ps->fMDGCDecreaseConstLowdBs,
         &TabNdgcParametersMdgc::readSpinBoxDecreaseLow},
        {pMusic, "High decrease time constant (in dBs)", 0, 300, 0.1, 2, ps->fMDGCDecreaseConstHighdBs,
         &TabNdgcParametersMdgc::readSpinBoxDecreaseHigh},
        {pMusic, "Low increase time constant (in dBs)", 0, 300, 0.0001, 4, ps->fMDGCIncreaseConstLowdBs,
         &TabNdgcParametersMdgc::readSpinBoxIncreaseLow},
        {pMusic, "High increase time constant (in dBs)", 0, 300, 0.1, 2, ps->fMDGCIncreaseConstHighdBs,
         &TabNdgcParametersMdgc::readSpinBoxIncreaseHigh},
        {pMute, "Mute hysteresis low (in dB)", -60, ps->fMDGCMusicHystLevelMaxdB, 0.1, 2, ps->fMDGCMusicHystLevelMindB,
         &TabNdgcParametersMdgc::readSpinBoxHystMin},
        {pMute, "Mute hysteresis high (in dB)", -60, 100, 0.1, 2, ps->fMDGCMusicHystLevelMaxdB,
         &TabNdgcParametersMdgc::readSpinBoxHystMax},
        {m_pGainChar, "Music level low (in dB)", -60, ps->fMDGCMusicLevelMaxdB, 0.5, 2, ps->fMDGCMusicLevelMindB,
         &TabNdgcParametersMdgc::readSpinBoxMusicMin},
        {m_pGainChar, "Music level low  high (in dB)", -60, 20, 0.5, 2, ps->fMDGCMusicLevelMaxdB,
         &TabNdgcParametersMdgc::readSpinBoxMusicMax},
        {m_pGainChar, "Gain low (in dB)", -60, ps->fMDGCGainMaxdB, 0.5, 2, ps->fMDGCGainMindB,
         &TabNdgcParametersMdgc::readSpinBoxGainMin},
        {m_pGainChar, "Gain high (in dB)", -60, 50, 0.5, 2, ps->fMDGCGainMaxdB,
         &TabNdgcParametersMdgc::readSpinBoxGainMax},
    };
    std::vector<std::pair<QDoubleSpinBox*, Slot>> connections;
    QGroupBox* const apGroups[] = {pMusic, pMute, m_pGainChar};
    int aiRows[3] = {0, 0, 0};
    // The layouts have to be in place before the loop below, which takes them from the groups with
    // an unchecked cast. Each group owns its layout.
    for (QGroupBox* pGroup : apGroups)
        new QGridLayout(pGroup);
    for (const Row& r : rows)
    {
        QGridLayout* pGroupGrid = static_cast<QGridLayout*>(r.pGroup->layout());
        const int iGroup = r.pGroup == pMusic ? 0 : (r.pGroup == pMute ? 1 : 2);
        // Every group counts its own rows. After the loop the counters stand at 6, 2 and 4, which
        // are the rows where the spacers below go.
        const int g = aiRows[iGroup]++;
        QDoubleSpinBox* pBox = tovixDoubleSpinBox(r.pGroup, r.dMin, r.dMax, r.dStep, r.iDecimals, double(r.fValue));
        pGroupGrid->addWidget(pBox, g, 0);
        pGroupGrid->addWidget(new QLabel(QString::fromLatin1(r.pcLabel), r.pGroup), g, 1);
        m_boxes.emplace_back(QString::fromLatin1(r.pcLabel), pBox);
        connections.emplace_back(pBox, r.pfSlot);
    }
    for (int k = 0; k < 3; ++k)
        static_cast<QGridLayout*>(apGroups[k]->layout())
            ->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), aiRows[k], 0);
    // Every control shows the module's value before any slot is connected.
    for (const auto& c : connections)
        connect(c.first, qOverload<double>(&QDoubleSpinBox::valueChanged), this, c.second);
    // clicked() reports only actions of the user, so a setChecked() in code would change the
    // display without writing to the module.
    connect(m_pActive, &QCheckBox::clicked, this, &TabNdgcParametersMdgc::readCheckBoxActiveMdgc);
    connect(m_pGainChar, &QGroupBox::clicked, this, &TabNdgcParametersMdgc::readCheckBoxActiveGainChar);
}

// Finds a spin box by its exact label, or returns null. The slots for the high values use the
// result without a test, so a label that no longer matches the table would make them dereference
// null.
QDoubleSpinBox* TabNdgcParametersMdgc::box(const QString& qLabel) const
{
    for (const auto& b : m_boxes)
        if (b.first == qLabel)
            return b.second;
    return nullptr;
}

// Common way for the music parameters. The field is written first, because the derived values are
// then computed from the module's fields. The two switches do not come through here and only store
// their flag.
void TabNdgcParametersMdgc::store(T_FLOAT* pfField, double v)
{
    TovixAlgCoreFieldStore(pfField, T_FLOAT(v));
    TovixAlgCoreSpeechenhIccSplitterEqNDGCUpdateMusicDerived(m_ps);
}

void TabNdgcParametersMdgc::readCheckBoxActiveGainChar(bool b)
{
    TovixAlgCoreFieldStore(&m_ps->bActiveMDGCGainChar, b ? 1 : 0);
}

void TabNdgcParametersMdgc::readCheckBoxActiveMdgc(bool b)
{
    TovixAlgCoreFieldStore(&m_ps->bActiveMDGC, b ? 1 : 0);
}

void TabNdgcParametersMdgc::readSpinBoxIncreaseTime(double v) { store(&m_ps->fMDGCIncreaseTimesec, v); }
void TabNdgcParametersMdgc::readSpinBoxDecreaseTime(double v) { store(&m_ps->fMDGCDecreaseTimesec, v); }
void TabNdgcParametersMdgc::readSpinBoxDecreaseLow(double v) { store(&m_ps->fMDGCDecreaseConstLowdBs, v); }
void TabNdgcParametersMdgc::readSpinBoxDecreaseHigh(double v) { store(&m_ps->fMDGCDecreaseConstHighdBs, v); }
void TabNdgcParametersMdgc::readSpinBoxIncreaseLow(double v) { store(&m_ps->fMDGCIncreaseConstLowdBs, v); }
void TabNdgcParametersMdgc::readSpinBoxIncreaseHigh(double v) { store(&m_ps->fMDGCIncreaseConstHighdBs, v); }
void TabNdgcParametersMdgc::readSpinBoxHystMin(double v) { store(&m_ps->fMDGCMusicHystLevelMindB, v); }

void TabNdgcParametersMdgc::readSpinBoxHystMax(double v)
{
    // The high value is stored before the low box is limited, so the low box's slot already works
    // with the new one. With low -20 and high -10, a new high of -30 is stored first; then the low
    // box drops to -30 and stores that, which recomputes the derived values a second time.
    store(&m_ps->fMDGCMusicHystLevelMaxdB, v);
    // Lowering the low box's maximum below its value moves the value (and
    // calls its slot).
    box(QStringLiteral("Mute hysteresis low (in dB)"))->setMaximum(v);
}

void TabNdgcParametersMdgc::readSpinBoxMusicMin(double v)
{
    // Stored first, as the curve is drawn from the module's field and not from v.
    store(&m_ps->fMDGCMusicLevelMindB, v);
    m_pPlot->updateMusicMappingCurve();
}

void TabNdgcParametersMdgc::readSpinBoxMusicMax(double v)
{
    store(&m_ps->fMDGCMusicLevelMaxdB, v);
    // Keeps the low level from exceeding the high one. If the low value has to move, its own slot
    // runs inside this call, stores it and redraws the curve.
    box(QStringLiteral("Music level low (in dB)"))->setMaximum(v);
}

void TabNdgcParametersMdgc::readSpinBoxGainMin(double v) { store(&m_ps->fMDGCGainMindB, v); }

void TabNdgcParametersMdgc::readSpinBoxGainMax(double v)
{
    store(&m_ps->fMDGCGainMaxdB, v);
    // Same limit for the gains: a low gain above the new high one is pulled down to it and stored
    // by its own slot. Raising the high gain only widens the range of the low box.
    box(QStringLiteral("Gain low (in dB)"))->setMaximum(v);
}

// ---------------------------------------------------------------- the tab

TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc::TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc(
    tNd* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    m_pParams = new TovixTabWidget(this);
    m_pPlots = new TovixTabWidget(this);
    m_pParams->setFixedWidth(620);
    pLayout->addWidget(m_pParams);
    pLayout->addWidget(m_pPlots);
    // Read once, while the tab is built: it decides whether the music pages exist at all. It is a
    // different field from bActiveMDGC, which the check box on the music page switches at run
    // time.
    const bool bMdgc = ps->bEnabledMDGC != 0;
    // Plot pages first: the mapping and MDGC pages draw on theirs.
    m_pMappingPlot = new TabNdgcPlotsMapping(ps, this, m_pPlots);
    m_pPlots->addTab(m_pMappingPlot, QStringLiteral("Gain characteristic"));
    m_pMelbankPlot = new TabNdgcPlotsMelbank(ps, this, m_pPlots);
    m_pPlots->addTab(m_pMelbankPlot, QStringLiteral("Inverse mel filter bank"));
    if (bMdgc)
    {
        m_pMusicPlot = new TabNdgcPlotsMusicMapping(ps, this, m_pPlots);
        m_pPlots->addTab(m_pMusicPlot, QStringLiteral("Mdgc mapping"));
    }
    m_pMapping = new TabNdgcParametersMapping(ps, m_pMappingPlot, this, m_pParams);
    m_pParams->addTab(m_pMapping, QStringLiteral("Gain characteristic"));
    m_pNoiseEst = new TabNdgcParamsNoiseEstGeneral(ps, this, m_pParams);
    m_pParams->addTab(m_pNoiseEst, QStringLiteral("Noise est. bands"));
    // One page per seat row that has a noise estimator; rows without one are skipped, and the
    // title keeps the real row number.
    for (int r = 0; r < ps->iNumRows; ++r)
        if (ps->ppsNoiseEst[r] != nullptr)
            m_pParams->addTab(new TabAlgoStructureTovixCommonNoiseest(ps->ppsNoiseEst[r], this, m_pParams),
                              QStringLiteral("Noise est. row %1").arg(r));
    if (bMdgc)
    {
        // Made under the same condition as the music plot above, so the page receives an existing
        // plot, which its slots use without a test.
        m_pMdgc = new TabNdgcParametersMdgc(ps, m_pMusicPlot, this, m_pParams);
        m_pParams->addTab(m_pMdgc, QStringLiteral("Music dep. gain control"));
    }
    connect(m_pMapping, &TabNdgcParametersMapping::sigPassGlobalCorr, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc::passGlobalCorrection);
}

// Brings the tab up to date after values were changed elsewhere. The path is ignored, so each
// request refreshes the mapping page. First the stored points are shown, then a correction by zero
// recomputes the slopes and hands the tables on to the processing; that second step also takes
// place when nothing is selected.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc::handleUpdateRequest(QString qModulePath)
{
    (void)qModulePath;
    m_pMapping->updateSpinBoxValues();
    m_pMapping->updateAllSlopes();
}

// Passes the mapping page's signal on under the tab's own name, so that users of the tab need not
// know its pages. The module has not been corrected yet at this moment, since the page emits
// first.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc::passGlobalCorrection(T_FLOAT fCorrGain, T_FLOAT fCorrNoise)
{
    emit sigPassGlobalCorr(fCorrGain, fCorrNoise);
}
