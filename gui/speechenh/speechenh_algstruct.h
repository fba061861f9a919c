#ifndef TOVIX_GUI_SPEECHENH_SPEECHENH_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_SPEECHENH_ALGSTRUCT_H
// Parameter object of the speech-enhancement top: "speechenh.ini" written
// from the live struct (family enables and the signal selections), the
// parameter objects of the enabled families, the ICC's time-domain blocks of
// the top registered for plotting and remote access, and the plot category
// "Speech enhancement" with its ICC scenarios.
//
// Built by the root parameter object after a successful core init when the
// family is enabled; the struct must outlive it.  GUI thread (or the start-up
// job).  Families whose parameter objects live elsewhere (in-car
// communication, breathing mask, public-address system) are built through a
// factory their library installs; without one the family has no object here.

#include <QString>

#include <functional>
#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSpeechenh;
class TovixAlgstructCommonSigsel;
class TovixAlgstructSpeechenhEventdetect;
class TovixPlotterCategory;
class TovixPlotterScenario;

// Stacked time plot of signal s with n channels in a scenario of N plot
// channels: m = min(n, N) channels 0.1 apart around zero, the linear y-axis
// 0.1 beyond the outer two, further channels detached and inactive.
void speechenhStackedTimePlot(TovixPlotterScenario* pScenario, int s, int n);
// Spectra of signal s with n channels: every channel at offset 0 in the
// frequency-domain and subband plots.
void speechenhSpectraPlot(TovixPlotterScenario* pScenario, int s, int n);

class TovixAlgstructSpeechenh final : public TovixAlgstructConfigIni
{
public:
    enum class Family
    {
        Icc,
        Breathmask,
        Pas
    };
    // Builds a family's parameter object from the top's struct and the
    // "Speech enhancement" category (std::make_shared of the concrete class,
    // so that its own destructor runs); null when there is nothing to build.
    using FamilyFactory = std::function<std::shared_ptr<TovixAlgstructConfigIni>(tTovixAlgCoreSpeechenh* psSpeechenh,
                                                                                 TovixPlotterCategory* pCategory)>;
    static void setFamilyFactory(Family eFamily, FamilyFactory factory);

    explicit TovixAlgstructSpeechenh(tTovixAlgCoreSpeechenh* psSpeechenh);
    ~TovixAlgstructSpeechenh();
    TovixAlgstructSpeechenh(const TovixAlgstructSpeechenh&) = delete;
    TovixAlgstructSpeechenh& operator=(const TovixAlgstructSpeechenh&) = delete;

    // The whole of "speechenh.ini".
    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixAlgstructConfigIni* familyObject(Family eFamily) const;
    TovixAlgstructSpeechenhEventdetect* eventdetect() const { return m_pEventdetect.get(); }
    // False when a signal could not be registered (no scenarios then).
    bool signalsRegistered() const { return m_bSignals; }

private:
    void registerSignals();
    void buildScenarios();

    tTovixAlgCoreSpeechenh* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // lives in the category tree
    std::shared_ptr<TovixAlgstructConfigIni> m_pIcc;
    std::shared_ptr<TovixAlgstructConfigIni> m_pBreathmask;
    std::shared_ptr<TovixAlgstructConfigIni> m_pPas;
    std::unique_ptr<TovixAlgstructSpeechenhEventdetect> m_pEventdetect;
    // ReferenceToIcc, MicToIcc, PhoneToIcc, SigSelIccToOutputs,
    // MicToBreathmask, RadioToBreathmask, TtsToBreathmask, BreathmaskToLsp,
    // BreathmaskToRadio, BreathmaskToRecognizer, MicToPas, PasToLsp,
    // MicToEvtDet, EventToOut.
    std::unique_ptr<TovixAlgstructCommonSigsel> m_apSigsel[14];
    bool m_bSignals = false;
};

#endif
