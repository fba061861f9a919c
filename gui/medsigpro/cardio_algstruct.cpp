/*
 * Mirrors the core's tree of cardio modules with objects that do two jobs: their constructors
 * offer module signals to the plotter and arrange them in scenarios, and their generateIniText
 * methods write the settings back as ini text. Construction runs from the top object downwards,
 * and a child exists where its module's switch is on and its pointer is set. Text generation walks
 * the same children, so the children built decide which sections appear. Signals are registered
 * before a scenario refers to them, and a refused registration skips plots without stopping the
 * text. The objects keep plain pointers into the core's structs, which therefore have to outlive
 * them.
 */
#include "gui/medsigpro/cardio_algstruct.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/common/delay.h"
#include "core/common/histogram.h"
#include "core/medsigpro/cardio.h"
#include "core/medsigpro/cardio_averaging.h"
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_ini.h"
#include "core/medsigpro/cardio_parameterextraction.h"
#include "core/medsigpro/cardio_prepro.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/medsigpro/cardio_rwavdet.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/common/histogram.h"
#include "gui/common/sigsel.h"
#include "gui/common/time_signal.h"
#include "gui/medsigpro/cardio_report_algstruct.h"
#include "core/runtime/module.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// The indents are part of the column arithmetic in keyLine, so a change of depth moves the value
// column along with the key.
const QString kIndent4 = QStringLiteral("    ");
const QString kIndent8 = QStringLiteral("        ");
const QString kIndent12 = QStringLiteral("            ");

// The key held by the module's memory management comes first; the key of the module type is the
// fallback when there is none. Callers hand the result both to the writer and to keyLine, and the
// two must agree, since keyLine takes the key's length into the value column.
QString moduleKey(const tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreModuleType* psType)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psMem);
    return QString::fromUtf8(pcKey != nullptr ? pcKey : psType->pcKey);
}

// The line of a key the file lays out as K + literal (the key padded to the
// literal's width, ending in "= "): the value starts right after it.
QString keyLine(const IniParamWriter& w, const QString& indent, const QString& key, const void* pvField,
                int iLiteralWidth)
{
    // The writer gets the column of the value, counted from the start of the line. With an indent
    // of 12, a key of 7 characters and a literal of 14, the value starts after 33 characters.
    return w.line(indent, pvField, indent.size() + key.size() + iLiteralWidth);
}

// Same column as keyLine, but the caller supplies the text of the value. It serves floats that
// need trimming and settings whose current value sits in another struct, while the field's address
// still says which parameter the line is for.
QString keyLineWithValue(const IniParamWriter& w, const QString& indent, const QString& key, const void* pvField,
                         int iLiteralWidth, const QString& value)
{
    return w.lineWithValue(indent, pvField, value, indent.size() + key.size() + iLiteralWidth);
}

// A switch the module's init does not read (its owner sets it after init),
// written for the reader of the file.
QString switchLine(const QString& indent, const QString& key, int iLiteralWidth, const T_BOOL* pbActive)
{
    // The switch's address is passed twice: as the record the shared switch table describes and as
    // the field to write. The module's own table is not involved.
    return keyLine(IniParamWriter(TovixAlgCoreModuleShownSwitchTable(), pbActive, key), indent, key, pbActive,
                   iLiteralWidth);
}

// A float signal of a module for the plots: its rows, frame and rate are
// the module's unless given; an absent one is neither offered nor shown.
struct tCardioSignal
{
    // Both the data to register and the handle by which showTimeSignals later names the signal to
    // the scenario, so it must be the same pointer in both steps.
    T_FLOAT** ppf;
    const char* pcName;
    const char* pcDescription;
    // Zero is a real count here, unlike the two fields below, where zero means the module's own
    // value.
    int iRows = -1;             // -1: the module's channels
    int iFrameshift = 0;        // 0: the module's
    T_FLOAT fSampleRate = 0.0f;  // 0: the module's
    bool bPresent = true;
};

// Offers the present signals in their order; false at the first that is
// refused (the later ones are not offered), and with bMissingFails at the
// first without data.
template <size_t N>
bool addTimeSignals(const tCardioSignal (&aSignals)[N], tTovixAlgCoreMemManagement* psMem, T_FLOAT fSampleRate,
                    int iFrameshift, int iRows, bool bMissingFails = false)
{
    // Signals accepted before a refusal stay registered; nothing is taken back. Callers therefore
    // use the result to decide about the plots and do not try the list again.
    for (const tCardioSignal& s : aSignals)
    {
        if (!s.bPresent)
            continue;
        // The null test comes first, so with bMissingFails a missing signal ends the run before
        // the registration call. Overrides are chosen per value: a signal with its own rate of 250
        // and a frame shift of 0 is registered at 250 with the module's frame shift.
        if ((bMissingFails && s.ppf == nullptr) ||
            tovixAddTimeSignal(s.ppf, psMem, s.pcName, s.pcDescription,
                               s.fSampleRate > 0.0f ? s.fSampleRate : fSampleRate,
                               s.iFrameshift > 0 ? s.iFrameshift : iFrameshift, s.iRows >= 0 ? s.iRows : iRows) != 0)
            return false;
    }
    return true;
}

// Puts the present signals into the scenario.
template <size_t N>
void showTimeSignals(TovixPlotterScenario* pScenario, tTovixAlgCoreMemManagement* psMem,
                     const tCardioSignal (&aSignals)[N])
{
    // Expects that addTimeSignals has accepted the same array. Sharing one array keeps the order
    // in the plot equal to the order of registration and leaves out the same absent signals.
    for (const tCardioSignal& s : aSignals)
        if (s.bPresent)
            pScenario->addSignal(psMem, s.ppf);
}

void linearScenario(TovixPlotterScenario* pScenario)
{
    // The first argument is the position of a signal in the scenario, so this sets the mode of the
    // first one. The callers add their signals beforehand.
    pScenario->setSignalDisplayMode(0, 0);
    pScenario->setYAxisLinMin(-1.0f);
    pScenario->setYAxisLinMax(1.0f);
}

}  // namespace

