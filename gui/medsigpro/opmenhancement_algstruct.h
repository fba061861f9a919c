#ifndef TOVIX_GUI_MEDSIGPRO_OPMENHANCEMENT_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_OPMENHANCEMENT_ALGSTRUCT_H
// Parameter objects of the OPM enhancement: "opm_enhancement.ini" written
// from the live module structs (every key the inits read, the active
// shielding's control target and constants among them) and the plot
// category "OPM enhancement" with the module's input groups.  Built by the
// medical signal enhancement's object while the enhancement exists; the
// structs must outlive them.  GUI thread.

#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproOpmenhancement;
struct tTovixAlgCoreMedsigproOpmenhancementActiveshielding;
struct tTovixAlgCoreMedsigproOpmenhancementQzfm;
class TovixAlgstructCommonSigsel;
class TovixPlotterCategory;

// The active shielding's section of the file (no file of its own).
class TovixAlgstructOpmenhancementActiveshielding
{
public:
    TovixAlgstructOpmenhancementActiveshielding(tTovixAlgCoreMedsigproOpmenhancementActiveshielding* psShield,
                                                TovixPlotterCategory* /*pCategory*/)
        : m_psShield(psShield)
    {
    }
    // Counts, the control target and constants, then per sensor its
    // total-field flag and its output weights; every line led by qIndent.
    QString writeActiveshieldingIniSection(const QString& qIndent) const;

private:
    tTovixAlgCoreMedsigproOpmenhancementActiveshielding* m_psShield;  // not owned
};

// The QZFM enhancement's section of the file.
class TovixAlgstructOpmenhancementQzfmenhancement
{
public:
    TovixAlgstructOpmenhancementQzfmenhancement(tTovixAlgCoreMedsigproOpmenhancementQzfm* psQzfm,
                                                TovixPlotterCategory* /*pCategory*/)
        : m_psQzfm(psQzfm)
    {
    }
    QString writeQzfmenhancementIniSection(const QString& qIndent) const;

private:
    tTovixAlgCoreMedsigproOpmenhancementQzfm* m_psQzfm;  // not owned
};

class TovixAlgstructOpmenhancement final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructOpmenhancement(tTovixAlgCoreMedsigproOpmenhancement* psOpm, TovixPlotterCategory* pParent);
    ~TovixAlgstructOpmenhancement();
    TovixAlgstructOpmenhancement(const TovixAlgstructOpmenhancement&) = delete;
    TovixAlgstructOpmenhancement& operator=(const TovixAlgstructOpmenhancement&) = delete;

    // The whole of "opm_enhancement.ini".
    QString generateIniText() const override;
    // The same with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;

    TovixAlgstructOpmenhancementActiveshielding* activeshielding() const { return m_pShield.get(); }
    TovixAlgstructOpmenhancementQzfmenhancement* qzfmenhancement() const { return m_pQzfm.get(); }
    TovixAlgstructCommonSigsel* inputSelection() const { return m_pSigsel.get(); }
    // False when a buffer could not be registered (the rest then is not).
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreMedsigproOpmenhancement* m_psOpm;  // not owned
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigsel;
    std::unique_ptr<TovixAlgstructOpmenhancementActiveshielding> m_pShield;
    std::unique_ptr<TovixAlgstructOpmenhancementQzfmenhancement> m_pQzfm;
    bool m_bSignals = false;
};

#endif
