/*
 * Connects the sonar module's live struct to the plotter and to sonar.ini. On construction the
 * object registers the file, announces the module's buffers as signals and builds plot scenarios
 * that refer to those signals by address. For the file, iniText() writes the switches and main
 * parameters itself, then calls one write method per enabled part, all appending to the same
 * string. SonarLines turns a field's address into a key line; it serves one owner struct, so
 * sub-objects with their own parameter tables get their own instance.
 */
#include "gui/uwsigpro/sonar_algstruct.h"

#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/output_normalization.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "gui/common/sigsel.h"
#include "gui/common/wavreader.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_line_break.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

const QString kSonarNested = QStringLiteral("    ");  // indent of nested sections

// The key as the file spells it: the words of the key separated by blanks,
// the module's prefix word first ("MctrlUnitDecisionMapRangeStart" is
// written "MctrlUnit Decision Map Range Start").  The reader removes the
// blanks again.
QString spacedWords(const QString& key)
{
    // Blanks go in only before capitals and digits, and never before the first character.
    // "FanWidth" becomes "Fan Width"; "Mode12" becomes "Mode 12", since the second digit follows a
    // digit and not a letter.
    QString out;
    for (int i = 0; i < key.size(); ++i)
    {
        const QChar c = key[i];
        if (i > 0)
        {
            const QChar prev = key[i - 1];
            const bool bNextLower = i + 1 < key.size() && key[i + 1].isLower();
            // The middle case ends a run of capitals: in "CFARType" the T follows a capital but
            // has a lower-case letter after it, so the result is "CFAR Type". The letters inside
            // "CFAR" have no lower-case letter after them and stay together.
            if ((c.isUpper() && (prev.isLower() || prev.isDigit())) ||
                (c.isUpper() && prev.isUpper() && bNextLower) || (c.isDigit() && prev.isLetter()))
                out += QLatin1Char(' ');
        }
        out += c;
    }
    return out;
}

// Writes the key lines of one owner: indent, the prefix word and the spaced
// key padded to the section's field, "= ", the value and, where the file has
// it, one blank before the line break.
class SonarLines
{
public:
    // The string is held by reference, so it must outlive this object, and several instances can
    // append to it in turn. pvOwner is the struct whose field addresses are later passed in.
    // prefix is the word cut from the key and written in front of it; writerPrefix goes to the
    // parameter writer alone.
    SonarLines(QString& text, std::initializer_list<const tTovixAlgCoreParamTable*> tables, const void* pvOwner,
               const QString& prefix, const QString& writerPrefix = QString())
        : m_text(text), m_writer(tables, pvOwner, writerPrefix), m_prefix(prefix)
    {
    }

    // The key in a field of `width` characters (after the prefix word).
    void line(const QString& indent, const void* pvField, int width, bool bTrailingBlank = true,
              const QString& unitComment = QString()) const
    {
        // The field width counts neither the indent nor the prefix word. In a field of 19, a key
        // of 9 characters gets 10 blanks, while a key of 19 or more gets a single one, so the key
        // never touches the equals sign.
        const QString rest = keyWords(pvField);
        write(indent, rest.size() < width ? rest.leftJustified(width) : rest + QLatin1Char(' '), pvField,
              bTrailingBlank, unitComment);
    }
    // The key followed by a fixed number of blanks.
    void padded(const QString& indent, const void* pvField, int blanks, bool bTrailingBlank = true) const
    {
        // Here the column of the equals sign moves with the length of the key, unlike in line().
        // It is used for the per-signal array elements.
        write(indent, keyWords(pvField) + QString(blanks, QLatin1Char(' ')), pvField, bTrailingBlank, QString());
    }
    // The entry's unit for a comment after the value ("m", "degrees", "s").
    QString unit(const void* pvField) const
    {
        // An unknown field or an entry without a unit gives an empty string, and write() then
        // leaves the comment out.
        const tTovixAlgCoreParam* p = m_writer.entry(pvField);
        return p != nullptr && p->pcUnit != nullptr ? QString::fromLatin1(p->pcUnit) : QString();
    }

private:
    // The key's words without the prefix word.
    QString keyWords(const void* pvField) const
    {
        // Blanks are removed first so that the prefix also matches a key that already contains
        // some. The prefix is cut before the words are spaced, because spacedWords() would split
        // it too: "RxBf" would turn into "Rx Bf". For the prefix "RxBf", "RxBfFanWidth" gives "Fan
        // Width". A key that does not start with the prefix is kept whole, and write() still puts
        // the prefix word before it.
        QString key = m_writer.key(pvField);
        key.remove(QLatin1Char(' '));
        if (!m_prefix.isEmpty() && key.startsWith(m_prefix))
            key = key.mid(m_prefix.size());
        return spacedWords(key);
    }
    // Puts one line together in file order: indent, prefix word, padded key, equals sign, value,
    // optional blank, optional unit comment, line break. The blank is also what separates the
    // value from the unit comment, so a caller that passes a unit should keep bTrailingBlank set.
    void write(const QString& indent, const QString& field, const void* pvField, bool bTrailingBlank,
               const QString& unitComment) const
    {
        m_text += indent;
        if (!m_prefix.isEmpty())
            m_text += m_prefix + QLatin1Char(' ');
        m_text += field + QStringLiteral("= ") + m_writer.value(pvField);
        if (bTrailingBlank)
            m_text += QLatin1Char(' ');
        if (!unitComment.isEmpty())
            m_text += QStringLiteral("% ") + unitComment;
        m_text += kCrLf;
    }

