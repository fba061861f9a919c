/*
 * Makes the control's buffers visible to the plotter and turns its settings into ini text. The
 * constructor first registers the buffers, then puts a selection of them into a parent scenario
 * and its two children. Writing the text is a separate pass that reads the same struct and changes
 * nothing: a small line builder is given the address of a field, finds the key that belongs to it
 * and pads the parts into columns. Values are read during the call, so the text shows the settings
 * as they stand at that moment.
 */
#include "gui/medsigpro/mesigpro_noisered_control_algstruct.h"

#include "core/medsigpro/mesigpro_noisered.h"
#include "core/medsigpro/mesigpro_noisered_control.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "gui/medsigpro/mesigpro_page_parts.h"
#include "ini/ini_line_break.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSigproNoiseredControl tCtl;

// Plot kind of the subband scenarios (frequency domain and subbands).
const int kControlSubbandPlot = 6;
// Display modes handed to the scenarios; a buffer added without one of them keeps the mode it
// already has.
const int kControlLinear = 0;
const int kControlDb = 2;

// The comments of the estimator choices.
const char kStepsizeComment[] =
    "   % STEP_NVPSS=0, STEP_POWER_EST=1, STEP_COUPLING_FACT=2, STEP_ONOFF=3, STEP_FIXED=4  ";
// These choice texts go into the file word for word behind the value. Nothing ties their numbers
// to the enumerations, so a changed or added choice has to be entered here by hand.
const char kDoubleExComment[] = "   % DEX_NONE=0, DEX_COUPLINGFACT=1, DEX_SIGREF=2  ";
const char kNoiseEstComment[] =
    "   % BNEST_APRIORI_CONST=0, BNEST_APRIORI_1OVERF=1, BNEST_MIN_STAT=2, BNEST_MIN_STAT_OTHERFREQ=3, "
    "BNEST_AVE_OTHERFREQ=4, BNEST_APRIORI_RES=5, BNEST_APRIORI_1OVERF_CONST=6  ";

// The lines of one owner: eleven blanks, the module key, the key name
// padded to a width, the channel and reference indices where the key has
// them ("ME" i, "Noise" j, separated by blanks that the reader drops), and
// the value.
class ControlLines
{
public:
    // The writer works on the first parameter table of the control's type, with the struct as the
    // base for its fields. It also takes the sample rate and the frame shift, because rates per
    // second cannot be formed from per-frame values without them. The struct is dereferenced here
    // and must not be null.
    ControlLines(const tCtl* ps, const QString& moduleKey)
        : m_w(TovixAlgCoreMedsigproMesigproSigproNoiseredControlGetType()->ppsTables[0], ps, moduleKey,
              ps->fSampleRate, ps->iFrameshift),
          m_key(moduleKey), m_indent(11, QLatin1Char(' '))
    {
    }

    // The key's name without the module key and without the index part of
    // the given length.
    QString name(const void* pv, int iIndexChars) const
    {
        // The full key begins with the module key and one separator, hence the size plus one. With
        // module key "abc", the key "abc xyzME0" gives "xyzME0", and chopping three index
        // characters leaves "xyz".
        QString n = m_w.key(pv).mid(m_key.size() + 1);
        n.chop(iIndexChars);
        return n;
    }
    QString value(const void* pv) const { return m_w.value(pv); }
    // A rate as a fixed-point number with eight decimals.
    QString rate(const void* pv) const { return m_w.fixed(pv, 0, 8); }

    // A scalar: the name padded to iWidth, "= ", the value.
    QString scalar(const void* pv, int iWidth, const QString& value) const
    {
        // Padding lengthens a short name but never cuts a long one: a name of 20 characters gets
        // 15 blanks at width 35, while one of 40 stays whole and pushes the equals sign to the
        // right.
        return m_indent + m_key + QLatin1Char(' ') + name(pv, 0).leftJustified(iWidth, QLatin1Char(' ')) +
               QStringLiteral("= ") + value + kCrLf;
    }
    QString scalar(const void* pv, int iWidth) const { return scalar(pv, iWidth, value(pv)); }

