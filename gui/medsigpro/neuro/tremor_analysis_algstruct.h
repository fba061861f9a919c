#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_ALGSTRUCT_H
// Parameter object of the tremor analysis: registers
// "neuro_tremor_analysis.ini" and writes the whole file (the module's
// switches, FFT order and posture times, then a section per sub-module that
// exists), builds the sub-modules' objects and registers the chain's
// enhanced signals and test output for plotting.  GUI thread only; the core
// struct must outlive it.
#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

class TovixAlgstructTremorAnalysisAccpreprocessing;
class TovixAlgstructTremorAnalysisClassification;
class TovixAlgstructTremorAnalysisEmgpreprocessing;
class TovixAlgstructTremorAnalysisFeatureextraction;
class TovixAlgstructTremorAnalysisSignaltest;
class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreNeuroTremorAnalysis;

class TovixAlgstructTremorAnalysis : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructTremorAnalysis(tTovixAlgCoreNeuroTremorAnalysis* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructTremorAnalysis();
    QString generateIniText() const override;
    // The text with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Null when a registration failed.
    TovixPlotterScenario* scenario() const { return m_pScenario; }
    const TovixAlgstructTremorAnalysisEmgpreprocessing* emgpreprocessing() const { return m_pEmg.get(); }
    const TovixAlgstructTremorAnalysisAccpreprocessing* accpreprocessing() const { return m_pAcc.get(); }
    const TovixAlgstructTremorAnalysisSignaltest* signaltest() const { return m_pSignaltest.get(); }
    const TovixAlgstructTremorAnalysisFeatureextraction* featureextraction() const { return m_pFeature.get(); }
    const TovixAlgstructTremorAnalysisClassification* classification() const { return m_pClassification.get(); }

private:
    tTovixAlgCoreNeuroTremorAnalysis* m_ps;       // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    TovixPlotterScenario* m_pScenario = nullptr;
    std::unique_ptr<TovixAlgstructTremorAnalysisEmgpreprocessing> m_pEmg;
    std::unique_ptr<TovixAlgstructTremorAnalysisAccpreprocessing> m_pAcc;
    std::unique_ptr<TovixAlgstructTremorAnalysisSignaltest> m_pSignaltest;
    std::unique_ptr<TovixAlgstructTremorAnalysisFeatureextraction> m_pFeature;
    std::unique_ptr<TovixAlgstructTremorAnalysisClassification> m_pClassification;
};

#endif