    QString& m_text;
    IniParamWriter m_writer;
    QString m_prefix;
};

// Gives a heading with the key prefix of its section in brackets, such as "Receive beamformer
// (RxBf)", so a reader of the file can match headings to keys.
QString sonarTitle(const char* pcText, const char* pcKey)
{
    return QString::fromLatin1(pcText) + QStringLiteral(" (") + QLatin1String(pcKey) + QStringLiteral(")");
}

// Adds only the indent and the line break; the percent sign has to be part of pcText. A text with
// a line break inside needs a percent sign on its second line as well, and that line gets no
// indent.
void sonarComment(QString& text, const QString& indent, const char* pcText)
{
    text += indent + QString::fromLatin1(pcText) + kCrLf;
}

}  // namespace

// The root category must exist before registerPlots() runs, because the "Sonar" category is
// created below it. The struct is read during construction, so its buffers and sizes have to be
// set up by then.
TovixAlgstructSonar::TovixAlgstructSonar(tTovixAlgCoreSonar* psSonar) : m_psSonar(psSonar)
{
    m_pRoot = new TovixPlotterCategory(QStringLiteral("SONAR signal processing"), nullptr, true, nullptr);
    registerIniFile(this, QStringLiteral("   Sonar"), QStringLiteral("sonar.ini"));
    registerPlots();
}

// Takes the object out of the file registry, which holds its address, before the object is gone.
TovixAlgstructSonar::~TovixAlgstructSonar()
{
    unregisterIniFile(this);
}

