#ifndef TOVIX_GUI_AUDIOENH_AUDIOENH_ALGSTRUCT_H
#define TOVIX_GUI_AUDIOENH_AUDIOENH_ALGSTRUCT_H
// Parameter objects of the audio-enhancement family: "audioenh.ini" and
// "spatial_panning.ini" written from the live module structs, the plot
// category "Audio enhancement" with the family's internal signals.
// Built by the root parameter object when the family is enabled; the module
// structs must outlive them.  GUI thread (or the start-up job).

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreAudioenh;
struct tTovixAlgCoreAudioenhSpatialpanning;
class TovixAlgstructCommonSiggen;
class TovixAlgstructCommonSigsel;
class TovixPlotterCategory;

class TovixAlgstructAudioenhSpatialpanning final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructAudioenhSpatialpanning(tTovixAlgCoreAudioenhSpatialpanning* psPanning,
                                         TovixPlotterCategory* pParent);
    ~TovixAlgstructAudioenhSpatialpanning();
    TovixAlgstructAudioenhSpatialpanning(const TovixAlgstructAudioenhSpatialpanning&) = delete;
    TovixAlgstructAudioenhSpatialpanning& operator=(const TovixAlgstructAudioenhSpatialpanning&) = delete;

    // "spatial_panning.ini" (no header): smoothing, room, sources, loudspeakers.
    QString generateIniText() const override;

private:
    tTovixAlgCoreAudioenhSpatialpanning* m_psPanning;  // not owned
};

class TovixAlgstructAudioenh final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructAudioenh(tTovixAlgCoreAudioenh* psAudioenh);
    ~TovixAlgstructAudioenh();
    TovixAlgstructAudioenh(const TovixAlgstructAudioenh&) = delete;
    TovixAlgstructAudioenh& operator=(const TovixAlgstructAudioenh&) = delete;

    // "audioenh.ini": header, activation keys, the generator's text, the
    // selection's section and, with the panning, its text once more.
    QString generateIniText() const override;

    TovixAlgstructAudioenhSpatialpanning* spatialpanning() const { return m_pPanning.get(); }
    // False when a signal could not be registered (the scenario is then missing).
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreAudioenh* m_psAudioenh;  // not owned
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigsel;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pSiggen;
    std::unique_ptr<TovixAlgstructAudioenhSpatialpanning> m_pPanning;
    bool m_bSignals = false;
};

#endif
