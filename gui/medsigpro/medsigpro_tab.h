#ifndef TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_TAB_H
// The main window's "Medical signal processing" tab: one sub-tab per
// enabled child in a fixed order (signal enhancement, cardiology,
// neurology, logopedics, generator, excitation selection, localisation,
// equaliser, medical and loudspeaker selections) behind the block diagram
// "Main".  Refresh paths below "Medsigpro" go to the sub-tab named by their
// first section ("Logo", "Sigenh", "Card", "Loc") without it; others are
// dropped.  Processing start and stop reach the logopedic tab.
//
// The logopedic and neurologic tabs live in other libraries and are built
// through the factories they install (none installed: a plain page saying
// so).  GUI thread; the structs must outlive the tab.

#include <QString>

#include <functional>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreMedsigpro;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCardio;
class TabAlgoStructureTovixCommonSiggen;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixMedsigproLoc;
class TabAlgoStructureTovixSigenh;
class TabAlgstructCommonEqualizerFir;

// A page with one line of text, standing in for pages another library
// provides.
class TabAlgoStructureTovixMedsigproPlaceholder : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproPlaceholder(const QString& qText, TovixWidget* pParentTovixWidget);
};

class TabAlgoStructureTovixMedsigpro : public TovixWidget
{
    Q_OBJECT
public:
    enum class Child
    {
        Logo,
        Neuro
    };
    // Builds the child's tab on its struct with this tab as its owner.
    using ChildFactory = std::function<QWidget*(void* pvChild, TovixWidget* pOwner)>;
    static void setChildFactory(Child eChild, ChildFactory factory);

    TabAlgoStructureTovixMedsigpro(tTovixAlgCoreMedsigpro* psMedsigpro, TovixWidget* pParentTovixWidget,
                                   QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSigenh* sigenhPage() const { return m_pSigenh; }
    TabAlgoStructureTovixCardio* cardioPage() const { return m_pCardio; }
    TabAlgoStructureTovixMedsigproLoc* locPage() const { return m_pLoc; }
    QWidget* logoPage() const { return m_pLogo; }
    QWidget* neuroPage() const { return m_pNeuro; }

public slots:
    // qModulePath: the path after "Algcore.Medsigpro".
    void handleUpdateRequest(const QString& qModulePath);
    void startProcessing();
    void stopProcessing();

private:
    void buildOverview();
    QWidget* buildChild(Child eChild, void* pvChild, const QString& qName);

    tTovixAlgCoreMedsigpro* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixSigenh* m_pSigenh = nullptr;
    TabAlgoStructureTovixCardio* m_pCardio = nullptr;
    QWidget* m_pNeuro = nullptr;
    QWidget* m_pLogo = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pSiggen = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselExcOut = nullptr;
    TabAlgoStructureTovixMedsigproLoc* m_pLoc = nullptr;
    TabAlgstructCommonEqualizerFir* m_pEq = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselMedOut = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselLspOut = nullptr;
};

#endif