// Makes a short decimal text for the ini file in three steps: shortest text of the float, fixed
// notation through a double, then removal of trailing zeros. Values too small for ten decimals
// come out as zero: 1e-12 turns into a row of zeros, then "0." and finally "0".
QString cardioTrimmedFloatText(float value)
{
    // The float's own shortest decimal (0.2f is "0.2", not 0.2000000030),
    // then at most ten decimals of it.
    char acShortest[64];
    // to_chars writes no terminator, and strtod needs one; the end passed is one short of the
    // buffer so that there is room for it.
    const std::to_chars_result r = std::to_chars(acShortest, acShortest + sizeof(acShortest) - 1, value);
    *r.ptr = '\0';
    // Reading the short text back gives the double nearest to the decimal, not the widened float.
    // Infinity and NaN skip the detour and are converted directly.
    const double dValue = std::isfinite(value) ? std::strtod(acShortest, nullptr) : double(value);
    QString text = iniFixedText(dValue, 0, 10).trimmed();
    // Zeros are cut only behind a decimal point; without this test a text such as "100" would
    // shrink to "1". For 2.5 the text "2.5000000000" ends as "2.5", and for 3 the point goes too.
    if (text.contains(QLatin1Char('.')))
    {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative value such as -1e-12 loses its digits but keeps its sign, which would leave
    // "-0" in the file.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// ------------------------------------------------------ R-wave detection

TovixAlgstructRwavdetThresh::TovixAlgstructRwavdetThresh(tTovixAlgCoreCardioRwavdetThresh* psThresh,
                                                         TovixPlotterCategory* pParent)
    : m_ps(psThresh)
{
    // Registers input, threshold and R waves in turn and gives up the plot at the first refusal.
    // The pointer to the module is already stored by then, so generateIniText works in either
    // case.
    tTovixAlgCoreCardioRwavdetThresh* ps = psThresh;
    if (tovixAddTimeSignal(ps->ppfIn, ps->psMemManagement, "ppfEcgIn", "ECG/MCG input/output", ps->fSampleRate,
                           ps->iFrameshift, ps->iNumChannels) != 0)
        return;
    // The threshold is one number and not a set of channel rows, so it is registered as a
    // parameter with a single sample instead of going through tovixAddTimeSignal.
    const tTovixAlgCoreSalDim asParam[1] = {{TOVIX_SAL_AXIS_SAMPLE, 1}};
    if (TovixAlgCoreSalAddSignal(&ps->fThreshold, ps->psMemManagement, "fThreshold", "Threshold", ps->fSampleRate,
                                 ps->iFrameshift, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asParam) != 0)
        return;
    if (tovixAddTimeSignal(ps->ppfOut, ps->psMemManagement, "ppfRWave", "Detected R waves", ps->fSampleRate,
                           ps->iFrameshift, ps->iNumChannels) != 0)
        return;
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Threshold"), pParent, true, nullptr);
    pScenario->addSignal(ps->psMemManagement, ps->ppfIn);
    // Added by the name it was registered under, as the threshold is a scalar field and not a row
    // pointer like its neighbours.
    pScenario->addSignalByName(ps->psMemManagement, "fThreshold");
    pScenario->addSignal(ps->psMemManagement, ps->ppfOut);
    linearScenario(pScenario);
    // Reached only when the three registrations succeeded and the scenario is filled.
    m_bSignals = true;
}

QString TovixAlgstructRwavdetThresh::generateIniText() const
{
    const tTovixAlgCoreCardioRwavdetThresh* ps = m_ps;
    const QString key = moduleKey(ps->psMemManagement, TovixAlgCoreCardioRwavdetThreshGetType());
    const IniParamWriter w(TovixAlgCoreCardioRwavdetThreshGetType()->ppsTables[0], ps, key);
    // The 14 is a blank, the ten letters of fThreshold and " = "; the shorter bActive is padded to
    // the same width, so both values line up.
    QString text = keyLine(w, kIndent12, key, &ps->bActive, 14) + kCrLf;
    text += keyLine(w, kIndent12, key, &ps->fThreshold, 14);
    return text;
}

TovixAlgstructRwavdetAdaptthresh::TovixAlgstructRwavdetAdaptthresh(tTovixAlgCoreCardioRwavdetAdaptthresh* psAdapt,
                                                                   TovixPlotterCategory* pParent)
    : m_ps(psAdapt)
{
    tTovixAlgCoreCardioRwavdetAdaptthresh* ps = psAdapt;
    // One table feeds both the registration and the plot, so a signal added here appears in both.
    // Rows, rate and frame shift are left at their defaults and come from the module in the call
    // below.
    const tCardioSignal aSignals[] = {
        {ps->ppfEcgIn, "ppfEcgIn", "ECG/MCG input"},
        {ps->ppfEcgDelayed, "ppfEcgDelayed", "ECG/MCG output (delayed)"},
        {ps->ppfAdaptiveThreshold, "ppfAdaptiveThreshold", "Adaptive threshold"},
        {ps->ppfAdaptiveThresholdFiltered, "ppfAdaptiveThresholdFiltered", "Adaptive threshold (filtered)"},
        {ps->ppfRWave, "ppfRWave", "Detected R waves"},
    };
    if (!addTimeSignals(aSignals, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels))
        return;
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Adaptive threshold"), pParent, true, nullptr);
    showTimeSignals(pScenario, ps->psMemManagement, aSignals);
    linearScenario(pScenario);
    m_bSignals = true;
}

QString TovixAlgstructRwavdetAdaptthresh::generateIniText() const
{
    const tTovixAlgCoreCardioRwavdetAdaptthresh* ps = m_ps;
    const QString key = moduleKey(ps->psMemManagement, TovixAlgCoreCardioRwavdetAdaptthreshGetType());
    const IniParamWriter w(TovixAlgCoreCardioRwavdetAdaptthreshGetType()->ppsTables[0], ps, key);
    // " fSignalMaxToThresholdFactor    = ": the keys padded to 30; the four
    // filter coefficients are longer and take " = ".
    const int iWidth = 34;
    QString text = keyLine(w, kIndent12, key, &ps->bActive, iWidth) + kCrLf;
    // Untyped addresses let float and switch fields share one loop; the writer finds the parameter
    // from the address in the module's table. The order of this list is the order of the lines in
    // the file.
    for (const void* pv : {static_cast<const void*>(&ps->fSignalMaxToThresholdFactor),
                           static_cast<const void*>(&ps->fFallingAdaptiveThresholdIIRFilter_a1),
                           static_cast<const void*>(&ps->fFallingAdaptiveThresholdIIRFilter_b0),
                           static_cast<const void*>(&ps->fRisingAdaptiveThresholdIIRFilter_a1),
                           static_cast<const void*>(&ps->fRisingAdaptiveThresholdIIRFilter_b0),
                           static_cast<const void*>(&ps->fDelayInSec),
                           static_cast<const void*>(&ps->fMinDistBetweenRWavesInSec),
                           static_cast<const void*>(&ps->bPeakDetectionEnabled)})
        text += keyLine(w, kIndent12, key, pv, iWidth);
    return text;
}

TovixAlgstructRwavdet::TovixAlgstructRwavdet(tTovixAlgCoreCardioRwavdet* psRwavdet, TovixPlotterCategory* pParent)
    : m_ps(psRwavdet)
{
    tTovixAlgCoreCardioRwavdet* ps = psRwavdet;
    // Created before anything is registered because the two detectors below take it as the parent
    // of their own scenarios. It therefore exists, without signals, even when a registration is
    // refused.
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("ECG R wave detection"), pParent, true, nullptr);
    const tCardioSignal aSignals[] = {
        {ps->ppfEcgPreprocessedInput, "ppfEcgPreprocessedInput", "Preprocessed ECG/MCG signal"},
        {ps->ppfThreshEcgOut, "ppfThreshEcgOut", "Threshold detection ECG/MCG output"},
        {ps->ppfThreshRWaveOut, "ppfThreshRWaveOut", "Threshold detection R waves"},
        {ps->ppfAdaptthreshEcgOut, "ppfAdaptthreshEcgOut", "Adaptive threshold ECG/MCG output"},
        {ps->ppfAdaptthreshRWaveOut, "ppfAdaptthreshRWaveOut", "Adaptive threshold detection R waves"},
    };
    // The result is kept instead of returning at once: the children below must be built in any
    // case, since generateIniText writes a section only for a child that exists.
    const bool bAll =
        addTimeSignals(aSignals, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels);
    if (ps->bEcgrwavedetThreshEnabled && ps->psThresh != nullptr)
        m_pThresh = std::make_unique<TovixAlgstructRwavdetThresh>(ps->psThresh, pScenario);
    if (ps->bEcgrwavedetAdaptthreshEnabled && ps->psAdaptthresh != nullptr)
        m_pAdapt = std::make_unique<TovixAlgstructRwavdetAdaptthresh>(ps->psAdaptthresh, pScenario);
    // The signal selection takes no plotter parent; it is kept for its section in the ini text.
    if (ps->bSigselEnabled && ps->psSigsel != nullptr)
        m_pSigsel = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigsel);
    if (!bAll)
        return;
    showTimeSignals(pScenario, ps->psMemManagement, aSignals);
    linearScenario(pScenario);
    m_bSignals = true;
}

