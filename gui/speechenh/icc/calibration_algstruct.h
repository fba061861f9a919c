#ifndef TOVIX_GUI_SPEECHENH_ICC_CALIBRATION_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_ICC_CALIBRATION_ALGSTRUCT_H

// Plot object of the ICC microphone calibration: registers the calibration
// factors and the noise estimate it compares ([microphone][subband]) and
// builds the scenario "Calibration".  The noise estimate is registered only
// after the factors were; the scenario is made only when both were.

class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreSpeechenhIccCalibration;

class TovixAlgstructSpeechenhIccCalibration
{
public:
    TovixAlgstructSpeechenhIccCalibration(tTovixAlgCoreSpeechenhIccCalibration* psCalibration,
                                          TovixPlotterCategory* pParent);

    tTovixAlgCoreSpeechenhIccCalibration* calibration() const { return m_psCalibration; }
    TovixPlotterScenario* scenario() const { return m_pScenario; }  // owned by the plot tree
    bool isComplete() const { return m_bComplete; }

private:
    tTovixAlgCoreSpeechenhIccCalibration* m_psCalibration;  // not owned
    TovixPlotterScenario* m_pScenario = nullptr;
    bool m_bComplete = false;
};

#endif
