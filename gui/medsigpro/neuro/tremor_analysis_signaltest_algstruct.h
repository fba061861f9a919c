#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_SIGNALTEST_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_SIGNALTEST_ALGSTRUCT_H
// Parameter object of the tremor signal test: the plot category "Signal test
// processing" (no signals of its own) and the signal test's section of
// "neuro_tremor_analysis.ini" (its switches; the threshold and the
// combination type are not saved), and the tests' objects.  GUI thread only; the core struct must
// outlive it.
#include <QString>

#include <memory>

#include "ini/config_ini.h"

class TovixAlgstructTremorAnalysisSignaltestKstest;
class TovixAlgstructTremorAnalysisSignaltestPowertest;
class TovixAlgstructTremorAnalysisSignaltestZerotest;
class TovixPlotterCategory;
struct tTovixAlgCoreNeuroTremorAnalysisSignaltest;

class TovixAlgstructTremorAnalysisSignaltest : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructTremorAnalysisSignaltest(tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps,
                                           TovixPlotterCategory* pParent);
    ~TovixAlgstructTremorAnalysisSignaltest();
    QString generateIniText() const override;
    TovixPlotterCategory* category() const { return m_pCategory; }
    // The tests' objects, each present only when its test was enabled.
    const TovixAlgstructTremorAnalysisSignaltestZerotest* zerotest() const { return m_pZerotest.get(); }
    const TovixAlgstructTremorAnalysisSignaltestKstest* kstest() const { return m_pKstest.get(); }
    const TovixAlgstructTremorAnalysisSignaltestPowertest* powertest() const { return m_pPowertest.get(); }

private:
    tTovixAlgCoreNeuroTremorAnalysisSignaltest* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;       // owned by the plot tree
    std::unique_ptr<TovixAlgstructTremorAnalysisSignaltestZerotest> m_pZerotest;
    std::unique_ptr<TovixAlgstructTremorAnalysisSignaltestKstest> m_pKstest;
    std::unique_ptr<TovixAlgstructTremorAnalysisSignaltestPowertest> m_pPowertest;
};

#endif
