#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_ALGSTRUCT_H
// Parameter object of the ME signal analysis: the plot category "Signal
// analysis" with the objects of its spectrum analyser and time-domain
// analysis (when enabled), and its part of "medsigpro_mesigpro.ini": its
// switches, then the two children's sections behind their banners.  GUI
// thread; the structs must outlive the object.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproSigana;
class TovixAlgstructMedsigproMesigproSiganaSpec;
class TovixAlgstructMedsigproMesigproSiganaTdana;
class TovixPlotterCategory;

class TovixAlgstructMedsigproMesigproSigana final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproSigana(tTovixAlgCoreMedsigproMesigproSigana* psSigana,
                                          TovixPlotterCategory* pParent);
    ~TovixAlgstructMedsigproMesigproSigana();

    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixAlgstructMedsigproMesigproSiganaSpec* spectrumAnalyser() const { return m_pSpec.get(); }
    TovixAlgstructMedsigproMesigproSiganaTdana* tdana() const { return m_pTdana.get(); }

private:
    tTovixAlgCoreMedsigproMesigproSigana* m_psSigana;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;       // owned by the plot tree
    std::unique_ptr<TovixAlgstructMedsigproMesigproSiganaSpec> m_pSpec;
    std::unique_ptr<TovixAlgstructMedsigproMesigproSiganaTdana> m_pTdana;
};

#endif