// Defaulted here, where the classes held by the unique_ptr members are complete, as their deletion
// requires.
TovixAlgstructRwavdet::~TovixAlgstructRwavdet() = default;

QString TovixAlgstructRwavdet::generateIniText() const
{
    const tTovixAlgCoreCardioRwavdet* ps = m_ps;
    const QString key = moduleKey(ps->psMemManagement, TovixAlgCoreCardioRwavdetGetType());
    const IniParamWriter w(TovixAlgCoreCardioRwavdetGetType()->ppsTables[0], ps, key);
    const int iWidth = 35;  // " bEcgrwavedetAdaptthreshEnabled  = "
    // The four switches are written whether or not the modules behind them were built, so the file
    // records a detector that is off even though its own section is left out below.
    QString text = keyLine(w, kIndent8, key, &ps->bActive, iWidth) + kCrLf;
    text += keyLine(w, kIndent8, key, &ps->bEcgrwavedetThreshEnabled, iWidth);
    text += keyLine(w, kIndent8, key, &ps->bEcgrwavedetAdaptthreshEnabled, iWidth);
    text += keyLine(w, kIndent8, key, &ps->bSigselEnabled, iWidth) + kCrLf;
    if (m_pThresh)
        text += iniSectionHeader(kIndent12,
                                 QStringLiteral("Feature Extraction / ECG R wave detection / Threshold detection")) +
                m_pThresh->generateIniText() + kCrLf;
    text += kCrLf;
    if (m_pAdapt)
        text += iniSectionHeader(
                    kIndent12, QStringLiteral("Feature Extraction / ECG R wave detection / Adaptive threshold detection")) +
                m_pAdapt->generateIniText() + kCrLf;
    text += kCrLf;
    if (m_pSigsel)
    {
        text += iniSectionHeader(kIndent12, QStringLiteral("Feature Extraction / ECG R wave detection / Signal selection"));
        // Unlike the generateIniText calls above, this helper appends to the text it is given
        // instead of returning a piece to add.
        writeSigselIniSection(m_pSigsel.get(), text, kIndent12);
        text += kCrLf;
    }
    return text;
}

// ------------------------------------- averaging, R-wave analysis, HRV

