#ifndef TOVIX_GUI_SPEECHENH_ICC_PREPROC_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_ICC_PREPROC_ALGSTRUCT_H

// Parameter object of the ICC pre-processing: built by the ICC parameter
// object once the core is initialised.  It makes the plot category
// "Preprocessing" with the signal analyses' scenarios, "Calibration" and
// "Spectra" (the microphone spectra before the fixed beamformer), keeps one
// section object per highpass and one for the filterbanks' shared
// pre-emphasis, and writes the pre-processing section of
// "speechenh_icc.ini" from the live structs.  GUI thread only.

#include <QString>

#include <memory>

class TovixAlgstructCommonBiquad;
class TovixAlgstructSpeechenhIccCalibration;
class TovixAlgstructSpeechenhIccSigana;
class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreSpeechenhIccPreproc;

class TovixAlgstructSpeechenhIccPreproc
{
public:
    TovixAlgstructSpeechenhIccPreproc(tTovixAlgCoreSpeechenhIccPreproc* psPreproc, TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhIccPreproc();

    TovixAlgstructSpeechenhIccPreproc(const TovixAlgstructSpeechenhIccPreproc&) = delete;
    TovixAlgstructSpeechenhIccPreproc& operator=(const TovixAlgstructSpeechenhIccPreproc&) = delete;

    // The section, lines ending with CR LF.
    QString writeIniSection() const;

    tTovixAlgCoreSpeechenhIccPreproc* preproc() const { return m_psPreproc; }
    TovixPlotterCategory* category() const { return m_pCategory; }  // owned by the plot tree
    // Null when not made (sub-module disabled, or registration failed).
    TovixPlotterScenario* spectra() const { return m_pSpectra; }
    TovixAlgstructSpeechenhIccSigana* siganaMic() const { return m_pSiganaMic.get(); }
    TovixAlgstructSpeechenhIccSigana* siganaRef() const { return m_pSiganaRef.get(); }
    TovixAlgstructSpeechenhIccCalibration* calibration() const { return m_pCalibration.get(); }
    TovixAlgstructCommonBiquad* highpassMic() const { return m_pHighpassMic.get(); }
    TovixAlgstructCommonBiquad* highpassRef() const { return m_pHighpassRef.get(); }
    TovixAlgstructCommonBiquad* highpassPhone() const { return m_pHighpassPhone.get(); }
    TovixAlgstructCommonBiquad* preEmphasis() const { return m_pPreEmphasis.get(); }

private:
    QString writeBeamformerBlock() const;

    tTovixAlgCoreSpeechenhIccPreproc* m_psPreproc;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;
    TovixPlotterScenario* m_pSpectra = nullptr;
    std::unique_ptr<TovixAlgstructSpeechenhIccSigana> m_pSiganaMic;
    std::unique_ptr<TovixAlgstructSpeechenhIccSigana> m_pSiganaRef;
    std::unique_ptr<TovixAlgstructSpeechenhIccCalibration> m_pCalibration;
    std::unique_ptr<TovixAlgstructCommonBiquad> m_pHighpassMic;
    std::unique_ptr<TovixAlgstructCommonBiquad> m_pHighpassRef;
    std::unique_ptr<TovixAlgstructCommonBiquad> m_pHighpassPhone;
    std::unique_ptr<TovixAlgstructCommonBiquad> m_pPreEmphasis;
    int m_iPreEmphasisSections = 0;  // of the filterbank the pre-emphasis object belongs to
};

#endif
