#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_LOGO_TAB_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_LOGO_TAB_H
// The logopedic module's tab: the routing as a block diagram "Main" (the
// four signal selections, the five rate converters with their conversion
// switches, the Parkinson top) and a page for each selection and for the
// Parkinson tab.  Refresh paths whose first section is "Parksigpro" go on
// to the Parkinson tab; the main window's processing start and stop reach
// it too.  The converters have no page of their own: their blocks carry the
// conversion switch only.  GUI thread; the structs must outlive the tab.
#include <QString>

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixLogoPark;
struct tTovixAlgCoreLogo;

class TabAlgoStructureTovixLogo : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogo(tTovixAlgCoreLogo* ps, TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixLogoPark* parkinsonPage() const { return m_pPark; }

public slots:
    void switchToTabParksigpro();
    void handleUpdateRequest(const QString& qModulePath);
    void startProcessing();
    void stopProcessing();

private:
    void buildOverview();

    tTovixAlgCoreLogo* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixLogoPark* m_pPark = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselMicIn = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselMedIn = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselLspOut = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselMedOut = nullptr;
};

#endif