TovixAlgstructCardioAveraging::TovixAlgstructCardioAveraging(tTovixAlgCoreCardioAveraging* psAveraging,
                                                             TovixPlotterCategory* pParent)
    : m_ps(psAveraging)
{
    // Works from a table of registrations. The first pass offers the entries and counts the
    // successes, the second computes how many were due, and the scenarios are built only if the
    // two numbers agree.
    tTovixAlgCoreCardioAveraging* ps = psAveraging;
    const int ME = ps->iNumMeChannels;
    const int EC = ps->iNumEcgChannels;
    const int A = ps->iAveragedBufferLength;
    const int T = ps->iTimeEqualizedBufferSize;
    const int R = ps->iDelayBufferSize;
    const int F = ps->iFrameshift;
    const bool bTe = ps->bTimeEqualizedEnable != 0;
    const float fs = ps->fSampleRate;
    // Scenario of each registration: 0 "MCG averaging", 1 "Averages",
    // 2 "Average counter", 3 "Signals", 4 "Time Equalized".
    enum Shape
    {
        kFreq,   // channel x rows, subband x length
        kTime,   // channel x rows, sample x F
        kVector, // channel x rows
        kCount   // parameter, int, sample x 1
    };
    struct Reg
    {
        // Not unique: the time equalized buffer is entered twice under different names, once with
        // its ME and ECG rows together and once with the ME rows alone. The name is what tells
        // such entries apart.
        void* pv;
        const char* pcName;
        const char* pcDescription;
        // The length matters to the kFreq shape alone; kTime takes the module's frame shift, and
        // the other two shapes have no use for it.
        int iRows, iLength;
        Shape eShape;
        bool bTeOnly;
    };
    // ppfDelayIn holds three groups of rows one after another: ME, ECG and R wave. With ME = 2 and
    // EC = 1 these are rows 0 and 1, row 2 and row 3, which is why the offsets are ME and ME + EC.
    // The time equalized buffer is laid out likewise, without the R wave rows. A change of the row
    // order in the module must be followed here and in the "Signals" scenario below.
    const Reg aRegs[] = {
        {ps->ppfSumBuffer, "ppfSumBufferMe", "Sum buffer (ME)", ME, A, kFreq, false},
        {ps->ppfTimeEqualizedSumBuffer, "ppfTimeEqualizedSumBufferMe", "Sum buffer (ME) (time equalized)", ME, T,
         kFreq, true},
        {ps->ppfAverageBufferEcg, "ppfAverageBufferEcg", "ECG average buffer", EC, A, kFreq, false},
        {ps->ppfTimeEqualizedAverageBufferEcg, "ppfTimeEqualizedAverageBufferEcg",
         "ECG average buffer (time equalized)", EC, T, kFreq, true},
        {ps->ppfAverageBufferMe, "ppfAverageBufferMe", "MCG average buffer", ME, A, kFreq, false},
        {ps->ppfTimeEqualizedAverageBufferMe, "ppfTimeEqualizedAverageBufferMe",
         "MCG average buffer (time equalized)", ME, T, kFreq, true},
        {&ps->iNumAveraged, "iNumAveraged", "Average counter", 1, 1, kCount, false},
        {&ps->iTimeEqualizedNumAveraged, "iTimeEqualizedNumAveraged", "Average counter (time equalized)", 1, 1,
         kCount, true},
        {ps->ppfDelayIn, "ppfDelayMeIn", "ME sensor signals", ME, F, kTime, false},
        {ps->ppfDelayIn + ME, "ppfDelayEcgIn", "ECG signal", EC, F, kTime, false},
        {ps->ppfDelayIn + ME + EC, "ppfDelayEcgRWaveIn", "ECG R Wave signal", EC, F, kTime, false},
        {ps->ppfPreDelayPowerShortBufferMePower, "ppfPreDelayPowerShortBufferMePower", "Short term ME signal power",
         ME, 0, kVector, false},
        {ps->pfRPeakImpact, "pfRPeakImpact", "Impact of R-peak", ME, 0, kVector, false},
        {ps->pfTimeEqualizedRPeakImpact, "pfTimeEqualizedRPeakImpact", "Impact of R-peak (time equalized)", ME, 0,
         kVector, true},
        {ps->ppfTimeEqualizedBuffer, "ppfTimeEqualizedBuffer", "Time equalized buffer ", ME + EC, T, kFreq, true},
        {ps->ppfTimeEqualizedBuffer, "ppfTimeEqualizedBufferMe", "Time equalized buffer (ME)", ME, T, kFreq, true},
        {ps->ppfTimeEqualizedBuffer + ME, "ppfTimeEqualizedBufferEcg", "Time equalized buffer (ECG)", EC, T, kFreq,
         true},
        {ps->psDelaySignalMemory != nullptr ? static_cast<void*>(ps->psDelaySignalMemory->ppfRingBuffer) : nullptr,
         "ppfSignalMemory", "Signal memory", ME + EC, R, kFreq, true},
    };
    for (const Reg& r : aRegs)
    {
        // A skipped entry is not a failure; the count of expected entries below leaves it out by
        // the same condition.
        if (r.bTeOnly && !bTe)
            continue;
        // Starts as a failure so that an entry without data ends the loop just like a refused one.
        int iResult = -1;
        if (r.pv != nullptr)
        {
            switch (r.eShape)
            {
            case kFreq:
            {
                // The buffers have lengths of their own, such as A or T, that need not match the
                // frame shift. They are therefore registered as channel by subband, and the
                // scenarios below set the axis length in seconds and label it as time.
                const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, r.iRows},
                                                       {TOVIX_SAL_AXIS_SUBBAND, r.iLength}};
                iResult = TovixAlgCoreSalAddSignal(r.pv, ps->psMemManagement, r.pcName, r.pcDescription, fs, F,
                                                   TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                                   TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, asDims);
                break;
            }
            case kTime:
                iResult = tovixAddTimeSignal(r.pv, ps->psMemManagement, r.pcName, r.pcDescription, fs, F, r.iRows);
                break;
            case kVector:
            {
                // One value per channel, so there is a channel axis and no sample axis.
                const tTovixAlgCoreSalDim asDims[1] = {{TOVIX_SAL_AXIS_CHANNEL, r.iRows}};
                iResult = TovixAlgCoreSalAddSignal(r.pv, ps->psMemManagement, r.pcName, r.pcDescription, fs, F,
                                                   TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                                   TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims);
                break;
            }
            case kCount:
            {
                // The counters are integers, and the type given here has to match the field, as
                // the signal is described to the plotter by its address and type.
                const tTovixAlgCoreSalDim asDims[1] = {{TOVIX_SAL_AXIS_SAMPLE, 1}};
                iResult = TovixAlgCoreSalAddSignal(r.pv, ps->psMemManagement, r.pcName, r.pcDescription, fs, F,
                                                   TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_INT,
                                                   TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims);
                break;
            }
            }
        }
        // The first failure ends the registration. Entries after it are not offered, m_iRegistered
        // stays below the expected number, and the scenarios are skipped.
        if (iResult != 0)
            break;
        ++m_iRegistered;
    }
    int iExpected = 0;
    // Must use the same condition as the loop above. The table has 18 entries, 9 of them for time
    // equalization, so 18 successes are due with it and 9 without.
    for (const Reg& r : aRegs)
        iExpected += (!r.bTeOnly || bTe) ? 1 : 0;
    if (m_iRegistered != iExpected)
        return;

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // Buffer lengths in seconds for the axes: 500 samples at 1000 Hz give 0.5. A rate that is zero
    // or negative gives a length of 0 instead of a division by zero.
    const float fA = fs > 0.0f ? float(A) / fs : 0.0f;
    const float fT = fs > 0.0f ? float(T) / fs : 0.0f;
    const float fR = fs > 0.0f ? float(R) / fs : 0.0f;
    const QString timeLabel = QStringLiteral("Time in seconds");
    // Parent of the scenarios that follow, so it has to be created first.
    TovixPlotterScenario* pMcg = new TovixPlotterScenario(QStringLiteral("MCG averaging"), pParent, true, nullptr);
    pMcg->addSignal(psMem, ps->ppfSumBuffer);
    if (bTe)
        pMcg->addSignal(psMem, ps->ppfTimeEqualizedSumBuffer);

    TovixPlotterScenario* pAverages = new TovixPlotterScenario(QStringLiteral("Averages"), pMcg, true, nullptr);
    pAverages->setPlotSetting(2);
    // Position of the next signal in the scenario. Counting up with each addition keeps the
    // positions right with and without the time equalized signals: 0 to 3 in the first case, 0 and
    // 1 in the second.
    int s = 0;
    const auto addAverage = [&](void* pv, float fLength) {
        pAverages->addSignal(psMem, pv);
        pAverages->setSignalDisplayMode(s++, 0);
        pAverages->setXLength(fLength);
        pAverages->setXLengthFrequency(fLength);
    };
    addAverage(ps->ppfAverageBufferEcg, fA);
    if (bTe)
        addAverage(ps->ppfTimeEqualizedAverageBufferEcg, fT);
    addAverage(ps->ppfAverageBufferMe, fA);
    if (bTe)
        addAverage(ps->ppfTimeEqualizedAverageBufferMe, fA);
    pAverages->setYAxisLinMin(-1.0f);
    pAverages->setYAxisLinMax(1.0f);
    pAverages->setXLabel(timeLabel);

    TovixPlotterScenario* pCounter = new TovixPlotterScenario(QStringLiteral("Average counter"), pMcg, true, nullptr);
    // The counters are scalar fields and are added by their registered names, which must match the
    // strings in the table above.
    pCounter->addSignalByName(psMem, "iNumAveraged");
    if (bTe)
        pCounter->addSignalByName(psMem, "iTimeEqualizedNumAveraged");
    pCounter->setYAxisLinMin(0.0f);
    pCounter->setYAxisLinMax(100.0f);

    TovixPlotterScenario* pSignals = new TovixPlotterScenario(QStringLiteral("Signals"), pMcg, true, nullptr);
    pSignals->addSignal(psMem, ps->ppfDelayIn);
    pSignals->addSignal(psMem, ps->ppfDelayIn + ME);
    pSignals->addSignal(psMem, ps->ppfDelayIn + ME + EC);
    pSignals->addSignal(psMem, ps->ppfPreDelayPowerShortBufferMePower);
    // Position 3 is the signal just added, the short term power; the three delay line inputs take
    // 0 to 2. A signal inserted further up would shift this number.
    pSignals->setSignalDisplayMode(3, 2);
    pSignals->addSignal(psMem, ps->pfRPeakImpact);
    if (bTe)
        pSignals->addSignal(psMem, ps->pfTimeEqualizedRPeakImpact);
    pSignals->setYAxisLinMin(-1.0f);
    pSignals->setYAxisLinMax(1.0f);

    // The last scenario consists of time equalized signals, which were not registered when the
    // switch is off.
    if (!bTe)
        return;
    TovixPlotterScenario* pTe = new TovixPlotterScenario(QStringLiteral("Time Equalized"), pMcg, true, nullptr);
    pTe->setPlotSetting(2);
    // Two of the buffers share their rows: they are added by name.
    int t = 0;
    // A pointer could not say whether the whole buffer or its ME part is meant, as both begin at
    // the same row; the names can. The five names take positions 0 to 4, which leaves t at 5 for
    // the signal memory below.
    for (const char* pcName : {"ppfTimeEqualizedBuffer", "ppfTimeEqualizedBufferMe", "ppfTimeEqualizedBufferEcg",
                               "ppfTimeEqualizedAverageBufferEcg", "ppfTimeEqualizedAverageBufferMe"})
    {
        pTe->addSignalByName(psMem, pcName);
        pTe->setSignalDisplayMode(t++, 0);
    }
    pTe->setXLengthFrequency(fT);
    pTe->addSignalByName(psMem, "ppfSignalMemory");
    pTe->setSignalDisplayMode(t, 0);
    pTe->setXLengthFrequency(fR);
    pTe->setYAxisLinMin(-1.0f);
    pTe->setYAxisLinMax(1.0f);
    pTe->setXLabel(timeLabel);
}

