#ifndef TOVIX_IO_COMMON_CALIBPOWER_H
#define TOVIX_IO_COMMON_CALIBPOWER_H

// Plot object of a device's power calibration: registers four rows of the
// module's power estimates (powers, not amplitudes) and offers them in the
// scenario "1kHz Calibration" under the device's plot category (at the top
// of the plot tree without one).  The two signal powers are drawn raised by
// the activity threshold, so a tone is detected where its power lies above
// them.  Created by the device base right after the module; the scenario
// belongs to the plot tree, the module to the device.

struct tTovixAlgCoreCommonCalibpower;
class TovixPlotterCategory;
class TovixPlotterScenario;

class registerCalibpowerPlotSignals final
{
public:
    registerCalibpowerPlotSignals(tTovixAlgCoreCommonCalibpower* psCalibpower, TovixPlotterCategory* pParent);
    registerCalibpowerPlotSignals(const registerCalibpowerPlotSignals&) = delete;
    registerCalibpowerPlotSignals& operator=(const registerCalibpowerPlotSignals&) = delete;

    tTovixAlgCoreCommonCalibpower* calibpower() const { return m_psCalibpower; }
    // Null when a registration failed.
    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    tTovixAlgCoreCommonCalibpower* m_psCalibpower;  // not owned
    TovixPlotterScenario* m_pScenario = nullptr;    // owned by the plot tree
};

#endif
