#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_EMGPREPROCESSING_TAB_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_EMGPREPROCESSING_TAB_H
// Tab of the tremor chain's EMG pre-processing: the block diagram "Main"
// (high-pass, rectification, low-pass, each with its "On" box) and the
// response pages of the cascades that exist when the tab is built.  A box
// is bound to its stage switch only when the switch was on at construction
// (a stage whose cascade was never made cannot be switched on); it writes
// the byte as a relaxed atomic store, read by the processing once per
// frame.  GUI thread; the struct must outlive the tab.
#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonBiquadPlot;
struct tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing;

class TabAlgoStructureTovixTremorAnalysisEmgpreprocessing : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixTremorAnalysisEmgpreprocessing(tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps,
                                                        TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonBiquadPlot* highpassPage() const { return m_pHighpass; }
    TabAlgoStructureTovixCommonBiquadPlot* lowpassPage() const { return m_pLowpass; }

private:
    tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonBiquadPlot* m_pHighpass = nullptr;  // null without the high-pass
    TabAlgoStructureTovixCommonBiquadPlot* m_pLowpass = nullptr;   // null without the low-pass
};

#endif
