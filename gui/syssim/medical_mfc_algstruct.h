#ifndef TOVIX_GUI_SYSSIM_MEDICAL_MFC_ALGSTRUCT_H
#define TOVIX_GUI_SYSSIM_MEDICAL_MFC_ALGSTRUCT_H
// Parameter objects of the MFC sensor model: one per configuration file
// ("syssim_medical_mesim_mfc.ini" and its "_amp", "_res", "_nlmagneto"
// files), each registering its file, writing it from the live module and
// offering its double-precision buffers for plotting.  The model's object
// makes the others for the blocks and noise generators that exist.
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSyssimMedicalMesimMfc;
struct tTovixAlgCoreSyssimMedicalMesimMfcAmp;
struct tTovixAlgCoreSyssimMedicalMesimMfcRes;
struct tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto;
class TovixAlgstructCommonSiggen;
class TovixPlotterCategory;

class TovixAlgstructSyssimMedicalMesimMfcAmp final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalMesimMfcAmp(tTovixAlgCoreSyssimMedicalMesimMfcAmp* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalMesimMfcAmp();
    QString generateIniText() const override;

private:
    tTovixAlgCoreSyssimMedicalMesimMfcAmp* m_ps;  // not owned
};

// Writes the block's parameters for every sensor and the equaliser's own
// keys as the equaliser holds them (its switch as configured).
class TovixAlgstructSyssimMedicalMesimMfcRes final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalMesimMfcRes(tTovixAlgCoreSyssimMedicalMesimMfcRes* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalMesimMfcRes();
    QString generateIniText() const override;

private:
    tTovixAlgCoreSyssimMedicalMesimMfcRes* m_ps;  // not owned
};

class TovixAlgstructSyssimMedicalMesimMfcNlmagneto final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalMesimMfcNlmagneto(tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps,
                                                 TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalMesimMfcNlmagneto();
    QString generateIniText() const override;

private:
    tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* m_ps;  // not owned
};

class TovixAlgstructSyssimMedicalMesimMfc final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalMesimMfc(tTovixAlgCoreSyssimMedicalMesimMfc* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalMesimMfc();
    TovixAlgstructSyssimMedicalMesimMfc(const TovixAlgstructSyssimMedicalMesimMfc&) = delete;
    TovixAlgstructSyssimMedicalMesimMfc& operator=(const TovixAlgstructSyssimMedicalMesimMfc&) = delete;
    QString generateIniText() const override;
    const TovixAlgstructSyssimMedicalMesimMfcNlmagneto* nlmagneto() const { return m_pNlmagneto.get(); }
    const TovixAlgstructSyssimMedicalMesimMfcRes* res() const { return m_pRes.get(); }
    const TovixAlgstructSyssimMedicalMesimMfcAmp* amp() const { return m_pAmp.get(); }

private:
    tTovixAlgCoreSyssimMedicalMesimMfc* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimMfcNlmagneto> m_pNlmagneto;
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimMfcRes> m_pRes;
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimMfcAmp> m_pAmp;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pNoiseElectronic;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pNoiseMag;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pNoiseStress;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pNoiseAmp;
};

#endif
