#ifndef TOVIX_GUI_AMBSIM_LOMBARDSPK_ALGSTRUCT_H
#define TOVIX_GUI_AMBSIM_LOMBARDSPK_ALGSTRUCT_H
// Parameter objects of the Lombard speaker: "lombardspk.ini" written from
// the live records (the module switches, the noise estimation's section and
// the signal selection with its data set, state by state under the common
// path of the recordings), and the plot category "Lombard speaker" with the
// noise estimate and the measured noise level.  Names and paths are written
// between double quotes.  GUI thread; the records must outlive the objects.

#include <QString>
#include <QVector>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreAmbsimLombardspk;
struct tTovixAlgCoreAmbsimLombardspkSignalsel;
struct tTovixAlgCoreAmbsimLombardspkState;
class TovixAlgstructCommonNoiseest;
class TovixPlotterCategory;

class TovixAlgstructAmbsimLombardspkSignalsel
{
public:
    // Collects the data set's active states (none without the data set).
    explicit TovixAlgstructAmbsimLombardspkSignalsel(tTovixAlgCoreAmbsimLombardspkSignalsel* psSignalsel);

    QString writeIniSection(const QString& indent) const;
    // One state's section, its recordings relative to the common path.
    QString writeStateIniSection(const tTovixAlgCoreAmbsimLombardspkState* psState, const QString& indent,
                                 const QString& commonPath) const;
    // The longest common folder of the active states' recordings.
    QString commonPath() const;
    int activeStates() const { return m_states.size(); }

private:
    tTovixAlgCoreAmbsimLombardspkSignalsel* m_psSignalsel;  // not owned
    QVector<const tTovixAlgCoreAmbsimLombardspkState*> m_states;
};

class TovixAlgstructAmbsimLombardspk final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructAmbsimLombardspk(tTovixAlgCoreAmbsimLombardspk* psLombardspk, TovixPlotterCategory* pParent);
    ~TovixAlgstructAmbsimLombardspk();
    TovixAlgstructAmbsimLombardspk(const TovixAlgstructAmbsimLombardspk&) = delete;
    TovixAlgstructAmbsimLombardspk& operator=(const TovixAlgstructAmbsimLombardspk&) = delete;

    QString generateIniText() const override;

    TovixAlgstructAmbsimLombardspkSignalsel* signalsel() const { return m_pSignalsel.get(); }
    TovixAlgstructCommonNoiseest* noiseest() const { return m_pNoiseest.get(); }
    // Signals offered to the plotter (0 to 3).
    int registeredSignals() const { return m_iSignals; }

private:
    tTovixAlgCoreAmbsimLombardspk* m_psLombardspk;  // not owned
    std::unique_ptr<TovixAlgstructCommonNoiseest> m_pNoiseest;
    std::unique_ptr<TovixAlgstructAmbsimLombardspkSignalsel> m_pSignalsel;
    int m_iSignals = 0;
};

#endif
