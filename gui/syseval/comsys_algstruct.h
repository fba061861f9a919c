#ifndef TOVIX_GUI_SYSEVAL_COMSYS_ALGSTRUCT_H
#define TOVIX_GUI_SYSEVAL_COMSYS_ALGSTRUCT_H

// Parameter object of the communication-system evaluation: registers
// comsys.ini, and under a given plot category its scenario "Communication
// system evaluation" with the input, played and steering signals (each
// registered in the signal abstraction layer only when the one before was);
// writes comsys.ini from the live module (activation, answering
// machine, sub-module switches, then the detector's, the recording
// control's and the playback's settings for the sub-modules that exist, the
// playback's signal generator included).  GUI thread only; the module must
// outlive the object.

#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSysevalComsys;
class TovixAlgstructCommonSiggen;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructSysevalComsys final : public TovixAlgstructConfigIni
{
public:
    // pCategory: where its plot scenario goes (null: no scenario, no signals).
    explicit TovixAlgstructSysevalComsys(tTovixAlgCoreSysevalComsys* psComsys, TovixPlotterCategory* pCategory = nullptr);
    ~TovixAlgstructSysevalComsys();
    TovixAlgstructSysevalComsys(const TovixAlgstructSysevalComsys&) = delete;
    TovixAlgstructSysevalComsys& operator=(const TovixAlgstructSysevalComsys&) = delete;

    QString generateIniText() const override;
    // The same with a given generation time (tests).
    QString generateIniText(const QDateTime& when) const;

    TovixPlotterScenario* scenario() const { return m_pScenario; }
    // How many of the three signals were registered (0 to 3).
    int signalCount() const { return m_iSignals; }

private:
    tTovixAlgCoreSysevalComsys* m_psComsys;  // not owned
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pSiggen;
    TovixPlotterScenario* m_pScenario = nullptr;  // owned by the plot tree
    int m_iSignals = 0;
};

#endif
