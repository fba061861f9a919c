/*
 * Registers the calibration factors and the noise estimate as signals and plots both in one
 * scenario. Each early return leaves the object valid but incomplete: isComplete() is false and
 * scenario() is null, so users of the scenario have to check first.
 */
#include "gui/speechenh/icc/calibration_algstruct.h"

#include <QString>

#include "core/common/noiseest_basic.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/calibration.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

TovixAlgstructSpeechenhIccCalibration::TovixAlgstructSpeechenhIccCalibration(
    tTovixAlgCoreSpeechenhIccCalibration* psCalibration, TovixPlotterCategory* pParent)
    : m_psCalibration(psCalibration)
{
    tTovixAlgCoreSpeechenhIccCalibration* C = psCalibration;
    // The arrays belong to optional sub-structs, so each owner is tested before its member is
    // read. If one array is missing, neither signal is registered.
    void* pvFactors = C->psResults != nullptr ? C->psResults->ppfCalibrationFactor : nullptr;
    void* pvNoise = C->psNoiseest != nullptr ? C->psNoiseest->ppfNoiseEstMag : nullptr;
    if (pvFactors == nullptr || pvNoise == nullptr)
        return;
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, C->iNumMics},
                                           {TOVIX_SAL_AXIS_SUBBAND, C->iNumSubbands}};
    // The core returns 0 on success. If the second registration fails, the factors stay registered
    // although no scenario is made.
    if (TovixAlgCoreSalAddSignal(pvFactors, C->psMemManagement, "ppfCalibrationFactor", "Calibration factor",
                                 C->fSampleRate, C->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_SUBBAND, asDims) != 0)
        return;
    if (TovixAlgCoreSalAddSignal(pvNoise, C->psMemManagement, "ppfNoiseEstMag", "Noise estimate", C->fSampleRate,
                                 C->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_SUBBAND, asDims) != 0)
        return;
    m_bComplete = true;
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Calibration"), pParent, true, nullptr);
    // The signals are looked up by the same array pointers under which they were registered. A
    // negative result means that the signal was not added, so no display mode may be set for it.
    const int s0 = m_pScenario->addSignal(C->psMemManagement, pvFactors);
    const int s1 = m_pScenario->addSignal(C->psMemManagement, pvNoise);
    if (s0 >= 0)
        m_pScenario->setSignalDisplayMode(s0, 2);
    if (s1 >= 0)
        m_pScenario->setSignalDisplayMode(s1, 2);
    m_pScenario->setYAxisLogMin(-80.0f);
    m_pScenario->setYAxisLogMax(15.0f);
    m_pScenario->distributeSignals(C->iNumMics, s0, s1);
}
