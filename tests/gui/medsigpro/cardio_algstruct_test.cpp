// Parameter objects of the cardiology tree: "medsigpro_cardio.ini" against
// texts derived by hand from the file's layout (defaults, every switch on,
// conversion on with factor 4), the round trip of every key through the
// real reader and init into a fresh tree, the file's registration and the
// plot registrations.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <string>

#include "cardio_tree_fixture.h"
#include "core/common/delay.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/cardio_averaging.h"
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_prepro.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/medsigpro/cardio_rwavdet.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/runtime/sal.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/cardio_algstruct.h"
#include "ini/ini_registry.h"
#include "test_support_gui.h"

namespace gui_medsigpro_cardio_algstruct_test {

namespace
{

// The golden comparison is byte for byte, so the expected texts need the writer's CRLF line ends;
// a bare line feed in any of the builders below would fail the whole case.
const std::string kCrLf = "\r\n";

// Builds a comment rule that ends in column 114 whatever its indent: the dashes shrink as the
// indent grows. With iIndent 8 that is 8 spaces, one percent sign and 105 dashes, 114 characters
// in all. The indent must not exceed 113, or the dash count turns negative; the callers use 0, 4,
// 8 and 12.
std::string rule(int iIndent)
{
    return std::string(iIndent, ' ') + "%" + std::string(113 - iIndent, '-') + kCrLf;
}

// Adds no empty line after the closing rule; callers put the block's first line directly behind
// it. The title is copied as it stands, which matters for titles such as "Preprocessing " whose
// trailing space is part of the compared text.
std::string header(int iIndent, const std::string& title)
{
    return rule(iIndent) + std::string(iIndent, ' ') + "% " + title + kCrLf + rule(iIndent);
}

// Takes the section from writeSigselIniSection instead of spelling it out. The golden comparison
// therefore pins where a selection stands in the file and which lead it has, while the wording
// inside is whatever that function gives for this struct.
std::string sigsel(tTovixAlgCoreCommonSigsel* ps, const QString& lead)
{
    TovixAlgstructCommonSigsel object(ps);
    QString text;
    writeSigselIniSection(&object, text, lead);
    return text.toStdString();
}

// A fixed time handed to iniText, so that the date and time lines do not depend on the clock. It
// belongs to the literals in fileHeader(): 2 January 2023, 03:04 is written there as "02.01.2023"
// and "03:04 h", and both must be changed together.
const QDateTime kWhen(QDate(2023, 1, 2), QTime(3, 4));

std::string fileHeader()
{
    // The version line is a literal as well, so a new program version in the generated header
    // needs the same change here.
    return rule(0) + "% ToVIX configuration file --- Settings of the cardio signal processing module\r\n% \r\n"
                     "% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n% \r\n"
                     "% Date of generation: 02.01.2023\r\n% Time of generation: 03:04 h\r\n"
                     "% ToVIX version:      3.4.0\r\n" +
           rule(0) + kCrLf;
}

// The top level of the file up to the container's block.
std::string topText(tTovixAlgCoreCardio* ps, const char* pcMicSrc, const char* pcMedSrc, int iMicFactor,
                    int iMedFactor)
{
    // pcMicSrc and pcMedSrc are the words "true" or "false" for the two conversion switches. The
    // factors are separate arguments because they are written whether or not their conversion is
    // on. The uneven spacing before the equals signs is part of the compared text, so it must not
    // be tidied.
    return fileHeader() + header(0, "Module activation") + "bActive = true\r\n\r\n" +
           "% --- Cardio signal processing\r\nbCardSigProEnabled = true\r\n\r\n" +
           "% --- Signal selections Input\r\n"
           "bSignalselAuxMicToCardioEnabled  = true\r\n"
           "bSignalselEnhMedToCardioEnabled  = true\r\n\r\n"
           "% --- Signal selections Output\r\n"
           "bSignalselCardioToAuxLspEnabled  = true\r\n"
           "bSignalselCardioToMedOutEnabled  = true\r\n\r\n" +
           header(0, "Signal selection for AuxMic signals") + sigsel(ps->psSigselMicIn, "   ") +
           header(0, "Signal selection for Enh. medical signals") + sigsel(ps->psSigselEnhMedIn, "   ") +
           "% --- Sample rate conversion Input\r\n"
           "bSamplerateconCardioAuxMicLSPEnabled    = " +
           pcMicSrc + "\r\nbSamplerateconCardioMedInMedOutEnabled  = " + pcMedSrc + "\r\n\r\n" +
           "% --- Sample rate conversion settings Mic\r\niDownSampleFactorMicLsp = " + std::to_string(iMicFactor) +
           "\r\n\r\n% --- Sample rate conversion settings Med\r\niDownSampleFactorMed    = " +
           std::to_string(iMedFactor) + "\r\n\r\n\r\n";
}

// Kept apart from topText() because the file puts the container's whole block, with its nested
// children, between the input and the output selections.
std::string outputSelections(tTovixAlgCoreCardio* ps)
{
    return header(0, "Signal selection for AuxLsp output signals") + sigsel(ps->psSigselLspOut, "   ") +
           header(0, "Signal selection for Medical output signals") + sigsel(ps->psSigselMedOut, "   ");
}

// Ends right after the fourth line, without an empty one. When the children are off the caller
// adds a kCrLf itself; when they are on, the pre-processing header follows at once.
std::string containerSwitches(const char* pcPrepro, const char* pcFeature, const char* pcReport)
{
    return std::string("    CardSigPro bActive                    = true\r\n") +
           "    CardSigPro bPreprocessingEnabled      = " + pcPrepro + kCrLf +
           "    CardSigPro bFeatureextractionEnabled  = " + pcFeature + kCrLf +
           "    CardSigPro bReportEnabled             = " + pcReport + kCrLf;
}

// The feature extraction's text with every child present and the module
// defaults (12 ME channels, averaging type 0).
std::string featureText(tTovixAlgCoreCardio* ps)
{
    const std::string i8(8, ' ');
    // The file separates prefix and key by a space, while the ini texts fed in by the tests below
    // join them, as in "CardSigProFeatExtMcgaveragingbTimeEqualizedActive". The round trip relies
    // on the reader accepting both forms.
    const std::string avg = i8 + "CardSigProFeatExtMcgaveraging ";
    std::string t = header(8, "MCG averaging");
    t += avg + "bActive                                = true\r\n";
    t += avg + "bTimeEqualizedEnable                   = true\r\n\r\n";
    t += avg + "fPreDelayPowerShortBufferSizeInSec     = 0.5\r\n\r\n";
    t += avg + "fDelayBufferSizeInSec                  = 5\r\n";
    t += avg + "iNumRWavesToIgnore                     = 10\r\n\r\n";
    t += avg + "fAverageBufferCopyRadiusInSec          = 2.5\r\n\r\n";
    t += avg + "fDesiredRWaveDistanceInSec             = 0.5\r\n\r\n";
    // Not the same key as bTimeEqualizedEnable above. Enable decides whether the time-equalised
    // buffers are there at all, as the registration test shows; Active is a field of its own that
    // can be off while they exist.
    t += avg + "bTimeEqualizedActive                   = true\r\n";
    t += avg + "iTimeEqualizedMaxNumRWaves             = 3\r\n";
    t += avg + "fTimeEqualizedBufferCopyRadiusInSec    = 0.2\r\n\r\n";
    // One legend line and one value line per ME channel. The extra space below 10 right-justifies
    // the number, so channel 9 gives "ChOut 9" and channel 10 gives "ChOut10", and the equals
    // signs stay in one column.
    for (int c = 0; c < 12; ++c)
    {
        t += i8 + "% 0: Mean, 1: Mean (rec.), 2: Weighted mean (rec.)\r\n";
        t += avg + "peAveragedTypeMe     ChOut" + (c < 10 ? " " : "") + std::to_string(c) + "            = 0\r\n";
    }
    t += kCrLf;
    // Without a trailing space, unlike the averaging's prefix, because the threshold detectors'
    // prefixes continue this word; each line here brings its own space.
    const std::string det = i8 + "CardSigProFeatExt";
    t += header(8, "Feature Extraction / ECG R wave detection");
    t += det + " bActive                         = true\r\n\r\n";
    t += det + " bEcgrwavedetThreshEnabled       = true\r\n";
    t += det + " bEcgrwavedetAdaptthreshEnabled  = true\r\n";
    t += det + " bSigselEnabled                  = true\r\n\r\n";
    const std::string i12(12, ' ');
    t += header(12, "Feature Extraction / ECG R wave detection / Threshold detection");
    t += i12 + "CardSigProFeatExtThresh bActive    = true\r\n\r\n";
    // Three line ends: one closes the value line and two leave the empty lines that separate this
    // detector from the next header.
    t += i12 + "CardSigProFeatExtThresh fThreshold = 1\r\n\r\n\r\n";
    const std::string ad = i12 + "CardSigProFeatExtAdaptthresh";
    t += header(12, "Feature Extraction / ECG R wave detection / Adaptive threshold detection");
    t += ad + " bActive                        = true\r\n\r\n";
    t += ad + " fSignalMaxToThresholdFactor    = 0.7\r\n";
    // The four filter names have 37 characters, more than the 31 to which the other names of this
    // block are padded, so they get a single space before the equals sign instead of the common
    // column.
    t += ad + " fFallingAdaptiveThresholdIIRFilter_a1 = 0.995\r\n";
    t += ad + " fFallingAdaptiveThresholdIIRFilter_b0 = 0.005\r\n";
    t += ad + " fRisingAdaptiveThresholdIIRFilter_a1 = 0.995\r\n";
    t += ad + " fRisingAdaptiveThresholdIIRFilter_b0 = 0.005\r\n";
    t += ad + " fDelayInSec                    = 0.4\r\n";
    t += ad + " fMinDistBetweenRWavesInSec     = 0.2\r\n";
    t += ad + " bPeakDetectionEnabled          = true\r\n\r\n\r\n";
    t += header(12, "Feature Extraction / ECG R wave detection / Signal selection");
    // The selection is nested as deep as the two detectors, hence the lead of 12 spaces. The line
    // ends added here and in the next statement come on top of those the section itself ends with.
    t += sigsel(ps->psSigpro->psFeatureextraction->psRwavdet->psSigsel, QString(12, QLatin1Char(' '))) + kCrLf;
    t += kCrLf;
    const std::string ra = i8 + "CardSigProFeatExtrwavealysis ";
    t += header(8, "Feature Extraction / ECG R wave analysis");
    t += ra + "bActive                = true\r\n";
    t += ra + "bRRDurationHistEnabled = true\r\n";
    t += ra + "bBPMHistEnabled        = true\r\n\r\n";
    // The two histograms cover matching ranges: 60 / 0.25 s = 240 and 60 / 2 s = 30 beats per
    // minute. Both also span the same number of steps, (2 - 0.25) / 0.0125 = 140 and (240 - 30) /
    // 1.5 = 140.
    t += ra + "fRRDurationBinMax      = 2\r\n";
    t += ra + "fRRDurationBinMin      = 0.25\r\n";
    t += ra + "fRRDurationBinRes      = 0.0125\r\n\r\n";
    t += ra + "fBPMBinMax             = 240\r\n";
    t += ra + "fBPMBinMin             = 30\r\n";
    t += ra + "fBPMBinRes             = 1.5\r\n\r\n";
    t += ra + "iLengthBuffer          = 2000\r\n";
    t += ra + "iBufferRes             = 100\r\n";
    t += ra + "iNumIntervalsHist      = 8\r\n\r\n";
    // The indent drops to 4 here although these blocks belong to the analysis at indent 8. That is
    // how the file is laid out; only the dashes grow, to 109, so the rules still end in column
    // 114.
    t += header(4, "Feature Extraction / ECG R wave analysis / Histogram RR duration");
    t += "    RWaveHistRRDuration bActive = true\r\n\r\n\r\n";
    t += header(4, "Feature Extraction / ECG R wave analysis / Histogram beats per minute");
    t += "    RWaveHistBPM bActive = true\r\n\r\n\r\n";
    t += header(4, "Feature Extraction / ECG R wave analysis / Parameter extraction");
    t += "    ParameterExtraction bActive    = true\r\n\r\n\r\n";
    const tTovixAlgCoreCardioFeatureextraction* f = ps->psSigpro->psFeatureextraction;
    // Both selections close the feature extraction's text at its own indent of 8. They come after
    // the analysis blocks, and the order counts because the texts are compared as a whole.
    t += header(8, "Feature Extraction / ME signal selection") + sigsel(f->psMeSigsel, QString(8, QLatin1Char(' ')));
    t += header(8, "Feature Extraction / R wave signal selection") +
         sigsel(f->psRwaveSigsel, QString(8, QLatin1Char(' ')));
    return t;
}

// The section counts and cutoffs given here are the ones in force when the ini sets none: 4
// sections each, with cutoffs 2 and 30. The round-trip test moves away from exactly these values.
std::string preproText()
{
    const std::string p = "    Prepro ";
    return header(4, "Preprocessing ") + p + "bActive           = true\r\n\r\n" + p +
           "bDetrendingEnabled       = true\r\n" + p + "bHighpassBiquadsEnabled  = true\r\n" + p +
           "bLowpassBiquadsEnabled   = true\r\n" + p + "iNumHighpassBiquads      = 4\r\n" + p +
           "iNumLowpassBiquads       = 4\r\n" + p + "fCutoffHighpass          = 2\r\n" + p +
           "fCutoffLowpass           = 30\r\n\r\n\r\n";
}

// Ends with one empty line, where the pre-processing block ends with two; the caller adds the last
// kCrLf of the container after it.
std::string reportText()
{
    return header(4, "Report function ") +
           "    Rep bActive           = true\r\n\r\n"
           "    Rep bHtmlOutputActive = true\r\n\r\n"
           "    Rep pcName = \"Test patient\"\r\n"
           "    Rep pcGender = \"\"\r\n"
           "    Rep pcHealthCondition = \"\"\r\n"
           "    Rep iAge = 46\r\n    Rep iHeight = 186\r\n    Rep fWeight = 91\r\n\r\n";
}

// Builds a new parameter object for each call and writes the fields as they are at that moment, so
// a change made to the tree after make() shows up in the text. The object is gone on return, and
// its entry in the ini file list with it.
std::string generated(tTovixAlgCoreCardio* ps)
{
    TovixAlgstructCardio object(ps, nullptr);
    return object.iniText(kWhen).toStdString();
}

// The first line where the texts differ, for the failure message.
std::string firstDifference(const std::string& a, const std::string& b)
{
    // Runs over the common beginning and stops at the first unequal character or at the end of the
    // shorter text, so a text that is merely cut off is found too.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const size_t start = a.rfind('\n', i) == std::string::npos ? 0 : a.rfind('\n', i) + 1;
    // 140 characters are more than the 114 of a rule, so the excerpt shows a whole rule line and
    // may run on into the next one.
    return "expected: " + a.substr(start, 140) + "\nactual:   " + b.substr(start, 140);
}

// Walks the linked list and lets the first entry with this file name decide. The result is false
// both when the file is not listed and when it is listed under another display name; the display
// name must match exactly, leading spaces included.
bool registered(const QString& file, const QString& display)
{
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == file)
            return e->displayName == display;
    return false;
}

}  // namespace

