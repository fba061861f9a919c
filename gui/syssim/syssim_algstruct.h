#ifndef TOVIX_GUI_SYSSIM_SYSSIM_ALGSTRUCT_H
#define TOVIX_GUI_SYSSIM_SYSSIM_ALGSTRUCT_H
// Parameter objects of the system simulation family: "syssim.ini" written
// from the live module structs (the top's keys, then the section of every
// child that exists), the plot category "System simulation" with the
// scenario "Time signals".  Built by the root parameter object when the
// family is enabled; the module structs must outlive them.  GUI thread (or
// the start-up job).
//
// The sonar simulation's section is written by its parameter object
// (gui/syssim/sonar/sonar_algstruct.h) unless setSonarFactory installs
// another writer.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "ini/config_ini.h"

struct tTovixAlgCoreSyssim;
struct tTovixAlgCoreSyssimAcoustic;
struct tTovixAlgCoreSyssimSonar;
class TovixAlgstructCommonConvDiag;
class TovixAlgstructCommonConvMatrix;
class TovixAlgstructCommonEqualizerFir;
class TovixAlgstructCommonGainDelay;
class TovixAlgstructCommonLimiter;
class TovixAlgstructCommonSigsel;
class TovixAlgstructCommonSnrest;
class TovixAlgstructCommonWavreader;
class TovixPlotterCategory;
class TovixAlgstructSyssimMedical;

// One acoustic simulation ("SimMic" or "SimHp"): its part objects and its
// section of "syssim.ini".  The objects of the parts that exist are made at
// construction: the convolutions and the equaliser register their settable
// values for plotting, the SNR estimation its buffers under the instance's
// category; the others only hold the part for its section.
class TovixAlgstructSyssimAcoustic
{
public:
    TovixAlgstructSyssimAcoustic(tTovixAlgCoreSyssimAcoustic* psAcoustic, TovixPlotterCategory* pCategory);
    ~TovixAlgstructSyssimAcoustic();
    TovixAlgstructSyssimAcoustic(const TovixAlgstructSyssimAcoustic&) = delete;
    TovixAlgstructSyssimAcoustic& operator=(const TovixAlgstructSyssimAcoustic&) = delete;

    // The activation line, the ten switches and the sections of the parts
    // that exist, each key behind the instance key; lines end with CR LF.
    QString writeIniSection(const QString& indent) const;

private:
    tTovixAlgCoreSyssimAcoustic* m_psAcoustic;  // not owned
    std::unique_ptr<TovixAlgstructCommonLimiter> m_pLimiter;
    std::unique_ptr<TovixAlgstructCommonConvDiag> m_pConvLocalNoise;
    std::unique_ptr<TovixAlgstructCommonConvDiag> m_pEqualizer;
    std::unique_ptr<TovixAlgstructCommonSnrest> m_pSnrest;
    std::unique_ptr<TovixAlgstructCommonWavreader> m_pLocalNoise;
    std::unique_ptr<TovixAlgstructCommonGainDelay> m_pGainDelayNoise;
    std::unique_ptr<TovixAlgstructCommonGainDelay> m_pGainDelaySource;
    std::unique_ptr<TovixAlgstructCommonGainDelay> m_pGainDelayLsp;
    std::unique_ptr<TovixAlgstructCommonConvMatrix> m_pConvLsp;
    std::unique_ptr<TovixAlgstructCommonConvMatrix> m_pConvSource;
};

// The writer of the sonar simulation's section of "syssim.ini".
class TovixAlgstructSyssimSonarSection
{
public:
    virtual ~TovixAlgstructSyssimSonarSection() = default;
    virtual QString writeIniSection(const QString& indent) const = 0;
};

class TovixAlgstructSyssim final : public TovixAlgstructConfigIni
{
public:
    typedef std::function<std::unique_ptr<TovixAlgstructSyssimSonarSection>(tTovixAlgCoreSyssimSonar*,
                                                                     TovixPlotterCategory*)>
        SonarFactory;
    // Replaces the sonar simulation's parameter object (an empty function
    // restores it); for objects built afterwards.
    static void setSonarFactory(SonarFactory factory);

    explicit TovixAlgstructSyssim(tTovixAlgCoreSyssim* psSyssim);
    ~TovixAlgstructSyssim();
    TovixAlgstructSyssim(const TovixAlgstructSyssim&) = delete;
    TovixAlgstructSyssim& operator=(const TovixAlgstructSyssim&) = delete;

    // "syssim.ini": header, activation, the sonar simulation's frame and FFT
    // order (when it exists), the rates and frame lengths of the medical and
    // sonar paths, the switches, the internal counts, the children.
    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    // False when a buffer could not be registered (the scenario then misses
    // the rest).
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreSyssim* m_psSyssim;  // not owned
    std::unique_ptr<TovixAlgstructSyssimAcoustic> m_pSimMic;
    std::unique_ptr<TovixAlgstructSyssimAcoustic> m_pSimHp;
    std::unique_ptr<TovixAlgstructSyssimSonarSection> m_pSimSonar;
    std::unique_ptr<TovixAlgstructSyssimMedical> m_pSimMedical;  // writes its own three files
    std::unique_ptr<TovixAlgstructCommonWavreader> m_pWavreader;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselExtLspIn;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselHpOut;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselHydIn;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselMedIn;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselMedOut;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselMicOut;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselProjOut;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselStdAuxLspIn;
    std::unique_ptr<TovixAlgstructCommonEqualizerFir> m_pEqualizer;
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    bool m_bSignals = false;
};

#endif
