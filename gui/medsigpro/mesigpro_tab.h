#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_TAB_H
// Tab of the ME signal processing chain ("ME signal processing" in the
// medical signal enhancement): a page per enabled sub-module and, as
// "Main", the chain's block diagram, where the sample-rate conversion takes
// a pre-processing's place when that one is off.  Refresh requests behind
// the chain's key go to the system analysis, the generator, the control,
// the ME pre-processing or the signal analysis; others are dropped.

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSiggen;
class TabAlgoStructureTovixMedsigproMesigproControl;
class TabAlgoStructureTovixMedsigproMesigproPrepro;
class TabAlgoStructureTovixMedsigproMesigproSigana;
class TabAlgoStructureTovixMedsigproMesigproSysana;
struct tTovixAlgCoreMedsigproMesigpro;

class TabAlgoStructureTovixMedsigproMesigpro : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigpro(tTovixAlgCoreMedsigproMesigpro* psMesigpro,
                                           TovixWidget* pParentTovixWidget, QWidget* pParent);

    // qModulePath: the path after the chain's key "Mesigpro".
    Q_INVOKABLE void handleUpdateRequest(const QString& qModulePath);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    // The page under its tab text, null when not built.
    QWidget* page(const QString& qTitle) const;
    TabAlgoStructureTovixMedsigproMesigproSysana* sysanaPage() const { return m_pSysana; }
    TabAlgoStructureTovixMedsigproMesigproSigana* siganaPage() const { return m_pSigana; }
    TabAlgoStructureTovixMedsigproMesigproPrepro* mePreproPage() const { return m_pMePrepro; }
    TabAlgoStructureTovixMedsigproMesigproPrepro* sppPreproPage() const { return m_pSppPrepro; }
    TabAlgoStructureTovixCommonSiggen* siggenPage() const { return m_pSiggen; }
    TabAlgoStructureTovixMedsigproMesigproControl* controlPage() const { return m_pControl; }

private:
    void buildOverview();

    tTovixAlgCoreMedsigproMesigpro* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    QWidget* m_pInputspec = nullptr;
    TabAlgoStructureTovixMedsigproMesigproPrepro* m_pMePrepro = nullptr;
    TabAlgoStructureTovixMedsigproMesigproPrepro* m_pSppPrepro = nullptr;
    QWidget* m_pSrc = nullptr;
    QWidget* m_pSigpro = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pSiggen = nullptr;
    QWidget* m_pPostpro = nullptr;
    TabAlgoStructureTovixMedsigproMesigproSysana* m_pSysana = nullptr;
    TabAlgoStructureTovixMedsigproMesigproControl* m_pControl = nullptr;
    TabAlgoStructureTovixMedsigproMesigproSigana* m_pSigana = nullptr;
};

#endif
