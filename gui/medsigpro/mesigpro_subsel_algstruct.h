#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SUBSEL_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SUBSEL_ALGSTRUCT_H
// Parameter object of one subband selection of the ME signal processing
// (the ME, reference or signal-reference spectra): the instance's lines of
// "medsigpro_mesigpro.ini", its switch and each channel's bin offset and
// sideband under the instance's key, as its init reads them back.  It
// registers nothing for the plotter.  GUI thread; the struct must outlive
// the object.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproSigproSubsel;
class TovixPlotterCategory;

class TovixAlgstructMedsigproMesigproSigproSubsel final : public TovixAlgstructConfigIni
{
public:
    // The category is not used.
    TovixAlgstructMedsigproMesigproSigproSubsel(tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubsel,
                                                TovixPlotterCategory* pParent);

    // The switch, then per channel the offset and the sideband line.
    QString generateIniText() const override;

private:
    tTovixAlgCoreMedsigproMesigproSigproSubsel* m_psSubsel;  // not owned
};

#endif
