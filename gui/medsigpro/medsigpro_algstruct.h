#ifndef TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_ALGSTRUCT_H
// Root parameter object of the medical family: "medsigpro.ini" (the top's
// activation, its ten switches and the detail blocks of the signal
// enhancement, the equaliser, the generator and the three selections), the
// plot category "Medical signal processing" at the top of the plot tree and
// the objects of the enabled children, built in a fixed order: signal
// enhancement, cardiology, neurology, logopedics, generator, excitation
// selection, localisation, equaliser, medical and loudspeaker selections.
// The neurology's and the logopedics' objects live in other libraries and
// are built by the factories installed for them (without one the neurology
// gets no object and the logopedics the object writing its "LOGO" keys).
// Built by the root parameter object while the family is enabled; the
// structs must outlive it.  GUI thread.

#include <QDateTime>
#include <QString>

#include <functional>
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
    enum class Child
    {
        Neuro,
        Logo
    };
    // A child's object on its struct (pvNeuro, pvLogo) under the top
    // category; the logopedic object's text is the "Details of Logopecic
    // signal processing" block, the neurology's object writes its own file.
    using ChildFactory =
        std::function<std::shared_ptr<TovixAlgstructConfigIni>(void* pvChild, TovixPlotterCategory* pTop)>;
    static void setChildFactory(Child eChild, ChildFactory factory);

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
    // The objects the factories built (null without a factory).
    TovixAlgstructConfigIni* neuro() const { return m_pNeuro.get(); }
    TovixAlgstructConfigIni* logo() const { return m_pLogoObject.get(); }

private:
    tTovixAlgCoreMedsigpro* m_psMedsigpro;     // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    std::unique_ptr<TovixAlgstructCardio> m_pCardio;
    std::shared_ptr<TovixAlgstructConfigIni> m_pNeuro;
    std::shared_ptr<TovixAlgstructConfigIni> m_pLogoObject;  // from the factory
    std::unique_ptr<TovixAlgstructLogo> m_pLogo;             // without one
    std::unique_ptr<TovixAlgstructMedsigproLoc> m_pLoc;
    std::unique_ptr<TovixAlgstructSigenh> m_pSigenh;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pSiggen;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselExcOut;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselMedOut;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselLspOut;
    std::unique_ptr<TovixAlgstructCommonEqualizerFir> m_pExcSigEq;
};

#endif
