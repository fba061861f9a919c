#ifndef TOVIX_GUI_SYSSIM_MEDICAL_DELTAE_ALGSTRUCT_H
#define TOVIX_GUI_SYSSIM_MEDICAL_DELTAE_ALGSTRUCT_H
// Parameter objects of the delta-E sensor model: one per configuration
// file ("syssim_medical_mesim_deltae.ini" and its "_amp", "_invmagneto",
// "_lp" files), each registering its file, writing it from the live module
// and offering its double-precision buffers for plotting.  The model's
// object makes the others for the blocks that exist.
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSyssimMedicalMesimDeltae;
struct tTovixAlgCoreSyssimMedicalMesimDeltaeAmp;
struct tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto;
struct tTovixAlgCoreSyssimMedicalMesimDeltaeLp;
class TovixAlgstructCommonSiggen;
class TovixPlotterCategory;

class TovixAlgstructSyssimMedicalMesimDeltaeAmp final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalMesimDeltaeAmp(tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalMesimDeltaeAmp();
    QString generateIniText() const override;

private:
    tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* m_ps;  // not owned
};

class TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto(tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* ps,
                                                     TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto();
    QString generateIniText() const override;

private:
    tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* m_ps;  // not owned
};

class TovixAlgstructSyssimMedicalMesimDeltaeLp final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalMesimDeltaeLp(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalMesimDeltaeLp();
    QString generateIniText() const override;

private:
    tTovixAlgCoreSyssimMedicalMesimDeltaeLp* m_ps;  // not owned
};

class TovixAlgstructSyssimMedicalMesimDeltae final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalMesimDeltae(tTovixAlgCoreSyssimMedicalMesimDeltae* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalMesimDeltae();
    TovixAlgstructSyssimMedicalMesimDeltae(const TovixAlgstructSyssimMedicalMesimDeltae&) = delete;
    TovixAlgstructSyssimMedicalMesimDeltae& operator=(const TovixAlgstructSyssimMedicalMesimDeltae&) = delete;
    QString generateIniText() const override;
    const TovixAlgstructSyssimMedicalMesimDeltaeLp* lp() const { return m_pLp.get(); }
    const TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto* invmagneto() const { return m_pInvmagneto.get(); }
    const TovixAlgstructSyssimMedicalMesimDeltaeAmp* amp() const { return m_pAmp.get(); }

private:
    tTovixAlgCoreSyssimMedicalMesimDeltae* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimDeltaeLp> m_pLp;
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto> m_pInvmagneto;
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimDeltaeAmp> m_pAmp;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pNoiseElectronic;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pNoiseMag;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pNoiseAmp;
};

#endif