// Works in two passes: first the buffers are announced as signals under psMem, then scenarios are
// created that name the same psMem and buffer address. The address is the link between the two, so
// a scenario has to use exactly the pointer that the table below registered.
void TovixAlgstructSonar::registerPlots()
{
    tTovixAlgCoreSonar* ps = m_psSonar;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // The detector data is one pointer level deeper than the plot needs, so its first matrix is
    // taken. The check keeps a missing outer array from being dereferenced, and the "Detector In"
    // scenario tests the result again.
    void* pvDetector = ps->pppfDetectorInputDataToPlot != nullptr ? ps->pppfDetectorInputDataToPlot[0] : nullptr;
    struct Signal
    {
        void* pvData;
        const char* pcName;
        const char* pcDescription;
        TovixAlgCoreSalDataType eType;
        TovixAlgCoreSalDomain eDomain;
        int iNumDims;
        // Room for the largest case, the correlation output with its four axes. Rows with fewer
        // axes leave the rest zero-initialised, and iNumDims tells how many entries count.
        tTovixAlgCoreSalDim asDims[4];
        // Lets a row stay in the table while its buffer is left out; the detector row uses it to
        // follow the detection switch.
        bool bRegister;
    };
    // Sizes as the buffers were allocated (the signal counts and the
    // spreads may be lowered at run time, never raised).
    const Signal aSignals[] = {
        {ps->ppcMicInSpec, "ppcHydInSpec", "Sonar hydrophone_in spectrum", TOVIX_SAL_TYPE_COMPLEX,
         TOVIX_SAL_DOMAIN_SUBBAND, 2, {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumHydrophones},
                                      {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}, true},
        {pvDetector, "pppfDetectorInputDataToPlot", "DetectorFull", TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_ANGULAR, 2,
         {{TOVIX_SAL_AXIS_LAG, ps->iNumRangeCells}, {TOVIX_SAL_AXIS_ANGLE, ps->iAllocBeams}},
         ps->bEnableDetection != 0},
        {ps->ppcBeamSpect, "ppcBeamSpect", "Sonar beam spectrum", TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_DOMAIN_SUBBAND, 2,
         {{TOVIX_SAL_AXIS_CHANNEL, ps->iAllocBeams}, {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}, true},
        {ps->pfPowerSpecDir, "pfPowerSpecDir", "Beam spectrum energy", TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_ANGULAR,
         1, {{TOVIX_SAL_AXIS_ANGLE, ps->iAllocBeams}}, true},
        {ps->ppppfCorrOutputFrame, "pppfCorrOutputFrame", "Correlation output", TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_TIME, 4,
         {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumberProcessedSignals},
          {TOVIX_SAL_AXIS_SUBBAND, ps->iAllocSpreads},
          {TOVIX_SAL_AXIS_ANGLE, ps->iAllocBeams},
          {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}},
         true},
        {ps->ppfGenSignTimeFrame, "ppfGenSignTimeFrame", "Generated signal (time domain)", TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_TIME, 2, {{TOVIX_SAL_AXIS_CHANNEL, ps->iAllocSignals},
                                    {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}}, true},
        {ps->ppcGenSignSpecFrame, "ppcGenSignSpecFrame", "Generated signal (spectrum)", TOVIX_SAL_TYPE_COMPLEX,
         TOVIX_SAL_DOMAIN_FREQUENCY, 2, {{TOVIX_SAL_AXIS_CHANNEL, ps->iAllocSignals},
                                         {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}, true},
    };
    for (const Signal& s : aSignals)
    {
        if (!s.bRegister)
            continue;
        // The first signal that cannot be added ends the whole set-up: signals added before it
        // stay, but neither the "Sonar" category nor a scenario is created. The module itself is
        // not affected, as this method reports nothing to its caller.
        if (TovixAlgCoreSalAddSignal(s.pvData, psMem, s.pcName, s.pcDescription, ps->fSampleRate, ps->iFrameshift,
                                     TOVIX_SAL_KIND_SIGNAL, s.eType, TOVIX_SAL_SCALE_LINEAR, s.eDomain, s.iNumDims,
                                     s.asDims) != 0)
            return;
    }

    m_pSonar = new TovixPlotterCategory(QStringLiteral("Sonar"), m_pRoot, true, nullptr);
    // Covers the common case of one scenario showing one buffer. The new scenario is given the
    // "Sonar" category as its parent, so that category has to be created first.
    auto scenario = [&](const char* pcName, void* pvData) {
        TovixPlotterScenario* p = new TovixPlotterScenario(QString::fromLatin1(pcName), m_pSonar, true, nullptr);
        p->addSignal(psMem, pvData);
        return p;
    };
    // These conditions are looked at once, during construction. A part of the chain that appears
    // later gets no scenario from this object.
    if (ps->iNumHydrophones > 0)
    {
        scenario("Hydrophone spectra", ps->ppcMicInSpec);
        if (ps->psSignalGeneration != nullptr)
        {
            scenario("Signal prototype (time domain)", ps->ppfGenSignTimeFrame);
            scenario("Signal prototype (freq. domain)", ps->ppcGenSignSpecFrame);
        }
    }
    if (ps->iNumBeams > 0)
    {
        if (ps->psReceiveBeamformer != nullptr)
        {
            // Built by hand instead of through the helper, because the angle range is set before
            // the signal is added.
            TovixPlotterScenario* p =
                new TovixPlotterScenario(QStringLiteral("Beam power"), m_pSonar, true, nullptr);
            // The fan is centred on broadside, so half its width lies on either side: a fan width
            // of 180 gives an axis from -90 to 90. The value is the one at construction; a later
            // change of the fan width does not reach this scenario through here.
            p->setAngleRange(-0.5f * ps->fRxBfFanWidth, 0.5f * ps->fRxBfFanWidth);
            p->addSignal(psMem, ps->pfPowerSpecDir);
        }
        if (ps->psDetection != nullptr && pvDetector != nullptr)
            scenario("Detector In", pvDetector);
        if (ps->psReceiveBeamformer != nullptr)
            scenario("Correlation out", ps->ppppfCorrOutputFrame);
    }
}

QString TovixAlgstructSonar::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

// Builds the file from top to bottom: enable switches, activity switches, main parameters, then
// the detailed sections. A detailed section is written only while its part is enabled, but the
// blank line after its place is added either way. Passing the time in keeps the text repeatable
// for the same settings.
QString TovixAlgstructSonar::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreSonar* ps = m_psSonar;
    auto t = [](int i) { return TovixAlgCoreSonarParamTable(i); };
    // The struct's parameters are spread over twelve tables, and handing over all of them lets one
    // writer find a field of the struct whichever table lists it. The list is a named local
    // because its backing array lives just as long as the variable; the write methods that receive
    // it use it only during their call.
    const std::initializer_list<const tTovixAlgCoreParamTable*> tables = {t(0), t(1), t(2), t(3), t(4),  t(5),
                                                                          t(6), t(7), t(8), t(9), t(10), t(11)};
    const QString none;
    QString text = iniFileHeader(QStringLiteral("Settings of the sonar module"), IniHeaderStyle::Standard, when);
    text += kCrLf;

    // Switches: each part of the chain is built only when its switch is set.
    const SonarLines top(text, tables, ps, none);
    text += iniSectionHeader(none, QStringLiteral("Enable or disable individual modules (set to 'true' or 'false')"));
    // The order of this list is the order of the lines in the file. The switches are written
    // without a blank after the value, which is what the false stands for.
    for (const T_BOOL* pb : {&ps->bEnableMainControlUnit, &ps->bEnableReceiveBeamformer,
                             &ps->bEnableMultichannelCorrelation, &ps->bEnableDetection, &ps->bEnableTracking,
                             &ps->bEnableCca, &ps->bEnableCfar, &ps->bEnableSignalGeneration,
                             &ps->bEnableSignalPrototyping, &ps->bEnableTransmitBeamformer,
                             &ps->bEnableOutputNormalization})
        top.line(none, pb, 41, false);
    text += kCrLf;

    // The filterbanks have no switch of their own: their activation builds
    // them, so it is written whatever the other switches say.
    text += iniSectionHeader(
        none, QStringLiteral("Activate or deactivate the internal submodules (set to 'true' or 'false')"));
    top.line(none, &ps->bActivatePreprocAndAnalysisFilterbank, 42, false);
    top.line(none, &ps->bActivatePostprocAndAnalysisFilterbank, 42, false);
    // From here on a part's activity is written only if the part is enabled above.
    if (ps->bEnableReceiveBeamformer)
        top.line(none, &ps->bActivateReceiveBeamformer, 42, false);
    if (ps->bEnableMultichannelCorrelation)
        top.line(none, &ps->bActivateMultichannelCorrelation, 42, false);
    if (ps->bEnableTracking)
        top.line(none, &ps->bTrackingActive, 42, false);
    // The signal generation, its prototype and the output normalization keep their activity flag
    // in structs of their own with separate parameter tables. The writer for the main struct does
    // not cover those addresses, so each gets a short-lived SonarLines with its own owner. Switch
    // and pointer are both tested, since a switch can be set while the object does not exist.
    const tTovixAlgCoreSonarSignalGeneration* psGen = ps->psSignalGeneration;
    if (ps->bEnableSignalGeneration && psGen != nullptr)
    {
        SonarLines(text, {TovixAlgCoreSonarSignalGenerationParamTable()}, psGen, none).line(none, &psGen->bActive, 42,
                                                                                            false);
        if (psGen->psPrototype != nullptr)
            SonarLines(text, {TovixAlgCoreSonarSignalPrototypeParamTable()}, psGen->psPrototype, none)
                .line(none, &psGen->psPrototype->bActive, 42, false);
    }
    if (ps->bEnableOutputNormalization && ps->psOutputNormalization != nullptr)
        SonarLines(text, {TovixAlgCoreSonarOutputNormalizationParamTable()}, ps->psOutputNormalization, none)
            .line(none, &ps->psOutputNormalization->bActive, 42, false);
    text += kCrLf;

    text += iniSectionHeader(none, QStringLiteral("Main sonar parameters"));
    sonarComment(text, none, "%- Static parameters (i.e. changeable during runtime)");
    sonarComment(text, none, "%--- Custom time offset to reduce delay due to correlation [s]");
    top.line(none, &ps->bActivatePreciseTimeOffset, 33);
    text += kCrLf;
    sonarComment(text, none, "%--- Maximal number of processed signals");
    top.line(none, &ps->iMaximumNumberProcessedSignals, 33);
    text += kCrLf;
    sonarComment(text, none, "%- Floating parameters (i.e. changeable during runtime)");
    sonarComment(text, none, "%--- Frequency selective estimation (fse) parameters [Hz]");
    top.line(none, &ps->fFseCenterFrequency, 33);
    top.line(none, &ps->fFseBandwidth, 33);
    text += kCrLf;
    sonarComment(text, none, "%--- Sound velocity in m/s");
    top.line(none, &ps->fSoundVelocity, 33);
    text += kCrLf;
    sonarComment(text, none, "%--- Number of currently processed different signals");
    top.line(none, &ps->iNumberProcessedSignals, 33);
    text += kCrLf;
    sonarComment(text, none, "%--- Enable receive signal processing while transmitter is active [false/true]");
    top.line(none, &ps->bEnableReceiveWhileTransmit, 33);
    text += kCrLf;
    text += kCrLf;

    // Each write method appends its own heading, so a disabled part leaves no empty section
    // behind.
    text += iniSectionHeader(none, QStringLiteral("Detailed submodule parameters"));
    if (ps->bEnableMainControlUnit)
        writeMctrlUnit(text, tables);
    text += kCrLf;
    if (ps->bEnableReceiveBeamformer)
        writeRxBf(text, tables);
    text += kCrLf;
    if (ps->bEnableMultichannelCorrelation)
        writeMchCorr(text, tables);
    text += kCrLf;
    if (ps->bEnableDetection || ps->bEnableTracking)
        writeDetTrack(text, tables);
    text += kCrLf;
    if (ps->bEnableSignalGeneration)
        writeSigGen(text, tables);
    text += kCrLf;
    if (ps->bEnableOutputNormalization)
    {
        // The normalization has just two parameters here, so its section is written in place. They
        // belong to the main struct; the activity flag further up comes from the normalization's
        // own struct.
        const QString key = QStringLiteral("NormOut");
        const SonarLines w(text, tables, ps, key);
        text += iniSectionHeader(none, sonarTitle("Output normalization", "NormOut"));
        sonarComment(text, none, "%- Floating parameters (i.e. changeable during runtime)");
        sonarComment(text, none, "% Define desired amplitude of output signal (linear)");
        w.line(none, &ps->fDesiredMaxAmplitude, 22);
        text += kCrLf;
        sonarComment(text, none, "% Define desired hysteresis to prevent swinging in output normalization ");
        w.line(none, &ps->fOutputHysteresis, 22);
        text += kCrLf;
    }
    return text;
}

