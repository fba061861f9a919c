/*
 * Shows the noise generation of the sonar simulation: tabs for the enabled noise sources, the
 * spatial correlation and the synthesis filterbank, with a block diagram in front. The four source
 * pages share one base class and one struct type and differ in whether they carry a value line.
 * Pages draw their curves from the structs' arrays when built and do not follow later changes by
 * themselves, so changeShippingActivity and changeWindSpeed first set the value in the core and
 * then refresh the page.
 */
#include "gui/syssim/sonar/sonar_noise_tabs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>

#include <algorithm>

#include "app/widgets/overview_page.h"
#include "core/syssim/sonar/noise_gen.h"
#include "gui/common/filterbank.h"
#include "gui/syssim/overview_blocks.h"
#include "gui/syssim/sonar/sonar_page_frame.h"
#include "plotter/static_plot_vector.h"

namespace
{

const int kNoiseArrowRight = 6;
const int kNoiseArrowUp = 0;
const int kNoiseNoHead = 8;
// Divides the coherence argument x = 2 * pi * distance / wavelength, so that the axis can count in
// distance/wavelength.
const T_FLOAT kSonarTwoPi = 6.2831855f;

// The expanding spacer after the group boxes, then the content into the
// scroll area.
void sonarSpacerAtEnd(QHBoxLayout* pLayout, QScrollArea* pScroll, QWidget* pContent)
{
    pLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    sonarPageFrameDone(pScroll, pContent);
}

QString sonarOneDecimal(float fValue)
{
    return QStringLiteral("\t") + QString::number(fValue, 'f', 1);
}

}  // namespace

// ---------------------------------------------------------- source pages

TabAlgstructSyssimSonarNoiseSourcePage::TabAlgstructSyssimSonarNoiseSourcePage(
    tTovixAlgCoreSyssimSonarShippingNoise* psSource, const QString& qValueText, TovixWidget* pParentTovixWidget,
    QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_sonar_overview.html")),
      m_ps(psSource)
{
    // psSource must not be null. An empty qValueText leaves out the whole parameter box and
    // m_pValueLabel stays null, as on the thermal and turbulence pages.
    QHBoxLayout* pLayout = sonarPageFrame(this, &m_pScroll, &m_pContent);
    if (!qValueText.isEmpty())
    {
        QGroupBox* pMain = new QGroupBox(tr("Main parameters"), m_pContent);
        QGridLayout* g = new QGridLayout(pMain);
        g->addWidget(new QLabel(qValueText, pMain), 0, 0);
        // The constructor does not read the current activity or speed, so the dashes stay until
        // updateLabel is first called for this label.
        m_pValueLabel = new QLabel(QStringLiteral("\t---"), pMain);
        g->addWidget(m_pValueLabel, 0, 1);
        g->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding), 1, 0);
        pLayout->addWidget(pMain);
    }
    QGroupBox* pPlotBox = new QGroupBox(tr("Magnitude spectral density plot"), m_pContent);
    QGridLayout* pPlotGrid = new QGridLayout(pPlotBox);
    // 513 bins of 50 Hz give 25650 Hz. The iNumBins - 1 passed below, here 512, equals the number
    // of values left when updateMsdPlot starts at bin 1.
    const T_FLOAT fTop = static_cast<T_FLOAT>(m_ps->iNumBins) * m_ps->fFrequencyResolution;
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, fTop, std::max(1, m_ps->iNumBins - 1), 1, 0, false, true);
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pPlotGrid->addWidget(m_pPlot, 0, 0);
    pLayout->addWidget(pPlotBox);
    sonarSpacerAtEnd(pLayout, m_pScroll, m_pContent);
    updateMsdPlot();
}

// Hands the present density to the plot and sets the axes again. With one bin or none there is no
// value at index 1, so the curve is skipped while limits and labels are still set. 513 bins of 50
// Hz give an axis from 50 to 25650 Hz.
void TabAlgstructSyssimSonarNoiseSourcePage::updateMsdPlot()
{
    // From bin 1: the density has no meaning at 0 Hz.
    if (m_ps->iNumBins > 1)
        m_pPlot->showDataDB(0, m_ps->pfNoiseMsd + 1, nullptr, 0.0f, 1.0f, 0);
    m_pPlot->setXAxisScale(1, 0);
    m_pPlot->setXLimits(m_ps->fFrequencyResolution, static_cast<T_FLOAT>(m_ps->iNumBins) * m_ps->fFrequencyResolution);
    m_pPlot->setYLimits(-300.0f, 300.0f);
    m_pPlot->setYLabel(QStringLiteral("Msd [dB re µPa]"));
    m_pPlot->setXLabel(tr("Frequency [Hz]"));
}