QString TovixAlgstructCardioAveraging::generateIniText() const
{
    const tTovixAlgCoreCardioAveraging* ps = m_ps;
    const QString key = moduleKey(ps->psMemManagement, TovixAlgCoreCardioAveragingGetType());
    const IniParamWriter w(TovixAlgCoreCardioAveragingGetType()->ppsTables[0], ps, key);
    // A blank, the key padded to 38 characters, " = ".
    const int iWidth = 42;
    // The three helpers fix writer, indent, key and width, so the lines below name just the field.
    // Floats go through cardioTrimmedFloatText; switches and integers are formatted by the writer
    // itself.
    const auto b = [&](const T_BOOL* pb) { return keyLine(w, kIndent8, key, pb, iWidth); };
    const auto f = [&](const T_FLOAT* pf) {
        return keyLineWithValue(w, kIndent8, key, pf, iWidth, cardioTrimmedFloatText(*pf));
    };
    const auto i = [&](const T_INT* pi) { return keyLine(w, kIndent8, key, pi, iWidth); };
    QString text = b(&ps->bActive) + b(&ps->bTimeEqualizedEnable) + kCrLf;
    text += f(&ps->fPreDelayPowerShortBufferSizeInSec) + kCrLf;
    text += f(&ps->fDelayBufferSizeInSec) + i(&ps->iNumRWavesToIgnore) + kCrLf;
    text += f(&ps->fAverageBufferCopyRadiusInSec) + kCrLf;
    text += f(&ps->fDesiredRWaveDistanceInSec) + kCrLf;
    text += b(&ps->bTimeEqualizedActive) + i(&ps->iTimeEqualizedMaxNumRWaves) +
            f(&ps->fTimeEqualizedBufferCopyRadiusInSec) + kCrLf;
    // " peAveragedTypeMe     ChOut" + the index in two places + twelve blanks + "= ".
    const int iTypeWidth = 43;
    // One line per ME channel. The width adds up as 27 for the blank and the name, 2 for the
    // index, 12 blanks and 2 for "= ", which makes 43.
    for (int c = 0; c < ps->iNumMeChannels; ++c)
    {
        text += kIndent8 + QStringLiteral("% 0: Mean, 1: Mean (rec.), 2: Weighted mean (rec.)") + kCrLf;
        // The address of the array element is passed, so that the writer can tell which channel's
        // entry the line belongs to.
        text += keyLine(w, kIndent8, key, &ps->peAveragedType[c], iTypeWidth);
    }
    // The two delay lines the module reads under their own prefixes: a
    // line that is off or has rows set otherwise than its default (a delay
    // in ms per row) is written with its switch and those rows, so a saved
    // file keeps them; rows at the default are left to the buffer lengths
    // of the next start.  " Delay 13 = ": a blank, the key (its index two
    // places wide) padded to 8, " = ".
    const auto delayLines = [&](const tTovixAlgCoreCommonDelay* psDelay, T_FLOAT fDefaultMs, const QString& prefix,
                                const QString& comment) {
        QString lines;
        // A delay line that was not created yields an empty text, so the caller can append the
        // result without a test.
        if (psDelay == nullptr)
            return lines;
        // Written as a negated equality, which also holds for NaN: such a row counts as set and is
        // written.
        const auto setOtherwise = [&](int c) { return !(psDelay->pfChannelSpecDelayInMs[c] == fDefaultMs); };
        // A line that is switched off is written even when its rows are at the default, as its
        // switch alone is worth keeping. Otherwise the loop looks for one row that differs and
        // stops there. With a default of 20 ms and rows 20, 35 and 20, the switch and the second
        // row are written.
        bool bWritten = psDelay->bActive == 0;
        for (int c = 0; c < psDelay->iNumChannels && !bWritten; ++c)
            bWritten = setOtherwise(c);
        if (!bWritten)
            return lines;
        // The delay line has its own parameter table and its own prefix, so the averaging module's
        // writer cannot produce these lines.
        const IniParamWriter wDelay(TovixAlgCoreCommonDelayGetType()->ppsTables[0], psDelay, prefix);
        const int iDelayWidth = 12;
        lines = kCrLf + kIndent8 + comment + kCrLf;
        lines += keyLine(wDelay, kIndent8, prefix, &psDelay->bActive, iDelayWidth);
        // The rows are tested once more because the search above ended at the first difference;
        // rows at the default are passed over here too, even if the line is written for its
        // switch.
        for (int c = 0; c < psDelay->iNumChannels; ++c)
            if (setOtherwise(c))
                lines += keyLineWithValue(wDelay, kIndent8, prefix, &psDelay->pfChannelSpecDelayInMs[c], iDelayWidth,
                                          cardioTrimmedFloatText(psDelay->pfChannelSpecDelayInMs[c]));
        return lines;
    };
    // The default to compare with comes from the averaging module, separately for each of the two
    // delay lines, since the delay struct is asked only for its current values.
    text += delayLines(ps->psDelayPreDelayPowerShort, ps->fPreDelayPowerShortDefaultDelayInMs,
                       QStringLiteral("MeaveragingPreDelayPowerShort"),
                       QStringLiteral("% --- Power window delay line: switch, delays in ms of the rows not at the "
                                      "default"));
    text += delayLines(ps->psDelayAlign, ps->fDelayAlignDefaultDelayInMs, QStringLiteral("MeaveragingDelayAlign"),
                       QStringLiteral("% --- Alignment delay line: switch, delays in ms of the rows not at the default"));
    return text;
}

QString TovixAlgstructCardioParameterExtraction::generateIniText() const
{
    const QString key = moduleKey(m_ps->psMemManagement, TovixAlgCoreCardioParameterExtractionGetType());
    // The switch is the one setting written for this module, and it goes through the shared switch
    // table because the module's init does not read it.
    return switchLine(kIndent4, key, 14, &m_ps->bActive) + kCrLf;
}

TovixAlgstructRwaveanalysis::TovixAlgstructRwaveanalysis(tTovixAlgCoreCardioRwaveanalysis* psAnalysis)
    : m_ps(psAnalysis)
{
    // The histograms and the extraction get no plotter parent, so these objects take part only
    // through their own constructors and the ini text. A missing child means that its section is
    // left out.
    if (psAnalysis->bRRDurationHistEnabled && psAnalysis->psRrHistogram != nullptr)
        m_pRrHistogram = std::make_unique<TovixAlgstructCommonHistogram>(psAnalysis->psRrHistogram);
    if (psAnalysis->bBPMHistEnabled && psAnalysis->psBpmHistogram != nullptr)
        m_pBpmHistogram = std::make_unique<TovixAlgstructCommonHistogram>(psAnalysis->psBpmHistogram);
    if (psAnalysis->bParameterExtraction && psAnalysis->psParameterExtraction != nullptr)
        m_pExtraction = std::make_unique<TovixAlgstructCardioParameterExtraction>(psAnalysis->psParameterExtraction);
}

