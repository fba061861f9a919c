/*
 * Builds the Qt pages through which the cardio feature extraction is watched and set. A
 * constructor makes a child page where the child's enable flag is set and its struct pointer is
 * not null; from then on a non-null page pointer is the sign that the child may be dereferenced.
 * The child pages must exist before buildOverview() runs, since it hands their pointers to the
 * diagram's buttons. A refresh enters at the outermost handleUpdateRequest(), loses one path
 * section per level and ends, for the HRV page, in updateParameterExtraction(), which reads the
 * module's fields afresh.
 */
#include "gui/medsigpro/cardio_featext_tab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_text.h>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/histogram.h"
#include "core/medsigpro/cardio_averaging.h"
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_parameterextraction.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/runtime/memman.h"
#include "core/runtime/shared_field.h"
#include "gui/common/histogram.h"
#include "gui/common/plot_grid.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/cardio_rwavdet_tab.h"

namespace
{

// A null key becomes an empty string, so callers can compare the result with a path section
// directly.
QString keyOf(const tTovixAlgCoreMemManagement* psMem)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psMem);
    return QString::fromUtf8(pcKey != nullptr ? pcKey : "");
}

// The texts of the number groups of the HRV page after "Beats per minute",
// and the decimals each shows.
struct Measure
{
    const char* pcTitle;
    int iDecimals;
};
// The position in this table is the measure index m used throughout the HRV page: row of
// m_displays, entry of afValues and grid column m + 1. Reordering it means reordering afValues
// too, and index 7 is treated specially there as the ratio. QT_TRANSLATE_NOOP only marks the
// texts; tr() looks them up when the page is built, which works as long as the context given here
// equals the class name.
const Measure kMeasures[8] = {
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixCardioParameterExtraction", "SDNN in milliseconds"), 1},
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixCardioParameterExtraction", "pNN50 in percent"), 2},
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixCardioParameterExtraction", "NN50"), 2},
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixCardioParameterExtraction", "SDSD in milliseconds"), 2},
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixCardioParameterExtraction", "HRV Triangular Index"), 2},
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixCardioParameterExtraction", "LF in percent"), 1},
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixCardioParameterExtraction", "HF in percent"), 1},
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixCardioParameterExtraction", "LF/HF"), 1},
};

// Shows the text and keeps it as the display's "text" property (the
// display itself gives back only a number).
void showText(QLCDNumber* p, const QString& text)
{
    p->display(text);
    p->setProperty("text", text);
}

// The display starts at "-", and the page constructor runs no refresh, so dashes stand until the
// first refresh request or check box toggle.
QLCDNumber* numberDisplay(QWidget* pParent)
{
    QLCDNumber* p = new QLCDNumber(pParent);
    // The decimal point takes a place of its own here, so seven places hold for example "1234.56".
    p->setDigitCount(7);
    p->setSegmentStyle(QLCDNumber::Flat);
    p->setMinimumHeight(24);
    showText(p, QStringLiteral("-"));
    return p;
}

// Works on a copy of the widget's palette so that the other colour roles stay as they are.
// WindowText is the role in which flat QLCDNumber segments are drawn.
void setTextColour(QWidget* pWidget, const QColor& colour)
{
    QPalette palette = pWidget->palette();
    palette.setColor(QPalette::WindowText, colour);
    pWidget->setPalette(palette);
}

}  // namespace

// ------------------------------------------------------------ averaging

TabAlgoStructureTovixAveragingComboBox::TabAlgoStructureTovixAveragingComboBox(T_INT* peAveragedType,
                                                                               QWidget* pParent)
    : QComboBox(pParent), m_peType(peAveragedType)
{
    // The item order is the coding of the field: handleType() stores the index itself, so 0 is
    // AVE, 1 is AVE (rec.) and 2 is WAVE (rec.).
    addItems({QStringLiteral("AVE"), QStringLiteral("AVE (rec.)"), QStringLiteral("WAVE (rec.)")});
    // 100 pixels, or what its longest item needs where that is more.
    setMaximumWidth(std::max(100, minimumSizeHint().width()));
    // A value outside the list is shown as the first item without being corrected: a stored 5
    // selects index 0 while the field keeps 5.
    const int iType = TovixAlgCoreFieldLoad(peAveragedType);
    setCurrentIndex(iType >= 0 && iType < count() ? iType : 0);
    // Connected only after the items and the start index are set, because both change the current
    // index and would otherwise write to the field while the page is being built.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixAveragingComboBox::handleType);
}

