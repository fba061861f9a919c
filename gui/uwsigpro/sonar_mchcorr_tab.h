#ifndef TOVIX_GUI_UWSIGPRO_SONAR_MCHCORR_TAB_H
#define TOVIX_GUI_UWSIGPRO_SONAR_MCHCORR_TAB_H
// "Multichannel correlation" page of the sonar tab: a block diagram
// ("Main"), the interpolation page, where the Doppler grid is edited as
// radial speeds (each stored as its Doppler factor, the value the
// interpolation uses from its next frame), and the correlation page, which
// only shows the correlator's band and signal counts as they were at
// construction.  GUI thread; a factor is one shared float of the spread
// table.

#include <QDoubleSpinBox>
#include <vector>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"
#include "gui/uwsigpro/sonar_tab_support.h"

class QLabel;
struct tTovixAlgCoreCommonInterpolation;
struct tTovixAlgCoreSonar;
struct tTovixAlgCoreUwsigpro;

// A double spin box that reports its value with its own index.
class ownQDoubleSpinbox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit ownQDoubleSpinbox(QWidget* pParent = nullptr);
    int iID = 0;

signals:
    void valueChangedID(T_DOUBLE dValue, T_INT iID);

private slots:
    void emitValueChangedID(double dValue);
};

class TabAlgStructTovixSonarMultichannelCorrInterpolation : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgStructTovixSonarMultichannelCorrInterpolation(tTovixAlgCoreCommonInterpolation* psInterpolation,
                                                        tTovixAlgCoreSonar* psSonar, TovixWidget* pParentTovixWidget,
                                                        QWidget* pParent);

    // Every stored factor shown as its speed (writes nothing).
    void updateSpreadSpinBoxes();
    const std::vector<ownQDoubleSpinbox*>& spreadBoxes() const { return pqSpreadBoxes; }
    const std::vector<QLabel*>& infoValues() const { return pqInfoValues; }

private slots:
    void setSpreadfactor(T_DOUBLE fSpeed, T_INT iID);

private:
    tTovixAlgCoreCommonInterpolation* psInterpolation;  // not owned
    tTovixAlgCoreSonar* psSonar;                        // not owned
    bool bConstructed = false;
    std::vector<ownQDoubleSpinbox*> pqSpreadBoxes;  // children of the page
    std::vector<QLabel*> pqInfoValues;
};

class TabAlgStructTovixSonarMultichannelCorrCorrelation : public TovixWidget
{
public:
    TabAlgStructTovixSonarMultichannelCorrCorrelation(tTovixAlgCoreUwsigpro* psUwsigpro,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);
    const std::vector<QLabel*>& infoValues() const { return pqInfoValues; }

private:
    bool bConstructed = false;
    std::vector<QLabel*> pqInfoValues;
};

class TabAlgStructTovixSonarMultichannelCorr : public TovixSonarStagePage
{
public:
    // psUwsigpro's sonar and its multichannel correlation must exist and
    // outlive the page.
    TabAlgStructTovixSonarMultichannelCorr(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent);

    // Null when not built.
    TabAlgStructTovixSonarMultichannelCorrInterpolation* interpolationTab() const { return qInterpolation; }
    TabAlgStructTovixSonarMultichannelCorrCorrelation* correlationTab() const { return qCorrelation; }

private:
    void buildMainPage();

    TabAlgStructTovixSonarMultichannelCorrInterpolation* qInterpolation = nullptr;
    TabAlgStructTovixSonarMultichannelCorrCorrelation* qCorrelation = nullptr;
};

#endif
