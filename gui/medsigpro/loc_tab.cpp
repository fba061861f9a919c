/*
 * Builds the Qt pages of the localisation from its parameter structs: a tab per sub-module that is
 * enabled and present, and a block diagram in front of them. The top tab creates the pages first,
 * because the diagram takes their pointers and the addresses of their on/off flags. Most data
 * flows one way, from struct to label, while a finished coefficient edit flows back: it is read
 * from the edits, checked for stability, handed to the cascade, mirrored into the plot's table and
 * shown again. The geometry values are read while their page is constructed and are not refreshed
 * afterwards. The pages keep plain pointers to the structs and free none of them.
 */
#include "gui/medsigpro/loc_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/common/biquad.h"
#include "core/medsigpro/loc_arraygeometry.h"
#include "core/medsigpro/loc_bpsrc.h"
#include "core/medsigpro/loc_kalman.h"
#include "core/medsigpro/loc_top.h"
#include "core/runtime/message.h"
#include "gui/common/equalizer_fir.h"
#include "gui/common/filterbank.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/loc_overview.h"
#include "gui/medsigpro/loc_posest_tab.h"
#include "plotter/plot_biquad_src.h"

namespace
{

QLabel* locGridLabel(const QString& qText, QWidget* pParent)
{
    auto* pLabel = new QLabel(qText.isEmpty() ? QStringLiteral(" ") : qText, pParent);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return pLabel;
}

// Numbers of the read-only geometry page.
QString locNumber(double d)
{
    // The default format keeps six significant digits, so 0.0123456789 is shown as 0.0123457 and
    // 0.00001 as 1e-05. This also hides the rounding noise of a float widened to double.
    return QStringLiteral("%1").arg(d);
}

// A resizable scroll area filling the tab with a grid inside.
QGridLayout* locScrolledGrid(QWidget* pTab)
{
    // The inner widget is not handed back; callers that need it as a parent for their groups get
    // it from the grid's parentWidget().
    QWidget* pInner = nullptr;
    return scrollGridPage(pTab, &pInner);
}

}  // namespace

// ---------------------------------------------------------- one section

WidgetBpSrcBiQuadFilter::WidgetBpSrcBiQuadFilter(QWidget* pParent, QVBoxLayout* pLayout, PlotBiQuadSrc* pPlot,
                                                 int iSection, const QString& qTitle, float fSampleRate,
                                                 tTovixAlgCoreMedsigproLocBpsrc* psBpsrc)
    : QGroupBox(qTitle, pParent), m_iSection(iSection), m_pPlot(pPlot), m_psBpsrc(psBpsrc), m_fSampleRate(fSampleRate)
{
    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(locGridLabel(tr("Difference equ.: "), this), 0, 0);
    pGrid->addWidget(locGridLabel(tr("y(n) = b0 x(n) + b1 x(n-1)"), this), 0, 1);
    // The continuation lines are indented by three blanks only, so that the
    // equation fits the column's fixed width.
    pGrid->addWidget(locGridLabel(tr("   + b2 x(n-2) - a1 y(n-1)"), this), 1, 1);
    pGrid->addWidget(locGridLabel(tr("   - a2 y(n-2)"), this), 2, 1);
    // This order is the index order of m_pEdits and of both pfValues arrays below. The stability
    // check picks a1 and a2 by the indices 3 and 4, so a change of order has to be made in all of
    // these places.
    const char* const pcNames[5] = {"b0", "b1", "b2", "a1", "a2"};
    for (int k = 0; k < 5; ++k)
    {
        // Rows 0 to 2 hold the equation, so coefficient k goes to row 3 + k and a2 ends up in row
        // 7.
        pGrid->addWidget(locGridLabel(tr("Coefficient %1: ").arg(QLatin1String(pcNames[k])), this), 3 + k, 0);
        m_pEdits[k] = new QLineEdit(this);
        pGrid->addWidget(m_pEdits[k], 3 + k, 1);
        // editingFinished comes with Return or when the focus leaves, not with each key, so a
        // half-typed number is not applied. Setting the text from code does not emit it, which
        // lets showSection() write into the edits without calling the slot again.
        connect(m_pEdits[k], &QLineEdit::editingFinished, this,
                &WidgetBpSrcBiQuadFilter::updateParametersBiQuadFilter);
    }
    // This has to follow the loop: the edit pointers have no initial value and showSection() uses
    // all five.
    showSection();
    pLayout->addWidget(this);
}

