#ifndef TOVIX_GUI_SYSSIM_MEDICAL_DELTAE_TABS_H
#define TOVIX_GUI_SYSSIM_MEDICAL_DELTAE_TABS_H
// Tabs of the delta-E sensor model: the model's tab (block diagram and one
// sub-tab per block), the charge amplifier, the lowpass, the inverse
// magnetostriction curve, the mechanical resonance and the resonance curve.
// They read and write the live core structs, never the parameter objects;
// the blocks must outlive the tabs.  GUI thread only.
//
// Threads: the amplifier gain is stored with the shared-field store (the
// amplifier reads it once per frame); the lowpass stores its cut-off and
// then raises its recompute request with release order (the block takes it
// with acquire at the top of its next frame).  The other tabs only read,
// at construction: the resonance's latest centre (ppdBeta) is the one the
// processing thread wrote last, read before processing starts.
#include <QList>

#include <vector>

#include "app/widgets/tovix_widget.h"
#include "core/syssim/medical_deltae.h"
#include "gui/syssim/medical_resonance_tab.h"

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSiggen;
class TovixStaticPlotVector;

// The charge amplifier: its mode (fixed at init) and its gain (V/A), which
// applies from the next frame in every mode.
class TabAlgoStructureTovixSyssimMedicalMesimDeltaeAmp : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeAmp(tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* ps,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent);
    QDoubleSpinBox* gainBox() const { return m_pGain; }
    QLabel* modeLabel() const { return m_pMode; }

public slots:
    void updateAmplifierGain(double dGain);

private:
    tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QLabel* m_pMode = nullptr;
    QDoubleSpinBox* m_pGain = nullptr;
};

// The lowpass: its cut-off in whole Hz, 3 .. 20.
class TabAlgoStructureTovixSyssimMedicalMesimDeltaeLp : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeLp(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps,
                                                    TovixWidget* pParentTovixWidget, QWidget* pParent);
    QSpinBox* cutoffBox() const { return m_pCutoff; }

public slots:
    void calcNewFilterCoeff();

private:
    tTovixAlgCoreSyssimMedicalMesimDeltaeLp* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QSpinBox* m_pCutoff = nullptr;
};

// The inverse magnetostriction curve: each sensor's Newton coefficients and
// every sensor's curve over sensor 1's nodes x_0 .. x_n (1001 points).
class TabAlgoStructureTovixSyssimMedicalMesimDeltaeInvmagneto : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeInvmagneto(tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* ps,
                                                            TovixWidget* pParentTovixWidget, QWidget* pParent);
    static constexpr int kNumPoints = 1001;
    TovixTabWidget* tabs() const { return m_pages.pTabs; }
    TovixStaticPlotVector* plot() const { return m_pages.pPlot; }
    const QList<QList<QLabel*>>& coefficientLabels() const { return m_pages.values; }
    float xMin() const { return m_pages.fXMin; }
    float xMax() const { return m_pages.fXMax; }

public slots:
    void updatePlot();

private:
    tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* m_ps;  // not owned
    tMedicalCurvePages m_pages;
};

// The mechanical resonance: each sensor's peak filter (centre, bandwidth,
// gain) and its response at the operation point from 10 Hz to fs/2 on 2 fs
// points; both sides always show the same sensor.
class TabAlgoStructureTovixSyssimMedicalMesimDeltaeMechRes : public TovixMedicalResonanceTab
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeMechRes(tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* ps,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent);
    // The response of sensor iCh on iSamplingPoints grid points, shown on
    // curve 0 of the sensor's plots.
    void computeFreqResponse(int iCh, int iSamplingPoints) override;

private:
    tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* m_ps;  // not owned
};

// The resonance curve: each sensor's coupled filter (bandpass and
// bandreject peak, bandwidth, attenuation) and its admittance (magnitude in
// siemens and phase) beside the measured curves of a read curve file.
// Measured curves are shown only when a load was asked for and the block
// holds them (at least two points over a frequency span above 0); a load
// that read nothing leaves the computed response alone, around the
// operation point.
class TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes : public TovixMedicalResonanceTab
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes(tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent);

public slots:
    void plotLoadedData(int iCh) override;
    void computeFreqResponse(int iCh, int iSamplingPoints) override;

private:
    tTovixAlgCoreSyssimMedicalMesimDeltaeRes* m_ps;  // not owned
};

// The model: "Main" with the block diagram, then a sub-tab per block that
// exists.
class TabAlgoStructureTovixSyssimMedicalMesimDeltae : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalMesimDeltae(tTovixAlgCoreSyssimMedicalMesimDeltae* ps,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeLp* lowpassTab() const { return m_pLp; }
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeInvmagneto* invmagnetoTab() const { return m_pInvmagneto; }
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes* resonanceTab() const { return m_pRes; }
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeMechRes* mechResonanceTab() const { return m_pMechRes; }
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeAmp* amplifierTab() const { return m_pAmp; }

private:
    void buildOverviewPage();

    tTovixAlgCoreSyssimMedicalMesimDeltae* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeLp* m_pLp = nullptr;
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeInvmagneto* m_pInvmagneto = nullptr;
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes* m_pRes = nullptr;
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeMechRes* m_pMechRes = nullptr;
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeAmp* m_pAmp = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pNoiseElectronic = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pNoiseMag = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pNoiseAmp = nullptr;
};

#endif
