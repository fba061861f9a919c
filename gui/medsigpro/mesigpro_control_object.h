#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_CONTROL_OBJECT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_CONTROL_OBJECT_H
// Parameter object of the ME control branch: the objects of its carrier
// compensation and DC anti-field control, the section writers of its two
// signal selections (each only when the branch built that child), the
// spectra "ppcSpectrum" and "ppcSpectrumToCarcan" registered for the
// plotter (category "Control", scenario "Signal spectrum"), and the branch's
// part of "medsigpro_mesigpro.ini" written from the live struct.  The
// chain's object builds it after the branch's init; the struct must outlive
// it.  GUI thread.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproControl;
class TovixAlgstructCommonSigsel;
class TovixAlgstructMedsigproMesigproControlCarcan;
class TovixAlgstructMedsigproMesigproControlDcantifield;
class TovixPlotterCategory;

class TovixAlgstructMedsigproMesigproControl final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproControl(tTovixAlgCoreMedsigproMesigproControl* psControl,
                                           TovixPlotterCategory* pParent);
    ~TovixAlgstructMedsigproMesigproControl();

    // The switches and counts, then one bannered section per child the
    // branch built (time-domain selection, filterbank switch, complex
    // selection, carrier compensation, DC anti-field control).
    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    // False when "ppcSpectrum" could not be registered ("ppcSpectrumToCarcan"
    // then is not tried) or the second registration failed.
    bool spectraRegistered() const { return m_bSpectra; }
    TovixAlgstructMedsigproMesigproControlCarcan* carcan() const { return m_pCarcan.get(); }
    TovixAlgstructMedsigproMesigproControlDcantifield* dcantifield() const { return m_pDcantifield.get(); }
    TovixAlgstructCommonSigsel* sigselAna() const { return m_pSigselAna.get(); }
    TovixAlgstructCommonSigsel* sigsel() const { return m_pSigsel.get(); }

private:
    tTovixAlgCoreMedsigproMesigproControl* m_psControl;  // not owned
    std::unique_ptr<TovixAlgstructMedsigproMesigproControlCarcan> m_pCarcan;
    std::unique_ptr<TovixAlgstructMedsigproMesigproControlDcantifield> m_pDcantifield;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselAna;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigsel;
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plotter tree
    bool m_bSpectra = false;
};

#endif