// All key lines of this section share a field of 43 characters, so the equals signs line up across
// its groups. The helper withUnit takes the unit from the parameter table: a field whose entry has
// the unit "m" ends in "% m" after the value, and one without a unit ends after the blank.
void TovixAlgstructSonar::writeMctrlUnit(QString& text, TableList tables) const
{
    const tTovixAlgCoreSonar* ps = m_psSonar;
    const QString none;
    const SonarLines w(text, tables, ps, QStringLiteral("MctrlUnit"));
    // The units stand in a comment after the value: the key itself is
    // read without them.
    auto withUnit = [&](const T_FLOAT* pf) { w.line(none, pf, 43, true, w.unit(pf)); };
    text += iniSectionHeader(none, sonarTitle("Main control unit", "MctrlUnit"));
    sonarComment(text, none, "%- Static parameters (i.e. not changeable during runtime)");
    sonarComment(text, none, "%--- Dimensions for main control unit decision map");
    for (const T_FLOAT* pf : {&ps->fDecisionMapRangeStart, &ps->fDecisionMapRangeStop,
                              &ps->fDecisionMapRangeResolution, &ps->fDecisionMapAzimuthStart,
                              &ps->fDecisionMapAzimuthStop, &ps->fDecisionMapAzimuthResolution,
                              &ps->fDecisionMapElevationStart, &ps->fDecisionMapElevationStop,
                              &ps->fDecisionMapElevationResolution})
        withUnit(pf);
    text += kCrLf;
    sonarComment(text, none, "%--- Parameters for prediction module");
    // A plain count, so it is written without the unit helper that the two cone parameters after
    // it use.
    w.line(none, &ps->iNumberOfPredictionLines, 43);
    withUnit(&ps->fTimeStepsOfPredictionCone);
    withUnit(&ps->fHalfAngleOfPredictionCone);
    text += kCrLf;
    sonarComment(text, none, "%- Floating parameters (i.e. changeable during runtime)");
    w.line(none, &ps->bEnableCognitiveMode, 43, false);
    text += kCrLf;
    sonarComment(text, none, "%--- Prediction module");
    w.line(none, &ps->fWeightingOfPredictionModule, 43);
    text += kCrLf;
    sonarComment(text, none, "%--- Mode offset module");
    w.line(none, &ps->fWeightingOfModeOffsetModule, 43);
    // The meanings of the mode numbers are fixed text. Nothing links them to the values the module
    // accepts, so a change of the modes has to be repeated here, and likewise for the reduction
    // and decision modes below.
    sonarComment(text, none,
            "%    0 = No Offset, 1 = Forward, 2 = Short Range Uniform, 3 = Short Range Forward, 4 = Long Range "
            "Uniform, 5 = Long Range Forward");
    w.line(none, &ps->iExtractionMode, 43);
    w.line(none, &ps->fStandardDeviationOfModeOffsetModule, 43);
    text += kCrLf;
    sonarComment(text, none, "%--- Reduction module");
    w.line(none, &ps->fWeightingOfReductionModule, 43);
    sonarComment(text, none,
            "%    0 = Manual, 1 = Weighting Of Decision Volume, 2 = Short Range Uniform, 3 = Short Range Forward, 4 = "
            "Long Range Uniform, 5 = Long Range Forward");
    w.line(none, &ps->iReductionMode, 43);
    w.line(none, &ps->fReductionVolumeWeighting, 43);
    w.line(none, &ps->fErrorCovarianceValue, 43);
    text += kCrLf;
    sonarComment(text, none, "%--- Decision module");
    sonarComment(text, none, "%    0 = Maximum Search, 1 = Flood Fill around maximum, 2 = Flood Fill around each track");
    w.line(none, &ps->iDecisionMode, 43);
    withUnit(&ps->fRangeOfInterest);
    withUnit(&ps->fAzimuthOfInterest);
    withUnit(&ps->fElevationOfInterest);
    w.line(none, &ps->fWeightingOfThresholdOfSearchArea, 43);
    text += kCrLf;
}

