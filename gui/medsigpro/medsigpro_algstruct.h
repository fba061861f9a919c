#ifndef TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_ALGSTRUCT_H
// Root parameter object of the medical family: "medsigpro.ini" (the top's
// activation, its ten switches and the detail blocks of the signal
// enhancement, the equaliser, the generator and the three selections), the
// plot category "Medical signal processing" at the top of the plot tree and
// the objects of the enabled children, built in a fixed order: signal
// enhancement, cardiology, (neurology, logopedics: not part of this
// program), generator, excitation selection, localisation, equaliser,
// medical and loudspeaker selections.  Built by the root parameter object
// while the family is enabled; the structs must outlive it.  GUI thread.

#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigpro;
class TovixAlgstructCardio;
class TovixAlgstructCommonEqualizerFir;
class TovixAlgstructCommonSiggen;
class TovixAlgstructCommonSigsel;
class TovixAlgstructLogo;
class TovixAlgstructMedsigproLoc;
class TovixAlgstructSigenh;
class TovixPlotterCategory;

class TovixAlgstructMedsigpro final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructMedsigpro(tTovixAlgCoreMedsigpro* psMedsigpro);
    ~TovixAlgstructMedsigpro();
    TovixAlgstructMedsigpro(const TovixAlgstructMedsigpro&) = delete;
    TovixAlgstructMedsigpro& operator=(const TovixAlgstructMedsigpro&) = delete;

    QString generateIniText() const override;
    // The same with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;

    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixAlgstructSigenh* sigenh() const { return m_pSigenh.get(); }
    TovixAlgstructCardio* cardio() const { return m_pCardio.get(); }
    TovixAlgstructMedsigproLoc* loc() const { return m_pLoc.get(); }
    TovixAlgstructCommonSiggen* siggen() const { return m_pSiggen.get(); }

private:
    tTovixAlgCoreMedsigpro* m_psMedsigpro;     // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    std::unique_ptr<TovixAlgstructCardio> m_pCardio;
    std::unique_ptr<TovixAlgstructLogo> m_pLogo;
    std::unique_ptr<TovixAlgstructMedsigproLoc> m_pLoc;
    std::unique_ptr<TovixAlgstructSigenh> m_pSigenh;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pSiggen;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselExcOut;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselMedOut;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselLspOut;
    std::unique_ptr<TovixAlgstructCommonEqualizerFir> m_pExcSigEq;
};

#endif