// The three texts derived by hand: defaults (the container's four lines);
// every switch on (the whole nested tree, indents 4, 8 and 12, rules ending
// in column 114, the averaging's types right-justified, floats without
// trailing zeros); conversion on with factor 4 (and the factor written
// with the conversion off).  Each also goes to the review folder, from
// where the INI fuzz target's seeds were taken.
TEST_F(CardioTreeTest, GoldenTexts)
{
    struct Case
    {
        // More than a label: the name selects the branch that builds the expected text and becomes
        // part of the review file's name. A name other than "defaults" or "all_on" is treated as
        // the factor-4 case.
        const char* pcName;
        // Null stands for a tree made without any ini text, that is with the module's defaults.
        const char* pcIni;
    };
    // The last case sets both factors to 4 but switches on only the medical conversion, so one
    // tree covers a factor in use and a factor written with its conversion off.
    const Case cases[] = {
        {"defaults", nullptr},
        {"all_on", kCardioAllOn},
        {"factor4", "bSamplerateconCardioMedInMedOutEnabled = true\niDownSampleFactorMed = 4\n"
                    "iDownSampleFactorMicLsp = 4\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreCardio* ps = make(c.pcIni);
        ASSERT_NE(ps, nullptr);
        std::string expected;
        // The expected text needs the tree as well, because the signal selection sections are
        // produced from its structs; it can therefore only be built after make().
        if (std::string(c.pcName) == "defaults")
            expected = topText(ps, "false", "false", 2, 2) + header(0, "Cardio signal processing") +
                       containerSwitches("false", "false", "false") + kCrLf + outputSelections(ps);
        else if (std::string(c.pcName) == "all_on")
        {
            // featureText() reads through this pointer to reach the selections, so the test has to
            // stop here if the module was not created.
            ASSERT_NE(ps->psSigpro->psFeatureextraction, nullptr);
            expected = topText(ps, "true", "true", 2, 2) + header(0, "Cardio signal processing") +
                       containerSwitches("true", "true", "true") + preproText() + header(4, "Feature extraction ") +
                       featureText(ps) + kCrLf + reportText() + kCrLf + outputSelections(ps);
        }
        else
        {
            // Shows that the factor took effect in the tree and is not just echoed in the text.
            EXPECT_EQ(ps->iFrameshiftMed, 16);
            expected = topText(ps, "false", "true", 4, 4) + header(0, "Cardio signal processing") +
                       containerSwitches("false", "false", "false") + kCrLf + outputSelections(ps);
        }
        const std::string text = generated(ps);
        EXPECT_EQ(text, expected) << firstDifference(expected, text);
        // Needed beside the comparison above: the selection sections on both sides come from the
        // same struct, so a "nan" in one of them would be in both texts and compare equal.
        EXPECT_EQ(text.find("nan"), std::string::npos);
        // Every rule ends in column 114.
        for (const QString& line : QString::fromStdString(text).split(QStringLiteral("\r\n")))
        {
            // Trimming lets nested rules count too, while the size is taken from the untrimmed
            // line. The pattern has no space after the percent sign, so titles and headings like
            // "% --- Signal selections Input" are passed over. Splitting at CRLF keeps the line
            // end out of the 114.
            if (line.trimmed().startsWith(QStringLiteral("%-")))
            {
                EXPECT_EQ(line.size(), 114) << line.toStdString();
            }
        }
        // An empty path means that no review copy is wanted; the file is then never opened. It is
        // opened without the text flag so that the CRLF line ends are stored unchanged.
        const QString file = reviewPicture(QStringLiteral("medsigpro_cardio_%1.ini").arg(c.pcName));
        QFile out(file);
        if (!file.isEmpty() && out.open(QIODevice::WriteOnly))
            out.write(QByteArray::fromStdString(text));
    }
}

// Every key set off its default, written, read by the real reader and init
// into a fresh tree: the text the fresh tree writes is the same, so every
// written field came back; the values themselves are checked in the fresh
// structs, among them the pre-processing cascades' live section counts and
// cutoffs (as a tab set them) and the conversion factor with the
// conversion off.
TEST_F(CardioTreeTest, EveryKeyRoundTripsIntoAFreshTree)
{
    // Each value differs from its default on purpose. A key that the writer omits or the reader
    // ignores would leave the fresh tree at the default, and the second text would differ from the
    // first. Most keys are numbers without an exact binary form, such as 0.65, so the shortening
    // of the digits is tried as well.
    const std::string ini = cardioIni({{"bSamplerateconCardioAuxMicLSPEnabled", "false"}}) +
                            "bActive = false\n"
                            "iDownSampleFactorMicLsp = 4\niDownSampleFactorMed = 4\n"
                            "PreprobDetrendingEnabled = false\n"
                            "CardSigProFeatExtThreshfThreshold = 0.625\n"
                            "CardSigProFeatExtThreshbActive = false\n"
                            "CardSigProFeatExtAdaptthreshfSignalMaxToThresholdFactor = 0.65\n"
                            "CardSigProFeatExtAdaptthreshfFallingAdaptiveThresholdIIRFilter_a1 = 0.99\n"
                            "CardSigProFeatExtAdaptthreshfFallingAdaptiveThresholdIIRFilter_b0 = 0.01\n"
                            "CardSigProFeatExtAdaptthreshfRisingAdaptiveThresholdIIRFilter_a1 = 0.9\n"
                            "CardSigProFeatExtAdaptthreshfRisingAdaptiveThresholdIIRFilter_b0 = 0.1\n"
                            "CardSigProFeatExtAdaptthreshfDelayInSec = 0.3\n"
                            "CardSigProFeatExtAdaptthreshfMinDistBetweenRWavesInSec = 0.25\n"
                            "CardSigProFeatExtAdaptthreshbPeakDetectionEnabled = false\n"
                            "CardSigProFeatExtMcgaveragingbTimeEqualizedActive = false\n"
                            "CardSigProFeatExtMcgaveragingfDesiredRWaveDistanceInSec = 0.75\n"
                            "CardSigProFeatExtMcgaveragingiTimeEqualizedMaxNumRWaves = 10\n"
                            "CardSigProFeatExtMcgaveragingfPreDelayPowerShortBufferSizeInSec = 0.25\n"
                            "CardSigProFeatExtMcgaveragingfDelayBufferSizeInSec = 4.5\n"
                            "CardSigProFeatExtMcgaveragingiNumRWavesToIgnore = 3\n"
                            "CardSigProFeatExtMcgaveragingfAverageBufferCopyRadiusInSec = 1.125\n"
                            "CardSigProFeatExtMcgaveragingfTimeEqualizedBufferCopyRadiusInSec = 0.3\n"
                            "CardSigProFeatExtMcgaveragingpeAveragedTypeMeChOut0 = 2\n"
                            "CardSigProFeatExtMcgaveragingpeAveragedTypeMeChOut11 = 1\n"
                            "CardSigProFeatExtrwavealysisfRRDurationBinMax = 1.8\n"
                            "CardSigProFeatExtrwavealysisfRRDurationBinMin = 0.3\n"
                            "CardSigProFeatExtrwavealysisfRRDurationBinRes = 0.015\n"
                            "CardSigProFeatExtrwavealysisfBPMBinMax = 200\n"
                            "CardSigProFeatExtrwavealysisfBPMBinMin = 40\n"
                            "CardSigProFeatExtrwavealysisfBPMBinRes = 2\n"
                            "CardSigProFeatExtrwavealysisiLengthBuffer = 400\n"
                            "CardSigProFeatExtrwavealysisiBufferRes = 50\n"
                            "CardSigProFeatExtrwavealysisiNumIntervalsHist = 4\n"
                            "RWaveHistBPMbActive = false\n"
                            "RepbHtmlOutputActive = false\n"
                            "RepiAge = 52\n";
    tTovixAlgCoreCardio* ps = make(ini.c_str());
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigpro, nullptr);
    tTovixAlgCoreCardioPrepro* psPrepro = ps->psSigpro->psPrepro;
    ASSERT_NE(psPrepro, nullptr);
    ASSERT_NE(psPrepro->psHighpassBiquads, nullptr);
    // What a cascade page does: new section counts and cutoffs in the cascades.
    TovixAlgCoreCommonBiquadSetNumBiquads(psPrepro->psHighpassBiquads, 3);
    // The ini above names neither section counts nor cutoffs, so the text can contain 3 and 1.5
    // only if the writer takes them from the live cascade rather than from the values the module
    // started with.
    ASSERT_EQ(TovixAlgCoreCommonBiquadDesignHighpass(psPrepro->psHighpassBiquads, 1.5f, kFs), 0);
    TovixAlgCoreCommonBiquadSetNumBiquads(psPrepro->psLowpassBiquads, 2);
    ASSERT_EQ(TovixAlgCoreCommonBiquadDesignLowpass(psPrepro->psLowpassBiquads, 35.0f, kFs), 0);
    // Switches the tabs change at run time are written as they are now.
    ps->psSigpro->psFeatureextraction->psAveraging->bActive = 0;

    // Must come after the changes above, since the text is a snapshot of the tree. The first
    // tree's text then serves as the ini of the second.
    const std::string first = generated(ps);
    tTovixAlgCoreCardio* psFresh = make(first.c_str());
    ASSERT_NE(psFresh, nullptr);
    const std::string second = generated(psFresh);
    // Equal texts show that nothing was lost on the way, but not that a value sits in the right
    // field; the checks on the structs below add that.
    EXPECT_EQ(second, first) << firstDifference(first, second);

    // The values themselves arrived.
    EXPECT_EQ(psFresh->bSamplerateconCardioAuxMicLSPEnabled, 0);
    // The microphone conversion is off in this tree, and its factor still has to come back as 4.
    EXPECT_EQ(psFresh->iDownSampleFactorMicLsp, 4);
    EXPECT_EQ(psFresh->iDownSampleFactorMed, 4);
    const tTovixAlgCoreCardioPrepro* p = psFresh->psSigpro->psPrepro;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->bDetrendingEnabled, 0);
    ASSERT_NE(p->psHighpassBiquads, nullptr);
    // These numbers were never in an ini text written by hand: they went from the first tree's
    // cascades into the file and from there into the design of the fresh ones.
    EXPECT_EQ(p->psHighpassBiquads->iNumBiquads, 3);
    EXPECT_FLOAT_EQ(p->psHighpassBiquads->fCutoff, 1.5f);
    EXPECT_EQ(p->psLowpassBiquads->iNumBiquads, 2);
    EXPECT_FLOAT_EQ(p->psLowpassBiquads->fCutoff, 35.0f);
    const tTovixAlgCoreCardioFeatureextraction* f = psFresh->psSigpro->psFeatureextraction;
    ASSERT_NE(f, nullptr);
    // The fixed detector was given bActive = false and must still exist. Only its Enabled switch
    // decides about its creation, as WriterEdgeCases shows.
    ASSERT_NE(f->psRwavdet->psThresh, nullptr);
    EXPECT_FLOAT_EQ(f->psRwavdet->psThresh->fThreshold, 0.625f);
    const tTovixAlgCoreCardioRwavdetAdaptthresh* a = f->psRwavdet->psAdaptthresh;
    // Compared with a tolerance of a few last places, since these values went through decimal
    // text.
    EXPECT_FLOAT_EQ(a->fSignalMaxToThresholdFactor, 0.65f);
    EXPECT_FLOAT_EQ(a->fFallingAdaptiveThresholdIIRFilter_a1, 0.99f);
    EXPECT_FLOAT_EQ(a->fRisingAdaptiveThresholdIIRFilter_b0, 0.1f);
    EXPECT_FLOAT_EQ(a->fDelayInSec, 0.3f);
    EXPECT_FLOAT_EQ(a->fMinDistBetweenRWavesInSec, 0.25f);
    EXPECT_EQ(a->bPeakDetectionEnabled, 0);
    const tTovixAlgCoreCardioAveraging* v = f->psAveraging;
    // This 0 was assigned at run time after the first tree was made, so it can only have come
    // through the written file.
    EXPECT_EQ(v->bActive, 0);
    EXPECT_EQ(v->bTimeEqualizedActive, 0);
    EXPECT_FLOAT_EQ(v->fDesiredRWaveDistanceInSec, 0.75f);
    EXPECT_EQ(v->iTimeEqualizedMaxNumRWaves, 10);
    EXPECT_FLOAT_EQ(v->fAverageBufferCopyRadiusInSec, 1.125f);
    EXPECT_FLOAT_EQ(v->fTimeEqualizedBufferCopyRadiusInSec, 0.3f);
    EXPECT_EQ(v->iNumRWavesToIgnore, 3);
    // Channels 0 and 11 are the two ends of the array and also cover both number forms, "ChOut 0"
    // with its padding space and "ChOut11" without.
    EXPECT_EQ(v->peAveragedType[0], 2);
    EXPECT_EQ(v->peAveragedType[11], 1);
    const tTovixAlgCoreCardioRwaveanalysis* r = f->psRwaveanalysis;
    EXPECT_FLOAT_EQ(r->fRRDurationBinMax, 1.8f);
    EXPECT_FLOAT_EQ(r->fBPMBinRes, 2.0f);
    EXPECT_EQ(r->iLengthBuffer, 400);
    EXPECT_EQ(r->iBufferRes, 50);
    EXPECT_EQ(r->iNumIntervalsHist, 4);
    EXPECT_EQ(r->psBpmHistogram->bActive, 0);
    EXPECT_EQ(psFresh->psSigpro->psReport->bHtmlOutputActive, 0);
    EXPECT_EQ(psFresh->psSigpro->psReport->iAge, 52);
    // The "iTimeEqualizedMaxNumRWaves" of 10 is written "10"; "1.125" keeps its digits.
    EXPECT_NE(first.find("iTimeEqualizedMaxNumRWaves             = 10\r\n"), std::string::npos);
    EXPECT_NE(first.find("fAverageBufferCopyRadiusInSec          = 1.125\r\n"), std::string::npos);
    EXPECT_NE(first.find("ChOut 0            = 2\r\n"), std::string::npos);
}

