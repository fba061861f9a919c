#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_STAGES_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_STAGES_H
// The tremor stages without settings of their own: their tabs (an empty
// page set and a diagram with the input only) and their parameter objects.
// The accelerometer pre-processing, the classification and the feature
// extraction write their "Module activation" sections of
// "neuro_tremor_analysis.ini"; the tests' objects write nothing (the signal
// test's section stands for them).  GUI thread; the structs must outlive the
// objects.
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class TabAlgoStructureCommonOverviewGui;
class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing;
struct tTovixAlgCoreNeuroTremorAnalysisClassification;
struct tTovixAlgCoreNeuroTremorAnalysisFeatureextraction;
struct tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest;
struct tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest;

// A stage tab: a tab widget that receives no pages and, as a hidden child,
// a 4 x 6 diagram holding the accelerometer input and its connector.
class TovixTremorStageTab : public TovixWidget
{
    Q_OBJECT
public:
    TovixTremorStageTab(TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }

private:
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
};

// A stage's tab on its core struct; iTag tells apart stages that share a
// struct (the zero and KS tests).
template <typename Core, int iTag = 0>
class TovixTremorStageTabOf : public TovixTremorStageTab
{
public:
    TovixTremorStageTabOf(Core* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
        : TovixTremorStageTab(pParentTovixWidget, pParent), m_ps(ps)
    {
    }
    Core* core() const { return m_ps; }

private:
    Core* m_ps;  // not owned
};

using TabAlgoStructureTovixTremorAnalysisAccpreprocessing =
    TovixTremorStageTabOf<tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing>;
using TabAlgoStructureTovixTremorAnalysisClassification =
    TovixTremorStageTabOf<tTovixAlgCoreNeuroTremorAnalysisClassification>;
using TabAlgoStructureTovixTremorAnalysisFeatureextraction =
    TovixTremorStageTabOf<tTovixAlgCoreNeuroTremorAnalysisFeatureextraction>;
using TabAlgoStructureTovixTremorAnalysisSignaltestZerotest =
    TovixTremorStageTabOf<tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest, 0>;
using TabAlgoStructureTovixTremorAnalysisSignaltestKstest =
    TovixTremorStageTabOf<tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest, 1>;

// ------------------------------------------------------------ parameter objects

class TovixAlgstructTremorAnalysisAccpreprocessing : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructTremorAnalysisAccpreprocessing(tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing* ps)
        : m_ps(ps)
    {
    }
    QString generateIniText() const override;

private:
    tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing* m_ps;  // not owned
};

class TovixAlgstructTremorAnalysisClassification : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructTremorAnalysisClassification(tTovixAlgCoreNeuroTremorAnalysisClassification* ps)
        : m_ps(ps)
    {
    }
    QString generateIniText() const override;

private:
    tTovixAlgCoreNeuroTremorAnalysisClassification* m_ps;  // not owned
};

// Also registers the two shortened log spectra (0 ... 20 Hz) for plotting.
class TovixAlgstructTremorAnalysisFeatureextraction : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructTremorAnalysisFeatureextraction(tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* ps,
                                                  TovixPlotterCategory* pParent);
    QString generateIniText() const override;
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Null when a registration failed.
    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;              // owned by the plot tree
    TovixPlotterScenario* m_pScenario = nullptr;
};

// The tests' objects: their core pointer only, no section.
template <typename T>
class TovixAlgstructTremorSignaltestChild : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructTremorSignaltestChild(T* ps) : m_ps(ps) {}
    QString generateIniText() const override { return QString(); }
    T* core() const { return m_ps; }

private:
    T* m_ps;  // not owned
};

class TovixAlgstructTremorAnalysisSignaltestZerotest
    : public TovixAlgstructTremorSignaltestChild<tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest>
{
public:
    using TovixAlgstructTremorSignaltestChild::TovixAlgstructTremorSignaltestChild;
};

class TovixAlgstructTremorAnalysisSignaltestKstest
    : public TovixAlgstructTremorSignaltestChild<tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest>
{
public:
    using TovixAlgstructTremorSignaltestChild::TovixAlgstructTremorSignaltestChild;
};

class TovixAlgstructTremorAnalysisSignaltestPowertest
    : public TovixAlgstructTremorSignaltestChild<tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest>
{
public:
    using TovixAlgstructTremorSignaltestChild::TovixAlgstructTremorSignaltestChild;
};

#endif
