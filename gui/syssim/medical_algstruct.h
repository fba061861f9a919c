#ifndef TOVIX_GUI_SYSSIM_MEDICAL_ALGSTRUCT_H
#define TOVIX_GUI_SYSSIM_MEDICAL_ALGSTRUCT_H
// Parameter objects of the medical simulation: "syssim_medical.ini",
// "syssim_medical_sensim.ini" and "syssim_medical_mesim.ini", each written
// from its live module struct and registered in the INI registry; the
// objects of the children that exist (generators, selections, coupling
// matrices, converters and coil); the plot scenario "Medical simulation"
// with the simulation's buffers.  The module structs must outlive the
// objects.  GUI thread (or the start-up job).
//
// The converter and coil objects write the sections that the medical
// object appends to its own file; they register nothing.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSyssimMedical;
struct tTovixAlgCoreSyssimMedicalAdc;
struct tTovixAlgCoreSyssimMedicalCoil;
struct tTovixAlgCoreSyssimMedicalMesim;
struct tTovixAlgCoreSyssimMedicalSensim;
class TovixAlgstructCommonBiquadMatrix;
class TovixAlgstructCommonNerveSiggen;
class TovixAlgstructCommonSiggen;
class TovixAlgstructCommonSigsel;
class TovixPlotterCategory;
class TovixAlgstructSyssimMedicalMesimDeltae;
class TovixAlgstructSyssimMedicalMesimMfc;

// The AD converter's section: "Analog digital converter: <key>", the
// activation, per channel its six keys, an empty line.
class TovixAlgstructSyssimMedicalAdc final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructSyssimMedicalAdc(tTovixAlgCoreSyssimMedicalAdc* psAdc) : m_psAdc(psAdc) {}
    QString generateIniText() const override;

private:
    tTovixAlgCoreSyssimMedicalAdc* m_psAdc;  // not owned
};

// The same for the DA converter ("Digital analog converter: <key>").
class TovixAlgstructSyssimMedicalDac final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructSyssimMedicalDac(tTovixAlgCoreSyssimMedicalAdc* psDac) : m_psDac(psDac) {}
    QString generateIniText() const override;

private:
    tTovixAlgCoreSyssimMedicalAdc* m_psDac;  // not owned
};

// The coil's section ("Coil: <key>"): activation, per channel its two keys.
class TovixAlgstructSyssimMedicalCoil final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructSyssimMedicalCoil(tTovixAlgCoreSyssimMedicalCoil* psCoil) : m_psCoil(psCoil) {}
    QString generateIniText() const override;

private:
    tTovixAlgCoreSyssimMedicalCoil* m_psCoil;  // not owned
};

class TovixAlgstructSyssimMedicalMesim final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalMesim(tTovixAlgCoreSyssimMedicalMesim* psMesim, TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalMesim();
    TovixAlgstructSyssimMedicalMesim(const TovixAlgstructSyssimMedicalMesim&) = delete;
    TovixAlgstructSyssimMedicalMesim& operator=(const TovixAlgstructSyssimMedicalMesim&) = delete;
    // "syssim_medical_mesim.ini".
    QString generateIniText() const override;
    TovixPlotterCategory* category() const { return m_pCategory; }
    const TovixAlgstructSyssimMedicalMesimDeltae* deltae() const { return m_pDeltae.get(); }
    const TovixAlgstructSyssimMedicalMesimMfc* mfc() const { return m_pMfc.get(); }

private:
    tTovixAlgCoreSyssimMedicalMesim* m_psMesim;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree; null while the module is inactive
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselIn;
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimDeltae> m_pDeltae;
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimMfc> m_pMfc;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselOut;
};

class TovixAlgstructSyssimMedicalSensim final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalSensim(tTovixAlgCoreSyssimMedicalSensim* psSensim, TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalSensim();
    TovixAlgstructSyssimMedicalSensim(const TovixAlgstructSyssimMedicalSensim&) = delete;
    TovixAlgstructSyssimMedicalSensim& operator=(const TovixAlgstructSyssimMedicalSensim&) = delete;
    // "syssim_medical_sensim.ini".
    QString generateIniText() const override;
    TovixPlotterCategory* category() const { return m_pCategory; }
    const TovixAlgstructSyssimMedicalMesim* mesim() const { return m_pMesim.get(); }

private:
    tTovixAlgCoreSyssimMedicalSensim* m_psSensim;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree; null while the module is inactive
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselIn;
    std::unique_ptr<TovixAlgstructCommonBiquadMatrix> m_pMagn;
    std::unique_ptr<TovixAlgstructSyssimMedicalMesim> m_pMesim;
    std::unique_ptr<TovixAlgstructCommonBiquadMatrix> m_pMech;
    std::unique_ptr<TovixAlgstructCommonBiquadMatrix> m_pElec;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselOut;
};

class TovixAlgstructSyssimMedical final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedical(tTovixAlgCoreSyssimMedical* psMedical, TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedical();
    TovixAlgstructSyssimMedical(const TovixAlgstructSyssimMedical&) = delete;
    TovixAlgstructSyssimMedical& operator=(const TovixAlgstructSyssimMedical&) = delete;
    // "syssim_medical.ini" with the sections of the children that exist.
    QString generateIniText() const override;
    const TovixAlgstructSyssimMedicalSensim* sensim() const { return m_pSensim.get(); }
    // False when a buffer could not be registered (the scenario then misses
    // the rest).
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreSyssimMedical* m_psMedical;  // not owned
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pSiggenDesired;
    std::unique_ptr<TovixAlgstructCommonNerveSiggen> m_pNerve;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pSiggenMechNoise;
    std::unique_ptr<TovixAlgstructSyssimMedicalSensim> m_pSensim;
    std::unique_ptr<TovixAlgstructSyssimMedicalAdc> m_pAdc;
    std::unique_ptr<TovixAlgstructSyssimMedicalDac> m_pDac;
    std::unique_ptr<TovixAlgstructSyssimMedicalCoil> m_pCoil;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselIn;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselOut;
    bool m_bSignals = false;
};

#endif
