/*
 * Makes the estimation's buffers available to the plotter and writes its parameter section. The
 * constructor first registers up to three signals under the record's memory context, then builds a
 * category with three scenarios that look the signals up by data pointer, so registration has to
 * come first. writeIniSection reads the record afresh on each call and uses none of the plotting
 * state.
 */
#include "gui/ambsim/roomest_algstruct.h"

#include "core/ambsim/roomest.h"
#include "core/runtime/sal.h"
#include "gui/ambsim/ambsim_section.h"
#include "gui/common/nlms.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

TovixAlgstructAmbsimCalibRoomest::TovixAlgstructAmbsimCalibRoomest(tTovixAlgCoreAmbsimRoomest* psRoomest,
                                                                   TovixPlotterCategory* pParent)
    : m_psRoomest(psRoomest)
{
    tTovixAlgCoreAmbsimRoomest* ps = psRoomest;
    // Needs both the flag and the allocated NLMS; otherwise m_pNlms stays empty. The filter
    // pointer below depends on the allocation alone.
    if (ps->bNlmsEnabled && ps->psNlms != nullptr)
        m_pNlms = std::make_unique<TovixAlgstructCommonNlms>(ps->psNlms);
    // L leaves out the subwoofers: 8 loudspeakers with 2 subwoofers give L = 6. These counts
    // become the axis lengths below and must match the dimensions of the buffers.
    const int L = ps->iNumLsp - ps->iNumSub, M = ps->iNumMic, P = ps->iNumPartitions, B = ps->iNumBins;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // The estimated responses: the NLMS's filters where it runs.
    void* pvFilters = ps->psNlms != nullptr ? static_cast<void*>(ps->psNlms->ppppcFilterMatrix) : nullptr;
    // Registration returns 0 on success. The results are chained with &&, so after the first
    // failure the remaining signals are not registered at all.
    bool bOk = TovixAlgCoreSalAddSignal(ps->pfRandNoise, psMem, "pfRandNoise", "Excitation signal", ps->fSampleRate,
                                        ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                        TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                        {{TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}}) == 0;
    // The axes are listed from the outermost index to the innermost, here loudspeaker, microphone,
    // subband. The filters below start with the microphone instead, so the two lists cannot be
    // swapped.
    bOk = bOk && TovixAlgCoreSalAddSignal(ps->pppfMappingMatrix, psMem, "pppfMappingMatrix", "Mapping Matrix",
                                          ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_PARAMETER,
                                          TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_COLOR,
                                          {{TOVIX_SAL_AXIS_LOUDSPEAKER, L}, {TOVIX_SAL_AXIS_MICROPHONE, M},
                                           {TOVIX_SAL_AXIS_SUBBAND, B}}) == 0;
    // Without an NLMS there are no filters to register, and bOk ends up false even if the first
    // two signals went through.
    bOk = bOk && pvFilters != nullptr &&
          TovixAlgCoreSalAddSignal(pvFilters, psMem, "ppppcFilterMatrix", "Frequency response", ps->fSampleRate,
                                   ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                                   TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_COLOR,
                                   {{TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_LOUDSPEAKER, L},
                                    {TOVIX_SAL_AXIS_LAG, P}, {TOVIX_SAL_AXIS_SUBBAND, B}}) == 0;
    // True only when all three signals were registered; signalsRegistered() reports this.
    m_bRegistered = bOk;
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("Room estimation"), pParent, true, nullptr);
    TovixPlotterScenario* pSignals = new TovixPlotterScenario(QStringLiteral("Signals"), pCategory, true, nullptr);
    // The excitation joins its scenario only after a complete registration, so without the filters
    // this scenario stays empty.
    if (bOk)
        pSignals->addSignal(psMem, ps->pfRandNoise);
    TovixPlotterScenario* pMapping =
        new TovixPlotterScenario(QStringLiteral("Mapping matrix"), pCategory, true, nullptr);
    // addSignal returns the index by which the scenario addresses the signal, which the display
    // mode call needs.
    const int iMapping = pMapping->addSignal(psMem, ps->pppfMappingMatrix);
    pMapping->setSignalDisplayMode(iMapping, 0);
    pMapping->setZLabel(QStringLiteral("Magnitude"));
    pMapping->setYLabel(QStringLiteral("Subbands"));
    pMapping->setXLabel(QStringLiteral("Microphones"));
    pMapping->setPlotSetting(32);
    TovixPlotterScenario* pResponses =
        new TovixPlotterScenario(QStringLiteral("Estimated frequency responses"), pCategory, true, nullptr);
    const int iResponses = pvFilters != nullptr ? pResponses->addSignal(psMem, pvFilters) : -1;
    pResponses->setSignalDisplayMode(iResponses, 2);
    pResponses->setZLabel(QStringLiteral("Amplitude"));
    pResponses->setYLabel(QStringLiteral("Subband"));
    pResponses->setXLabel(QStringLiteral("Lag"));
    pResponses->setPlotSetting(32);
}

// Defined here and not in the header, because the unique_ptr needs the complete NLMS type to
// delete it and the header only declares that type.
TovixAlgstructAmbsimCalibRoomest::~TovixAlgstructAmbsimCalibRoomest() = default;

QString TovixAlgstructAmbsimCalibRoomest::writeIniSection(const QString& indent, const QString& keyPrefix) const
{
    const tTovixAlgCoreAmbsimRoomest* ps = m_psRoomest;
    // The measurement clears bActive when it ends; the file starts it again.
    AmbsimSection s(indent, keyPrefix, ps->psMemManagement, TovixAlgCoreAmbsimRoomestGetType()->ppsTables[0], ps,
                    QStringLiteral("Room Estimation"), &ps->bActive, 8, ps->fSampleRate, ps->iFrameshift,
                    iniBoolText(true));
    s.comment(QStringLiteral("% --- Calibration parameters"));
    s.key(&ps->bNlmsEnabled, 18);
    s.empty();
    // The loop order is the order of the keys in the file; each field is passed by address and not
    // by value.
    for (const T_FLOAT* pf : {&ps->fNlmsFilterLengthMs, &ps->fStepSize, &ps->fNlmsTimeS, &ps->fNoiseGain})
        s.key(pf, 22);
    s.empty();
    s.comment(QStringLiteral("% --- Switch mapping type - 0=None, 1=Hard, 2=Soft"));
    s.key(&ps->eMappingSwitch, 18);
    s.empty();
    return s.text();
}
