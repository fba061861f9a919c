/*
 * Registers the calibration's internal signals for plotting and recording and writes its ini
 * section with those of its sub-modules. The calibration object builds the room estimation, delay
 * and equaliser objects for the parts that are enabled and present, and each registers its own
 * data when constructed. The delay rings can be reallocated later, so the newest calibration
 * object is kept in a file-level pointer through which the tab has them registered again before it
 * refreshes its page. The ini text is nested: the calibration passes its indent and key prefix to
 * each child and appends what comes back.
 */
#include "gui/ambsim/calib_algstruct.h"

#include "core/ambsim/calib.h"
#include "core/runtime/sal.h"
#include "gui/ambsim/ambsim_section.h"
#include "gui/ambsim/roomest_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Axis code of a dimension that holds a pair (two bands).
const TovixAlgCoreSalAxis kPairAxis = TOVIX_SAL_AXIS_NONE;

}  // namespace

// ------------------------------------------------------------------ delay

TovixAlgstructAmbsimCalibDelay::TovixAlgstructAmbsimCalibDelay(tTovixAlgCoreAmbsimCalibDelay* psDelay)
    : m_psDelay(psDelay)
{
    // Before the first delays are known this usually registers nothing; refreshRegistrations()
    // repeats the call later.
    registerBuffers();
}

// May be called repeatedly: an entry that still fits is kept, a stale one is replaced, and one
// whose ring has become empty is removed. Returns how many rings are registered afterwards, from 0
// to 2.
int TovixAlgstructAmbsimCalibDelay::registerBuffers()
{
    tTovixAlgCoreAmbsimCalibDelay* ps = m_psDelay;
    // One ring as it should be registered now. iFrames is 0 while the largest delay is 0, which
    // marks the ring as empty; otherwise it is the number of delay buffers plus one, so a maximum
    // of 4 buffers gives 5 frames.
    struct Ring
    {
        tTovixAlgCoreComplex*** pppcData;
        const char* pcName;
        const char* pcDescription;
        TovixAlgCoreSalAxis eAxis;
        int iRows;
        int iFrames;  // the largest delay the ring holds
    };
    // Before the first delays the rings hold nothing worth showing.
    const Ring aRings[2] = {
        {ps->pppcRefSignalBuffer, "pppcRefSignalBuffer", "Reference Signal Buffer", TOVIX_SAL_AXIS_REFERENCE,
         ps->iNumRef, ps->iRefDelayMax > 0 ? ps->iRefDelayMaxBuffers + 1 : 0},
        {ps->pppcGenSignalBuffer, "pppcGenSignalBuffer", "Generated Signal Buffer", TOVIX_SAL_AXIS_LOUDSPEAKER,
         ps->iNumLsp, ps->iGenDelayMax > 0 ? ps->iGenDelayMaxBuffers + 1 : 0},
    };
    int iRegistered = 0;
    for (const Ring& r : aRings)
    {
        // An entry of a ring that was reallocated (or has become empty) goes.
        tTovixAlgCoreSalEntry* psOld = TovixAlgCoreSalFindInContext(ps->psMemManagement, r.pcName);
        // The entry is looked up by name within the module's memory context, so pcName must stay
        // the same between calls or the old entry would not be found.
        if (psOld != nullptr)
        {
            // Both the address and the size are compared, because a reallocated ring can come back
            // at its old address with another length. Dimension 2 is the last of the three and
            // holds frames times bins: 5 frames of 100 bins are 500.
            if (TovixAlgCoreSalGetData(psOld) == r.pppcData && TovixAlgCoreSalGetDimensionSize(psOld, 2) ==
                                                                    r.iFrames * ps->iNumBins)
            {
                ++iRegistered;
                continue;
            }
            // The stale entry has to go before the new one is added, or the registry would go on
            // pointing at the old ring.
            TovixAlgCoreSalFreeEntries(ps->psMemManagement, psOld);
        }
        // Tested after the removal above, so that a ring which has become empty also loses its old
        // entry.
        if (r.pppcData == nullptr || r.iFrames == 0 || r.iRows == 0)
            continue;
        // The last two dimensions of the ring are registered as one, with the frames laid end to
        // end along the subband axis. A failure ends the loop, so the ring after it is not tried
        // and the returned count is lower.
        if (TovixAlgCoreSalAddSignal(r.pppcData, ps->psMemManagement, r.pcName, r.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_COLOR,
                                     {{r.eAxis, r.iRows}, {kPairAxis, 2}, {TOVIX_SAL_AXIS_SUBBAND,
                                                                           r.iFrames * ps->iNumBins}}) != 0)
            break;
        ++iRegistered;
    }
    return iRegistered;
}

