#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_PREPRO_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_PREPRO_ALGSTRUCT_H
// Parameter object of one ME pre-processing instance ("Prepro" for the ME
// sensors, "SppPrepro" for the supplementary sensors): its stages' section
// objects, its buffers registered for plotting with the scenario "Signals",
// and its part of "medsigpro_mesigpro.ini" (the switches, then one banner
// and section per enabled stage).  Both instances write the same keys under
// their own module key, so they share the file.
// GUI thread; the module must outlive the object.

#include <QString>
#include <memory>

#include "gui/common/gain_delay.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/mesigpro_demodulation_algstruct.h"
#include "gui/medsigpro/mesigpro_prepro_filter.h"
#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproPrepro;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigproPrepro : public TovixAlgstructConfigIni
{
public:
    // A category of the given name under pParent; the stages' objects for
    // the stages enabled at the module's init; the buffers registered in
    // order until the first refusal (then no scenario).
    TovixAlgstructMedsigproMesigproPrepro(tTovixAlgCoreMedsigproMesigproPrepro* psPrepro,
                                          TovixPlotterCategory* pParent, const QString& qCategoryName);
    ~TovixAlgstructMedsigproMesigproPrepro();

    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixPlotterScenario* signalsScenario() const { return m_pSignals; }
    const TovixAlgstructMedsigproMesigproPreproFilter* preFilter() const { return m_pPreFilter.get(); }
    const TovixAlgstructMedsigproMesigproPreproFilter* postFilter() const { return m_pPostFilter.get(); }
    const TovixAlgstructCommonSigsel* modulationSigsel() const { return m_pSigsel.get(); }
    const TovixAlgstructMedsigproMesigproPreproDemodulation* demodulation() const { return m_pDemodulation.get(); }
    const TovixAlgstructCommonGainDelay* gainDelay() const { return m_pGainDelay.get(); }

private:
    tTovixAlgCoreMedsigproMesigproPrepro* m_psPrepro;  // not owned
    std::unique_ptr<TovixAlgstructMedsigproMesigproPreproFilter> m_pPreFilter;
    std::unique_ptr<TovixAlgstructMedsigproMesigproPreproFilter> m_pPostFilter;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigsel;
    std::unique_ptr<TovixAlgstructMedsigproMesigproPreproDemodulation> m_pDemodulation;
    std::unique_ptr<TovixAlgstructCommonGainDelay> m_pGainDelay;
    TovixPlotterCategory* m_pCategory = nullptr;   // owned by the plotter tree
    TovixPlotterScenario* m_pSignals = nullptr;    // owned by the category
};

#endif
