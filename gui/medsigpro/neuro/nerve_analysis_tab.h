#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_NERVE_ANALYSIS_TAB_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_NERVE_ANALYSIS_TAB_H
// Tabs of the nerve analysis: the block diagram "Main" with a page per child
// that exists when the tab is built, the children's pages and the output
// page with the conduction speed and the number of averages.  The "On"
// boxes beside the blocks write the child's bActive as a relaxed atomic
// store, read by the processing once per frame; a box whose byte no
// processing reads (the nodes, the correlation) is shown disabled.  GUI
// thread; the structs must outlive the tabs.
#include "app/widgets/tovix_widget.h"

class QLabel;
class QLCDNumber;
class QScrollArea;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonBiquadPlot;
class TabAlgoStructureTovixCommonOffsetremoval;
class TabAlgoStructureTovixCommonSiggenTriggen;
class TabAlgoStructureTovixCommonSigsel;
class TovixGuiSpinBox;
struct tTovixAlgCoreNeuroNerveAnalysis;
struct tTovixAlgCoreNeuroNerveAnalysisAveraging;
struct tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed;
struct tTovixAlgCoreNeuroNerveAnalysisPlaceholder;
struct tTovixAlgCoreNeuroNerveAnalysisPreprocessing;

class TabAlgoStructureTovixAnalysisPreprocessing : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixAnalysisPreprocessing(tTovixAlgCoreNeuroNerveAnalysisPreprocessing* ps,
                                               TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }

private:
    tTovixAlgCoreNeuroNerveAnalysisPreprocessing* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonOffsetremoval* m_pDetrending = nullptr;
    TabAlgoStructureTovixCommonBiquadPlot* m_pLowpass = nullptr;
    TabAlgoStructureTovixCommonBiquadPlot* m_pNotch = nullptr;
};

class TabAlgoStructureTovixAnalysisAveraging : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixAnalysisAveraging(tTovixAlgCoreNeuroNerveAnalysisAveraging* ps,
                                           TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }

private:
    TovixTabWidget* m_pTabs = nullptr;
};

class TabAlgoStructureTovixAnalysisNervconductionspeedXCorr : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixAnalysisNervconductionspeedXCorr(tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps,
                                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    // Bound to fDistance (cm, 0 ... 50, one decimal).
    TovixGuiSpinBox* distanceBox() const { return m_pDistance; }

private:
    TovixGuiSpinBox* m_pDistance = nullptr;
};

class TabAlgoStructureTovixAnalysisNervconductionspeed : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixAnalysisNervconductionspeed(tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixAnalysisNervconductionspeedXCorr* xcorrPage() const { return m_pXCorr; }

private:
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
    TabAlgoStructureTovixAnalysisNervconductionspeedXCorr* m_pXCorr = nullptr;
};

// The filterbank and the localisation: an empty diagram.
class TabAlgoStructureTovixNerveAnalysisFilterbank : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixNerveAnalysisFilterbank(tTovixAlgCoreNeuroNerveAnalysisPlaceholder* ps,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgoStructureTovixAnalysisNervlocalization : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixAnalysisNervlocalization(tTovixAlgCoreNeuroNerveAnalysisPlaceholder* ps,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);
};

// Output page: the conduction speed (m/s, "n/a" while the last window had
// no delay) and the number of averages, refreshed once a second.
class TabAlgoStructureTovixAnalysisOverview : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixAnalysisOverview(tTovixAlgCoreNeuroNerveAnalysis* ps, TovixWidget* pParentTovixWidget,
                                          QWidget* pParent);
    QLCDNumber* speedDisplay() const { return m_pSpeed; }
    QLabel* speedUnit() const { return m_pSpeedUnit; }
    QLCDNumber* averagesDisplay() const { return m_pAverages; }
    int timerId() const { return m_iTimer; }

    // Shows the present values (the page's timer calls it).
    void timerEvent(QTimerEvent* pEvent) override;

private:
    tTovixAlgCoreNeuroNerveAnalysis* m_ps;  // not owned
    QLCDNumber* m_pSpeed = nullptr;
    QLabel* m_pSpeedUnit = nullptr;
    QLCDNumber* m_pAverages = nullptr;
    int m_iTimer = 0;
};

class TabAlgoStructureTovixNerveAnalysis : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixNerveAnalysis(tTovixAlgCoreNeuroNerveAnalysis* ps, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixAnalysisOverview* outputPage() const { return m_pOutput; }

private:
    void buildOverview();

    tTovixAlgCoreNeuroNerveAnalysis* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    QWidget* m_pFilterbank = nullptr;
    QWidget* m_pAveraging = nullptr;
    QWidget* m_pSpeed = nullptr;
    QWidget* m_pLocalization = nullptr;
    QWidget* m_pPrepro = nullptr;
    QWidget* m_pSiggen = nullptr;
    TabAlgoStructureTovixAnalysisOverview* m_pOutput = nullptr;
};

#endif
