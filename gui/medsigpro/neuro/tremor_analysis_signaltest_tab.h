#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_SIGNALTEST_TAB_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_SIGNALTEST_TAB_H
// Pages of the tremor signal test's power test (its threshold) and combiner
// (its combination type).  Both values are single scalars the processing
// reads once per frame; the controls store them as relaxed atomics
// (shared_field.h).  Neither is saved: every start uses 0.9 and "And".  GUI
// thread; the structs must outlive the pages.
#include <QComboBox>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"
#include "gui/medsigpro/neuro/tremor_analysis_stages.h"

class TabAlgoStructureCommonOverviewGui;
class TovixGuiSpinBox;
struct tTovixAlgCoreNeuroTremorAnalysisSignaltest;
struct tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner;
struct tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest;

class TabAlgoStructureTovixTremorAnalysisSignaltestPowertest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixTremorAnalysisSignaltestPowertest(tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* ps,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent);
    // Bound to fPowerThreshold: 0 ... 1, two decimals, step 0.05.
    TovixGuiSpinBox* thresholdBox() const { return m_pThreshold; }

private:
    tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* m_ps;  // not owned
    TovixGuiSpinBox* m_pThreshold = nullptr;
};

// The combination types: one item, "And" (0).  A chosen index is stored in
// the bound int.
class TabAlgoStructureTovixCombinerComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TabAlgoStructureTovixCombinerComboBox(T_INT* piType, QWidget* pParent = nullptr);

public slots:
    void handleType(int iIndex);

private:
    T_INT* m_piType;  // not owned
};

class TabAlgoStructureTovixTremorAnalysisSignaltestCombiner : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixTremorAnalysisSignaltestCombiner(tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner* ps,
                                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    TabAlgoStructureTovixCombinerComboBox* typeBox() const { return m_pType; }

private:
    tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner* m_ps;  // not owned
    TabAlgoStructureTovixCombinerComboBox* m_pType = nullptr;
};

// The signal test: a page per test enabled at construction and the "Main"
// diagram whose "On" boxes switch the tests in the running core (their
// enable flags, relaxed atomic stores; the processing reads them per frame).
class TabAlgoStructureTovixTremorAnalysisSignaltest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixTremorAnalysisSignaltest(tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixTremorAnalysisSignaltestPowertest* powertestPage() const { return m_pPowertest; }
    TabAlgoStructureTovixTremorAnalysisSignaltestCombiner* combinerPage() const { return m_pCombiner; }

private:
    tTovixAlgCoreNeuroTremorAnalysisSignaltest* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixTremorAnalysisSignaltestZerotest* m_pZerotest = nullptr;
    TabAlgoStructureTovixTremorAnalysisSignaltestKstest* m_pKstest = nullptr;
    TabAlgoStructureTovixTremorAnalysisSignaltestPowertest* m_pPowertest = nullptr;
    TabAlgoStructureTovixTremorAnalysisSignaltestCombiner* m_pCombiner = nullptr;
};

#endif
