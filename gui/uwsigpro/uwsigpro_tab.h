#ifndef TOVIX_GUI_UWSIGPRO_UWSIGPRO_TAB_H
#define TOVIX_GUI_UWSIGPRO_UWSIGPRO_TAB_H
// The underwater signal processing tab ("Underwater signal processing" of
// the main window): the family's block diagram ("Main") and one sub-tab per
// module the family made: ping reader, GPS, the three chains' selections
// and conversions, the sonar and the underwater communication.  Refresh
// paths below "Uwsigpro" whose first section is "Sonar" go to the sonar
// tab, "Pelmaron" to the ping reader's tab; the processing hooks go to the
// sonar and the communication tabs.  The underwater communication's tab
// comes from a factory its own folder sets.  Which sub-tabs exist is fixed
// at construction.  GUI thread; the family must outlive the tab.

#include <QString>

#include <functional>

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgStructPelmaron;
class TabAlgStructTovixSonar;
class TabAlgStructTovixUwsigproGps;
class TabAlgStructTovixUwsigproSigSel;
class TabAlgStructTovixUwsigproSigSelHyd;
class TabAlgStructTovixUwsigproSigSelMic;
class TabAlgStructTovixUwsigproSrc;
class TabAlgStructTovixUwsigproSrcHyd;
class TabAlgStructTovixUwsigproSrcMic;
class TovixTabWidget;
struct tTovixAlgCoreUwsigpro;

class TabAlgStructTovixUwsigpro : public TovixWidget
{
    Q_OBJECT
public:
    // The underwater communication's tab on the family with this tab as its
    // owner (its slots startProcessing() and stopProcessing() are called
    // when it has them); without a factory the communication has no tab.
    using CommunicationFactory = std::function<QWidget*(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pOwner)>;
    static void setCommunicationFactory(CommunicationFactory factory);

    TabAlgStructTovixUwsigpro(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                              QWidget* pParent = nullptr);

    TovixTabWidget* tabs() const { return qTabWidget; }
    TabAlgoStructureCommonOverviewGui* mainPage() const { return qOverview; }
    TabAlgStructPelmaron* pelmaronTab() const { return qTabPelmaron; }
    TabAlgStructTovixUwsigproGps* gpsTab() const { return qTabGps; }
    TabAlgStructTovixSonar* sonarTab() const { return qTabSonar; }
    QWidget* communicationTab() const { return qTabUnderwaterCommunication; }

public slots:
    // qModulePath: the path below "Uwsigpro".
    void handleUpdateRequest(const QString& qModulePath);
    void startProcessing();
    void stopProcessing();

private:
    void buildOverview();

    bool bConstructed = false;
    tTovixAlgCoreUwsigpro* psUwsigpro;  // not owned
    TabAlgoStructureCommonOverviewGui* qOverview = nullptr;
    TovixTabWidget* qTabWidget = nullptr;
    TabAlgStructPelmaron* qTabPelmaron = nullptr;
    TabAlgStructTovixUwsigproGps* qTabGps = nullptr;
    TabAlgStructTovixUwsigproSigSel* qTabSigSel = nullptr;
    TabAlgStructTovixUwsigproSigSelHyd* qTabSigSelHyd = nullptr;
    TabAlgStructTovixUwsigproSigSelMic* qTabSigSelMic = nullptr;
    TabAlgStructTovixUwsigproSrc* qTabSrc = nullptr;
    TabAlgStructTovixUwsigproSrcHyd* qTabSrcHyd = nullptr;
    TabAlgStructTovixUwsigproSrcMic* qTabSrcMic = nullptr;
    TabAlgStructTovixSonar* qTabSonar = nullptr;
    QWidget* qTabUnderwaterCommunication = nullptr;
};

#endif
