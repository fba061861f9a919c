#ifndef TOVIX_GUI_AMBSIM_AMBSIM_ALGSTRUCT_H
#define TOVIX_GUI_AMBSIM_AMBSIM_ALGSTRUCT_H
// Parameter objects of the ambience simulation family: "ambsim.ini" (the
// family keys, the number of scenarios and the sections of the enabled
// stages) and one "scenario_%d.ini" per scenario (name, loudspeaker and
// reference files under their common paths, video), the plot category
// "Ambiance simulation" with the top's spectra.  Built by the root
// parameter object once the core exists; names and paths are written
// between double quotes.  Keys are written under the top's memory-context
// key, or under its module key while the memory manager is off.  GUI
// thread; the records must outlive the objects.

#include <QString>

#include <memory>
#include <vector>

#include "ini/config_ini.h"

struct tTovixAlgCoreAmbsim;
class TovixAlgstructAmbsimAmbsig;
class TovixAlgstructAmbsimCalib;
class TovixAlgstructAmbsimLombardspk;
class TovixAlgstructAmbsimRendering;
class TovixAlgstructAmbsimSiggen;
class TovixAlgstructAmbsimSigsplit;
class TovixAlgstructAmbsimVidPlay;
class TovixAlgstructAmbsimVsources;
class TovixPlotterCategory;

// The key prefix of the top's keys.
QString ambsimKeyPrefix(const tTovixAlgCoreAmbsim* psAmbsim);

class TovixAlgstructAmbsimScenesScenario final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructAmbsimScenesScenario(tTovixAlgCoreAmbsim* psAmbsim, int iScenario);
    ~TovixAlgstructAmbsimScenesScenario();
    TovixAlgstructAmbsimScenesScenario(const TovixAlgstructAmbsimScenesScenario&) = delete;
    TovixAlgstructAmbsimScenesScenario& operator=(const TovixAlgstructAmbsimScenesScenario&) = delete;

    QString generateIniText() const override;

private:
    tTovixAlgCoreAmbsim* m_psAmbsim;  // not owned
    int m_iScenario;
};

class TovixAlgstructAmbsimScenes
{
public:
    explicit TovixAlgstructAmbsimScenes(tTovixAlgCoreAmbsim* psAmbsim);
    QString writeIniSection(const QString& indent, const QString& keyPrefix) const;
    int count() const { return int(m_scenarios.size()); }
    TovixAlgstructAmbsimScenesScenario* scenario(int i) const { return m_scenarios[size_t(i)].get(); }

private:
    tTovixAlgCoreAmbsim* m_psAmbsim;  // not owned
    std::vector<std::unique_ptr<TovixAlgstructAmbsimScenesScenario>> m_scenarios;
};

class TovixAlgstructAmbsim final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructAmbsim(tTovixAlgCoreAmbsim* psAmbsim);
    ~TovixAlgstructAmbsim();
    TovixAlgstructAmbsim(const TovixAlgstructAmbsim&) = delete;
    TovixAlgstructAmbsim& operator=(const TovixAlgstructAmbsim&) = delete;

    QString generateIniText() const override;

    TovixAlgstructAmbsimScenes* scenes() const { return m_pScenes.get(); }
    TovixAlgstructAmbsimLombardspk* lombardspk() const { return m_pLombardspk.get(); }
    // Spectra of the top offered to the plotter (0 to 3).
    int registeredSignals() const { return m_iSignals; }

private:
    tTovixAlgCoreAmbsim* m_psAmbsim;  // not owned
    // The family's plot tree (its children's categories below it), freed
    // with the object.
    TovixPlotterCategory* m_pCategory = nullptr;
    std::unique_ptr<TovixAlgstructAmbsimSigsplit> m_pSigsplit;
    std::unique_ptr<TovixAlgstructAmbsimSiggen> m_pSiggen;
    std::unique_ptr<TovixAlgstructAmbsimAmbsig> m_pAmbsig;
    std::unique_ptr<TovixAlgstructAmbsimLombardspk> m_pLombardspk;
    std::unique_ptr<TovixAlgstructAmbsimScenes> m_pScenes;
    std::unique_ptr<TovixAlgstructAmbsimCalib> m_pCalib;
    std::unique_ptr<TovixAlgstructAmbsimRendering> m_pRendering;
    std::unique_ptr<TovixAlgstructAmbsimVidPlay> m_pVidPlay;
    std::unique_ptr<TovixAlgstructAmbsimVsources> m_pVsources;
    int m_iSignals = 0;
};

#endif