void TabAlgstructSyssimSonarNoiseSourcePage::updateLabel(QLabel* qLabel, float fValue)
{
    qLabel->setText(sonarOneDecimal(fValue));
}

TabAlgstructSyssimSonarNoiseGenShippingnoise::TabAlgstructSyssimSonarNoiseGenShippingnoise(
    tTovixAlgCoreSyssimSonarShippingNoise* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgstructSyssimSonarNoiseSourcePage(ps, tr("Current shipping activity:"), pParentTovixWidget, pParent)
{
}

TabAlgstructSyssimSonarNoiseGenWindnoise::TabAlgstructSyssimSonarNoiseGenWindnoise(
    tTovixAlgCoreSyssimSonarShippingNoise* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgstructSyssimSonarNoiseSourcePage(ps, tr("Current wind speed:"), pParentTovixWidget, pParent)
{
}

// The empty value text gives this page just the plot, so there is no value label to write to.
TabAlgstructSyssimSonarNoiseGenThermalnoise::TabAlgstructSyssimSonarNoiseGenThermalnoise(
    tTovixAlgCoreSyssimSonarShippingNoise* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgstructSyssimSonarNoiseSourcePage(ps, QString(), pParentTovixWidget, pParent)
{
}

TabAlgstructSyssimSonarNoiseGenTurbulencenoise::TabAlgstructSyssimSonarNoiseGenTurbulencenoise(
    tTovixAlgCoreSyssimSonarShippingNoise* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgstructSyssimSonarNoiseSourcePage(ps, QString(), pParentTovixWidget, pParent)
{
}

// ---------------------------------------------------- spatial correlation

TabAlgstructSyssimSonarNoiseGenSpatialCorrelation::TabAlgstructSyssimSonarNoiseGenSpatialCorrelation(
    tTovixAlgCoreSyssimSonarSpatialCorrelation* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_sonar_overview.html")), m_ps(ps)
{
    QHBoxLayout* pLayout = sonarPageFrame(this, &m_pScroll, &m_pContent);
    QGroupBox* pChoice = new QGroupBox(tr("Spatial coherence"), m_pContent);
    QGridLayout* g = new QGridLayout(pChoice);
    // Sharing a parent makes the two buttons exclusive in Qt. Their states are set before the
    // connections below, so nothing is drawn yet and the constructor's last call draws the first
    // curve.
    m_pSinc = new QRadioButton(tr("Show sinc coherence"), pChoice);
    m_pSinc->setChecked(true);
    m_pBessel = new QRadioButton(tr("Show bessel coherence"), pChoice);
    m_pBessel->setChecked(false);
    g->addWidget(m_pSinc, 0, 1);
    g->addWidget(m_pBessel, 1, 1);
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding), 2, 0);
    pLayout->addWidget(pChoice);
    QGroupBox* pPlotBox = new QGroupBox(tr("Coherence"), m_pContent);
    QGridLayout* pPlotGrid = new QGridLayout(pPlotBox);
    // 200 bins with a step of 0.1 in x reach x = 20, which is 20 / 6.2831855 or about 3.18
    // wavelengths of distance.
    const T_FLOAT fTop = static_cast<T_FLOAT>(m_ps->iNumBins) * m_ps->fFrequencyResolution / kSonarTwoPi;
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, fTop, std::max(1, m_ps->iNumBins - 1), 1, 0, false, true);
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pPlotGrid->addWidget(m_pPlot, 0, 0);
    pLayout->addWidget(pPlotBox);
    sonarSpacerAtEnd(pLayout, m_pScroll, m_pContent);
    // A button also emits toggled when it loses its check, so a switch runs both handlers.
    // Choosing Bessel unchecks the sinc button first, which draws sinc once more; then the Bessel
    // button reports and draws its own curve, so the last drawing matches the choice.
    connect(m_pSinc, &QRadioButton::toggled, this, [this](bool) { updateSincCoherencePlot(); });
    connect(m_pBessel, &QRadioButton::toggled, this, [this](bool) { updateBesselCoherencePlot(); });
    updateSincCoherencePlot();
}

// Both curves use index 0 of the plot, so they share one place. The vertical range fits either
// shape: both are 1 at x = 0, sinc dips to about -0.22 and 2J1(x)/x to about -0.13.
void TabAlgstructSyssimSonarNoiseGenSpatialCorrelation::drawCoherence(T_FLOAT* pfCurve, const QString& qYLabel)
{
    m_pPlot->showDataLinear(0, pfCurve, nullptr, 0.0f, 1.0f, 0);
    m_pPlot->setXAxisScale(0, 0);
    m_pPlot->setXLimits(0.0f, static_cast<T_FLOAT>(m_ps->iNumBins) * m_ps->fFrequencyResolution / kSonarTwoPi);
    m_pPlot->setYLimits(-0.3f, 1.0f);
    m_pPlot->setYLabel(qYLabel);
    m_pPlot->setXLabel(QStringLiteral("[distance/wavelength]"));
}

void TabAlgstructSyssimSonarNoiseGenSpatialCorrelation::updateSincCoherencePlot()
{
    drawCoherence(m_ps->pfSincVector, QStringLiteral("sinc(x)"));
    // During a switch to Bessel this addresses the button just chosen. Qt does not uncheck the
    // only checked button of an exclusive group, so the choice stands.
    m_pBessel->setChecked(false);
}

void TabAlgstructSyssimSonarNoiseGenSpatialCorrelation::updateBesselCoherencePlot()
{
    drawCoherence(m_ps->pfBesselVector, QStringLiteral("2J1(x)/x"));
    m_pSinc->setChecked(false);
}

void TabAlgstructSyssimSonarNoiseGenSpatialCorrelation::updateLabel(QLabel* qLabel, float fValue)
{
    qLabel->setText(sonarOneDecimal(fValue));
}

// ------------------------------------------------------ noise generation

TabAlgstructSyssimSonarNoiseGen::TabAlgstructSyssimSonarNoiseGen(tTovixAlgCoreSyssimSonarNoiseGen* psNoiseGen,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_sonar_overview.html")),
      m_ps(psNoiseGen)
{
    m_pTabs = new TovixTabWidget(this);
    tTovixAlgCoreSyssimSonarNoiseGen* ps = m_ps;
    // A page needs both the enable flag and the struct; otherwise its pointer stays null, which
    // the change methods check. The flags are read once, so a source enabled later gets no tab
    // here.
    if (ps->bShippingnoiseEnabled && ps->psShippingnoise != nullptr)
    {
        m_pShipping = new TabAlgstructSyssimSonarNoiseGenShippingnoise(ps->psShippingnoise, this, nullptr);
        m_pTabs->addTab(m_pShipping, tr("Shipping noise"));
    }
    if (ps->bWindnoiseEnabled && ps->psWindnoise != nullptr)
    {
        m_pWind = new TabAlgstructSyssimSonarNoiseGenWindnoise(ps->psWindnoise, this, nullptr);
        m_pTabs->addTab(m_pWind, tr("Wind noise"));
    }
    if (ps->bTurbulencenoiseEnabled && ps->psTurbulencenoise != nullptr)
    {
        m_pTurbulence = new TabAlgstructSyssimSonarNoiseGenTurbulencenoise(ps->psTurbulencenoise, this, nullptr);
        m_pTabs->addTab(m_pTurbulence, tr("Turbulence noise"));
    }
    if (ps->bThermalnoiseEnabled && ps->psThermalnoise != nullptr)
    {
        m_pThermal = new TabAlgstructSyssimSonarNoiseGenThermalnoise(ps->psThermalnoise, this, nullptr);
        m_pTabs->addTab(m_pThermal, tr("Thermal noise"));
    }
    if (ps->bSpatialCorrelationEnabled && ps->psSpatialCorrelation != nullptr)
    {
        m_pCorrelation = new TabAlgstructSyssimSonarNoiseGenSpatialCorrelation(ps->psSpatialCorrelation, this, nullptr);
        m_pTabs->addTab(m_pCorrelation, tr("Spatial correlation"));
    }
    if (ps->psFbSyn != nullptr)
    {
        m_pFbSyn = new TabAlgoStructureTovixCommonFilterbank(ps->psFbSyn, ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pFbSyn, tr("Synth. filterbank"));
    }
    // The diagram takes the page pointers, so it can only be built once the tabs above exist.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgstructSyssimSonarNoiseGen::buildOverview()
{
    tTovixAlgCoreSyssimSonarNoiseGen* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 6, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // A source that is switched off gets a null switch pointer. The correlation has a different
    // struct type and therefore repeats the same choice inline.
    auto flag = [](T_BOOL bEnabled, tTovixAlgCoreSyssimSonarShippingNoise* p) {
        return bEnabled ? syssimSwitchOf(p) : nullptr;
    };
    addSyssimBlock(o, tr("Shipping \nnoise"), tr("Shipping \nnoise"), ps->bShippingnoiseEnabled != 0, m_pShipping, 2, 2,
                   1, flag(ps->bShippingnoiseEnabled, ps->psShippingnoise));
    addSyssimBlock(o, tr("Wind \nnoise"), tr("Wind \nnoise"), ps->bWindnoiseEnabled != 0, m_pWind, 2, 4, 1,
                   flag(ps->bWindnoiseEnabled, ps->psWindnoise));
    addSyssimBlock(o, tr("Turbulence \nnoise"), tr("Turbulence \nnoise"), ps->bTurbulencenoiseEnabled != 0,
                   m_pTurbulence, 2, 6, 1, flag(ps->bTurbulencenoiseEnabled, ps->psTurbulencenoise));
    addSyssimBlock(o, tr("Thermal \nnoise"), tr("Thermal \nnoise"), ps->bThermalnoiseEnabled != 0, m_pThermal, 2, 8, 1,
                   flag(ps->bThermalnoiseEnabled, ps->psThermalnoise));
    // Starting at row 0 with a height of 7, this block spans the source outputs at 2.5, 4.5 and
    // 6.5 but ends above the thermal one at 8.5, which is led past it.
    addSyssimBlock(o, tr("Spatial \ncorrelation"), tr("Spat. \ncorr."), ps->bSpatialCorrelationEnabled != 0,
                   m_pCorrelation, 4, 0, 7,
                   ps->bSpatialCorrelationEnabled ? syssimSwitchOf(ps->psSpatialCorrelation) : nullptr);
    o->addPushButton(o, tr("Synthesis \nfilterbank"), tr("Synth. \nfilterb."), true, m_pFbSyn, 6, 0, 0, 0, 1, 1);

    const int iTop = Qt::AlignTop | Qt::AlignLeft, iBottom = Qt::AlignBottom | Qt::AlignLeft;
    const int iTopRight = Qt::AlignTop | Qt::AlignRight, iBottomRight = Qt::AlignBottom | Qt::AlignRight;
    o->addLabel(tr("Environmental"), tr("Env."), iTop, -1, 8.5, 0, 0);
    o->addLabel(tr("parameters"), tr("params"), iBottom, -1, 8.5, 0, 0);
    o->addLabel(tr("System"), tr("Sys."), iTop, -1, 0.5, 0, 0);
    o->addLabel(tr("parameters"), tr("params"), iBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Noise"), tr("Noise"), iTopRight, 10, 0.5, -20, 0);
    o->addLabel(tr("signals"), tr("signals"), iBottomRight, 10, 0.5, -20, 0);
    // The first member is 1 for vertical lines and 0 for horizontal ones; the last four are start
    // and end as x and y. The vertical at 0.5 spreads the environmental input to the shipping,
    // wind and turbulence blocks. Thermal noise runs along 8.5 to x = 5.5 and up to 0.5, where it
    // meets the correlation output. Block positions and these numbers must change together.
    const SyssimLine lines[] = {
        {0, kNoiseArrowRight, -1, 0.5, 4, 0.5}, {1, kNoiseNoHead, 0.5, 2.5, 0.5, 8.5},  {0, kNoiseArrowRight, 0.5, 2.5, 2, 2.5},
        {0, kNoiseArrowRight, 0.5, 4.5, 2, 4.5}, {0, kNoiseArrowRight, 0.5, 6.5, 2, 6.5}, {0, kNoiseArrowRight, -1, 8.5, 2, 8.5},
        {0, kNoiseArrowRight, 3, 2.5, 4, 2.5},  {0, kNoiseArrowRight, 3, 4.5, 4, 4.5},   {0, kNoiseArrowRight, 3, 6.5, 4, 6.5},
        {0, kNoiseNoHead, 3, 8.5, 5.5, 8.5},    {1, kNoiseArrowUp, 5.5, 8.5, 5.5, 0.5},  {0, kNoiseArrowRight, 5, 0.5, 6, 0.5},
        {0, kNoiseArrowRight, 7, 0.5, 10, 0.5},
    };
    addSyssimLines(o, lines);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// The setter comes first because updateMsdPlot shows the array as it stands when called. It also
// runs when there is no shipping page; only the redraw and the label depend on m_pShipping.
void TabAlgstructSyssimSonarNoiseGen::changeShippingActivity(float fShippingActivity)
{
    TovixAlgCoreSyssimSonarShippingNoiseSetActivity(m_ps->psShippingnoise, fShippingActivity);
    if (m_pShipping != nullptr)
    {
        m_pShipping->updateMsdPlot();
        m_pShipping->updateLabel(m_pShipping->valueLabel(), fShippingActivity);
    }
}

// Works like changeShippingActivity for the wind source. Writing the label relies on the wind page
// passing a value text to its base; without one the label would be null.
void TabAlgstructSyssimSonarNoiseGen::changeWindSpeed(float fWindspeed)
{
    TovixAlgCoreSyssimSonarWindNoiseSetSpeed(m_ps->psWindnoise, fWindspeed);
    if (m_pWind != nullptr)
    {
        m_pWind->updateMsdPlot();
        m_pWind->updateLabel(m_pWind->valueLabel(), fWindspeed);
    }
}