// The array set-up of one side ("RxBf" or "TxBf"): type, shadowing and the
// geometry of its kind.
void TovixAlgstructSonar::writeArray(QString& text, const QString& indent, const char* pcKey) const
{
    // Any key other than "RxBf" selects the transmit array, so a misspelt key would not be noticed
    // here.
    const tTovixAlgCoreUwsigproCommonArray* psArray =
        QLatin1String(pcKey) == QLatin1String("RxBf") ? m_psSonar->psRxArray : m_psSonar->psTxArray;
    // Without an array nothing is written; the heading the caller has already added stays.
    if (psArray == nullptr)
        return;
    const tTovixAlgCoreUwsigproCommonArrayParams* pa = &psArray->Params;
    const QString key = QString::fromLatin1(pcKey);
    // Both sides share one parameter table, so the table alone cannot tell them apart. The key is
    // therefore passed twice: to the parameter writer and as the word written before each line.
    const SonarLines w(text, {TovixAlgCoreUwsigproCommonArrayParamTable()}, pa, key, key);
    sonarComment(text, indent, "%--- Array type  ( 0 = ula, 1=circular )");
    w.line(indent, &pa->eArrayType, 25);
    sonarComment(text, indent, "%--- Array dimensions and centre [m]");
    w.line(indent, &pa->iNumDimensions, 25);
    // One line per coordinate, looked up by the address of the element: three dimensions give
    // three lines. The pointer test in the loop condition turns a missing centre into no lines at
    // all.
    for (int d = 0; d < pa->iNumDimensions && pa->pfCenter != nullptr; ++d)
        w.line(indent, &pa->pfCenter[d], 25);
    text += kCrLf;
    sonarComment(text, indent, "%--- Array shadowing  ( enable/disable)");
    w.line(indent, &pa->bShadowingActive, 25);
    w.line(indent, &pa->eShadowingWindowType, 25);
    text += kCrLf;
    sonarComment(text, indent, "%--- Array shadowing - Angular extend (Temporarily added for the first)");
    w.line(indent, &pa->fShadowingAngularExtend, 25);
    text += kCrLf;
    // Which geometry is written depends on which parameter block exists, not on eArrayType. If
    // both blocks exist, both are written.
    if (pa->ptULAParams != nullptr)
    {
        sonarComment(text, indent, "%--- Uniform linear array parameters - Distance of staves  [m] and direction");
        w.line(indent, &pa->ptULAParams->fInterStaveDistance, 25);
        // The direction has as many components as the array has dimensions, so it uses the same
        // bound and the same null test as the centre.
        for (int d = 0; d < pa->iNumDimensions && pa->ptULAParams->pfDir != nullptr; ++d)
            w.line(indent, &pa->ptULAParams->pfDir[d], 25);
        text += kCrLf;
    }
    if (pa->ptCircArrayParams != nullptr)
    {
        sonarComment(text, indent, "%--- Circular array parameters - Array radius (Temporarily added for the first)");
        w.line(indent, &pa->ptCircArrayParams->fRadius, 25);
        text += kCrLf;
        sonarComment(text, indent, "%--- Circular array parameters - Angular extend (Temporarily added for the first)");
        w.line(indent, &pa->ptCircArrayParams->iAngularExtend, 25);
        text += kCrLf;
    }
}