    // A channel's element ("ME" i) or a path's ("ME" i "Noise" j): the
    // name padded to iWidth, the index part with a blank between its words
    // and numbers ("ME 0", "ME 0 Noise 1"; a path's after one more blank and
    // followed by thirteen), "= ", the value and the tail (CR LF or a
    // comment and CR LF).
    QString channel(const void* pv, int i, int iWidth, const QString& value, const QString& tail = kCrLf) const
    {
        // The index part is "ME" and the digits of i, so 3 characters for channel 0 and 4 for
        // channel 12.
        return indexed(pv, QString::number(i).size() + 2, iWidth, QString(), QStringLiteral(" "), value, tail);
    }
    QString path(const void* pv, int i, int j, int iWidth, const QString& value, const QString& tail = kCrLf) const
    {
        // The 7 counts the letters of "ME" and "Noise"; the digits come on top. For i = 0 and j =
        // 1 that is 9, the length of "ME0Noise1".
        const int iIndexChars = QString::number(i).size() + QString::number(j).size() + 7;
        return indexed(pv, iIndexChars, iWidth, QStringLiteral(" "), QString(13, QLatin1Char(' ')), value, tail);
    }

private:
    // Splits the key at iIndexChars from its end: the front is padded as the name, the rest is
    // spread out as the index. The key must really end in an index part of that length, otherwise
    // letters would move from one side to the other.
    QString indexed(const void* pv, int iIndexChars, int iWidth, const QString& before, const QString& after,
                    const QString& value, const QString& tail) const
    {
        const QString key = m_w.key(pv);
        QString index;
        for (int n = key.size() - iIndexChars; n < key.size(); ++n)
        {
            // A blank goes in wherever letters and digits meet, so "ME0Noise1" becomes "ME 0 Noise
            // 1" and "ME12" becomes "ME 12" with its number in one piece. The test for an empty
            // index keeps the first character from being compared with the end of the name.
            if (!index.isEmpty() && key[n].isDigit() != key[n - 1].isDigit())
                index += QLatin1Char(' ');
            index += key[n];
        }
        return m_indent + m_key + QLatin1Char(' ') + name(pv, iIndexChars).leftJustified(iWidth, QLatin1Char(' ')) +
               before + index + after + QStringLiteral("= ") + value + tail;
    }

    IniParamWriter m_w;
    QString m_key;
    QString m_indent;
};

}  // namespace