TovixAlgstructRwaveanalysis::~TovixAlgstructRwaveanalysis() = default;

QString TovixAlgstructRwaveanalysis::generateIniText() const
{
    const tTovixAlgCoreCardioRwaveanalysis* ps = m_ps;
    const QString key = moduleKey(ps->psMemManagement, TovixAlgCoreCardioRwaveanalysisGetType());
    const IniParamWriter w(TovixAlgCoreCardioRwaveanalysisGetType()->ppsTables[0], ps, key);
    // A blank, the key padded to 22 characters, " = ".
    const int iWidth = 26;
    // Taking an untyped address lets one helper write switches, floats and integers alike; the
    // writer looks up the type in the module's table.
    const auto l = [&](const void* pv) { return keyLine(w, kIndent8, key, pv, iWidth); };
    // The switch is written through the shared table, while the lines after it use the module's
    // own; equal indent, key and width keep the values in one column.
    QString text = switchLine(kIndent8, key, iWidth, &ps->bActive);
    text += l(&ps->bRRDurationHistEnabled) + l(&ps->bBPMHistEnabled) + kCrLf;
    text += l(&ps->fRRDurationBinMax) + l(&ps->fRRDurationBinMin) + l(&ps->fRRDurationBinRes) + kCrLf;
    text += l(&ps->fBPMBinMax) + l(&ps->fBPMBinMin) + l(&ps->fBPMBinRes) + kCrLf;
    text += l(&ps->iLengthBuffer) + l(&ps->iBufferRes) + l(&ps->iNumIntervalsHist) + kCrLf;
    if (m_pRrHistogram)
        text += iniSectionHeader(kIndent4,
                                 QStringLiteral("Feature Extraction / ECG R wave analysis / Histogram RR duration")) +
                m_pRrHistogram->generateIniText() + kCrLf;
    if (m_pBpmHistogram)
        text += iniSectionHeader(kIndent4,
                                 QStringLiteral("Feature Extraction / ECG R wave analysis / Histogram beats per minute")) +
                m_pBpmHistogram->generateIniText() + kCrLf;
    if (m_pExtraction)
        text += iniSectionHeader(kIndent4, QStringLiteral("Feature Extraction / ECG R wave analysis / Parameter extraction")) +
                m_pExtraction->generateIniText() + kCrLf;
    return text;
}

TovixAlgstructCardioFeatureextraction::TovixAlgstructCardioFeatureextraction(
    tTovixAlgCoreCardioFeatureextraction* psFeature, TovixPlotterCategory* pParent)
{
    tTovixAlgCoreCardioFeatureextraction* ps = psFeature;
    // The parent of the scenarios of R wave detection and averaging, so it comes before them and
    // is created even when the signals turn out incomplete.
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Feature extraction"), pParent, true, nullptr);
    // ME and ECG rows differ in number, so each entry states its own count and the 0 passed as the
    // module's count below goes unused.
    const tCardioSignal aSignals[] = {
        {ps->ppfMeRows, "ppfMeSamplerateconOut", "ME sensor (down-sampled)", ps->iNumMeChannels},
        {ps->ppfEcgRows, "ppfEcgSamplerateconOut", "Unprocessed ECG/MCG (down-sampled)", ps->iNumEcgChannels},
        {ps->ppfEcgrwavdetEcgOut, "ppfEcgrwavdetEcgOut", "ECG/MCG output of the R wave detection module",
         ps->iNumEcgChannels},
        {ps->ppfEcgrwavdetRWaveOut, "ppfEcgrwavdetRWaveOut", "Detected R waves", ps->iNumEcgChannels},
    };
    // Missing data is treated as a failure here: the first null row pointer ends the registration,
    // and the scenario then stays without these signals. The children are built regardless, as the
    // ini text depends on them.
    const bool bAll = addTimeSignals(aSignals, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, 0, true);
    if (ps->bEcgrwavdetEnabled && ps->psRwavdet != nullptr)
        m_pRwavdet = std::make_unique<TovixAlgstructRwavdet>(ps->psRwavdet, pScenario);
    if (ps->bRwaveanalysis && ps->psRwaveanalysis != nullptr)
        m_pAnalysis = std::make_unique<TovixAlgstructRwaveanalysis>(ps->psRwaveanalysis);
    if (ps->bMeaveragingEnabled && ps->psAveraging != nullptr)
        m_pAveraging = std::make_unique<TovixAlgstructCardioAveraging>(ps->psAveraging, pScenario);
    if (ps->bEcgsigselEnabled && ps->psRwaveSigsel != nullptr)
        m_pRwaveSigsel = std::make_unique<TovixAlgstructCommonSigsel>(ps->psRwaveSigsel);
    if (ps->bMeSigselEnabled && ps->psMeSigsel != nullptr)
        m_pMeSigsel = std::make_unique<TovixAlgstructCommonSigsel>(ps->psMeSigsel);
    if (!bAll)
        return;
    showTimeSignals(pScenario, ps->psMemManagement, aSignals);
    linearScenario(pScenario);
    m_bSignals = true;
}

TovixAlgstructCardioFeatureextraction::~TovixAlgstructCardioFeatureextraction() = default;

QString TovixAlgstructCardioFeatureextraction::generateIniText() const
{
    // Adds no setting lines at this level; the text is put together from the children's sections.
    // The blank lines between the first three are written even when a section is missing.
    QString text;
    if (m_pAveraging)
        text += iniSectionHeader(kIndent8, QStringLiteral("MCG averaging")) + m_pAveraging->generateIniText();
    text += kCrLf;
    if (m_pRwavdet)
        text += iniSectionHeader(kIndent8, QStringLiteral("Feature Extraction / ECG R wave detection")) +
                m_pRwavdet->generateIniText();
    text += kCrLf;
    if (m_pAnalysis)
        text += iniSectionHeader(kIndent8, QStringLiteral("Feature Extraction / ECG R wave analysis")) +
                m_pAnalysis->generateIniText();
    // The two selections the module reads (which input channels become the
    // ME rows and the ECG row): a saved file keeps the channels chosen.
    if (m_pMeSigsel)
    {
        // Header and section are added in two steps, since writeSigselIniSection appends to the
        // text directly. Both selections use the same indent as their headers.
        text += iniSectionHeader(kIndent8, QStringLiteral("Feature Extraction / ME signal selection"));
        writeSigselIniSection(m_pMeSigsel.get(), text, kIndent8);
    }
    if (m_pRwaveSigsel)
    {
        text += iniSectionHeader(kIndent8, QStringLiteral("Feature Extraction / R wave signal selection"));
        writeSigselIniSection(m_pRwaveSigsel.get(), text, kIndent8);
    }
    return text;
}

// ------------------------------------------------ container, top

