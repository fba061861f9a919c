#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_TAB_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_TAB_H
// Tab of the tremor analysis: a page per sub-module that exists when the tab
// is built and the "Main" diagram, whose "On" boxes write the sub-modules'
// bActive (relaxed atomic stores; the processing runs a sub-module only
// while its byte is set).  GUI thread; the struct must outlive the tab.
#include "app/widgets/tovix_widget.h"
#include "gui/medsigpro/neuro/tremor_analysis_stages.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixTremorAnalysisEmgpreprocessing;
class TabAlgoStructureTovixTremorAnalysisSignaltest;
struct tTovixAlgCoreNeuroTremorAnalysis;

class TabAlgoStructureTovixTremorAnalysis : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixTremorAnalysis(tTovixAlgCoreNeuroTremorAnalysis* ps, TovixWidget* pParentTovixWidget,
                                        QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixTremorAnalysisSignaltest* signaltestPage() const { return m_pSignaltest; }
    TabAlgoStructureTovixTremorAnalysisEmgpreprocessing* emgPage() const { return m_pEmg; }

private:
    tTovixAlgCoreNeuroTremorAnalysis* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixTremorAnalysisEmgpreprocessing* m_pEmg = nullptr;
    TabAlgoStructureTovixTremorAnalysisAccpreprocessing* m_pAcc = nullptr;
    TabAlgoStructureTovixTremorAnalysisSignaltest* m_pSignaltest = nullptr;
    TabAlgoStructureTovixTremorAnalysisFeatureextraction* m_pFeature = nullptr;
    TabAlgoStructureTovixTremorAnalysisClassification* m_pClassification = nullptr;
};

#endif
