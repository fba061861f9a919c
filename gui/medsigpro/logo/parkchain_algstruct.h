#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_PARKCHAIN_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_PARKCHAIN_ALGSTRUCT_H
// Parameter objects of the Parkinson analysis chain: pre-processing (with
// the distance measurement and the gain correction), signal analysis (with
// the pitch estimation and the A-weighting) and recording.  Each writes its
// section of "parksigpro.ini" (the Parkinson top's object puts them
// together) with the keys the modules read, and the pre-processing and the
// A-weighting offer their signals in a plot scenario.  GUI thread; the core
// structs must outlive the objects.
#include <QString>

#include <memory>

#include "ini/config_ini.h"

class TovixAlgstructCommonDistmeas;
class TovixAlgstructCommonPitchest;
class TovixAlgstructCommonSpectralwgt;
class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreLogoParkPreproc;
struct tTovixAlgCoreLogoParkPreprocGaincorr;
struct tTovixAlgCoreLogoParkRec;
struct tTovixAlgCoreLogoParkSigana;
struct tTovixAlgCoreLogoParkSiganaAweight;

class TovixAlgstructLogoParkPreprocGaincorr final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructLogoParkPreprocGaincorr(tTovixAlgCoreLogoParkPreprocGaincorr* ps) : m_ps(ps) {}
    QString generateIniText() const override;

private:
    tTovixAlgCoreLogoParkPreprocGaincorr* m_ps;  // not owned
};

class TovixAlgstructLogoParkPreproc final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructLogoParkPreproc(tTovixAlgCoreLogoParkPreproc* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructLogoParkPreproc();
    QString generateIniText() const override;
    TovixAlgstructCommonDistmeas* distmeas() const { return m_pDistmeas.get(); }
    TovixAlgstructLogoParkPreprocGaincorr* gaincorr() const { return m_pGaincorr.get(); }
    TovixPlotterScenario* scenario() const { return m_pScenario; }
    // Signals registered (0 .. 4, in the order of the table).
    int registeredSignals() const { return m_iRegistered; }

private:
    tTovixAlgCoreLogoParkPreproc* m_ps;            // not owned
    TovixPlotterScenario* m_pScenario = nullptr;   // owned by the plot tree
    TovixPlotterCategory* m_pCategory = nullptr;   // owned by the plot tree
    std::unique_ptr<TovixAlgstructCommonDistmeas> m_pDistmeas;
    std::unique_ptr<TovixAlgstructLogoParkPreprocGaincorr> m_pGaincorr;
    int m_iRegistered = 0;
};

class TovixAlgstructLogoParkSiganaAweight final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructLogoParkSiganaAweight(tTovixAlgCoreLogoParkSiganaAweight* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructLogoParkSiganaAweight();
    QString generateIniText() const override;
    TovixPlotterScenario* scenario() const { return m_pScenario; }
    TovixAlgstructCommonSpectralwgt* spectralwgt() const { return m_pSpectralwgt.get(); }
    int registeredSignals() const { return m_iRegistered; }

private:
    tTovixAlgCoreLogoParkSiganaAweight* m_ps;     // not owned
    TovixPlotterScenario* m_pScenario = nullptr;  // owned by the plot tree
    std::unique_ptr<TovixAlgstructCommonSpectralwgt> m_pSpectralwgt;
    int m_iRegistered = 0;
};

class TovixAlgstructLogoParkSigana final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructLogoParkSigana(tTovixAlgCoreLogoParkSigana* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructLogoParkSigana();
    QString generateIniText() const override;
    TovixAlgstructCommonPitchest* pitchest() const { return m_pPitchest.get(); }
    TovixAlgstructLogoParkSiganaAweight* aweight() const { return m_pAweight.get(); }

private:
    tTovixAlgCoreLogoParkSigana* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonPitchest> m_pPitchest;
    std::unique_ptr<TovixAlgstructLogoParkSiganaAweight> m_pAweight;
};

class TovixAlgstructLogoParkRec final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructLogoParkRec(tTovixAlgCoreLogoParkRec* ps) : m_ps(ps) {}
    QString generateIniText() const override;

private:
    tTovixAlgCoreLogoParkRec* m_ps;  // not owned
};

#endif
