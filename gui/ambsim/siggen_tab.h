#ifndef TOVIX_GUI_AMBSIM_SIGGEN_TAB_H
#define TOVIX_GUI_AMBSIM_SIGGEN_TAB_H
// Page "Signal analysis and generation" of the ambience simulation: the
// block diagram (noise generation, gain adjustment and signal selection
// between the loudspeaker and reference spectra) and the sub-pages of the
// parts that exist.  The noise and gain pages hold no controls.  GUI
// thread; the records must outlive the pages.

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreAmbsimSiggen;
struct tTovixAlgCoreAmbsimSiggenNoisegen;
struct tTovixAlgCoreAmbsimSiggenSubgain;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSigsel;

class TabAlgstructAmbsimSiggenNoisegen : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimSiggenNoisegen(tTovixAlgCoreAmbsimSiggenNoisegen* psNoisegen, TovixWidget* pParentTovixWidget,
                                     QWidget* pParent);

private:
    tTovixAlgCoreAmbsimSiggenNoisegen* m_psNoisegen;  // not owned
};

class TabAlgstructAmbsimSiggenSubgain : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimSiggenSubgain(tTovixAlgCoreAmbsimSiggenSubgain* psSubgain, TovixWidget* pParentTovixWidget,
                                    QWidget* pParent);

signals:
    // Nothing emits it: the page has no controls.
    void requestUpdateSignal();

private:
    tTovixAlgCoreAmbsimSiggenSubgain* m_psSubgain;  // not owned
};

class TabAlgstructAmbsimSiggen : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimSiggen(tTovixAlgCoreAmbsimSiggen* psSiggen, TovixWidget* pParentTovixWidget, QWidget* pParent);

    void handleUpdateRequest(const QString& qPath);
    void syncSubPages();

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgstructAmbsimSiggenNoisegen* noisegenPage() const { return m_pNoisegen; }
    TabAlgstructAmbsimSiggenSubgain* subgainPage() const { return m_pSubgain; }
    TabAlgoStructureTovixCommonSigsel* sigselPage() const { return m_pSigsel; }

private:
    void buildOverview();

    tTovixAlgCoreAmbsimSiggen* m_psSiggen;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgstructAmbsimSiggenNoisegen* m_pNoisegen = nullptr;
    TabAlgstructAmbsimSiggenSubgain* m_pSubgain = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
};

#endif
