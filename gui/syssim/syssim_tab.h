#ifndef TOVIX_GUI_SYSSIM_SYSSIM_TAB_H
#define TOVIX_GUI_SYSSIM_SYSSIM_TAB_H
// Family tab of the system simulation: the block diagram ("Main") of the
// acoustic, medical and sonar paths, whose blocks open the pages of the
// children that exist and whose "On" boxes switch them while the system
// runs, and one page per child.  Refresh paths below "Syssim" go to the
// child page their first section names.  The medical simulation's page is
// built by a factory installed with setChildFactory (until then a page
// without controls); the acoustic simulations' pages are
// TabAlgstructSyssimAcoustic and the sonar simulation's TabAlgstructSyssimSonar
// unless a factory replaces them.  GUI thread;
// the module must outlive the tab.

#include <QString>

#include <functional>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreSyssim;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixCommonWavreader;
class TovixTabWidget;

class TabAlgstructSyssim : public TovixWidget
{
    Q_OBJECT
public:
    enum Child
    {
        ChildSimMic,
        ChildSimHp,
        ChildSimMedical,
        ChildSimSonar,
        ChildCount
    };
    // Builds a child's page on its module struct with the tab as its owner;
    // an empty function (or a null result) gives a page without controls.
    // A page may offer the slots handleUpdateRequest(QString),
    // startProcessing() and stopProcessing().
    using ChildFactory = std::function<QWidget*(void* pvModule, TovixWidget* pOwner)>;
    static void setChildFactory(Child eChild, ChildFactory factory);

    // Builds the pages at once, or, when the layout settings defer page
    // building, on the first resize (the page is about to be shown).
    TabAlgstructSyssim(tTovixAlgCoreSyssim* psSyssim, TovixWidget* pParentTovixWidget, QWidget* pParent);
    bool isBuilt() const { return m_bBuilt; }

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    QWidget* childPage(Child eChild) const { return m_apChildren[eChild]; }
    TabAlgoStructureTovixCommonWavreader* localSourcePage() const { return m_pWavreader; }

public slots:
    // qPath: the module path after "Syssim"; nothing before the pages exist
    // (they read their modules when they are built).
    void handleUpdateRequest(const QString& qPath);
    // Real-time processing starts / stops: the file loading of the local
    // source and of the children's pages is closed / opened.
    void startProcessing();
    void stopProcessing();

signals:
    // Asks the main window for its "Main" page.
    void switchToTabMainProcessing();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void buildTabs();
    void buildOverview();

    bool m_bBuilt = false;
    bool m_bProcessing = false;  // real-time processing runs (for pages built later)

    tTovixAlgCoreSyssim* m_psSyssim;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonWavreader* m_pWavreader = nullptr;
    QWidget* m_pEqualizer = nullptr;
    QWidget* m_apChildren[ChildCount] = {};
    TabAlgoStructureTovixCommonSigsel* m_pSigselStdAuxLspIn = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselExtLspIn = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselMicOut = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselHpOut = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselMedOut = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselMedIn = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselProjOut = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselHydIn = nullptr;
    QWidget* m_pSrcMedical = nullptr;
    QWidget* m_pSrcSonar = nullptr;
};

#endif
