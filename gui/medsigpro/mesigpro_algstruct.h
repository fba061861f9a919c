#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_ALGSTRUCT_H
// Parameter object of the ME signal processing chain: the file
// "medsigpro_mesigpro.ini" (header, activation, channel counts, the ten
// sub-module switches, then a bannered block per enabled sub-module with
// its object's text), the chain's four main buffers registered at the
// chain's internal rate (scenario "Signals" in the category given) and the
// objects of the enabled sub-modules.  Built by the medical signal
// enhancement's object; GUI thread; the structs must outlive the object.

#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigpro;
class TovixAlgstructCommonSiggen;
class TovixAlgstructMagsigenhInputspec;
class TovixAlgstructMedsigproMesigproControl;
class TovixAlgstructMedsigproMesigproPostpro;
class TovixAlgstructMedsigproMesigproPrepro;
class TovixAlgstructMedsigproMesigproSigana;
class TovixAlgstructMedsigproMesigproSigpro;
class TovixAlgstructMedsigproMesigproSysana;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigpro final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigpro(tTovixAlgCoreMedsigproMesigpro* psMesigpro, TovixPlotterCategory* pCategory);
    ~TovixAlgstructMedsigproMesigpro();
    TovixAlgstructMedsigproMesigpro(const TovixAlgstructMedsigproMesigpro&) = delete;
    TovixAlgstructMedsigproMesigpro& operator=(const TovixAlgstructMedsigproMesigpro&) = delete;

    QString generateIniText() const override;
    // The same with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;

    // Null when a registration failed.
    TovixPlotterScenario* signalsScenario() const { return m_pSignals; }
    TovixAlgstructMedsigproMesigproSigana* sigana() const { return m_pSigana.get(); }
    TovixAlgstructMedsigproMesigproSysana* sysana() const { return m_pSysana.get(); }

private:
    tTovixAlgCoreMedsigproMesigpro* m_psMesigpro;  // not owned
    std::unique_ptr<TovixAlgstructMedsigproMesigproPrepro> m_pMePrepro;
    std::unique_ptr<TovixAlgstructMedsigproMesigproPrepro> m_pSppPrepro;
    std::unique_ptr<TovixAlgstructMedsigproMesigproSigpro> m_pSigpro;
    std::unique_ptr<TovixAlgstructMedsigproMesigproPostpro> m_pPostpro;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pSiggen;
    std::unique_ptr<TovixAlgstructMedsigproMesigproSigana> m_pSigana;
    std::unique_ptr<TovixAlgstructMedsigproMesigproSysana> m_pSysana;
    std::unique_ptr<TovixAlgstructMedsigproMesigproControl> m_pControl;
    std::unique_ptr<TovixAlgstructMagsigenhInputspec> m_pInputspec;
    TovixPlotterScenario* m_pSignals = nullptr;  // owned by the plot tree
};

#endif