// Two writers take part: writeArray() makes one for the array's parameter struct, and w below
// covers the fields of the main struct. Both write the prefix "RxBf", but the array lines use a
// field of 25 characters and the lines here one of 19.
void TovixAlgstructSonar::writeRxBf(QString& text, TableList tables) const
{
    const tTovixAlgCoreSonar* ps = m_psSonar;
    const QString none;
    text += iniSectionHeader(none, sonarTitle("Receive beamformer", "RxBf"));
    sonarComment(text, none, "%- Static parameters (i.e. changeable during runtime)");
    writeArray(text, none, "RxBf");
    const SonarLines w(text, tables, ps, QStringLiteral("RxBf"));
    sonarComment(text, none, "%- Floating parameters (i.e. changeable during runtime)");
    sonarComment(text, none, "%--- Fan width (ideally from -90 to 90 degrees = 180) in degree");
    w.line(none, &ps->fRxBfFanWidth, 19);
    text += kCrLf;
    sonarComment(text, none, "%--- Angle resolution in degree");
    sonarComment(text, none, "%    WARNING: Don't make the bandwidth too small! It would lead to problems on the edges!");
    w.line(none, &ps->fRxBfAngularResolution, 19);
    text += kCrLf;
    sonarComment(text, none, "%--- Filtering Window  ( 0 = Rectangular, 1=Hann, 2=Hamming, 3=Blackman )");
    w.line(none, &ps->iRxBfWindowType, 19);
    text += kCrLf;
}

// Driven by a table: a new parameter needs a row with its comment and field address, and its place
// in the table is its place in the file.
void TovixAlgstructSonar::writeMchCorr(QString& text, TableList tables) const
{
    const tTovixAlgCoreSonar* ps = m_psSonar;
    const QString none;
    const SonarLines w(text, tables, ps, QStringLiteral("MchCorr"));
    text += iniSectionHeader(none, sonarTitle("Multichannel correlation module", "MchCorr"));
    struct Row
    {
        const char* pcComment;
        // An untyped pointer lets integers, floats and switches stand in one table; the address is
        // all the writer needs to find the parameter entry.
        const void* pvField;
    };
    const Row aRows[] = {
        {"%--- Number of spread signals", &ps->iNumberSpreads},
        {"%--- Speed SONAR in [m/s]", &ps->fSpeedOfSonar},
        {"%--- Maximum speed target in [m/s] (negative velocity target moves away)", &ps->fMaxTargetSpeed},
        {"%--- Minimum speed target in [m/s] (negative velocity target moves away)", &ps->fMinTargetSpeed},
        {"%--- Oversampling factor for the Si-function", &ps->iOversamplingFactorSI},
        {"%--- Number of superimposed Si-functions", &ps->iNumSuperimposedSI},
        {"%--- Activate limited correlation (in case of orthogonal transmit signals) ", &ps->bEnabledLimitedCorr},
        {"%--- Define angular width for selective sum of correlation output [Deg] (not used for pseudo omni "
         "directional)",
         &ps->iLimitedCorrAngularWidth},
        {"%--- Activate gap less processing in case of activated limited correlation  \r\n"
         "%    (lower/upper beam limits are altered such that there are no gaps in between) ",
         &ps->bEnableGaplessBeams},
        {"%--- Enable prevention of overlapping in case of gapless processing for limited correlation ",
         &ps->bPreventOverlapping},
        {"%--- Activate normalization of correlation output to overall maximum of autocorrelation  ",
         &ps->bEnableNormalization},
    };
    // Every row becomes a comment, a key line and a blank line. One comment holds a line break and
    // carries its second percent sign itself, as sonarComment() adds none.
    for (const Row& r : aRows)
    {
        sonarComment(text, none, r.pcComment);
        w.line(none, r.pvField, 27);
        text += kCrLf;
    }
    text += kCrLf;
}