// psControl must be valid, since its sizes and buffers are read at once. psNoisered may be null;
// "Stepsize classic" then does without the two weight buffers.
TovixAlgstructMedsigproMesigproSigproNoiseredControl::TovixAlgstructMedsigproMesigproSigproNoiseredControl(
    tTovixAlgCoreMedsigproMesigproSigproNoisered* psNoisered, tCtl* psControl, TovixPlotterCategory* pParent)
    : m_psControl(psControl)
{
    tCtl* ps = psControl;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int M = ps->iNumMe, R = ps->iNumRef, K = ps->iNumSubbands;
    // The three shapes used by the table below: per channel, per reference and per channel and
    // reference, with the subbands last. A table row states its number of dimensions separately,
    // so that 2 or 3 must agree with the shape named next to it.
    const tTovixAlgCoreSalDim asMe[] = {{TOVIX_SAL_AXIS_ME_SENSOR, M}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asRef[] = {{TOVIX_SAL_AXIS_REFERENCE, R}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asPath[] = {
        {TOVIX_SAL_AXIS_ME_SENSOR, M}, {TOVIX_SAL_AXIS_REFERENCE, R}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const TovixAlgCoreSalDataType C = TOVIX_SAL_TYPE_COMPLEX, F = TOVIX_SAL_TYPE_FLOAT, I = TOVIX_SAL_TYPE_INT;
    const TovixAlgCoreSalScale L = TOVIX_SAL_SCALE_LINEAR;
    // Some buffers are registered under a name that differs from the field: ppfSmoothedRef appears
    // as "ppfSmoothedME" and is laid out per ME channel, and pppfBackgroundNoise appears as
    // "pppfBackgroundRef". Look at the shape and the description, not at the field name, when
    // choosing a buffer for a plot.
    const MesigproSignal aSignals[] = {
        {ps->ppcError, "ppcError", "Current primary output (error)", C, 2, asMe, L},
        {ps->ppcMe, "ppcMe", "Current primary input", C, 2, asMe, L},
        {ps->ppcNoise, "ppcNoise", "Current reference", C, 2, asRef, L},
        {ps->ppcCanout, "ppcCanout", "Cancellation output", C, 2, asMe, L},
        {ps->ppfSmoothedCanout, "ppfSmoothedCanout", "Smoothed cancellation output", F, 2, asMe, L},
        {ps->ppfSmoothedNoise, "ppfSmoothedNoise", "Smoothed reference", F, 2, asRef, L},
        {ps->pppfBackgroundNoise, "pppfBackgroundRef", "Background reference", F, 3, asPath, L},
        {ps->pppiBackgroundActive, "pppiBackgroundActive", "Background active", I, 3, asPath, L},
        {ps->pppfCoupFactNoiseError, "pppfCoupFactNoiseError", "Coupling N-E", F, 3, asPath, L},
        {ps->pppfCouplingFactorNoiseRef, "pppfCoupFactNoiseME", "Coupling N-ME", F, 3, asPath, L},
        {ps->ppfSmoothedRef, "ppfSmoothedME", "Smoothed primary input", F, 2, asMe, L},
        {ps->ppfBackgroundME, "ppfBackgroundME", "Background primary", F, 2, asMe, L},
        {ps->ppfBackgroundMELimit, "ppfBackgroundMELimit", "Background primary Limit", F, 2, asMe, L},
        {ps->ppfSmoothedError, "ppfSmoothedError", "Smoothed primary output (error)", F, 2, asMe, L},
        {ps->pppfStepsizeEst, "pppfStepsizeEst", "Stepsize est.", F, 3, asPath, L},
        {ps->pppiDoubleExcitationActive, "ppiDoubleExcitationActive", "Double Excitation", I, 3, asPath, L},
        {ps->pppfReferenceSensorNoise, "pppfSensorNoiseRef", "Reference sensor noise", F, 3, asPath, L},
        {ps->ppfMESensorNoise, "ppfSensorNoiseME", "Primary sensor noise", F, 2, asMe, L},
        {ps->ppfSmoothedSigRef, "ppfSmoothedSigRef", "Smoothed signal reference", F, 2, asMe, L},
        {ps->ppfBackgroundSigRef, "ppfBackgroundSigRef", "Background signal reference", F, 2, asMe, L},
        {ps->ppfSigRefSensorNoise, "ppfSensorNoiseSigRef", "Sensor noise sigref", F, 2, asMe, L},
        {ps->ppfSigRefSensorNoiseScaled, "ppfSmoothedScaledSigref", "Reference signal scaled", F, 2, asMe, L},
        {ps->ppiNumActive, "ppiNumActive", "Number of active references", I, 2, asMe, L},
    };
    // The row count comes from the table itself, so an added row is registered without a further
    // change here.
    m_iRegistered = mesigproRegisterSignals(aSignals, int(sizeof aSignals / sizeof aSignals[0]), psMem,
                                            ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_DOMAIN_FREQUENCY);

    // The upper edge of the bins in use.
    const float fVisible =
        ps->iFftSize > 0 ? ps->fSampleRate * 0.5f * float(K) / float(ps->iFftSize / 2 + 1) : 0.0f;
    // Adds a buffer, linear where asked (the others keep the frequency
    // domain's dB).
    const auto add = [](TovixPlotterScenario* p, tTovixAlgCoreMemManagement* psFrom, void* pv, int iMode = -1) {
        // The count is compared before and after because the mode is set by index on the last
        // signal. If nothing was appended, the mode would land on the signal added before, or on
        // index -1 in an empty scenario.
        const int iBefore = p->getNumSignals();
        p->addSignal(psFrom, pv);
        if (iMode >= 0 && p->getNumSignals() > iBefore)
            p->setSignalDisplayMode(p->getNumSignals() - 1, iMode);
    };
    // "Control" has to exist first because it is the parent of the two scenarios that follow.
    TovixPlotterScenario* pControl = new TovixPlotterScenario(QStringLiteral("Control"), pParent, true, nullptr);
    TovixPlotterScenario* pBackground =
        new TovixPlotterScenario(QStringLiteral("Background estimation"), pControl, true, nullptr);
    pBackground->setPlotSetting(kMesigproPlotFrequency);
    add(pBackground, psMem, ps->ppfSmoothedNoise);
    add(pBackground, psMem, ps->pppfBackgroundNoise);
    add(pBackground, psMem, ps->pppfReferenceSensorNoise);
    // An integer activity state, so it is drawn linear and not on the dB scale of the levels
    // around it.
    add(pBackground, psMem, ps->pppiBackgroundActive, kControlLinear);
    for (void* pv : {static_cast<void*>(ps->ppfSmoothedRef), static_cast<void*>(ps->ppfBackgroundME),
                     static_cast<void*>(ps->ppfMESensorNoise), static_cast<void*>(ps->ppfSmoothedSigRef),
                     static_cast<void*>(ps->ppfBackgroundSigRef), static_cast<void*>(ps->ppfSigRefSensorNoise),
                     static_cast<void*>(ps->ppfSigRefSensorNoiseScaled)})
        add(pBackground, psMem, pv);
    // Limits the frequency axis to the subbands that are processed. With a sample rate of 1000, an
    // FFT size of 256 and 65 subbands this is 500 * 65 / 129, about 252; with all 129 subbands it
    // is 500. An FFT size of zero gives 0 instead of a division by a meaningless bin count.
    pBackground->setXLengthFrequency(fVisible);

    TovixPlotterScenario* pStepsize =
        new TovixPlotterScenario(QStringLiteral("Stepsize classic"), pControl, true, nullptr);
    pStepsize->setPlotSetting(kControlSubbandPlot);
    // The list mixes complex and float buffers with two and three pointer levels. The casts give
    // it the single element type that a braced list in a range loop needs.
    for (void* pv : {static_cast<void*>(ps->ppcMe), static_cast<void*>(ps->ppcError), static_cast<void*>(ps->ppcCanout),
                     static_cast<void*>(ps->ppcNoise), static_cast<void*>(ps->ppfSmoothedNoise),
                     static_cast<void*>(ps->ppfSmoothedRef), static_cast<void*>(ps->ppfSmoothedError),
                     static_cast<void*>(ps->ppfSmoothedCanout), static_cast<void*>(ps->pppfReferenceSensorNoise),
                     static_cast<void*>(ps->ppfMESensorNoise), static_cast<void*>(ps->ppfSmoothedSigRef),
                     static_cast<void*>(ps->ppfSigRefSensorNoiseScaled)})
        add(pStepsize, psMem, pv);
    add(pStepsize, psMem, ps->pppfStepsizeEst, kControlLinear);
    add(pStepsize, psMem, ps->ppiNumActive, kControlLinear);
    // These two buffers belong to the noise reduction, so they are looked up through its memory
    // management and not through the control's.
    if (psNoisered != nullptr)
    {
        add(pStepsize, psNoisered->psMemManagement, psNoisered->pppfWeightFilterOutput, kControlLinear);
        add(pStepsize, psNoisered->psMemManagement, psNoisered->pppfFilterWeight, kControlDb);
    }
    pStepsize->setXLengthFrequency(fVisible);

    add(pControl, psMem, ps->pppiBackgroundActive, kControlLinear);
    add(pControl, psMem, ps->ppfSmoothedNoise);
    add(pControl, psMem, ps->ppfSmoothedRef);
    add(pControl, psMem, ps->ppfSmoothedError);
    add(pControl, psMem, ps->pppiDoubleExcitationActive, kControlLinear);
    pControl->setPlotSetting(kControlSubbandPlot);
    pControl->setXLengthFrequency(fVisible);
    // The order is fixed by scenario(), whose callers pick by index. The pointers are kept for
    // access; this class does not delete the scenarios.
    m_apScenarios[0] = pControl;
    m_apScenarios[1] = pBackground;
    m_apScenarios[2] = pStepsize;
}

// Builds the text in blocks: general settings first, then for each ME channel 18 lines and an
// empty one, followed by 15 lines and an empty one per reference. One channel with two references
// thus takes 19 + 2 * 16 = 51 lines after the general part.
QString TovixAlgstructMedsigproMesigproSigproNoiseredControl::generateIniText() const
{
    const tCtl* ps = m_psControl;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const ControlLines l(ps, QString::fromUtf8(pcKey != nullptr ? pcKey : ""));
    // Widths of the key names, as the file lines them up.
    const int kSmoothing = 35, kThreshold = 36, kBackground = 42, kChannel = 28;

    QString text = kCrLf;
    text += l.scalar(&ps->fSmoothingTimeFast, kSmoothing);
    text += l.scalar(&ps->fSmoothingTimeSlow, kSmoothing);
    text += l.scalar(&ps->fSmoothingThreshold, kThreshold);
    text += kCrLf;
    text += l.scalar(&ps->iNumStartupFrames, kSmoothing);
    text += kCrLf;
    // The loops run over addresses and not over values, because the address is what identifies the
    // key. A copy of the number in a local variable could not be matched to a table entry.
    for (const T_FLOAT* pf :
         {&ps->fBackgroundNoiseIncFactor, &ps->fBackgroundNoiseFreqSmoothFactor1, &ps->fBackgroundNoiseFreqSmoothFactor2,
          &ps->fBackgroundNoiseFreqSmoothFactor2Thres, &ps->fBackgroundNoiseThresholdMin,
          &ps->fBackgroundNoiseThresholdHigh, &ps->fBackgroundNoiseOverest})
        text += l.scalar(pf, kBackground);
    text += kCrLf;
    // The primary's background group has six settings against seven for the reference: it has no
    // upper threshold.
    for (const T_FLOAT* pf : {&ps->fBackgroundMEIncFactor, &ps->fBackgroundMEFreqSmoothFactor1,
                              &ps->fBackgroundMEFreqSmoothFactor2, &ps->fBackgroundMEFreqSmoothFactor2Thres,
                              &ps->fBackgroundMEThresholdMin, &ps->fBackgroundMEOverest})
        text += l.scalar(pf, kBackground);
    text += kCrLf;

    const QString noiseEstComment = QString::fromLatin1(kNoiseEstComment);
    for (int i = 0; i < ps->iNumMe; ++i)
    {
        // The tail passed here replaces the default one, so the line end has to be appended to the
        // comment; without it the next setting would be swallowed by the comment.
        const auto typeLine = [&](const T_INT* pe, const QString& comment) {
            return l.channel(pe, i, kChannel, l.value(pe), comment + kCrLf);
        };
        text += typeLine(&ps->peStepsizeEstType[i], QString::fromLatin1(kStepsizeComment));
        text += typeLine(&ps->peDoubleExDetType[i], QString::fromLatin1(kDoubleExComment));
        text += typeLine(&ps->peMENoiseEstType[i], noiseEstComment + QLatin1Char(' '));
        text += typeLine(&ps->peSigRefNoiseEstType[i], noiseEstComment);
        // Integer and float settings need separate loops, since a braced list holds one pointer
        // type.
        for (const T_INT* pi : {&ps->piMinFreqBinMe[i], &ps->piMaxFreqBinMe[i], &ps->piMinFreqBinSigRef[i],
                                &ps->piMaxFreqBinSigRef[i]})
            text += l.channel(pi, i, kChannel, l.value(pi));
        for (const T_FLOAT* pf :
             {&ps->pfNoiseScalingFactorME[i], &ps->pfNoiseScalingFactorME2[i], &ps->pfNoiseQMe[i], &ps->pfNoisefrMe[i],
              &ps->pfNoiseScalingFactorSigRef[i], &ps->pfNoiseScalingFactorSigRef2[i], &ps->pfNoiseQSigRef[i],
              &ps->pfNoisefrSigRef[i], &ps->pfSigrefToMeScalingFactor[i]})
            text += l.channel(pf, i, kChannel, l.value(pf));
        text += l.channel(&ps->pbExcitationDetection[i], i, kChannel, l.value(&ps->pbExcitationDetection[i]));
        text += kCrLf;

        for (int j = 0; j < ps->iNumRef; ++j)
        {
            // Widths of the reference keys' names before " ME ".
            text += l.path(&ps->ppbRefSelected[i][j], i, j, 29, l.value(&ps->ppbRefSelected[i][j]));
            text += l.path(&ps->ppeRefNoiseEstType[i][j], i, j, 24, l.value(&ps->ppeRefNoiseEstType[i][j]),
                           noiseEstComment + kCrLf);
            // The maximum bin is written before the minimum here, the other way round from the
            // channel block above.
            text += l.path(&ps->ppiMaxFreqBin[i][j], i, j, 24, l.value(&ps->ppiMaxFreqBin[i][j]));
            text += l.path(&ps->ppiMinFreqBin[i][j], i, j, 24, l.value(&ps->ppiMinFreqBin[i][j]));
            text += l.path(&ps->ppfNoiseScalingFactorRef[i][j], i, j, 24, l.value(&ps->ppfNoiseScalingFactorRef[i][j]));
            for (const T_FLOAT* pf : {&ps->ppfNoiseScalingFactorRef2[i][j], &ps->ppfNoiseQRef[i][j],
                                      &ps->ppfNoisefrRef[i][j]})
                text += l.path(pf, i, j, 25, l.value(pf));
            // Rates per second can be very small, so they are written with eight decimals:
            // 0.00001234 keeps its digits, while a rate below 0.000000005 is written as zero.
            for (const T_FLOAT* pf : {&ps->ppfIncErrorNoise[i][j], &ps->ppfDecErrorNoise[i][j],
                                      &ps->ppfIncNoiseMe[i][j], &ps->ppfDecNoiseMe[i][j]})
                text += l.path(pf, i, j, 24, l.rate(pf));
            text += l.path(&ps->ppfThresholdMENoise[i][j], i, j, 24, l.value(&ps->ppfThresholdMENoise[i][j]));
            for (const T_FLOAT* pf : {&ps->ppfCoupFactNoiseErrorStartValue[i][j], &ps->ppfCoupFactNoiseMEStartValue[i][j]})
                text += l.path(pf, i, j, 32, l.value(pf));
            text += kCrLf;
        }
    }
    return text;
}
