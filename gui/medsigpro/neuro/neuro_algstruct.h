#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_NEURO_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_NEURO_ALGSTRUCT_H
// Parameter object of the neurology module: registers and writes
// "medsigpro_neuro.ini" (switches, counts, the selections' sections and the
// conversion factors), builds the nerve and tremor analyses' objects, which
// own their files, and registers the module's buffers for plotting.  GUI
// thread only; the core struct must outlive it.
#include <QDateTime>
#include <QString>

#include <array>
#include <memory>

#include "ini/config_ini.h"

class TovixAlgstructCommonSigsel;
class TovixAlgstructNerveAnalysis;
class TovixAlgstructTremorAnalysis;
class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreNeuro;

class TovixAlgstructNeuro : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructNeuro(tTovixAlgCoreNeuro* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructNeuro();
    QString generateIniText() const override;
    // The text with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Null when a registration failed.
    TovixPlotterScenario* scenario() const { return m_pScenario; }
    const TovixAlgstructNerveAnalysis* nerveAnalysis() const { return m_pNerve.get(); }
    const TovixAlgstructTremorAnalysis* tremorAnalysis() const { return m_pTremor.get(); }

private:
    tTovixAlgCoreNeuro* m_ps;                     // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    TovixPlotterScenario* m_pScenario = nullptr;
    std::unique_ptr<TovixAlgstructNerveAnalysis> m_pNerve;
    std::unique_ptr<TovixAlgstructTremorAnalysis> m_pTremor;
    // Microphone, medical input, loudspeaker, medical output.
    std::array<std::unique_ptr<TovixAlgstructCommonSigsel>, 4> m_apSigsel;
};

#endif
