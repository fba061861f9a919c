#include "io/common_calibpower.h"

#include <cmath>

#include "core/common/calibpower.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_scenario.h"

namespace
{

enum
{
    CALIBPOWER_DISPLAY_DB = 2,          // display mode of a scenario signal shown in dB
    NUM_PLOTTED_POWERS = 4
};

// Lowest and highest level of the dB axis: the trackers' floor lies at
// -150 dB, silence in the smoothed powers far below.
const float kAxisMinDb = -250.0f;
const float kAxisMaxDb = 0.0f;

}  // namespace

registerCalibpowerPlotSignals::registerCalibpowerPlotSignals(tTovixAlgCoreCommonCalibpower* psCalib,
                                                             TovixPlotterCategory* pParent)
    : m_psCalibpower(psCalib)
{
    tTovixAlgCoreMemManagement* psMem = psCalib->psMemManagement;
    const tTovixAlgCoreSalDim asDims[1] = {{TOVIX_SAL_AXIS_CHANNEL, psCalib->iNumChannels}};
    struct Power
    {
        int iRow;
        const char* pcName;
        const char* pcDescription;
    };
    // Plot channels 0 and 2 hold the two signal powers.
    const Power powers[NUM_PLOTTED_POWERS] = {
        {CALIBPOWER_P_NOTCH, "ppfPowers[Power]", "Signal power"},
        {CALIBPOWER_P_PEAK, "ppfPowers[PowerFiltered]", "1kHz power"},
        {CALIBPOWER_P_BACKGROUND, "ppfPowers[PowerIncdec]", "Signal power (incdec)"},
        {CALIBPOWER_P_TONE, "ppfPowers[PowerFilteredIncdec]", "1kHz power (incdec)"},
    };
    for (const Power& p : powers)
        if (TovixAlgCoreSalAddSignal(psCalib->ppfPowers[p.iRow], psMem, p.pcName, p.pcDescription,
                                     psCalib->fSampleRate, psCalib->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                     TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_POWER, TOVIX_SAL_DOMAIN_TIME, 1,
                                     asDims) != 0)
            return;
    m_pScenario = new TovixPlotterScenario(QStringLiteral("1kHz Calibration"), pParent, true, nullptr);
    m_pScenario->setPlotSetting(TOVIX_PLOT_KIND_TIME);
    for (const Power& p : powers)
    {
        const int iIndex = m_pScenario->addSignal(psMem, psCalib->ppfPowers[p.iRow]);
        m_pScenario->setSignalDisplayMode(iIndex, CALIBPOWER_DISPLAY_DB);
    }
    // One plot channel per signal (a scenario starts with fewer).
    while (m_pScenario->getNumChannels() < NUM_PLOTTED_POWERS)
        m_pScenario->addChannel();
    const double dThresholdDb = 20.0 * std::log10(static_cast<double>(psCalib->fThreshold));
    for (int c = 0; c < NUM_PLOTTED_POWERS && c < m_pScenario->getNumSignals(); c++)
    {
        m_pScenario->setChannelSignal(c, c);
        m_pScenario->setChannelActive(c, true);
        // The first input channel.
        m_pScenario->setChannelDimSelectionByKind(c, TOVIX_SAL_AXIS_CHANNEL, 0);
        if (c == 0 || c == 2)
            m_pScenario->setChannelOffset(c, dThresholdDb);
    }
    m_pScenario->setYAxisLogMin(kAxisMinDb);
    m_pScenario->setYAxisLogMax(kAxisMaxDb);
}
