#ifndef TOVIX_GUI_SYSSIM_MEDICAL_MFC_RES_TAB_H
#define TOVIX_GUI_SYSSIM_MEDICAL_MFC_RES_TAB_H
// Tab of the MFC model's mechanical resonance, a pure display: on the left
// a page per sensor with its filter parameters, on the right a page per
// sensor with the magnitude (times the attenuation) and phase of its peak
// filter in closed form on a grid from 10 Hz to fs/2, and the measured
// curves of a loaded curve file beside them.  Both sides always show the
// same sensor.  Measured curves are shown only when the block holds them
// (at least two points, ascending inside 10 Hz .. fs/2, which the block
// checks); a curve file that was asked for but not read leaves the
// computed response alone on its default grid.  The block must outlive the
// tab.  GUI thread only.
#include "gui/syssim/medical_resonance_tab.h"

struct tTovixAlgCoreSyssimMedicalMesimMfcRes;

class TabAlgoStructureTovixSyssimMedicalMesimMfcRes : public TovixMedicalResonanceTab
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalMesimMfcRes(tTovixAlgCoreSyssimMedicalMesimMfcRes* ps,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);
    // Computes the response of sensor iCh on iSamplingPoints grid points and
    // shows it on curve 0 of the sensor's plots.
    void computeFreqResponse(int iCh, int iSamplingPoints) override;

public slots:
    void plotLoadedData(int iCh) override;

private:
    tTovixAlgCoreSyssimMedicalMesimMfcRes* m_ps;  // not owned
};

#endif