QString TovixAlgstructAmbsimCalibDelay::writeIniSection(const QString& indent, const QString& keyPrefix) const
{
    const tTovixAlgCoreAmbsimCalibDelay* ps = m_psDelay;
    // The width of 8 sets where the "=" of the activation key stands. Sample rate and frame shift
    // are left at 0, as the switch is the only key written here.
    AmbsimSection s(indent, keyPrefix, ps->psMemManagement, TovixAlgCoreAmbsimCalibDelayGetType()->ppsTables[0], ps,
                    QStringLiteral("Delay Module"), &ps->bActive, 8);
    s.comment(QStringLiteral("% --- Calibration parameters"));
    s.empty();
    return s.text();
}

// -------------------------------------------------------------- equaliser

TovixAlgstructAmbsimCalibEqual::TovixAlgstructAmbsimCalibEqual(tTovixAlgCoreAmbsimCalibEqual* psEqual,
                                                               TovixPlotterCategory* pParent)
    : m_psEqual(psEqual)
{
    tTovixAlgCoreAmbsimCalibEqual* ps = psEqual;
    // Category and scenario are not stored here; they hang below pParent in the plot tree, which
    // is freed from its top.
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Equalizer"), pParent, true, nullptr);
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Power Spectra"), pCategory, true, nullptr);
    // The scale is chosen once, when the object is built. Switching the smoothing domain later
    // does not change the entries already registered.
    const TovixAlgCoreSalScale eLinOrLog = ps->iTimeSmoothingLinOrLog == 1 ? TOVIX_SAL_SCALE_DB : TOVIX_SAL_SCALE_LINEAR;
    const TovixAlgCoreSalAxis eLsp = TOVIX_SAL_AXIS_LOUDSPEAKER, eMic = TOVIX_SAL_AXIS_MICROPHONE;
    struct Spectrum
    {
        T_FLOAT** ppfData;
        const char* pcName;
        const char* pcDescription;
        TovixAlgCoreSalAxis eAxis;
        TovixAlgCoreSalScale eScale;
    };
    // The order matters: the last row is kept out of the scenario by its position, so a new
    // spectrum meant for the plot must go before it. The registered name is what a lookup by name
    // needs, and for ppfRefInPowerSpectrum it differs from the field's name.
    const Spectrum aSpectra[] = {
        {ps->ppfEqualFilterMatrix, "ppfEqualFilterMatrix", "Equalization Filter Matrix", eLsp, TOVIX_SAL_SCALE_LINEAR},
        {ps->ppfMicInAbsSpec, "ppfMicInAbsSpec", "Microphone Signal", eMic, eLinOrLog},
        {ps->ppfMicInLinOrLogSmoothSecond, "ppfMicInLinOrLogSmoothSecond", "Time smoothed microphone signal", eMic,
         eLinOrLog},
        {ps->ppfMicInLinOrLogSmoothFreq, "ppfMicInLinOrLogSmoothFreq", "Frequency smoothed microphone signal", eMic,
         TOVIX_SAL_SCALE_LINEAR},
        {ps->ppfRefInPowerSpectrum, "ppfRefInAbsSpec", "Reference Signal", eMic, eLinOrLog},
        {ps->ppfRefInLinOrLogSmoothSecond, "ppfRefInLinOrLogSmoothSecond", "Time smoothed reference Signal", eMic,
         eLinOrLog},
        {ps->ppfRefInLinOrLogSmoothFreq, "ppfRefInLinOrLogSmoothFreq", "Frequency smoothed reference signal", eMic,
         TOVIX_SAL_SCALE_LINEAR},
        {ps->ppfAbsError, "ppfAbsError", "Error signal", eMic, TOVIX_SAL_SCALE_LINEAR},
        {ps->ppfAbsMappedNormError, "ppfAbsMappedNormError", "Mapped normed error signal", eLsp,
         TOVIX_SAL_SCALE_LINEAR},
        {ps->ppfMappedNormError, "ppfMappedNormError", "Mapped normed error signal2", eLsp, TOVIX_SAL_SCALE_LINEAR},
    };
    const int iCount = static_cast<int>(sizeof(aSpectra) / sizeof(aSpectra[0]));
    // With ten rows, k runs to 9 and that last one fails k + 1 < iCount, so at most nine reach the
    // scenario. m_iInScenario counts only those that addSignal accepted, and a module without rows
    // on an axis adds none for it.
    for (int k = 0; k < iCount; ++k)
    {
        const Spectrum& s = aSpectra[k];
        // The row count must follow the axis, since loudspeaker and microphone spectra have
        // different first dimensions.
        const int iRows = s.eAxis == eLsp ? ps->iNumLsp : ps->iNumMic;
        // The first failed registration ends the loop and leaves the remaining spectra out; those
        // registered before it stay.
        if (TovixAlgCoreSalAddSignal(s.ppfData, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, s.eScale,
                                     TOVIX_SAL_DOMAIN_SUBBAND,
                                     {{s.eAxis, iRows}, {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}) != 0)
            break;
        // The last one is registered for recording only.
        if (k + 1 < iCount && iRows > 0 && pScenario->addSignal(ps->psMemManagement, s.ppfData) >= 0)
            ++m_iInScenario;
    }
}

QString TovixAlgstructAmbsimCalibEqual::writeIniSection(const QString& indent, const QString& keyPrefix) const
{
    const tTovixAlgCoreAmbsimCalibEqual* ps = m_psEqual;
    // Sample rate and frame shift are handed over because float keys are converted from their
    // stored form to the unit of the file, and that conversion takes both.
    AmbsimSection s(indent, keyPrefix, ps->psMemManagement, TovixAlgCoreAmbsimCalibEqualGetType()->ppsTables[0], ps,
                    QStringLiteral("Equalizer"), &ps->bActive, 8, ps->fSampleRate, ps->iFrameshift);
    s.comment(QStringLiteral("% --- Calibration parameters"));
    // The list fixes the order of the keys in the file, and 26 is the shared width that lines up
    // their "=" signs.
    for (const T_FLOAT* pf : {&ps->fMaxAmplification, &ps->fMinAmplification, &ps->fMicActivityThreshold,
                              &ps->fErrorThreshold, &ps->fActivityThreshold, &ps->fAdaptationFactor})
        s.key(pf, 26);
    s.empty();
    s.timeSmoothing(&ps->bTimeSmoothEnabled, &ps->fSmoothingBetaTime, &ps->iTimeSmoothingOrder,
                    &ps->iTimeSmoothingLinOrLog);
    s.empty();
    s.comment(QStringLiteral("% --- Frequency smoothing"));
    s.key(&ps->bFreqSmoothEnabled, 22);
    s.key(&ps->fSmoothingBetaFreqLower, 24);
    s.key(&ps->fSmoothingBetaFreqUpper, 24);
    s.empty();
    s.comment(QStringLiteral("% --- Switch adaptation type - 0=Multiplicative, 1=LMS"));
    s.key(&ps->eAdaptSwitch, 13);
    s.empty();
    return s.text();
}

// ------------------------------------------------------------ calibration

namespace
{

// The calibration object built last, or null. It is not owned and lets the tab reach the object
// without holding a pointer to it.
TovixAlgstructAmbsimCalib* g_pLiveCalib = nullptr;  // GUI thread

}  // namespace

TovixAlgstructAmbsimCalib::TovixAlgstructAmbsimCalib(tTovixAlgCoreAmbsimCalib* psCalib, TovixPlotterCategory* pParent)
    : m_psCalib(psCalib)
{
    tTovixAlgCoreAmbsimCalib* ps = psCalib;
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Calibration"), pParent, true, nullptr);
    // A child is built only if its part is enabled and its record exists, so a null child later
    // means that there is nothing to refresh or write. The delay gets no category, as it adds no
    // plot nodes of its own.
    if (ps->bRoomestEnabled && ps->psRoomest != nullptr)
        m_pRoomest = std::make_unique<TovixAlgstructAmbsimCalibRoomest>(ps->psRoomest, pCategory);
    if (ps->bDelayEnabled && ps->psDelay != nullptr)
        m_pDelay = std::make_unique<TovixAlgstructAmbsimCalibDelay>(ps->psDelay);
    if (ps->bEqualEnabled && ps->psEqual != nullptr)
        m_pEqual = std::make_unique<TovixAlgstructAmbsimCalibEqual>(ps->psEqual, pCategory);
    // Without the room estimation there are no matrices to register.
    const int L = ps->iNumLsp - ps->iNumSub, M = ps->iNumMic;
    // The two matrices are registered as a chain: the delay matrix is tried only if the mapping
    // matrix exists and was registered without error. Their loudspeaker dimension leaves out the
    // subwoofer count iNumSub, so 8 loudspeakers with 2 of them counted there give 6 rows.
    if (ps->pppfMappingMatrix != nullptr &&
        TovixAlgCoreSalAddSignal(ps->pppfMappingMatrix, ps->psMemManagement, "pppfMappingMatrix", "Mapping Matrix",
                                 ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_COLOR,
                                 {{TOVIX_SAL_AXIS_LOUDSPEAKER, L}, {TOVIX_SAL_AXIS_MICROPHONE, M},
                                  {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}) == 0 &&
        ps->pppiFrameDelayMatrix != nullptr)
        TovixAlgCoreSalAddSignal(ps->pppiFrameDelayMatrix, ps->psMemManagement, "pppiFrameDelayMatrix",
                                 "Frame Delay Matrix", ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_INT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_COLOR,
                                 {{TOVIX_SAL_AXIS_LOUDSPEAKER, L}, {TOVIX_SAL_AXIS_MICROPHONE, M}, {kPairAxis, 2}});
    // Set last, once the children exist, so a refresh finds a finished object. A second
    // calibration object takes over from the first.
    g_pLiveCalib = this;
}

TovixAlgstructAmbsimCalib::~TovixAlgstructAmbsimCalib()
{
    // Compared first, because destroying an older object must not clear the pointer to a newer
    // one.
    if (g_pLiveCalib == this)
        g_pLiveCalib = nullptr;
}

void TovixAlgstructAmbsimCalib::refreshLiveRegistrations()
{
    // Does nothing when no calibration object exists, so the tab can call it without checking.
    if (g_pLiveCalib != nullptr)
        g_pLiveCalib->refreshRegistrations();
}

void TovixAlgstructAmbsimCalib::refreshRegistrations()
{
    // Only the delay rings are registered anew here; the matrices and the equaliser's spectra keep
    // the entries made at construction.
    if (m_pDelay)
        m_pDelay->registerBuffers();
}

QString TovixAlgstructAmbsimCalib::writeIniSection(const QString& indent, const QString& keyPrefix) const
{
    const tTovixAlgCoreAmbsimCalib* ps = m_psCalib;
    AmbsimSection s(indent, keyPrefix, ps->psMemManagement, TovixAlgCoreAmbsimCalibGetType()->ppsTables[0], ps,
                    QStringLiteral("Calibration"), &ps->bActive, 8);
    s.comment(QStringLiteral("% --- Calibration parameters"));
    // The three enable switches are written even when a part is off, while its section below is
    // left out.
    for (const T_BOOL* pb : {&ps->bRoomestEnabled, &ps->bDelayEnabled, &ps->bEqualEnabled})
        s.key(pb, 16);
    s.empty();
    // The enable byte is read again at each write, so a part switched off after construction loses
    // its section although its object still exists. Passing s.indent() and s.prefix() puts the
    // child's header three blanks further in and extends its keys with this module's key.
    if (ps->bRoomestEnabled && m_pRoomest)
        s.append(m_pRoomest->writeIniSection(s.indent(), s.prefix()));
    if (ps->bDelayEnabled && m_pDelay)
        s.append(m_pDelay->writeIniSection(s.indent(), s.prefix()));
    if (ps->bEqualEnabled && m_pEqual)
        s.append(m_pEqual->writeIniSection(s.indent(), s.prefix()));
    return s.text();
}