// What the averaging and the feature extraction read besides their own
// keys: the averaging's two delay lines (switch and a delay in ms per row,
// under their fixed prefixes) and the feature extraction's two channel
// selections.  Each set off its default, written, read into a fresh tree:
// the fresh modules hold the values and write the same text again.  Rows
// left at their default are not written, so they follow a power window
// the tab has shortened meanwhile (0.5 s -> 0.25 s: 250 ms from the next
// start), while the rows set keep their delays.
TEST_F(CardioTreeTest, DelayLinesAndChannelSelectionsReadBackIntoAFreshTree)
{
    // The numbers at the end of a selection key are the two indices of the mapping tables, so
    // "SelectChannel0_3 = 7" ends up in ppiChannelMapping[0][3]. The delay keys carry only a row
    // number, and rows 12 and 13 lie beyond the 12 ME channels.
    const std::string ini = std::string(kCardioAllOn) +
                            "MeaveragingDelayAlignActive = false\n"
                            "MeaveragingDelayAlignDelay0 = 1250.5\n"
                            "MeaveragingDelayAlignDelay13 = 37.125\n"
                            "MeaveragingPreDelayPowerShortActive = false\n"
                            "MeaveragingPreDelayPowerShortDelay12 = 125\n"
                            "CardSigProFeatExtMeSigselActive = false\n"
                            "CardSigProFeatExtMeSigselSelectSignal0_3 = 0\n"
                            "CardSigProFeatExtMeSigselSelectChannel0_3 = 7\n"
                            "CardSigProFeatExtMeSigselSelectSignal0_11 = -2\n"
                            "CardSigProFeatExtRwaveSigselSelectSignal0_0 = 1\n"
                            "CardSigProFeatExtRwaveSigselSelectChannel0_0 = 5\n";
    tTovixAlgCoreCardio* ps = make(ini.c_str());
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigpro, nullptr);
    ASSERT_NE(ps->psSigpro->psFeatureextraction, nullptr);
    // What the averaging tab's spin box does; the length counts from the
    // next start.
    ps->psSigpro->psFeatureextraction->psAveraging->fPreDelayPowerShortBufferSizeInSec = 0.25f;
    const std::string first = generated(ps);
    const std::string i8(8, ' ');
    // Row 13 is expected directly behind row 0, which proves that the rows between them, left at
    // their default, are not written. The row number is right-justified to two characters.
    EXPECT_NE(first.find(i8 + "MeaveragingDelayAlign Active   = false\r\n" + i8 +
                         "MeaveragingDelayAlign Delay  0 = 1250.5\r\n" + i8 +
                         "MeaveragingDelayAlign Delay 13 = 37.125\r\n"),
              std::string::npos)
        << first;
    // The empty line after row 12 belongs to the search text, so a further delay row behind it
    // would make the search fail.
    EXPECT_NE(first.find(i8 + "MeaveragingPreDelayPowerShort Active   = false\r\n" + i8 +
                         "MeaveragingPreDelayPowerShort Delay 12 = 125\r\n\r\n"),
              std::string::npos)
        << first;
    tTovixAlgCoreCardio* psFresh = make(first.c_str());
    ASSERT_NE(psFresh, nullptr);
    const std::string second = generated(psFresh);
    EXPECT_EQ(second, first) << firstDifference(first, second);

    const tTovixAlgCoreCardioFeatureextraction* f = psFresh->psSigpro->psFeatureextraction;
    ASSERT_NE(f, nullptr);
    const tTovixAlgCoreCardioAveraging* v = f->psAveraging;
    ASSERT_NE(v, nullptr);
    // Delays in ms as read, and in samples at 1 kHz (truncated); rows not
    // named take the defaults of the fresh start (0.25 s and 2 s).
    struct DelayCase
    {
        const tTovixAlgCoreCommonDelay* psDelay;
        int iRow;
        float fMs;
        int iSamples;
    };
    // The 250 ms of row 0 show why unset rows stay out of the file: had the first tree's 0.5 s
    // default been written, the fresh tree would read back 500 ms instead of following the
    // shortened window.
    const DelayCase delays[] = {
        {v->psDelayAlign, 0, 1250.5f, 1250},          {v->psDelayAlign, 13, 37.125f, 37},
        {v->psDelayAlign, 5, 2000.0f, 2000},          {v->psDelayPreDelayPowerShort, 12, 125.0f, 125},
        {v->psDelayPreDelayPowerShort, 0, 250.0f, 250},
    };
    for (const DelayCase& c : delays)
    {
        SCOPED_TRACE(c.iRow);
        ASSERT_NE(c.psDelay, nullptr);
        // An exact comparison works here because 1250.5, 37.125 and the whole numbers are
        // represented exactly as float.
        EXPECT_EQ(c.psDelay->pfChannelSpecDelayInMs[c.iRow], c.fMs);
        EXPECT_EQ(c.psDelay->piChannelSpecDelayInSamples[c.iRow], c.iSamples);
    }
    EXPECT_EQ(v->psDelayAlign->bActive, 0);
    EXPECT_EQ(v->psDelayPreDelayPowerShort->bActive, 0);
    // The selections: (output channel, signal, channel) as set.
    ASSERT_NE(f->psMeSigsel, nullptr);
    ASSERT_NE(f->psRwaveSigsel, nullptr);
    EXPECT_EQ(f->psMeSigsel->bActive, 0);
    EXPECT_EQ(f->psMeSigsel->ppiSignalMapping[0][3], 0);
    EXPECT_EQ(f->psMeSigsel->ppiChannelMapping[0][3], 7);
    EXPECT_EQ(f->psMeSigsel->ppiSignalMapping[0][11], -2);
    // The counterpart to the check above: only the ME selection was switched off, so a 1 here
    // shows that the two prefixes are kept apart.
    EXPECT_EQ(f->psRwaveSigsel->bActive, 1);
    EXPECT_EQ(f->psRwaveSigsel->ppiSignalMapping[0][0], 1);
    EXPECT_EQ(f->psRwaveSigsel->ppiChannelMapping[0][0], 5);
    // Every ME row, set or not, as in the tree that wrote the file.
    const tTovixAlgCoreCommonSigsel* psWritten = ps->psSigpro->psFeatureextraction->psMeSigsel;
    // Compares against the first tree, which has to stay alive after the second make(). This also
    // covers the rows that no key named.
    for (int j = 0; j < 12; ++j)
    {
        EXPECT_EQ(f->psMeSigsel->ppiSignalMapping[0][j], psWritten->ppiSignalMapping[0][j]) << j;
        EXPECT_EQ(f->psMeSigsel->ppiChannelMapping[0][j], psWritten->ppiChannelMapping[0][j]) << j;
    }
}