// Called when detection or tracking is enabled. The global part comes first in either case, since
// it serves both; the two nested sections then test their own switch.
void TovixAlgstructSonar::writeDetTrack(QString& text, TableList tables) const
{
    const tTovixAlgCoreSonar* ps = m_psSonar;
    const QString none;
    {
        // The inner scope ends this writer before the next one with another prefix. The prefixes
        // overlap: under "Det", a key such as "DetTrackRange" would still match and be written as
        // "Det Track Range" instead of "DetTrack Range".
        const SonarLines w(text, tables, ps, QStringLiteral("DetTrack"));
        text += iniSectionHeader(none, sonarTitle("Global detection/tracking parameters", "DetTrack"));
        sonarComment(text, none, "%- Static parameters (i.e. changeable during runtime)");
        sonarComment(text, none, "%--- Range cell length in meter");
        w.line(none, &ps->fRangeCellLength, 34);
        text += kCrLf;
        sonarComment(text, none, "%- Floating parameters (i.e. changeable during runtime)");
        sonarComment(text, none, "%--- Number of simulation Targets");
        w.line(none, &ps->iNumberofSimulatedTargets, 34);
        text += kCrLf;
        sonarComment(text, none, "%--- activate or deactivate the use of Doppler Data");
        w.line(none, &ps->bActivateDopplerDataUsage, 34);
        text += kCrLf;
        text += kCrLf;
    }
    if (ps->bEnableDetection)
    {
        const QString& in = kSonarNested;
        const SonarLines w(text, tables, ps, QStringLiteral("Det"));
        text += iniSectionHeader(in, sonarTitle("Detection module", "Det"));
        sonarComment(text, in, "%- Static parameters (i.e. changeable during runtime)");
        struct Row
        {
            const char* pcComment;  // null: none
            const void* pvField;
        };
        const Row aRows[] = {
            {"%--- Detection range [m]", &ps->fDetectionRange},
            {"%--- Minimum Time Between Pings [s]", &ps->fMinTimeBetweenPings},
            {"%--- CFAR number of reference cells", &ps->iNumTrainingsCells},
            {"%--- CFAR number of guard cells range", &ps->iNumGuardCellsRange},
            {"%--- CFAR number of guard cells azimuth", &ps->iNumGuardCellsAzimuth},
            {"%--- CFAR type / 0 = VI, 1 = mono-parametric, 2 = bi-parametric, 3 = VI fused with 1, "
             "4 = VI fused with 2, 5 = ordered statistic",
             &ps->iCfarType},
            {"%--- CFAR order of the ordered statistic", &ps->iCfarOsOrder},
            {nullptr, &ps->fVariabilityThreshold},
            {nullptr, &ps->fMeanRatioThreshold},
            {"%--- CFAR forgetting factor [dB/s]", &ps->fCfarForgettingFactor},
            {"%--- CFAR false alarm rate", &ps->fCfarFalseAlarmRate},
        };
        // Two rows have no comment of their own and consist of the key line and the blank line
        // alone. The indent goes to both calls, so comments and keys stay nested at the same
        // depth.
        for (const Row& r : aRows)
        {
            if (r.pcComment != nullptr)
                sonarComment(text, in, r.pcComment);
            w.line(in, r.pvField, 27);
            text += kCrLf;
        }
        text += kCrLf;
    }
    // The tracking parameters live in the tracking object, so the section needs the object as well
    // as the switch. With the switch set and no object, the section is left out.
    const tTovixAlgCoreSonarTracking* psTrk = ps->psTracking;
    if (ps->bEnableTracking && psTrk != nullptr)
    {
        const QString& in = kSonarNested;
        const QString none2;
        // The empty prefix means the keys are written whole, with no section word in front. The
        // lookup uses the tracking's own table and struct, not the tables passed to this method.
        const SonarLines w(text, {TovixAlgCoreSonarTrackingParamTable()}, psTrk, none2);
        text += iniSectionHeader(in, sonarTitle("Tracking module", "Tracking"));
        text += iniSectionHeader(in, QStringLiteral("Enable or disable individual modules (set to 'true' or 'false')"));
        // Each of the three groups has its own field width (28, 30 and 38), so the equals signs
        // line up within a group but not from one group to the next.
        for (const T_BOOL* pb : {&psTrk->bEnableTrackUpdating, &psTrk->bEnableTrackInitialisation,
                                 &psTrk->bEnableTrackExtraction, &psTrk->bEnableTrackCancellation,
                                 &psTrk->bEnableTrackSimulation})
            w.line(in, pb, 28, false);
        text += iniSectionHeader(
            in, QStringLiteral("Activate or deactivate the internal submodules (set to 'true' or 'false')"));
        // Written also for a stage that is switched off: the tracking reads
        // them all, and a stage switched on again keeps its activity.
        for (const T_BOOL* pb : {&psTrk->bActivateTrackUpdating, &psTrk->bActivateTrackInitialisation,
                                 &psTrk->bActivateTrackExtraction, &psTrk->bActivateTrackCancellation,
                                 &psTrk->bActivateTrackSimulation})
            w.line(in, pb, 30, false);
        text += iniSectionHeader(in, QStringLiteral("Enable specific tracking procedure (set to 'true' or 'false')"));
        w.line(in, &psTrk->bEnablePdafTracking, 38, false);
        w.line(in, &psTrk->bEnableHypothesisTracking, 38, false);
        text += kCrLf;
    }
}

