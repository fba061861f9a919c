#ifndef TOVIX_GUI_AMBSIM_SIGGEN_ALGSTRUCT_H
#define TOVIX_GUI_AMBSIM_SIGGEN_ALGSTRUCT_H
// Parameter objects of the signal generation: its noise and shaped-noise
// spectra under "Signal generation" / "Signals", the subband gain's
// reference spectra under "Subgain" / "Power Spectra", and the "Signal
// generation", "Noise generation" and "Subband Gain Control" sections.  GUI
// thread; the records must outlive the objects.

#include <QString>

#include <memory>

struct tTovixAlgCoreAmbsimSiggen;
struct tTovixAlgCoreAmbsimSiggenNoisegen;
struct tTovixAlgCoreAmbsimSiggenSubgain;
class TovixPlotterCategory;

class TovixAlgstructAmbsimSiggenNoisegen
{
public:
    explicit TovixAlgstructAmbsimSiggenNoisegen(tTovixAlgCoreAmbsimSiggenNoisegen* psNoisegen)
        : m_psNoisegen(psNoisegen)
    {
    }
    QString writeIniSection(QString indent, QString keyPrefix) const;

private:
    tTovixAlgCoreAmbsimSiggenNoisegen* m_psNoisegen;  // not owned
};

class TovixAlgstructAmbsimSiggenSubgain
{
public:
    TovixAlgstructAmbsimSiggenSubgain(tTovixAlgCoreAmbsimSiggenSubgain* psSubgain, TovixPlotterCategory* pParent);
    QString writeIniSection(QString indent, QString keyPrefix) const;
    int scenarioSignals() const { return m_iInScenario; }

private:
    tTovixAlgCoreAmbsimSiggenSubgain* m_psSubgain;  // not owned
    int m_iInScenario = 0;
};

class TovixAlgstructAmbsimSiggen
{
public:
    TovixAlgstructAmbsimSiggen(tTovixAlgCoreAmbsimSiggen* psSiggen, TovixPlotterCategory* pParent);
    ~TovixAlgstructAmbsimSiggen();
    TovixAlgstructAmbsimSiggen(const TovixAlgstructAmbsimSiggen&) = delete;
    TovixAlgstructAmbsimSiggen& operator=(const TovixAlgstructAmbsimSiggen&) = delete;

    QString writeIniSection(QString indent, QString keyPrefix) const;
    bool signalsRegistered() const { return m_bSignals; }
    TovixAlgstructAmbsimSiggenSubgain* subgain() const { return m_pSubgain.get(); }

private:
    tTovixAlgCoreAmbsimSiggen* m_psSiggen;  // not owned
    std::unique_ptr<TovixAlgstructAmbsimSiggenNoisegen> m_pNoisegen;
    std::unique_ptr<TovixAlgstructAmbsimSiggenSubgain> m_pSubgain;
    bool m_bSignals = false;
};

#endif