// Both limits are strict, so poles on the unit circle are refused as well. With a1 = -1.5 and a2 =
// 0.7 the section passes, as 0.7 < 1 and 1.5 < 1.7; with a2 = 0.4 it fails, as 1.5 is not below
// 1.4. A NaN in either coefficient makes a comparison false and is refused too.
bool WidgetBpSrcBiQuadFilter::isStable(float fA1, float fA2)
{
    return std::fabs(fA2) < 1.0f && std::fabs(fA1) < 1.0f + fA2;
}

void WidgetBpSrcBiQuadFilter::showSection()
{
    // The cascade's editing table belongs to this thread.
    const tTovixAlgCoreCommonBiquad* psBiquad = m_psBpsrc->psBiquad;
    // The numerator row holds b0, b1, b2, but the denominator row starts at a1: the leading 1 of
    // the denominator is not stored, so index 0 is a1 and index 1 is a2.
    const T_FLOAT pfValues[5] = {
        psBiquad->ppfBiquadNumerator[m_iSection][0], psBiquad->ppfBiquadNumerator[m_iSection][1],
        psBiquad->ppfBiquadNumerator[m_iSection][2], psBiquad->ppfBiquadDenominator[m_iSection][0],
        psBiquad->ppfBiquadDenominator[m_iSection][1]};
    for (int k = 0; k < 5; ++k)
    {
        // Ten fixed decimals give each value one text form that can be compared. An edit that
        // already shows it is left alone, since setText() would move the cursor and clear the undo
        // history.
        const QString text = QString::number(double(pfValues[k]), 'f', 10);
        if (m_pEdits[k]->text() != text)
            m_pEdits[k]->setText(text);
    }
}

// One slot serves all five edits and does not ask which one has finished: the whole section is
// read and set, so that a1 and a2 are judged as a pair. The b coefficients are left out of the
// check because they place only the zeros.
void WidgetBpSrcBiQuadFilter::updateParametersBiQuadFilter()
{
    T_FLOAT pfValues[5];
    srcCoefficientsFromEdits(m_pEdits, pfValues);
    if (!isStable(pfValues[3], pfValues[4]))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Bandpass SRC: bi-quad filter %d with a1 = %g and a2 = %g would not be stable "
                             "(|a2| < 1 and |a1| < 1 + a2 are needed); the section keeps its coefficients.",
                             m_iSection, double(pfValues[3]), double(pfValues[4]));
        // Nothing has been written so far, so this puts the coefficients still in force back in
        // place of the refused text.
        showSection();
        return;
    }
    // The whole section is published for the next frame; the plot's copy of
    // the feedback terms takes them with the sign the plot adds them with.
    if (TovixAlgCoreCommonBiquadSetCoefficients(m_psBpsrc->psBiquad, m_iSection, pfValues[0], pfValues[1],
                                                pfValues[2], pfValues[3], pfValues[4]) != 0)
        return;
    // Reached only after the cascade has accepted the section, so the plot's table does not take
    // values the filter refused. An a1 of -1.5 is stored here as 1.5.
    m_psBpsrc->ppfFilterDenominator[m_iSection][0] = -pfValues[3];
    m_psBpsrc->ppfFilterDenominator[m_iSection][1] = -pfValues[4];
    // Brings the accepted input into the common form, for example 0.5 into 0.5000000000.
    showSection();
    // The redraw comes last, after both tables hold the new section.
    m_pPlot->updatePlot();
}

// ---------------------------------------------------------- conversion

TabAlgoStructureTovixMedsigproLocBpsrc::TabAlgoStructureTovixMedsigproLocBpsrc(tTovixAlgCoreMedsigproLocBpsrc* psBpsrc,
                                                                               TovixWidget* pParentTovixWidget,
                                                                               QWidget* pParent)
    : TabSampleRateConversionBase(pParentTovixWidget, pParent), m_ps(psBpsrc)
{
    // build() is called from this constructor's body and not from the base constructor, where a
    // virtual call would not yet reach this class's addSection(). By now m_ps is set as well,
    // which addSection() needs.
    tTovixAlgCoreMedsigproLocBpsrc* ps = psBpsrc;
    // The cascade filters at the input rate, before the decimation.
    build(ps->fSampleRate, ps->psBiquad->ppfBiquadNumerator, ps->ppfFilterDenominator, ps->iNumBiquads, QString(),
          ps->fSampleRate, ps->iFrameshift, ps->fSampleRateOut, ps->iFrameshiftOut);
}