void TabAlgoStructureTovixAveragingComboBox::handleType(int iIndex)
{
    // The combo box reports -1 when it has no current item; the check keeps that out of the field.
    // The upper bound 2 is the last of the three items and has to grow with the list.
    if (iIndex >= 0 && iIndex <= 2)
        TovixAlgCoreFieldStore(m_peType, iIndex);
}

TabAlgoStructureTovixAveraging::TabAlgoStructureTovixAveraging(tTovixAlgCoreCardioAveraging* psAveraging,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_sigana_meaveraging.html")),
      m_ps(psAveraging)
{
    tTovixAlgCoreCardioAveraging* ps = psAveraging;
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    QWidget* pInner = new QWidget;
    QGridLayout* pInnerGrid = new QGridLayout(pInner);
    m_pGroup = new QGroupBox(tr("MCG averaging parameters"), pInner);
    m_pGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pInnerGrid->addWidget(m_pGroup, 0, 0, Qt::AlignTop);
    // The scroll area takes ownership of pInner, which was made without a parent. QScrollArea
    // wants the widget's layout to be in place before this call.
    pScroll->setWidget(pInner);
    QGridLayout* g = new QGridLayout(m_pGroup);
    g->setColumnStretch(0, 30);
    g->setColumnStretch(1, 70);

    // Makes a box for one float field with a range from 0 to fMax. Four decimals are needed for
    // the step of 0.0001 to be visible, and the value is brought in again after the precision is
    // set. The box gets its parent when addRow() puts it in the grid.
    const auto floatBox = [&](T_FLOAT* pf, float fMax, float fStep) {
        TovixGuiSpinBox* p = new TovixGuiSpinBox(pf, TOVIX_SCALE_FLOAT, 0, 0.0f, 0.0f, fMax, fStep);
        p->setDecimals(4);
        p->updateValue();
        return p;
    };
    // Shared by reference with addRow(), which moves it on by one per row. The fixed controls take
    // rows 0 to 5 and the channels follow, so with 4 channels they fill rows 6 to 9 and Reset
    // lands in row 10.
    int r = 0;
    const auto addRow = [&](const QString& label, QWidget* pControl) {
        g->addWidget(new QLabel(label, m_pGroup), r, 0);
        g->addWidget(pControl, r, 1);
        ++r;
    };
    m_spinBoxes.append(floatBox(&ps->fDelayBufferSizeInSec, 100.0f, 0.0001f));
    addRow(tr("Delay buffer length in s:"), m_spinBoxes.back());
    m_spinBoxes.append(new TovixGuiSpinBox(&ps->iNumRWavesToIgnore, TOVIX_SCALE_INT, 0, 0.0f, 0, 100, 1.0f));
    addRow(tr("R waves to ignore before averaging:"), m_spinBoxes.back());
    m_spinBoxes.append(floatBox(&ps->fAverageBufferCopyRadiusInSec, 100.0f, 0.0001f));
    addRow(tr("Copy radius from delay to average buffer in s:"), m_spinBoxes.back());
    m_spinBoxes.append(floatBox(&ps->fPreDelayPowerShortBufferSizeInSec, 100.0f, 0.0001f));
    addRow(tr("Short term power buffer length in s:"), m_spinBoxes.back());
    m_pTimeEqualized = new TovixGuiCheckBox(QString(), &ps->bTimeEqualizedActive, m_pGroup);
    addRow(tr("Enable time equalization between r waves:"), m_pTimeEqualized);
    // The radius must stay below half the R-wave distance (as set at init).
    const float fRadiusMax = 0.5f * ps->fDesiredRWaveDistanceInSec - 0.01f;
    // A distance of 1.0 s allows a radius up to 0.5 - 0.01 = 0.49 s. At 0.02 s or less the limit
    // would be zero or negative, so it is held at 0 to keep the range from turning round. The
    // limit is computed once, and a later change of the distance does not move it.
    m_spinBoxes.append(floatBox(&ps->fTimeEqualizedBufferCopyRadiusInSec, fRadiusMax > 0.0f ? fRadiusMax : 0.0f, 0.1f));
    addRow(tr("Copy radius for time equalization in s:"), m_spinBoxes.back());
    for (int i = 0; i < ps->iNumMeChannels; ++i)
    {
        // Each box is bound to its own element of peAveragedType, so the array must hold
        // iNumMeChannels entries and stay in place while the page lives.
        TabAlgoStructureTovixAveragingComboBox* pBox =
            new TabAlgoStructureTovixAveragingComboBox(&ps->peAveragedType[i], m_pGroup);
        m_typeBoxes.append(pBox);
        addRow(tr("Channel ") + QString::number(i), pBox);
    }
    m_pReset = new QPushButton(tr("Reset"), m_pGroup);
    g->addWidget(m_pReset, r, 0, 1, 2);
    connect(m_pReset, &QPushButton::clicked, this, &TabAlgoStructureTovixAveraging::setReset);
}

void TabAlgoStructureTovixAveraging::setReset()
{
    // The click only leaves a 1 in the field and returns at once; nothing on this page sets it
    // back to 0.
    TovixAlgCoreFieldStore(&m_ps->bReset, 1);
}

// ------------------------------------------------------ HRV parameters

TabAlgoStructureTovixCardioParameterExtraction::TabAlgoStructureTovixCardioParameterExtraction(
    tTovixAlgCoreCardioParameterExtraction* psExtraction, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_sigana_rwaveanalysis_parameter_extraction.html")),
      m_ps(psExtraction)
{
    tTovixAlgCoreCardioParameterExtraction* ps = psExtraction;
    // A negative count is treated as none. With K = 0 the loops below make no window boxes,
    // displays or curves, and the divisions by K are not reached.
    const int K = ps->iNumIntervals > 0 ? ps->iNumIntervals : 0;
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    QWidget* pInner = new QWidget;
    QGridLayout* pGrid = new QGridLayout(pInner);
    pScroll->setWidget(pInner);

    QGroupBox* pWindows = new QGroupBox(tr("Parameter extraction"), pInner);
    QGridLayout* pWindowGrid = new QGridLayout(pWindows);
    for (int k = 0; k < K; ++k)
    {
        // The windows are equal steps up to the full buffer: a length of 1000 with K = 4 gives
        // 250, 500, 750 and 1000 pulses. The 'g' format drops trailing zeros, and an uneven split
        // such as 100 / 3 appears as 33.3333.
        const double dPulses = double(k + 1) * double(ps->iLengthBuffer) / double(K);
        QCheckBox* pBox = new QCheckBox(tr("Last ") + QString::number(dPulses, 'g', 6) + tr(" pulses"), pWindows);
        // Fills two rows column by column, starting in column 1: k = 0 and 1 go to column 1, k = 2
        // and 3 to column 2.
        pWindowGrid->addWidget(pBox, k % 2, k / 2 + 1);
        m_windowBoxes.append(pBox);
        // The slot takes no argument, so the new state is dropped here and read back from the box.
        // One toggle redraws the numbers and curves of all windows.
        connect(pBox, &QCheckBox::toggled, this, &TabAlgoStructureTovixCardioParameterExtraction::updateParameterExtraction);
    }
    // Nine columns: one for the beats per minute and eight for the measures, all placed in row 1
    // below.
    pGrid->addWidget(pWindows, 0, 0, 1, 9, Qt::AlignTop);

    QGroupBox* pBpmGroup = new QGroupBox(tr("Beats per minute"), pInner);
    QVBoxLayout* pBpmLayout = new QVBoxLayout(pBpmGroup);
    // There is one heart rate display for the page and not one per window, so it does not depend
    // on the check boxes.
    m_pBpm = numberDisplay(pBpmGroup);
    pBpmLayout->addWidget(m_pBpm);
    pBpmLayout->addStretch(1);
    pGrid->addWidget(pBpmGroup, 1, 0);
    m_groups.append(pBpmGroup);
    // Sized before the loop because the rows are addressed by index. The 8 must agree with
    // kMeasures and with afValues in updateParameterExtraction().
    m_displays.resize(8);
    for (int m = 0; m < 8; ++m)
    {
        QGroupBox* pGroup = new QGroupBox(tr(kMeasures[m].pcTitle), pInner);
        QVBoxLayout* pLayout = new QVBoxLayout(pGroup);
        for (int k = 0; k < K; ++k)
        {
            QLCDNumber* p = numberDisplay(pGroup);
            pLayout->addWidget(p);
            m_displays[m].append(p);
        }
        pGrid->addWidget(pGroup, 1, m + 1);
        m_groups.append(pGroup);
    }

    m_pPlot = new QwtPlot(pInner);
    m_pPlot->setTitle(tr("Power spectral density"));
    m_pPlot->setCanvasBackground(Qt::white);
    m_pPlot->setMinimumHeight(260);
    tovixAttachGrayGrid(m_pPlot);
    // Fixed scales switch off autoscaling, so spectra stay comparable from one refresh to the
    // next; parts above 0.015 run out of the visible area.
    m_pPlot->setAxisScale(QwtPlot::xBottom, 0.0, 0.5);
    m_pPlot->setAxisScale(QwtPlot::yLeft, 0.0, 0.015);
    m_pPlot->setAxisTitle(QwtPlot::xBottom, tr("Frequency Hz"));
    m_pPlot->setAxisTitle(QwtPlot::yLeft,
                          QwtText(tr("Power spectral density in sec<sup>2</sup> Hz<sup>-1</sup>"), QwtText::RichText));
    // The curves are created without a plot, matching the check boxes, which start unchecked.
    // windowColour() takes K from m_windowBoxes, so the boxes have to be complete before this
    // loop.
    for (int k = 0; k < K; ++k)
    {
        QwtPlotCurve* pCurve = new QwtPlotCurve;
        pCurve->setPen(QPen(windowColour(k)));
        m_curves.append(pCurve);
    }
    pGrid->addWidget(m_pPlot, 2, 0, 1, 9);
    pGrid->setRowStretch(2, 1);
}

// The plot is a child widget and is destroyed by the base class destructor after this body, so
// plot() can still be asked here. A null result means the curve was never attached or was detached
// by an unchecked box, and then nobody else deletes it.
TabAlgoStructureTovixCardioParameterExtraction::~TabAlgoStructureTovixCardioParameterExtraction()
{
    // Attached curves go with the plot.
    for (QwtPlotCurve* pCurve : m_curves)
        if (pCurve->plot() == nullptr)
            delete pCurve;
}

QColor TabAlgoStructureTovixCardioParameterExtraction::windowColour(int k) const
{
    // Hues from 120 degrees on in steps of 300 / K; the last windows pass
    // 360 degrees and wrap round (a hue beyond 359 is no colour).
    const int K = m_windowBoxes.size() > 0 ? m_windowBoxes.size() : 1;
    // With K = 4 the step is 75 and the hues are 120, 195, 270 and 345. With K = 8 the step is 37,
    // and the last window gets 7 * 37 + 120 = 379, which wraps to 19. The hues span less than 300
    // degrees, so wrapping does not bring two windows onto the same hue as long as K is at most
    // 300.
    return QColor::fromHsl((k * (300 / K) + 120) % 360, 255, 127);
}

// This page is the end of the path, so what is left of it is ignored and the whole page is
// refreshed.
void TabAlgoStructureTovixCardioParameterExtraction::handleUpdateRequest(const QString&)
{
    updateParameterExtraction();
}

void TabAlgoStructureTovixCardioParameterExtraction::updateParameterExtraction()
{
    const tTovixAlgCoreCardioParameterExtraction* ps = m_ps;
    // Counted before the channel check, so a call that finds no channels and shows nothing new is
    // counted as well.
    ++m_iRefreshes;
    // Everything below reads index 0 of the per-channel arrays, which needs at least one channel.
    if (ps->iNumChannels <= 0)
        return;
    showText(m_pBpm, QString::number(double(TovixAlgCoreFieldLoad(&ps->pfCurentBPM[0])), 'f', 1));
    // The curves copy the published spectra while they are held.
    const TovixAlgCorePublishedSetHold<tTovixAlgCoreCardioPsdShown> sPsd(&ps->psPsdShown);
    // The hold lasts until the function returns, so the pointer stays usable throughout the loop.
    // It can be null, which is checked where the spectra are used.
    const tTovixAlgCoreCardioPsdShown* psPsd = sPsd.get();
    for (int k = 0; k < m_windowBoxes.size(); ++k)
    {
        const bool bOn = m_windowBoxes[k]->isChecked();
        const QColor colour = bOn ? windowColour(k) : QColor(Qt::lightGray);
        if (bOn)
        {
            // Without a published set, or when it covers fewer windows than the page has, the
            // curve keeps the samples it had before and is still shown; a fresh curve is then
            // empty.
            if (psPsd != nullptr && k < psPsd->iNumIntervals)
                m_curves[k]->setSamples(psPsd->pdPSDFreq, psPsd->pppdPSD[0][k], psPsd->iFftLength);
            // Attaching hands the curve to the plot, and detaching an unchecked one gives it back
            // to this page; the destructor relies on that split. Attaching a curve that is already
            // on this plot changes nothing.
            m_curves[k]->attach(m_pPlot);
            setTextColour(this, colour);
        }
        else
            m_curves[k]->detach();
        // LF and HF are loaded once into locals so that the ratio agrees with the two numbers
        // shown beside it: 60 and 40 give 1.5. The other fields are loaded one at a time, so the
        // numbers of one refresh need not stem from the same frame.
        const float fLf = TovixAlgCoreFieldLoad(&ps->ppfLF[0][k]);
        const float fHf = TovixAlgCoreFieldLoad(&ps->ppfHF[0][k]);
        // Same order as kMeasures. The 0 in the last place only avoids a division by zero; bShown
        // keeps it from being displayed.
        const float afValues[8] = {TovixAlgCoreFieldLoad(&ps->ppfSDNN[0][k]), TovixAlgCoreFieldLoad(&ps->ppfpNN50[0][k]),
                                   TovixAlgCoreFieldLoad(&ps->ppfNN50[0][k]), TovixAlgCoreFieldLoad(&ps->ppfSDSD[0][k]),
                                   TovixAlgCoreFieldLoad(&ps->ppfHRVTriangIndex[0][k]), fLf,
                                   fHf, fHf > 0.0f ? fLf / fHf : 0.0f};
        for (int m = 0; m < 8; ++m)
        {
            QLCDNumber* p = m_displays[m][k];
            // An unchecked window keeps its place in the column but turns light grey and shows
            // "-", so the rows of the checked windows do not move.
            setTextColour(p, colour);
            // No ratio without HF power: "-" rather than a number.
            const bool bShown = bOn && (m != 7 || fHf > 0.0f);
            // The number is formatted here with fixed decimals, so an SDNN of 48.26 appears as
            // "48.3".
            showText(p, bShown ? QString::number(double(afValues[m]), 'f', kMeasures[m].iDecimals)
                               : QStringLiteral("-"));
        }
    }
    // One redraw after the loop shows all attached, detached and refilled curves together.
    m_pPlot->replot();
}

// ------------------------------------------------------ R-wave analysis

TabAlgoStructureTovixRwaveanalysis::TabAlgoStructureTovixRwaveanalysis(tTovixAlgCoreCardioRwaveanalysis* psAnalysis,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_sigana_ecgrwaveanalysis_overview.html")),
      m_ps(psAnalysis)
{
    tTovixAlgCoreCardioRwaveanalysis* ps = psAnalysis;
    m_pTabs = new TovixTabWidget(this);
    // Both conditions are needed: a child can be switched off although its struct exists. If
    // either fails, the page pointer stays null and no tab appears.
    if (ps->bRRDurationHistEnabled && ps->psRrHistogram != nullptr)
    {
        m_pRrHistogram = new TabAlgoStructureTovixCommonHistogram(ps->psRrHistogram, this, nullptr);
        m_pTabs->addTab(m_pRrHistogram, tr("RR duration histogram"));
    }
    if (ps->bBPMHistEnabled && ps->psBpmHistogram != nullptr)
    {
        m_pBpmHistogram = new TabAlgoStructureTovixCommonHistogram(ps->psBpmHistogram, this, nullptr);
        m_pTabs->addTab(m_pBpmHistogram, tr("Beats per minute histogram"));
    }
    if (ps->bParameterExtraction && ps->psParameterExtraction != nullptr)
    {
        // The page gets this object as its TovixWidget parent but no QWidget parent; addTab() then
        // places it in the tab widget.
        m_pExtraction = new TabAlgoStructureTovixCardioParameterExtraction(ps->psParameterExtraction, this, nullptr);
        m_pTabs->addTab(m_pExtraction, tr("Parameter extraction"));
    }
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    // Needed because putting a tab in front of the current one leaves the old page selected, so
    // the first child's page would otherwise open instead of the diagram.
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixRwaveanalysis::buildOverview()
{
    tTovixAlgCoreCardioRwaveanalysis* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(3, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    o->addLabel(tr("R wave"), tr("R wave"), Qt::AlignTop | Qt::AlignHCenter, -1, 0.5, 0, 0);
    o->addLabel(tr("signal"), tr("sig."), Qt::AlignBottom | Qt::AlignHCenter, -1, 0.5, 0, 0);
    o->addConnector(0, 6, -1, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    // A trunk at 1.5 runs from 0.5 down to 8.5, and the next two lines branch off it at 4.5 and
    // 8.5. These are the positions of the buttons at 4, 4 and 4, 8 plus one half, so a button that
    // moves takes its branch and perhaps the trunk's end with it.
    o->addConnector(1, 8, 1.5, 0.5, 0, 0, 1.5, 8.5, 0, 0, true);
    o->addConnector(0, 6, 1.5, 4.5, 0, 0, 4, 4.5, 0, 0, true);
    o->addConnector(0, 6, 1.5, 8.5, 0, 0, 4, 8.5, 0, 0, true);
    const bool bRr = m_pRrHistogram != nullptr;
    const bool bBpm = m_pBpmHistogram != nullptr;
    const bool bPe = m_pExtraction != nullptr;
    // An absent child still gets its button, with false and a null page passed, so the diagram
    // keeps the same shape in every configuration.
    o->addPushButton(o, tr("RR \nhistogram"), tr("RR\nhist."), bRr, m_pRrHistogram, 4, 0, 0, 0, 1, 1);
    // The test comes before the member access, so the struct of an absent child, which may be
    // null, is not dereferenced; the check box gets a null field instead.
    o->addCheckBox(o, bRr ? &ps->psRrHistogram->bActive : nullptr, 5, 0, 0, 0, tr("On"), QString());
    o->addPushButton(o, tr("BPM\nhistogram"), tr("BPM\nhist."), bBpm, m_pBpmHistogram, 4, 4, 0, 0, 1, 1);
    o->addCheckBox(o, bBpm ? &ps->psBpmHistogram->bActive : nullptr, 5, 4, 0, 0, tr("On"), QString());
    o->addPushButton(o, tr("Parameter\nextraction"), tr("Param.\nextr."), bPe, m_pExtraction, 4, 8, 0, 0, 1, 1);
    o->addCheckBox(o, bPe ? &ps->psParameterExtraction->bActive : nullptr, 5, 8, 0, 0, tr("On"), QString());
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixRwaveanalysis::handleUpdateRequest(const QString& qPath)
{
    const QString first = firstNameSection(qPath);
    const QString rest = remainingNameSections(qPath);
    // The page pointer is tested first because the struct behind it may be null when there is no
    // page. At most one page gets the request, with its own section removed from the path, and a
    // section that matches no key is dropped silently.
    if (m_pBpmHistogram != nullptr && first == keyOf(m_ps->psBpmHistogram->psMemManagement))
        m_pBpmHistogram->handleUpdateRequest(rest);
    else if (m_pRrHistogram != nullptr && first == keyOf(m_ps->psRrHistogram->psMemManagement))
        m_pRrHistogram->handleUpdateRequest(rest);
    else if (m_pExtraction != nullptr && first == keyOf(m_ps->psParameterExtraction->psMemManagement))
        m_pExtraction->handleUpdateRequest(rest);
}

// --------------------------------------------------- feature extraction

TabAlgoStructureCardioFeatureextraction::TabAlgoStructureCardioFeatureextraction(
    tTovixAlgCoreCardioFeatureextraction* psFeature, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psFeature)
{
    tTovixAlgCoreCardioFeatureextraction* ps = psFeature;
    m_pTabs = new TovixTabWidget(this);
    // As in the R-wave analysis, flag and struct together decide on a page. The blocks run in the
    // order in which the tabs appear, and an absent child leaves no gap.
    if (ps->bMeSigselEnabled && ps->psMeSigsel != nullptr)
    {
        m_pMeSigsel = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psMeSigsel, {tr("MCG output signal")},
                                                            {tr("MCG output signal")}, {tr("MCG signal")});
        m_pTabs->addTab(m_pMeSigsel, tr("MCG signal selection"));
    }
    if (ps->bEcgsigselEnabled && ps->psRwaveSigsel != nullptr)
    {
        m_pRwaveSigsel = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psRwaveSigsel, {tr("R-wave signal")},
                                                               {tr("ECG signal"), tr("ME signal")},
                                                               {tr("R-wave signal")});
        m_pTabs->addTab(m_pRwaveSigsel, tr("R-wave signal selection"));
    }
    if (ps->bEcgrwavdetEnabled && ps->psRwavdet != nullptr)
    {
        m_pRwavdet = new TabAlgoStructureTovixRwavdet(ps->psRwavdet, this, nullptr);
        m_pTabs->addTab(m_pRwavdet, tr("ECG R wave detection"));
    }
    if (ps->bMeaveragingEnabled && ps->psAveraging != nullptr)
    {
        m_pAveraging = new TabAlgoStructureTovixAveraging(ps->psAveraging, this, nullptr);
        m_pTabs->addTab(m_pAveraging, tr("Signal averaging"));
    }
    if (ps->bRwaveanalysis && ps->psRwaveanalysis != nullptr)
    {
        m_pAnalysis = new TabAlgoStructureTovixRwaveanalysis(ps->psRwaveanalysis, this, nullptr);
        m_pTabs->addTab(m_pAnalysis, tr("ECG R wave analysis"));
    }
    // Runs after the five blocks above, since the diagram decides from the page pointers what is
    // present. The tab is then put in front of them.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Draws the signal flow from left to right: the ECG goes through selection and detection to
// averaging, the MCG through its own selection to averaging, and a branch behind the detection
// feeds the R-wave analysis. The lines are placed by hand, so their coordinates must follow the
// buttons.
void TabAlgoStructureCardioFeatureextraction::buildOverview()
{
    tTovixAlgCoreCardioFeatureextraction* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(3, 5, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(1325);
    m_pOverview = o;
    const int iTop = Qt::AlignTop | Qt::AlignHCenter;
    const int iBottom = Qt::AlignBottom | Qt::AlignHCenter;
    const int iTopRight = Qt::AlignTop | Qt::AlignRight;
    const int iBottomRight = Qt::AlignBottom | Qt::AlignRight;
    const bool bRsel = m_pRwaveSigsel != nullptr;
    const bool bDet = m_pRwavdet != nullptr;
    const bool bAvg = m_pAveraging != nullptr;
    const bool bAna = m_pAnalysis != nullptr;
    const bool bMsel = m_pMeSigsel != nullptr;
    o->addLabel(tr("Preprocessed ECG"), tr("Prepro. ECG"), iTop, -1, 0.75, 0, 0);
    o->addLabel(tr("Input signals"), tr("In. sig."), iBottom, -1, 0.75, 0, 0);
    o->addConnector(0, 6, -1, 0.75, 0, 0, 0, 0.75, 0, 0, true);
    // The button starts at 0, 0 with a size of 1 by 3, so its middle is at 1.5, where the line to
    // the detection leaves. The two inputs enter at 0.75 and 2.25, a quarter and three quarters of
    // its height.
    o->addPushButton(o, tr("Signal\nselection"), tr("Sig.\nsel."), bRsel, m_pRwaveSigsel, 0, 0, 0, 0, 1, 3);
    o->addCheckBox(o, bRsel ? &ps->psRwaveSigsel->bActive : nullptr, 1, 0, 0, 0, tr("On"), QString());
    o->addConnector(0, 6, 1, 1.5, 0, 0, 2, 1.5, 0, 0, true);
    o->addPushButton(o, tr("R wave\ndetection"), tr("R wave\ndet."), bDet, m_pRwavdet, 2, 0, 0, 0, 1, 3);
    o->addCheckBox(o, bDet ? &ps->psRwavdet->bActive : nullptr, 3, 0, 0, 0, tr("On"), QString());
    o->addLabel(tr("ECG"), tr("ECG"), iTopRight, 3.9, 0.5, 0, 0);
    o->addLabel(tr("signal"), tr("sig."), iBottomRight, 3.9, 0.5, 0, 0);
    o->addConnector(0, 6, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    o->addLabel(tr("R wave"), tr("R w."), Qt::AlignTop | Qt::AlignLeft, 3.02, 2.5, 0, 0);
    o->addLabel(tr("signal"), tr("sig."), Qt::AlignBottom | Qt::AlignLeft, 3.02, 2.5, 0, 0);
    o->addConnector(0, 6, 3, 2.5, 0, 0, 4, 2.5, 0, 0, true);
    // A height of 5 from row 0 lets this one button receive three lines, at 0.5 and 2.5 from the
    // detection and at 4.5 from the MCG selection. A smaller height would leave the lowest line
    // ending beside it.
    o->addPushButton(o, tr("Signal\naveraging"), tr("Sig.\naverag."), bAvg, m_pAveraging, 4, 0, 0, 0, 1, 5);
    o->addCheckBox(o, bAvg ? &ps->psAveraging->bActive : nullptr, 5, 0, 0, 0, tr("On"), QString());
    o->addLabel(tr("Averaged"), tr("Ave."), iTopRight, 5.9, 0.5, 0, 0);
    o->addLabel(tr("signal"), tr("sig."), iBottomRight, 5.9, 0.5, 0, 0);
    o->addConnector(0, 6, 5, 0.5, 0, 0, 6, 0.5, 0, 0, true);
    // Leaves the R-wave line at 3.5, halfway between detection and averaging, and goes down to 7.
    // The next line leads from there into the analysis button, which covers 6 to 9.
    o->addConnector(1, 8, 3.5, 2.5, 0, 0, 3.5, 7, 0, 0, true);
    o->addConnector(0, 6, 3.5, 7, 0, 0, 4, 7, 0, 0, true);
    o->addPushButton(o, tr("R wave\nanalysis"), tr("R wave\nana."), bAna, m_pAnalysis, 4, 6, 0, 0, 1, 3);
    o->addCheckBox(o, bAna ? &ps->psRwaveanalysis->bActive : nullptr, 5, 6, 0, 0, tr("On"), QString());
    o->addLabel(tr("Preprocessed MCG"), tr("Prepro. MCG"), iTop, -1, 4.5, 0, 0);
    o->addLabel(tr("Input signals"), tr("In sig."), iBottom, -1, 4.5, 0, 0);
    o->addConnector(0, 6, -1, 4.5, 0, 0, 0, 4.5, 0, 0, true);
    // Taps the MCG input at -0.2, before its selection button, and leads it up from 4.5 to 2.25
    // into the R-wave selection, whose page lists an ME signal next to the ECG.
    o->addConnector(1, 8, -0.2, 4.5, 0, 0, -0.2, 2.25, 0, 0, true);
    o->addConnector(0, 6, -0.2, 2.25, 0, 0, 0, 2.25, 0, 0, true);
    o->addPushButton(o, tr("Signal\nselection"), tr("Sig.\nsel."), bMsel, m_pMeSigsel, 0, 4, 0, 0, 1, 1);
    o->addCheckBox(o, bMsel ? &ps->psMeSigsel->bActive : nullptr, 1, 4, 0, 0, tr("On"), QString());
    o->addConnector(0, 6, 1, 4.5, 0, 0, 4, 4.5, 0, 0, true);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureCardioFeatureextraction::handleUpdateRequest(const QString& qPath)
{
    // Only the R-wave analysis is served from here; a path that starts with another key, or one
    // that arrives while that page is absent, has no effect.
    if (m_pAnalysis != nullptr && firstNameSection(qPath) == keyOf(m_ps->psRwaveanalysis->psMemManagement))
        m_pAnalysis->handleUpdateRequest(remainingNameSections(qPath));
}
