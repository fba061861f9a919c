#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_NOISERED_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_NOISERED_ALGSTRUCT_H
// Parameter objects of the ME noise reduction and of its cancellation and
// suppression: buffers registered for the plotter (category "Noise
// reduction" with the scenarios "Noise cancellation" and "Noise
// suppression" and the control's), and the noise reduction's part of
// "medsigpro_mesigpro.ini" with the sections of its enabled children, each
// key as the modules' inits read it (the cancellation's smoothing time
// included).  GUI thread; the structs must outlive the objects.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproSigproNoisered;
struct tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan;
struct tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp;
class TovixAlgstructMedsigproMesigproSigproNoiseredControl;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigproSigproNoiseredNoisecan final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproSigproNoiseredNoisecan(tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* psCan,
                                                          TovixPlotterCategory* pParent);

    QString generateIniText() const override;

    int registeredSignals() const { return m_iRegistered; }
    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* m_psCan;  // not owned
    int m_iRegistered = 0;
    TovixPlotterScenario* m_pScenario = nullptr;
};

class TovixAlgstructMedsigproMesigproSigproNoiseredNoisesupp final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproSigproNoiseredNoisesupp(tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* psSupp,
                                                           TovixPlotterCategory* pParent);

    // The suppression has no keys: empty.
    QString generateIniText() const override;

    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    TovixPlotterScenario* m_pScenario = nullptr;
};

class TovixAlgstructMedsigproMesigproSigproNoisered final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproSigproNoisered(tTovixAlgCoreMedsigproMesigproSigproNoisered* psNoisered,
                                                  TovixPlotterCategory* pParent);
    ~TovixAlgstructMedsigproMesigproSigproNoisered();

    QString generateIniText() const override;

    int registeredSignals() const { return m_iRegistered; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Null where the child is not enabled.
    TovixAlgstructMedsigproMesigproSigproNoiseredNoisecan* noisecan() const { return m_pCan.get(); }
    TovixAlgstructMedsigproMesigproSigproNoiseredNoisesupp* noisesupp() const { return m_pSupp.get(); }
    TovixAlgstructMedsigproMesigproSigproNoiseredControl* control() const { return m_pControl.get(); }

private:
    tTovixAlgCoreMedsigproMesigproSigproNoisered* m_psNoisered;  // not owned
    int m_iRegistered = 0;
    TovixPlotterCategory* m_pCategory = nullptr;
    std::unique_ptr<TovixAlgstructMedsigproMesigproSigproNoiseredNoisecan> m_pCan;
    std::unique_ptr<TovixAlgstructMedsigproMesigproSigproNoiseredNoisesupp> m_pSupp;
    std::unique_ptr<TovixAlgstructMedsigproMesigproSigproNoiseredControl> m_pControl;
};

#endif
