#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_EMGPREPROCESSING_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_EMGPREPROCESSING_ALGSTRUCT_H
// Parameter object of the tremor chain's EMG pre-processing: the plot
// registration of its input and output frames and its section of
// "neuro_tremor_analysis.ini" (the stage switches; the four filter settings
// are not written).  GUI thread only; the core struct must outlive it.
#include <QString>

#include "ini/config_ini.h"

class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing;

class TovixAlgstructTremorAnalysisEmgpreprocessing : public TovixAlgstructConfigIni
{
public:
    // Category "Emg preprocessing" under pParent with the scenario "Signals".
    TovixAlgstructTremorAnalysisEmgpreprocessing(tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps,
                                                 TovixPlotterCategory* pParent);
    // The module's section: "Module activation", the node's bActive and the
    // three stage switches.
    QString generateIniText() const override;
    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;              // owned by the plot tree
    TovixPlotterScenario* m_pScenario = nullptr;              // owned by the plot tree
};

#endif
