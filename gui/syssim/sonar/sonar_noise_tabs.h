#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_NOISE_TABS_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_NOISE_TABS_H
// Pages of the sonar simulation's noise generation: its block diagram
// ("Main") with the "On" boxes of the sources and the spatial correlation,
// one page per source showing its magnitude spectral density, the spatial
// correlation's coherence curves and the synthesis filterbank.  A change of
// the environment's shipping activity or wind speed recomputes that
// source's density here, on the GUI thread, and hands it to the processing
// thread at its next frame boundary (the source's frame swap).  GUI thread;
// the module must outlive the pages.
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSyssimSonarNoiseGen;
struct tTovixAlgCoreSyssimSonarShippingNoise;
struct tTovixAlgCoreSyssimSonarSpatialCorrelation;
class QLabel;
class QRadioButton;
class QScrollArea;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonFilterbank;
class TovixStaticPlotVector;
class TovixTabWidget;

// What the four source pages share: the density plot (bin 1 upwards, in dB
// over a logarithmic frequency axis) and, for shipping and wind, the label
// of the value the density was last computed for.
class TabAlgstructSyssimSonarNoiseSourcePage : public TovixWidget
{
    Q_OBJECT
public:
    TovixStaticPlotVector* plot() const { return m_pPlot; }
    QLabel* valueLabel() const { return m_pValueLabel; }

signals:
    void switchToTabMainProcessing();

public slots:
    void updateMsdPlot();
    // A tab character and the value with one decimal.
    void updateLabel(QLabel* qLabel, float fValue);

protected:
    // qValueText: the caption of the value row, empty for none.
    TabAlgstructSyssimSonarNoiseSourcePage(tTovixAlgCoreSyssimSonarShippingNoise* psSource, const QString& qValueText,
                                           TovixWidget* pParentTovixWidget, QWidget* pParent);

private:
    tTovixAlgCoreSyssimSonarShippingNoise* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
    QLabel* m_pValueLabel = nullptr;
};

class TabAlgstructSyssimSonarNoiseGenShippingnoise : public TabAlgstructSyssimSonarNoiseSourcePage
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarNoiseGenShippingnoise(tTovixAlgCoreSyssimSonarShippingNoise* ps,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgstructSyssimSonarNoiseGenWindnoise : public TabAlgstructSyssimSonarNoiseSourcePage
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarNoiseGenWindnoise(tTovixAlgCoreSyssimSonarShippingNoise* ps, TovixWidget* pParentTovixWidget,
                                             QWidget* pParent);
};

class TabAlgstructSyssimSonarNoiseGenThermalnoise : public TabAlgstructSyssimSonarNoiseSourcePage
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarNoiseGenThermalnoise(tTovixAlgCoreSyssimSonarShippingNoise* ps,
                                                TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgstructSyssimSonarNoiseGenTurbulencenoise : public TabAlgstructSyssimSonarNoiseSourcePage
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarNoiseGenTurbulencenoise(tTovixAlgCoreSyssimSonarShippingNoise* ps,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgstructSyssimSonarNoiseGenSpatialCorrelation : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarNoiseGenSpatialCorrelation(tTovixAlgCoreSyssimSonarSpatialCorrelation* ps,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixStaticPlotVector* plot() const { return m_pPlot; }
    QRadioButton* sincButton() const { return m_pSinc; }
    QRadioButton* besselButton() const { return m_pBessel; }

signals:
    void switchToTabMainProcessing();

public slots:
    void updateSincCoherencePlot();
    void updateBesselCoherencePlot();
    void updateLabel(QLabel* qLabel, float fValue);

private:
    void drawCoherence(T_FLOAT* pfCurve, const QString& qYLabel);

    tTovixAlgCoreSyssimSonarSpatialCorrelation* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
    QRadioButton* m_pSinc = nullptr;
    QRadioButton* m_pBessel = nullptr;
};

class TabAlgstructSyssimSonarNoiseGen : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarNoiseGen(tTovixAlgCoreSyssimSonarNoiseGen* psNoiseGen, TovixWidget* pParentTovixWidget,
                                    QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgstructSyssimSonarNoiseGenShippingnoise* shippingTab() const { return m_pShipping; }
    TabAlgstructSyssimSonarNoiseGenWindnoise* windTab() const { return m_pWind; }
    TabAlgstructSyssimSonarNoiseGenSpatialCorrelation* correlationTab() const { return m_pCorrelation; }

signals:
    void switchToTabMainProcessing();

public slots:
    void changeShippingActivity(float fShippingActivity);
    void changeWindSpeed(float fWindspeed);

private:
    void buildOverview();

    tTovixAlgCoreSyssimSonarNoiseGen* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgstructSyssimSonarNoiseGenShippingnoise* m_pShipping = nullptr;
    TabAlgstructSyssimSonarNoiseGenThermalnoise* m_pThermal = nullptr;
    TabAlgstructSyssimSonarNoiseGenTurbulencenoise* m_pTurbulence = nullptr;
    TabAlgstructSyssimSonarNoiseGenWindnoise* m_pWind = nullptr;
    TabAlgstructSyssimSonarNoiseGenSpatialCorrelation* m_pCorrelation = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFbSyn = nullptr;
};

#endif