TovixAlgstructCardioSigProPrepro::TovixAlgstructCardioSigProPrepro(tTovixAlgCoreCardioPrepro* psPrepro,
                                                                   TovixPlotterCategory* pParent)
    : m_ps(psPrepro)
{
    tTovixAlgCoreCardioPrepro* ps = psPrepro;
    // Created before the registration, so the category is there even if a signal is refused and
    // the scenario inside it is not built.
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Preprocessing"), pParent, true, nullptr);
    const tCardioSignal aSignals[] = {
        {ps->ppfIn, "ppfIn", "Input"},
        {ps->ppfDetrended, "ppfDetrended", "Detrended"},
        {ps->ppfLpHpFiltered, "ppfLpHpFiltered", "Low- and highpass filtered"},
    };
    if (!addTimeSignals(aSignals, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->iNumChannels))
        return;
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), pCategory, true, nullptr);
    pScenario->setPlotSetting(1);
    showTimeSignals(pScenario, ps->psMemManagement, aSignals);
    m_bSignals = true;
}

QString TovixAlgstructCardioSigProPrepro::generateIniText() const
{
    const tTovixAlgCoreCardioPrepro* ps = m_ps;
    const QString key = moduleKey(ps->psMemManagement, TovixAlgCoreCardioPreproGetType());
    const IniParamWriter w(TovixAlgCoreCardioPreproGetType()->ppsTables[0], ps, key);
    // The module's switch stands in a block of its own with a narrower column of 21; the settings
    // below share the wider one.
    QString text = keyLine(w, kIndent4, key, &ps->bActive, 21) + kCrLf;
    // " bHighpassBiquadsEnabled  = ": the keys padded to 25.
    const int iWidth = 28;
    text += keyLine(w, kIndent4, key, &ps->bDetrendingEnabled, iWidth);
    text += keyLine(w, kIndent4, key, &ps->bHighpassBiquadsEnabled, iWidth);
    text += keyLine(w, kIndent4, key, &ps->bLowpassBiquadsEnabled, iWidth);
    // The cascades hold the settings the tab edited; without a cascade the
    // module's own value goes back.
    const tTovixAlgCoreCommonBiquad* psHp = ps->bHighpassBiquadsEnabled ? ps->psHighpassBiquads : nullptr;
    // With its switch off a cascade counts as absent even if the pointer is set, and the value
    // stored in the module is written instead.
    const tTovixAlgCoreCommonBiquad* psLp = ps->bLowpassBiquadsEnabled ? ps->psLowpassBiquads : nullptr;
    // The address belongs to the module's field and selects the parameter name, while the text may
    // come from the cascade. If the module still holds 2 stages and the cascade has been edited to
    // 4, the file gets 4.
    text += keyLineWithValue(w, kIndent4, key, &ps->iNumHighpassBiquads, iWidth,
                             QString::number(psHp != nullptr ? psHp->iNumBiquads : ps->iNumHighpassBiquads));
    text += keyLineWithValue(w, kIndent4, key, &ps->iNumLowpassBiquads, iWidth,
                             QString::number(psLp != nullptr ? psLp->iNumBiquads : ps->iNumLowpassBiquads));
    // The cutoff follows the same rule as the number of stages, so the two written for one filter
    // come from the same source.
    text += keyLineWithValue(w, kIndent4, key, &ps->fCutoffHighpass, iWidth,
                             iniFloatText(psHp != nullptr ? psHp->fCutoff : ps->fCutoffHighpass));
    text += keyLineWithValue(w, kIndent4, key, &ps->fCutoffLowpass, iWidth,
                             iniFloatText(psLp != nullptr ? psLp->fCutoff : ps->fCutoffLowpass));
    text += kCrLf;
    return text;
}

TovixAlgstructCardioSigpro::TovixAlgstructCardioSigpro(tTovixAlgCoreCardioSigpro* psSigpro,
                                                       TovixPlotterCategory* pParent)
    : m_ps(psSigpro)
{
    // Preprocessing and feature extraction hang their plots below this category; the report is
    // given no plotter parent.
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("Cardiological signal processing"), pParent, true, nullptr);
    if (psSigpro->bPreprocessingEnabled && psSigpro->psPrepro != nullptr)
        m_pPrepro = std::make_unique<TovixAlgstructCardioSigProPrepro>(psSigpro->psPrepro, pCategory);
    if (psSigpro->bFeatureextractionEnabled && psSigpro->psFeatureextraction != nullptr)
        m_pFeature = std::make_unique<TovixAlgstructCardioFeatureextraction>(psSigpro->psFeatureextraction, pCategory);
    if (psSigpro->bReportEnabled && psSigpro->psReport != nullptr)
        m_pReport = std::make_unique<TovixAlgstructCardioSigProRep>(psSigpro->psReport);
}

TovixAlgstructCardioSigpro::~TovixAlgstructCardioSigpro() = default;

QString TovixAlgstructCardioSigpro::generateIniText() const
{
    const tTovixAlgCoreCardioSigpro* ps = m_ps;
    const QString key = moduleKey(ps->psMemManagement, TovixAlgCoreCardioSigproGetType());
    const IniParamWriter w(TovixAlgCoreCardioSigproGetType()->ppsTables[0], ps, key);
    const int iWidth = 30;  // " bFeatureextractionEnabled  = "
    // The switches of the three parts are written in any case, and a section follows for each part
    // that was built. A part that is off is thus still recorded as off.
    QString text = keyLine(w, kIndent4, key, &ps->bActive, iWidth);
    text += keyLine(w, kIndent4, key, &ps->bPreprocessingEnabled, iWidth);
    text += keyLine(w, kIndent4, key, &ps->bFeatureextractionEnabled, iWidth);
    text += keyLine(w, kIndent4, key, &ps->bReportEnabled, iWidth);
    if (m_pPrepro)
        text += iniSectionHeader(kIndent4, QStringLiteral("Preprocessing ")) + m_pPrepro->generateIniText() + kCrLf;
    if (m_pFeature)
        text += iniSectionHeader(kIndent4, QStringLiteral("Feature extraction ")) + m_pFeature->generateIniText() +
                kCrLf;
    if (m_pReport)
        text += iniSectionHeader(kIndent4, QStringLiteral("Report function ")) + m_pReport->generateIniText() + kCrLf;
    return text;
}