// Edge cases of the writers: the fixed detector absent leaves its empty
// line; a pre-processing without its high-pass cascade writes its own
// values; the R-wave analysis without parameter extraction has no such
// block; a converter off still writes its factor.
TEST_F(CardioTreeTest, WriterEdgeCases)
{
    const std::string ini = cardioIni({{"CardSigProFeatExtbEcgrwavedetThreshEnabled", "false"},
                                       {"bSamplerateconCardioAuxMicLSPEnabled", "false"}}) +
                            "PreprobHighpassBiquadsEnabled = false\nPreproiNumHighpassBiquads = 6\n"
                            "PreprofCutoffHighpass = 0.75\n"
                            "CardSigProFeatExtrwavealysisbParameterExtraction = false\n"
                            "iDownSampleFactorMicLsp = 3\n";
    tTovixAlgCoreCardio* ps = make(ini.c_str());
    ASSERT_NE(ps, nullptr);
    const std::string text = generated(ps);
    // The search depends on upper and lower case: the adaptive detector's title contains
    // "threshold detection" with a small t and is still present, so only the fixed detector's
    // title can match.
    EXPECT_EQ(text.find("Threshold detection"), std::string::npos);
    // The three line ends are the end of the switch line, the empty line after the switches and
    // the one the missing detector leaves. The adaptive detector's rule must follow immediately.
    EXPECT_NE(text.find("bSigselEnabled                  = true\r\n\r\n\r\n" + rule(12) +
                        "            % Feature Extraction / ECG R wave detection / Adaptive threshold detection"),
              std::string::npos);
    // With the high-pass switched off there is no cascade to ask, so 6 and 0.75 come from the
    // pre-processing's own fields.
    EXPECT_NE(text.find("    Prepro iNumHighpassBiquads      = 6\r\n"), std::string::npos);
    EXPECT_NE(text.find("    Prepro fCutoffHighpass          = 0.75\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Parameter extraction"), std::string::npos);
    EXPECT_EQ(text.find("bParameterExtraction"), std::string::npos);
    EXPECT_NE(text.find("iDownSampleFactorMicLsp = 3\r\n"), std::string::npos);
    EXPECT_EQ(cardioTrimmedFloatText(0.5f), QStringLiteral("0.5"));
    EXPECT_EQ(cardioTrimmedFloatText(5.0f), QStringLiteral("5"));
    EXPECT_EQ(cardioTrimmedFloatText(0.0f), QStringLiteral("0"));
    EXPECT_EQ(cardioTrimmedFloatText(-0.25f), QStringLiteral("-0.25"));
    // A value that is not a number is written as "0", so the word "nan" cannot get into the file
    // by this path.
    EXPECT_EQ(cardioTrimmedFloatText(std::nanf("")), QStringLiteral("0"));
    // The float nearest to 0.2 is about 0.200000003; the text must drop those digits, and by the
    // same limit 1e-12 below becomes "0" and not an exponent form.
    EXPECT_EQ(cardioTrimmedFloatText(0.2f), QStringLiteral("0.2"));
    EXPECT_EQ(cardioTrimmedFloatText(1e-12f), QStringLiteral("0"));
}

