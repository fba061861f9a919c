#ifndef TOVIX_GUI_SYSSIM_MEDICAL_DELTAE_ALGSTRUCT_H
#define TOVIX_GUI_SYSSIM_MEDICAL_DELTAE_ALGSTRUCT_H
// Parameter objects of the delta-E sensor model: one per configuration
// file ("syssim_medical_mesim_deltae.ini" and its "_amp", "_invmagneto",
// "_lp" files), each registering its file, writing it from the live module
// and offering its double-precision buffers for plotting.  The model's
// object makes the others for the blocks that exist.
#include <QString>

#include <memory>

#include "core/syssim/medical_deltae.h"
#include "ini/config_ini.h"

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

// "syssim_medical_mesim_deltae_mres.ini": the switch and each sensor's
// bandwidth and gain (the centre comes from the operation point).
class TovixAlgstructSyssimMedicalMesimDeltaeMechRes final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalMesimDeltaeMechRes(tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* ps,
                                                  TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalMesimDeltaeMechRes();
    QString generateIniText() const override;

private:
    tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* m_ps;  // not owned
};

// "syssim_medical_mesim_deltae_res.ini": the switch, the curve-file
// switch and name (the configured name, so that saving keeps it), and each
// sensor's two peaks, bandwidth and attenuation (in dB).  After a curve
// file was read the values are the file's, so the written file reproduces
// them with the curve file switched off.
class TovixAlgstructSyssimMedicalMesimDeltaeRes final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSyssimMedicalMesimDeltaeRes(tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps,
                                              TovixPlotterCategory* pParent);
    ~TovixAlgstructSyssimMedicalMesimDeltaeRes();
    QString generateIniText() const override;

private:
    tTovixAlgCoreSyssimMedicalMesimDeltaeRes* m_ps;  // not owned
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
    const TovixAlgstructSyssimMedicalMesimDeltaeMechRes* mechRes() const { return m_pMechRes.get(); }
    const TovixAlgstructSyssimMedicalMesimDeltaeRes* res() const { return m_pRes.get(); }

private:
    tTovixAlgCoreSyssimMedicalMesimDeltae* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimDeltaeLp> m_pLp;
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimDeltaeInvmagneto> m_pInvmagneto;
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimDeltaeAmp> m_pAmp;
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimDeltaeMechRes> m_pMechRes;
    std::unique_ptr<TovixAlgstructSyssimMedicalMesimDeltaeRes> m_pRes;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pNoiseElectronic;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pNoiseMag;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pNoiseAmp;
};

#endif