// Writes three things in turn: the transmit signals, the signal file reader and the transmit
// beamformer. The caller gets here only with signal generation enabled, so the beamformer settings
// appear in the file only when both switches are set.
void TovixAlgstructSonar::writeSigGen(QString& text, TableList tables) const
{
    const tTovixAlgCoreSonar* ps = m_psSonar;
    const QString none;
    {
        const SonarLines w(text, tables, ps, QStringLiteral("SigGen"));
        text += iniSectionHeader(none, sonarTitle("Signal Generation", "SigGen"));
        sonarComment(text, none, "%- Static parameters (i.e. not changeable during runtime)");
        sonarComment(text, none,
                "%--- General transmit signal maximum possible pulse length (for cognitive mode) [s]");
        w.line(none, &ps->fMaximumPulseLength, 26);
        text += kCrLf;
        sonarComment(text, none, "%- Floating parameters (i.e. changeable during runtime)");
        sonarComment(text, none, "%--- General transmit signal pulse length [s]");
        w.line(none, &ps->fPulseLength, 13);
        text += kCrLf;
        sonarComment(text, none, "%--- Define maximum value in case of enabled normalization of correlation output ");
        w.line(none, &ps->fNormalizetoValue, 27);
        text += kCrLf;
        // This is the number of signals processed now, which may be lower than the number
        // allocated. With 2 signals, blocks 0 and 1 are written; the settings of further allocated
        // signals do not reach the file.
        const int n = ps->iNumberProcessedSignals;
        text += QStringLiteral("%--- Configuration of ") + QString::number(n) + QStringLiteral(" transmit signal(s) ") +
                kCrLf;
        const QString in1 = kSonarNested;
        // Two nested levels make 8 blanks: the signal's title stands at 4, its parameters at 8.
        const QString in2 = kSonarNested + kSonarNested;
        for (int i = 0; i < n; ++i)
        {
            text += in1 + QStringLiteral("%--- Signal ") + QString::number(i) + kCrLf;
            sonarComment(text, in2,
                    "%--- Transmit signal type / / 0 = Noise, 1 = CW, 2 = FM, 3 = SFM, 4 = CutFM, 5 = HFM down, "
                    "6 = HFM up");
            // Each signal's values are elements of parallel arrays in the main struct, and the
            // address of element i selects the entry for that signal. The loop relies on all four
            // arrays having at least n elements.
            w.padded(in2, &ps->peSigType[i], 9);
            text += kCrLf;
            sonarComment(text, in2, "%--- Transmit signal center frequency in Hz / / WARNING: This is important for the "
                               "correlation!");
            w.padded(in2, &ps->pfTransmSigCenterfreq[i], 4);
            text += kCrLf;
            sonarComment(text, in2,
                    "%--- Transmit signal bandwidth in Hz / / WARNING: This is important for the correlation!");
            w.padded(in2, &ps->pfTransmSigBdwdth[i], 4);
            text += kCrLf;
            text += in2 + QStringLiteral("%--- Active stave for signal ") + QString::number(i) +
                    QStringLiteral(" in case of omni directional transmitting choose between 0..NumProjOut-1 ") +
                    kCrLf;
            w.padded(in2, &ps->piOmniActiveStave[i], 1);
            text += kCrLf;
        }
        text += kCrLf;
        text += kCrLf;
    }
    const tTovixAlgCoreSonarSignalGeneration* psGen = ps->psSignalGeneration;
    const QString& in = kSonarNested;
    // The file reader has no enable switch in this test; its existence decides. Its three switches
    // are written first, and the two that enable a sub-section are the same ones tested below.
    if (psGen != nullptr && psGen->psFilereader != nullptr)
    {
        const tTovixAlgCoreSonarSignalFilereader* psReader = psGen->psFilereader;
        const SonarLines w(text, {TovixAlgCoreSonarSignalFilereaderParamTable()}, psReader, none);
        text += iniSectionHeader(in, QStringLiteral("Signal file reader"));
        w.line(in, &psReader->bActive, 32, false);
        w.line(in, &psReader->bWavreaderEnabled, 32, false);
        w.line(in, &psReader->bSignalselEnabled, 32, false);
        text += kCrLf;
        if (psReader->bWavreaderEnabled && psReader->psWavreader != nullptr)
        {
            // A temporary wrapper around the live struct, made just to reuse the shared section
            // writer; it ends with this block.
            const TovixAlgstructCommonWavreader reader(psReader->psWavreader);
            sonarComment(text, in, "%- Wavreader parameters");
            text += writeWavreaderIniSection(&reader, in, none);
        }
        if (psReader->bSignalselEnabled && psReader->psSigsel != nullptr)
        {
            const TovixAlgstructCommonSigsel sigsel(psReader->psSigsel);
            sonarComment(text, in, "%- Signal selection parameters");
            // This helper appends to the text itself, whereas the wavreader's helper returns its
            // section for the caller to append.
            writeSigselIniSection(&sigsel, text, in);
        }
    }
    // Nested one level under the signal generation, so the indent is passed to every call,
    // writeArray() included.
    if (ps->bEnableTransmitBeamformer)
    {
        const SonarLines w(text, tables, ps, QStringLiteral("TxBf"));
        text += iniSectionHeader(in, QStringLiteral("Transmit beamformer settings"));
        sonarComment(text, in, "%- Static parameters (i.e. not changeable during runtime)");
        sonarComment(text, in, "%--- Inter stave distance [m]");
        w.line(in, &ps->fInterStaveDistance, 25);
        text += kCrLf;
        sonarComment(text, in, "%--- Maximum possible fan width [degree]");
        w.line(in, &ps->fMaximumFanWidth, 25);
        text += kCrLf;
        sonarComment(text, in, "%--- Minimum possible angle resolution [degree]");
        w.line(in, &ps->fMinimumAngleResolution, 25);
        text += kCrLf;
        // The array block stands between the static and the floating parameters and brings its own
        // writer. The static lines before it use the same field width of 25; the floating ones
        // after it use 21.
        writeArray(text, in, "TxBf");
        sonarComment(text, in, "%- Floating parameters (i.e. changeable during runtime)");
        sonarComment(text, in, "%--- Transmit beamformer type ");
        sonarComment(text, in, "%    0 = Steered Notch, 1 = Steered Beam, 2 = PseudoOmnidirectional, 3 = Omnidirectional ");
        w.line(in, &ps->iBeamformerType, 21);
        text += kCrLf;
        sonarComment(text, in, "%--- Transmit beamformer number of beam areas in case of pseudo omni directional mode ");
        sonarComment(text, in,
                "%    ( defines beams, i.e. beam width and directions, as well as angular width for limited corr. ) ");
        w.line(in, &ps->iNumberOfBeamAreas, 21);
        text += kCrLf;
        sonarComment(text, in, "%--- Transmit beamformer weight window ");
        sonarComment(text, in, "%    0 = Rectangular, 1 = Hann, 2 = Hamming, 3 = Blackman ");
        w.line(in, &ps->iTxBfWindowType, 21);
        text += kCrLf;
        sonarComment(text, in, "%--- Scanned area (so called fan width) spanned around broadside [degree]");
        w.line(in, &ps->fTxBfFanWidth, 21);
        text += kCrLf;
        sonarComment(text, in, "%--- Angular Resolution [degree]");
        w.line(in, &ps->fTxBfAngularResolution, 21);
        text += kCrLf;
        sonarComment(text, in, "%--- Initial steering directions [degree] ");
        // One line per processed signal, directly below each other without blank lines. With no
        // signals processed, the comment above stands alone.
        for (int i = 0; i < ps->iNumberProcessedSignals; ++i)
            w.padded(in, &ps->piSteerDir[i], 1);
    }
}
