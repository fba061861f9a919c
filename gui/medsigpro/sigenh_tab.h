#ifndef TOVIX_GUI_MEDSIGPRO_SIGENH_TAB_H
#define TOVIX_GUI_MEDSIGPRO_SIGENH_TAB_H
// "Signal enhancement" sub-tab of the medical tab: the two selections, the
// ME chain's tab, the OPM enhancement's tab and the block diagram "Main".
// Refresh paths below "Sigenh" whose first section is "Mesigpro" go to the
// chain's tab (its handleUpdateRequest(QString) slot) without it; other
// paths are dropped.
//
// The ME chain's tab is built as its sub-tab, or by the factory a test
// installs; a factory that gives none leaves a plain page saying that its
// pages are not available.  GUI thread; the structs must
// outlive the tab.

#include <QString>

#include <functional>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreMedsigproSigenh;
struct tTovixAlgCoreMedsigproMesigpro;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixOpmenhancement;

class TabAlgoStructureTovixSigenh : public TovixWidget
{
    Q_OBJECT
public:
    // The chain's tab on its struct with this tab as its owner.
    using MesigproTabFactory =
        std::function<QWidget*(tTovixAlgCoreMedsigproMesigpro* psMesigpro, TovixWidget* pOwner)>;
    static void setMesigproTabFactory(MesigproTabFactory factory);

    TabAlgoStructureTovixSigenh(tTovixAlgCoreMedsigproSigenh* psSigenh, TovixWidget* pParentTovixWidget,
                                QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    QWidget* mesigproPage() const { return m_pMesigpro; }
    TabAlgoStructureTovixOpmenhancement* opmenhancementPage() const { return m_pOpm; }
    TabAlgoStructureTovixCommonSigsel* inputSelectionPage() const { return m_pSigselIn; }
    TabAlgoStructureTovixCommonSigsel* outputSelectionPage() const { return m_pSigselOut; }

public slots:
    // qModulePath: the path after "Sigenh" ("Mesigpro.Prepro.<key>").
    void handleUpdateRequest(const QString& qModulePath);

private:
    void buildOverview();

    tTovixAlgCoreMedsigproSigenh* m_psSigenh;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    QWidget* m_pMesigpro = nullptr;
    TabAlgoStructureTovixOpmenhancement* m_pOpm = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselIn = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselOut = nullptr;
};

#endif
