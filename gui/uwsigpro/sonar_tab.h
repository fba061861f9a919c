#ifndef TOVIX_GUI_UWSIGPRO_SONAR_TAB_H
#define TOVIX_GUI_UWSIGPRO_SONAR_TAB_H
// The sonar tab ("SONAR" of the underwater tab): the chain's block diagram
// ("Main") and one page per stage the sonar made, in the order
// pre-processing, receive beamformer, multichannel correlation, signal
// generation, detection, tracking, main control unit, output
// normalisation.  It passes refresh requests ("MctrlUnit...",
// "Tracking..."), the processing hooks and the operator window's
// connection down to its pages, and keeps the sonar's pTabSonar pointing at
// itself while it lives.  Which pages exist is fixed at construction.  GUI
// thread; the sonar must outlive the tab.

#include <QString>

#include <vector>

#include "app/widgets/tovix_widget.h"

class QWidget;
class TabAlgoStructureCommonOverviewGui;
class TabAlgStructTovixSonarDetection;
class TabAlgStructTovixSonarMainCtrl;
class TabAlgStructTovixSonarMultichannelCorr;
class TabAlgStructTovixSonarNormout;
class TabAlgStructTovixSonarPreproc;
class TabAlgStructTovixSonarReceiveBf;
class TabAlgStructTovixSonarSiggen;
class TabAlgStructTovixSonarTracking;
class TovixSonarStagePage;
class TovixTabWidget;
struct tTovixAlgCoreUwsigpro;

class TabAlgStructTovixSonar : public TovixWidget
{
    Q_OBJECT
public:
    // psUwsigpro's sonar must exist.
    TabAlgStructTovixSonar(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                           QWidget* pParent = nullptr);
    ~TabAlgStructTovixSonar() override;

    // qModulePath: the path below "Sonar".
    void handleUpdateRequest(const QString& qModulePath);
    void startProcessing();
    void stopProcessing();
    // The sonar operator window (through the sonar's pTabSonar).
    Q_INVOKABLE void connectExoSonarOperator(QWidget* pWindow);
    Q_INVOKABLE void disconnectExoSonarOperator();

    TovixTabWidget* tabs() const { return qTabWidget; }
    TabAlgoStructureCommonOverviewGui* mainPage() const { return qOverview; }
    TabAlgStructTovixSonarPreproc* preprocTab() const { return qTabPreproc; }
    TabAlgStructTovixSonarReceiveBf* receiveBfTab() const { return qTabReceiveBf; }
    TabAlgStructTovixSonarMultichannelCorr* multichannelCorrTab() const { return qTabMultichannelCorr; }
    TabAlgStructTovixSonarSiggen* siggenTab() const { return qTabSiggen; }
    TabAlgStructTovixSonarDetection* detectionTab() const { return qTabDetection; }
    TabAlgStructTovixSonarTracking* trackingTab() const { return qTabTracking; }
    TabAlgStructTovixSonarMainCtrl* mainCtrlTab() const { return qTabMainCtrl; }
    TabAlgStructTovixSonarNormout* normoutTab() const { return qTabNormout; }

private:
    void buildOverview();
    // The pages the processing hooks and the operator window's calls go to.
    std::vector<TovixSonarStagePage*> hookPages() const;
    std::vector<TovixSonarStagePage*> operatorPages() const;

    bool bConstructed = false;
    tTovixAlgCoreUwsigpro* psUwsigpro;  // not owned
    TabAlgoStructureCommonOverviewGui* qOverview = nullptr;
    TovixTabWidget* qTabWidget = nullptr;
    TabAlgStructTovixSonarMultichannelCorr* qTabMultichannelCorr = nullptr;
    TabAlgStructTovixSonarReceiveBf* qTabReceiveBf = nullptr;
    TabAlgStructTovixSonarPreproc* qTabPreproc = nullptr;
    TabAlgStructTovixSonarSiggen* qTabSiggen = nullptr;
    TabAlgStructTovixSonarMainCtrl* qTabMainCtrl = nullptr;
    TabAlgStructTovixSonarNormout* qTabNormout = nullptr;
    TabAlgStructTovixSonarTracking* qTabTracking = nullptr;
    TabAlgStructTovixSonarDetection* qTabDetection = nullptr;
};

#endif
