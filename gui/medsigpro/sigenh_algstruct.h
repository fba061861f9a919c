#ifndef TOVIX_GUI_MEDSIGPRO_SIGENH_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_SIGENH_ALGSTRUCT_H
// Parameter object of the medical signal enhancement: its part of
// "medsigpro.ini" (no file of its own), the plot category "Signal
// enhancement" with the module's buffers, the OPM enhancement's object and
// the two selections' section objects.
//
// The ME chain's parameter object (its own file "medsigpro_mesigpro.ini")
// is built under the category "ME signal processing", or by the factory a
// test installs (a factory that gives none: the chain has no object and its
// file is not written).  The chain's activation is written here as well,
// under the key the enhancement's init reads, "bMegSigProActive".
// GUI thread; the structs must outlive the object.

#include <QString>

#include <functional>
#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproSigenh;
struct tTovixAlgCoreMedsigproMesigpro;
class TovixAlgstructCommonSigsel;
class TovixAlgstructOpmenhancement;
class TovixPlotterCategory;

class TovixAlgstructSigenh final : public TovixAlgstructConfigIni
{
public:
    // The chain's object on its struct, under the category given.
    using MesigproFactory = std::function<std::shared_ptr<TovixAlgstructConfigIni>(
        tTovixAlgCoreMedsigproMesigpro* psMesigpro, TovixPlotterCategory* pCategory)>;
    static void setMesigproFactory(MesigproFactory factory);

    TovixAlgstructSigenh(tTovixAlgCoreMedsigproSigenh* psSigenh, TovixPlotterCategory* pParent);
    ~TovixAlgstructSigenh();
    TovixAlgstructSigenh(const TovixAlgstructSigenh&) = delete;
    TovixAlgstructSigenh& operator=(const TovixAlgstructSigenh&) = delete;

    // The module's section of "medsigpro.ini".
    QString generateIniText() const override;

    TovixAlgstructConfigIni* mesigpro() const { return m_pMesigpro.get(); }
    TovixAlgstructOpmenhancement* opmenhancement() const { return m_pOpm.get(); }
    TovixAlgstructCommonSigsel* inputSelection() const { return m_pSigselIn.get(); }
    TovixAlgstructCommonSigsel* outputSelection() const { return m_pSigselOut.get(); }
    TovixPlotterCategory* category() const { return m_pCategory; }
    // False when a buffer could not be registered (no scenarios then).
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreMedsigproSigenh* m_psSigenh;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    std::shared_ptr<TovixAlgstructConfigIni> m_pMesigpro;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselIn;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselOut;
    std::unique_ptr<TovixAlgstructOpmenhancement> m_pOpm;
    bool m_bSignals = false;
};

#endif