// The file is registered under its display name while the object lives;
// the plot registrations: the averaging's time-equalised buffers only with
// the time equalisation, the averaged buffers in the frequency domain.
TEST_F(CardioTreeTest, FileAndPlotRegistrations)
{
    for (bool bTe : {true, false})
    {
        SCOPED_TRACE(bTe);
        const std::string ini =
            std::string(kCardioAllOn) + (bTe ? "" : "CardSigProFeatExtMcgaveragingbTimeEqualizedEnable = false\n");
        tTovixAlgCoreCardio* ps = make(ini.c_str());
        ASSERT_NE(ps, nullptr);
        {
            // Lives in a block of its own so that it is destroyed before the last check of the
            // pass, which expects the list entry to be gone.
            TovixAlgstructCardio object(ps, nullptr);
            EXPECT_TRUE(registered(QStringLiteral("medsigpro_cardio.ini"), QStringLiteral("   Cardio signal processing")));
            EXPECT_TRUE(object.signalsRegistered());
            ASSERT_NE(object.sigpro(), nullptr);
            ASSERT_NE(object.sigpro()->featureextraction(), nullptr);
            EXPECT_TRUE(object.sigpro()->featureextraction()->signalsRegistered());
            EXPECT_TRUE(object.sigpro()->featureextraction()->rwavdet()->signalsRegistered());
            EXPECT_TRUE(object.sigpro()->prepro()->signalsRegistered());
            const tTovixAlgCoreCardioAveraging* v = ps->psSigpro->psFeatureextraction->psAveraging;
            // Here the return value is a count, not just a yes or no: 9 buffers without the time
            // equalisation and 9 more with it.
            EXPECT_EQ(object.sigpro()->featureextraction()->averaging()->signalsRegistered(), bTe ? 18 : 9);
            const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(v->psMemManagement, "ppfAverageBufferMe");
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->iDomain, int(TOVIX_SAL_DOMAIN_FREQUENCY));
            // Checks both directions in one line: the buffer must be found when the equalisation
            // is enabled and must be missing when it is not.
            EXPECT_EQ(TovixAlgCoreSalFindInContext(v->psMemManagement, "ppfTimeEqualizedBufferMe") != nullptr, bTe);
        }
        // Without this removal the second pass would find an entry left over from the first, and
        // its check for the registration would prove nothing.
        EXPECT_FALSE(registered(QStringLiteral("medsigpro_cardio.ini"), QStringLiteral("   Cardio signal processing")));
    }
}

}  // namespace gui_medsigpro_cardio_algstruct_test