// Needs the scroll area, the column and the plot of the base class to exist. The list only gives
// access to the sections; each is deleted by its Qt parent, the scroll area's inner widget.
void TabAlgoStructureTovixMedsigproLocBpsrc::addSection(int iSection, const QString& qTitle)
{
    m_sections.append(new WidgetBpSrcBiQuadFilter(m_pScroll->widget(), m_pColumn, m_pPlot, iSection, qTitle,
                                                  m_ps->fSampleRate, m_ps));
}

// ---------------------------------------------------------- array geometry

TabAlgoStructureTovixMedsigproLocArraygeometry::TabAlgoStructureTovixMedsigproLocArraygeometry(
    tTovixAlgCoreMedsigproLocArraygeometry* psGeometry, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_loc_arraygeometry.html")),
      m_ps(psGeometry)
{
    const tTovixAlgCoreMedsigproLocArraygeometry* ps = psGeometry;
    QGridLayout* pPage = locScrolledGrid(this);
    const int aiStretch[4] = {60, 40, 40, 40};
    for (int c = 0; c < 4; ++c)
        pPage->setColumnStretch(c, aiStretch[c]);
    // The empty row 2 takes the spare height, which keeps the groups and the note below them at
    // the top.
    pPage->setRowStretch(2, 1);
    QWidget* pInner = pPage->parentWidget();
    const QString qAxes[3] = {tr("X"), tr("Y"), tr("Z")};

    // The known elements: positions, then orientations.
    m_pElements = new QGroupBox(ps->eTargetType == 0 ? tr("Sensors ") : tr("Coils "), pInner);
    QGridLayout* g = new QGridLayout(m_pElements);
    // The row counter runs on through both parts. With four elements the position heading is in
    // row 0 and its values in rows 1 to 4, then the orientation heading in row 5 and its values in
    // rows 6 to 9.
    int iRow = 0;
    for (int iPart = 0; iPart < 2; ++iPart)
    {
        T_FLOAT** ppf = iPart == 0 ? ps->ppfInPos : ps->ppfInDir;
        g->addWidget(new QLabel(iPart == 0 ? tr("Position") : tr("Orientation"), m_pElements), iRow, 0);
        for (int k = 0; k < 3; ++k)
            g->addWidget(new QLabel(qAxes[k], m_pElements), iRow, 1 + k, Qt::AlignRight);
        ++iRow;
        for (int i = 0; i < ps->iNumGiven; ++i, ++iRow)
        {
            g->addWidget(new QLabel(tr("No. %1:").arg(i), m_pElements), iRow, 0);
            for (int k = 0; k < 3; ++k)
                g->addWidget(new QLabel(locNumber(double(ppf[i][k])), m_pElements), iRow, 1 + k, Qt::AlignRight);
        }
    }
    pPage->addWidget(m_pElements, 0, 0, Qt::AlignTop);

    // The grid: limits and spacing per axis.
    m_pGrid = new QGroupBox(tr("Grid "), pInner);
    g = new QGridLayout(m_pGrid);
    g->addWidget(new QLabel(tr("Limits"), m_pGrid), 0, 0);
    g->addWidget(new QLabel(tr("Min"), m_pGrid), 0, 1, Qt::AlignRight);
    g->addWidget(new QLabel(tr("Max"), m_pGrid), 0, 2, Qt::AlignRight);
    for (int a = 0; a < 3; ++a)
    {
        g->addWidget(new QLabel(qAxes[a] + QLatin1Char(':'), m_pGrid), 1 + a, 0);
        for (int j = 0; j < 2; ++j)
            g->addWidget(new QLabel(locNumber(double(ps->ppfLim[a][j])), m_pGrid), 1 + a, 1 + j, Qt::AlignRight);
    }
    g->addWidget(new QLabel(tr("Resolution"), m_pGrid), 4, 0);
    for (int a = 0; a < 3; ++a)
    {
        // P points span P - 1 intervals: limits of -0.1 and 0.1 with 21 points give 0.2 / 20 =
        // 0.01. An axis with fewer than two points has no spacing and shows 0, which also avoids
        // the division by zero.
        const int P = ps->piResPoints[a];
        const double dResolution =
            P < 2 ? 0.0 : (double(ps->ppfLim[a][1]) - double(ps->ppfLim[a][0])) / double(P - 1);
        g->addWidget(new QLabel(qAxes[a] + QLatin1Char(':'), m_pGrid), 5 + a, 0);
        g->addWidget(new QLabel(locNumber(dResolution), m_pGrid), 5 + a, 1, Qt::AlignRight);
    }
    pPage->addWidget(m_pGrid, 0, 1, Qt::AlignTop);

    m_pLeadfield = new QGroupBox(tr("Leadfield matrix "), pInner);
    g = new QGridLayout(m_pLeadfield);
    g->addWidget(new QLabel(tr("Magnetic problem:"), m_pLeadfield), 0, 0);
    g->addWidget(new QLabel(tr("magnetic dipole"), m_pLeadfield), 0, 1);
    pPage->addWidget(m_pLeadfield, 0, 2, Qt::AlignTop);

    pPage->addWidget(new QLabel(tr("Parameters can be changed in the configuration file 'arraygeometry'!"), pInner),
                     1, 0, 1, 3);
}

// ---------------------------------------------------------- Kalman filter

TabAlgoStructureTovixMedsigproLocKalman::TabAlgoStructureTovixMedsigproLocKalman(
    tTovixAlgCoreMedsigproLocKalman* psKalman, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_loc_kalman.html")),
      m_ps(psKalman)
{
    QGridLayout* pPage = locScrolledGrid(this);
    const int aiStretch[4] = {20, 40, 40, 40};
    for (int c = 0; c < 4; ++c)
        pPage->setColumnStretch(c, aiStretch[c]);
    QGroupBox* pGroup = new QGroupBox(tr("Measurement noise covariance matrix R - Sensor 1"), pPage->parentWidget());
    pGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pPage->addWidget(pGroup, 0, 0, 1, 4);
}

// ---------------------------------------------------------- localisation

TabAlgoStructureTovixMedsigproLoc::TabAlgoStructureTovixMedsigproLoc(tTovixAlgCoreMedsigproLoc* psLoc,
                                                                     TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_loc_overview.html")),
      m_ps(psLoc)
{
    tTovixAlgCoreMedsigproLoc* ps = psLoc;
    m_pTabs = new TovixTabWidget(this);
    // The same pattern holds for each sub-module: without its flag or its struct no page is made
    // and the member stays null, which buildOverview() takes as the sign that the block does not
    // exist.
    if (ps->bSigselEnabled && ps->psSigsel != nullptr)
    {
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigsel, {tr("Output")},
                                                          {tr("Medical Input")}, {tr("Output")});
        m_pTabs->addTab(m_pSigsel, tr("Signal selection"));
    }
    if (ps->bEqualizerEnabled && ps->psEqualizer != nullptr)
    {
        m_pEqualizer = new TabAlgstructCommonEqualizerFir(ps->psEqualizer, this, nullptr,
                                                          QStringLiteral("qrc:/res/gui_pc_common_equalizer_fir.html"));
        m_pTabs->addTab(m_pEqualizer, tr("Equalizer"));
    }
    if (ps->bSiganaEnabled && ps->psSigana != nullptr)
    {
        // The analysis sits behind the conversion in the diagram, hence the output rate here and
        // not the input rate.
        m_pSigana = new TabAlgoStructureTovixCommonFilterbank(ps->psSigana, ps->fSampleRateOut, this, nullptr);
        m_pTabs->addTab(m_pSigana, tr("Signal analysis"));
    }
    if (ps->bBpsrcEnabled && ps->psBpsrc != nullptr)
    {
        m_pBpsrc = new TabAlgoStructureTovixMedsigproLocBpsrc(ps->psBpsrc, this, nullptr);
        m_pTabs->addTab(m_pBpsrc, tr("Bandpass SRC"));
    }
    if (ps->bArraygeometryEnabled && ps->psArraygeometry != nullptr)
    {
        m_pArraygeometry = new TabAlgoStructureTovixMedsigproLocArraygeometry(ps->psArraygeometry, this, nullptr);
        m_pTabs->addTab(m_pArraygeometry, tr("Array geometry"));
    }
    if (ps->bPosestEnabled && ps->psPosest != nullptr)
    {
        m_pPosest = new TabAlgoStructureTovixMedsigproLocPosest(ps->psPosest, this, nullptr);
        m_pTabs->addTab(m_pPosest, tr("Position estimation"));
    }
    if (ps->bKalmanEnabled && ps->psKalman != nullptr)
    {
        m_pKalman = new TabAlgoStructureTovixMedsigproLocKalman(ps->psKalman, this, nullptr);
        m_pTabs->addTab(m_pKalman, tr("Kalman filter"));
    }
    // Has to come after all pages, since the diagram copies their pointers. It is then inserted in
    // front and selected explicitly, because the tab widget would otherwise stay on the page that
    // was added first.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Positions are in grid units: the blocks are one unit wide and start at x = 0, 2, 4, 6 and 8,
// leaving a unit between columns for the arrows. A block at y with height 1 has its middle at y +
// 0.5, where its connectors meet it.
void TabAlgoStructureTovixMedsigproLoc::buildOverview()
{
    tTovixAlgCoreMedsigproLoc* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 3, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    m_pOverview = o;
    locOverviewLabels(o, tr("Enh. medical"), tr("Enh. med."), tr("input signals"), tr("i. sig."), -1, 0.5);
    locOverviewLabels(o, tr("Excitation"), tr("Exc."), tr("input signals"), tr("i. sig."), -1, 2.5);
    struct Block
    {
        // The texts are only marked for translation in the table; tr() is applied in the loop
        // below.
        const char* pcWide;
        const char* pcNarrow;
        QWidget* pPage;
        // Points straight at the sub-module's switch, or is null for a box without one. The
        // address is formed only when the page exists, which implies that the struct pointer is
        // not null.
        T_BOOL* pbFlag;
        double x, y, h;
    };
    // The conversion runs whenever it exists and the geometry is read once at
    // init: their switches would change nothing, so their boxes stay off.
    const Block aBlocks[] = {
        {QT_TR_NOOP("Signal\n selection"), QT_TR_NOOP("sigsel"), m_pSigsel,
         m_pSigsel != nullptr ? &ps->psSigsel->bActive : nullptr, 0, 0, 1},
        {QT_TR_NOOP("Equalizer"), QT_TR_NOOP("Eq."), m_pEqualizer,
         m_pEqualizer != nullptr ? &ps->psEqualizer->bActive : nullptr, 2, 0, 1},
        {QT_TR_NOOP("Bandpass\n sample rate\n conversion"), QT_TR_NOOP("BP\n SRC."), m_pBpsrc, nullptr, 4, 0, 3},
        {QT_TR_NOOP("Array\n geometry"), QT_TR_NOOP("Array"), m_pArraygeometry, nullptr, 4, 4, 1},
        {QT_TR_NOOP("Position\n est."), QT_TR_NOOP("Posest."), m_pPosest,
         m_pPosest != nullptr ? &ps->psPosest->bActive : nullptr, 6, 0, 1},
        {QT_TR_NOOP("Signal\n analysis"), QT_TR_NOOP("Sigana"), m_pSigana,
         m_pSigana != nullptr ? &ps->psSigana->bActive : nullptr, 6, 2, 1},
        {QT_TR_NOOP("Kalman\n filter"), QT_TR_NOOP("Kalman"), m_pKalman,
         m_pKalman != nullptr ? &ps->psKalman->bActive : nullptr, 8, 0, 1},
    };
    for (const Block& b : aBlocks)
        locOverviewBlock(o, tr(b.pcWide), tr(b.pcNarrow), b.pPage != nullptr, b.pPage, b.pbFlag, b.x, b.y, 1, b.h);
    locOverviewLabels(o, tr("Raw estimated"), tr("Raw est."), tr("position and orientation"), tr("pos. & ori."), 7.5,
                      0.5);

    // Medical input through selection and equaliser into the conversion,
    // the excitation into the conversion.
    locOverviewArrow(o, -1, 0.5, 0, 0.5);
    locOverviewArrow(o, 1, 0.5, 2, 0.5);
    locOverviewArrow(o, 3, 0.5, 4, 0.5);
    locOverviewArrow(o, -1, 2.5, 4, 2.5);
    // The conversion into the position estimation and the analysis.
    locOverviewArrow(o, 5, 0.5, 6, 0.5);
    locOverviewArrow(o, 5, 2.5, 6, 2.5);
    // The array geometry up to the position estimation.
    locOverviewLine(o, 5, 4.5, 5.5, 4.5);
    // The line rises in the gap at x = 5.5 and crosses the analysis arrow at y = 2.5 on its way.
    // It enters the position estimation at 0.8, below the signal arrow at 0.5, so the two inputs
    // stay apart.
    locOverviewLine(o, 5.5, 0.8, 5.5, 4.5);
    locOverviewArrow(o, 5.5, 0.8, 6, 0.8);
    // The raw estimates through the Kalman filter to the output.
    locOverviewArrow(o, 7, 0.5, 8, 0.5);
    locOverviewArrow(o, 9, 0.5, 10, 0.5);
    // Both updates follow the last block and connector, so that they cover the whole diagram.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixMedsigproLoc::handleUpdateRequest(const QString& qModulePath)
{
    // No page of the localisation is refreshed from the processing side.
    (void)firstNameSection(qModulePath);
}