TovixAlgstructCardio::TovixAlgstructCardio(tTovixAlgCoreCardio* psCardio, TovixPlotterCategory* pParent)
    : m_ps(psCardio)
{
    tTovixAlgCoreCardio* ps = psCardio;
    // Done before the first return below, so the destructor's unregistration has its counterpart
    // even when the plots are given up. The registry receives this object's address, which must
    // stay valid until then.
    registerIniFile(this, QStringLiteral("   Cardio signal processing"), QString::fromLatin1(kTovixCardioIniFile));
    if (ps->bCardSigProEnabled && ps->psSigpro != nullptr)
        m_pSigpro = std::make_unique<TovixAlgstructCardioSigpro>(ps->psSigpro, pParent);
    // The selections' parameter objects hold only the pointer; they exist
    // whatever the plots do.
    if (ps->bSignalselEnhMedToCardioEnabled && ps->psSigselEnhMedIn != nullptr)
        m_pSigselEnhMedIn = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselEnhMedIn);
    if (ps->bSignalselAuxMicToCardioEnabled && ps->psSigselMicIn != nullptr)
        m_pSigselMicIn = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselMicIn);
    if (ps->bSignalselCardioToAuxLspEnabled && ps->psSigselLspOut != nullptr)
        m_pSigselLspOut = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselLspOut);
    if (ps->bSignalselCardioToMedOutEnabled && ps->psSigselMedOut != nullptr)
        m_pSigselMedOut = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselMedOut);

    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Cardio"), pParent, true, nullptr);
    // Microphone signals need both data and at least one auxiliary input. Failing that they are
    // marked absent and passed over, which keeps them from counting as a refusal that would cost
    // the ECG and MCG plots as well.
    const bool bMic = ps->ppfMicSelectedToCardio != nullptr && ps->iNumAuxMicIn > 0;
    const bool bMicIn = ps->ppfCardioMicIn != nullptr && ps->iNumAuxMicIn > 0;
    // The selected signals still run at the module's rate and frame shift, whereas the converted
    // ones have those of the microphone or medical path. Each entry therefore names its own values
    // instead of relying on the defaults.
    const tCardioSignal aSignals[] = {
        {ps->ppfMicSelectedToCardio, "ppfMicSelectedToSRC", "Mic selected Input-Signals", ps->iNumMicChannels,
         ps->iFrameshift, ps->fSampleRate, bMic},
        {ps->ppfEcgSelected, "ppfEcgSelectedToSRC", "ECG selected Input-Signals", ps->iNumEcgInChannels,
         ps->iFrameshift, ps->fSampleRate, true},
        {ps->ppfMcgSelected, "ppfMcgSelectedToSRC", "MCG selected-Input-Signals", ps->iNumMcgInChannels,
         ps->iFrameshift, ps->fSampleRate, true},
        {ps->ppfCardioMicIn, "ppfCardioMicIn", "Mic SRC converted Input-Signals", ps->iNumMicChannels,
         ps->iFrameshiftMic, ps->fSampleRateMic, bMicIn},
        {ps->ppfEcgCardioMedIn, "ppfEcgCardioMedIn", "ECG SRC converted Input-Signals", ps->iNumEcgInChannels,
         ps->iFrameshiftMed, ps->fSampleRateMed, true},
        {ps->ppfMcgCardioMedIn, "ppfMcgCardioMedIn", "MCG SRC converted Input-Signals", ps->iNumMcgInChannels,
         ps->iFrameshiftMed, ps->fSampleRateMed, true},
    };
    // By now the signal processing tree and the selections exist, so a refusal costs only the
    // "Signals" scenario and not a part of the ini text.
    if (!addTimeSignals(aSignals, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, 0))
        return;
    TovixPlotterScenario* pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), pCategory, true, nullptr);
    pScenario->setPlotSetting(1);
    showTimeSignals(pScenario, ps->psMemManagement, aSignals);
    m_bSignals = true;
}

TovixAlgstructCardio::~TovixAlgstructCardio()
{
    // Takes this object out of the registry under the address it was registered with, so that the
    // registry does not keep a pointer to a destroyed object.
    unregisterIniFile(this);
}

QString TovixAlgstructCardio::generateIniText() const
{
    // The clock is read here and not in iniText, which takes the time as an argument and so gives
    // the same text for the same settings and time.
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructCardio::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreCardio* ps = m_ps;
    // Built without a key, as the settings at this level carry no module prefix. The widths below
    // are therefore counted from the start of the line: "bActive = " is 10 characters and
    // "bCardSigProEnabled = " is 21.
    const IniParamWriter w(TovixAlgCoreCardioGetType()->ppsTables[0], ps);
    const QString none;
    QString text = iniFileHeader(QStringLiteral("Settings of the cardio signal processing module"),
                                 IniHeaderStyle::Standard, when) +
                   kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Module activation"));
    text += w.line(none, &ps->bActive, 10) + kCrLf;
    text += QStringLiteral("% --- Cardio signal processing") + kCrLf;
    text += w.line(none, &ps->bCardSigProEnabled, 21) + kCrLf;
    const int iSelWidth = 35;  // "bSignalselAuxMicToCardioEnabled  = "
    text += QStringLiteral("% --- Signal selections Input") + kCrLf;
    // The four selection switches are written whether or not a selection object exists; the
    // sections further down appear only for those that were built.
    text += w.line(none, &ps->bSignalselAuxMicToCardioEnabled, iSelWidth);
    text += w.line(none, &ps->bSignalselEnhMedToCardioEnabled, iSelWidth) + kCrLf;
    text += QStringLiteral("% --- Signal selections Output") + kCrLf;
    text += w.line(none, &ps->bSignalselCardioToAuxLspEnabled, iSelWidth);
    text += w.line(none, &ps->bSignalselCardioToMedOutEnabled, iSelWidth) + kCrLf;
    // Indent of the lines inside the four selection sections; their headers stay at the left
    // margin.
    const QString lead = QStringLiteral("   ");
    if (m_pSigselMicIn)
    {
        text += iniSectionHeader(none, QStringLiteral("Signal selection for AuxMic signals"));
        writeSigselIniSection(m_pSigselMicIn.get(), text, lead);
    }
    if (m_pSigselEnhMedIn)
    {
        text += iniSectionHeader(none, QStringLiteral("Signal selection for Enh. medical signals"));
        writeSigselIniSection(m_pSigselEnhMedIn.get(), text, lead);
    }
    const int iSrcWidth = 42;  // "bSamplerateconCardioMedInMedOutEnabled  = "
    text += QStringLiteral("% --- Sample rate conversion Input") + kCrLf;
    text += w.line(none, &ps->bSamplerateconCardioAuxMicLSPEnabled, iSrcWidth);
    text += w.line(none, &ps->bSamplerateconCardioMedInMedOutEnabled, iSrcWidth) + kCrLf;
    // Both factors are written also while their conversion is off, so that a
    // saved file keeps them for the next start.
    const int iFactorWidth = 26;  // "iDownSampleFactorMicLsp = "
    text += QStringLiteral("% --- Sample rate conversion settings Mic") + kCrLf;
    text += w.line(none, &ps->iDownSampleFactorMicLsp, iFactorWidth) + kCrLf;
    text += QStringLiteral("% --- Sample rate conversion settings Med") + kCrLf;
    text += w.line(none, &ps->iDownSampleFactorMed, iFactorWidth) + kCrLf;
    text += kCrLf;
    // The whole signal processing tree is inserted here as one piece, between the input and the
    // output selections, with its own deeper indents.
    if (m_pSigpro)
        text += iniSectionHeader(none, QStringLiteral("Cardio signal processing")) + m_pSigpro->generateIniText() +
                kCrLf;
    // The output selections come last and follow the pattern of the inputs: without the object
    // there is neither a header nor a section.
    if (m_pSigselLspOut)
    {
        text += iniSectionHeader(none, QStringLiteral("Signal selection for AuxLsp output signals"));
        writeSigselIniSection(m_pSigselLspOut.get(), text, lead);
    }
    if (m_pSigselMedOut)
    {
        text += iniSectionHeader(none, QStringLiteral("Signal selection for Medical output signals"));
        writeSigselIniSection(m_pSigselMedOut.get(), text, lead);
    }
    return text;
}
