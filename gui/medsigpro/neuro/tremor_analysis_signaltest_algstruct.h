#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_SIGNALTEST_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_SIGNALTEST_ALGSTRUCT_H
// Parameter object of the tremor signal test: the plot category "Signal test
// processing" (no signals of its own) and the signal test's section of
// "neuro_tremor_analysis.ini" (its switches; the threshold and the
// combination type are not saved).  GUI thread only; the core struct must
// outlive it.
#include <QString>

#include "ini/config_ini.h"

class TovixPlotterCategory;
struct tTovixAlgCoreNeuroTremorAnalysisSignaltest;

class TovixAlgstructTremorAnalysisSignaltest : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructTremorAnalysisSignaltest(tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps,
                                           TovixPlotterCategory* pParent);
    QString generateIniText() const override;
    TovixPlotterCategory* category() const { return m_pCategory; }

private:
    tTovixAlgCoreNeuroTremorAnalysisSignaltest* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;       // owned by the plot tree
};

#endif
