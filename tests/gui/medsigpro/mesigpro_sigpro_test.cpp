// The ME frequency-domain signal processing ("Sigpro"): its parameter object
// (spectra registered, the children's objects, the text with its fixed
// blank lines, the post equaliser under the key with the FFT length) and
// its tab (a page per filterbank and enabled child, the block diagram with
// narrow texts below 1600 px), over the module made by the real init from
// a temporary "medsigpro_mesigpro.ini".
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/medsigpro/mesigpro_sigpro.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/mesigpro_sigpro_algstruct.h"
#include "gui/medsigpro/mesigpro_sigpro_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_sigpro_test {

using tSp = tTovixAlgCoreMedsigproMesigproSigpro;

// Only three keys are needed to switch everything off: the post equaliser, the demodulation and
// the noise reduction are already off by default, as the expected text of the first test shows.
const char kAllOff[] =
    "Sigpro bCombinerControlEnabled = false\n"
    "Sigpro bCombinerFreqEnabled = false\n"
    "Sigpro bSubbandSelectionEnabled = false\n";
// The counterpart of kAllOff: it names the switches that are off by default. Subband selection,
// combiner and combiner control are missing because they default to true. bSigselNoiseEnabled
// isn't set either and stays false in the full text further down.
const char kAllOn[] =
    "Sigpro bActive = true\n"
    "Sigpro bPostEqMeEnabled = true\n"
    "Sigpro bNoiseReductionEnabled = true\n"
    "Sigpro bDemodulationEnabled = true\n"
    "SigproNoisered bActive = true\n"
    "SigproNoisered bCanEnabled = true\n"
    "SigproNoisered bControlEnabled = true\n"
    "SigproNoisered bSuppEnabled = true\n";

// Fixture that keeps every module made during a test and frees them all at the end. Tests hold
// plain pointers and may use two modules side by side, for example one whose text was written and
// one that has read it.
class MesigproSigproTest : public CoreRootTest
{
protected:
    // The modules go before the base class is torn down, because their init was given the base's
    // psRoot and psRootProfiler.
    void TearDown() override
    {
        // Each free must report 0. EXPECT lets the loop go on after a failure, so one bad module
        // doesn't keep the rest from being released.
        for (tSp* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFree(ps), 0);
        // The entries point to freed modules now, so none may remain in the list.
        m_modules.clear();
        CoreRootTest::TearDown();
    }

    // 1000 Hz, frame shift 64, FFT length 256 (129 bins).
    tSp* make(const std::string& ini, int iMe = 2, int iSpp = 2)
    {
        // The old file is removed so that a second module in the same test starts from its own
        // text only. Without this, the round trips could pass on keys left over from the first
        // module.
        QFile::remove(QString::fromStdString(m_folder + "medsigpro_mesigpro.ini"));
        writeConfigFile("medsigpro_mesigpro.ini", ini);
        // 256 and 129 depend on each other: 256 / 2 + 1 = 129 bins. The FFT length also appears in
        // the post equaliser's key SigproPostMe256, so another length here would change the keys
        // in the ini texts and in the expected text.
        tSp* ps = TovixAlgCoreMedsigproMesigproSigproInit(psRoot, psRootProfiler, 64, 1000.0f, iMe, iSpp, 256, 129);
        // Null is handed back to the caller but not stored, so TearDown only ever frees modules
        // that exist. Every caller checks the pointer with ASSERT_NE before using it.
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }

    // Writes the module's text through a parameter object made just for this call. It takes the
    // values from the module each time, so calling it again after a reset shows what the reset has
    // changed.
    static std::string text(tSp* ps)
    {
        // The root category lives on the stack and is declared first, while the parameter object
        // is a temporary of the return statement. The object is therefore gone before the root is
        // destroyed.
        TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
        return TovixAlgstructMedsigproMesigproSigpro(ps, &root).generateIniText().toStdString();
    }

private:
    // In the order of creation. The pointers handed out to the tests are the same ones, so they
    // are valid until TearDown and not beyond.
    std::vector<tSp*> m_modules;
};

// The banner line of the sections directly below the module: eight blanks, a percent sign, 105
// dashes and the line end. The sections inside the noise reduction are indented by eleven blanks,
// so this constant doesn't match their banners.
const std::string kRule = "        %" + std::string(105, '-') + "\r\n";

// Every child off (the signal selection is always there): the switches,
// the selection's section, then only the fixed blank lines.  The start-up
// frames are right-justified to the digits of the subband count.
TEST_F(MesigproSigproTest, AllOffTextKeepsItsBlankLines)
{
    // The start-up frames are set to a one-digit number to make the padding visible: the subband
    // count of 100 has three digits, so 7 is written as two blanks and a 7.
    tSp* ps = make(std::string(kAllOff) + "Sigpro iNumFramesStartUp = 7\n");
    ASSERT_NE(ps, nullptr);
    const std::string t = text(ps);
    // The expected beginning, from the first switch to the banner of the signal selection. The
    // selection's own lines are left out here; the test for the full text covers them.
    const std::string head =
        "    Sigpro bActive     = false\r\n"
        "    Sigpro iNumSubbandsOut   = 100\r\n"
        "    Sigpro iNumFramesStartUp =   7\r\n"
        "\r\n"
        "    Sigpro bPostEqMeEnabled            = false\r\n"
        "    Sigpro bDemodulationEnabled        = false\r\n"
        "    Sigpro bSignalSelSpp               = true\r\n"
        "    Sigpro bSubbandSelectionEnabled    = false\r\n"
        "    Sigpro bNoiseReductionEnabled      = false\r\n"
        "    Sigpro bCombinerControlEnabled     = false\r\n"
        "    Sigpro bCombinerFreqEnabled        = false\r\n" +
        kRule + "        % Signal selection\r\n" + kRule;
    // An ASSERT, because the checks after it make no sense if the text doesn't even start as
    // expected. A text shorter than the head makes substr return less, which fails the comparison
    // without reading past the end.
    ASSERT_EQ(t.substr(0, head.size()), head);
    // The selection's section ends with its empty line; then b, d, f, h
    // (two), j (two), l, n (two), p (two), r.
    const std::string tail = "\r\n\r\n" + std::string(14 * 2, ' ');
    // The expected end: fifteen line ends in a row, which is what remains of the disabled
    // children, since their blank lines are written even when their sections aren't.
    std::string blanks;
    for (int n = 0; n < 15; ++n)
        blanks += "\r\n";
    // Keeps the subtraction below from wrapping round. The sizes are unsigned, so a text shorter
    // than the blanks would otherwise turn into a huge start position.
    ASSERT_GE(t.size(), head.size() + blanks.size());
    // Looks at the last 32 characters: 15 empty lines of two characters each, plus the two that
    // end the line before them. The leading line end makes sure that the first of the fifteen
    // lines is really empty. The whole text is printed on failure, since blank lines are hard to
    // judge from a fragment.
    EXPECT_EQ(t.substr(t.size() - blanks.size() - 2), "\r\n" + blanks) << t;
    // Without the children none of their banners may appear. The short search text catches all
    // three subband selections at once, whatever stands in the brackets.
    EXPECT_EQ(t.find("% Subband"), std::string::npos);
    // This also covers the combiner control, whose banner begins with the same word.
    EXPECT_EQ(t.find("% Combiner"), std::string::npos);
}

// Every child on: the sections in their order, the post equaliser under
// "SigproPostMe256", the combiner's and the combiner control's lines
// indented by eight blanks.
TEST_F(MesigproSigproTest, AllOnTextHasEverySectionInOrder)
{
    // With the default of two ME and two supplementary channels, so the sections for the
    // references are written too.
    tSp* ps = make(kAllOn);
    ASSERT_NE(ps, nullptr);
    // The post equaliser and the noise reduction are off by default. Checking their pointers first
    // shows that the ini has switched them on, before their text is searched for.
    ASSERT_NE(ps->psPostEqMe, nullptr);
    ASSERT_NE(ps->psNoisered, nullptr);
    const std::string t = text(ps);
    // One or two lines per section in the order they must appear. Most entries are whole lines
    // including the line end; the one for SigproPostMe256 stops before the value, so it checks the
    // key and its place but not the setting.
    const char* order[] = {"        % Signal selection\r\n",
                           "        % Subband selection (Me)\r\n",
                           "        SigproSubselMe bActive            = true\r\n",
                           "        % Subband selection (Ref)\r\n",
                           "        % Subband selection (Signal ref)\r\n",
                           "        % Post Eq Me\r\n",
                           "        SigproPostMe256 bActive = ",
                           "        % Noise reduction\r\n",
                           "        SigproNoisered bActive            = true\r\n",
                           "           % Control\r\n",
                           "        % Frequency demodulation\r\n",
                           "        SigproFreqdemodulation bActive           = false\r\n",
                           "        % Combiner\r\n",
                           "        % Combiner control\r\n",
                           "        SigproCombcon bActive                    = true\r\n"};
    // Position of the last hit, from which the next search starts. An entry that stands too early
    // in the text isn't found any more, which is how a wrong order shows up.
    size_t at = 0;
    for (const char* pc : order)
    {
        const size_t next = t.find(pc, at);
        EXPECT_NE(next, std::string::npos) << pc;
        // After a miss the position stays where it was. The following entries are still searched
        // from the last good hit, so one missing section gives one failure and not a whole series.
        if (next != std::string::npos)
            at = next;
    }
    // Two line ends at the close of the text: the last section is followed by at least one empty
    // line.
    EXPECT_EQ(t.substr(t.size() - 4), "\r\n\r\n");

    // The text up to the first subband selection's section, line by line
    // (two ME and two supplementary channels, 31 start-up frames at 1000 Hz
    // and frame shift 64).
    const std::string head =
        "    Sigpro bActive     = true\r\n"
        "    Sigpro iNumSubbandsOut   = 100\r\n"
        "    Sigpro iNumFramesStartUp =  31\r\n"
        "\r\n"
        "    Sigpro bPostEqMeEnabled            = true\r\n"
        "    Sigpro bDemodulationEnabled        = true\r\n"
        "    Sigpro bSignalSelSpp               = true\r\n"
        "    Sigpro bSubbandSelectionEnabled    = true\r\n"
        "    Sigpro bNoiseReductionEnabled      = true\r\n"
        "    Sigpro bCombinerControlEnabled     = true\r\n"
        "    Sigpro bCombinerFreqEnabled        = true\r\n" +
        kRule + "        % Signal selection\r\n" + kRule +
        "        SigproSigsel Active = true\r\n"
        "\r\n"
        "        % --- Settings for output signal  0\r\n"
        "        SigproSigsel Select Signal   0_ 0 = 0\r\n"
        "        SigproSigsel Select Channel  0_ 0 = 0\r\n"
        "\r\n"
        "        SigproSigsel Select Signal   0_ 1 = 0\r\n"
        "        SigproSigsel Select Channel  0_ 1 = 1\r\n"
        "\r\n"
        "        % --- Settings for output signal  1\r\n"
        "        SigproSigsel Select Signal   1_ 0 = -1\r\n"
        "        SigproSigsel Select Channel  1_ 0 = -1\r\n"
        "\r\n"
        "        SigproSigsel Select Signal   1_ 1 = -1\r\n"
        "        SigproSigsel Select Channel  1_ 1 = -1\r\n"
        "\r\n"
        "\r\n"
        "\r\n"
        "\r\n" +
        kRule + "        % Subband selection (Me)\r\n" + kRule +
        "        SigproSubselMe bActive            = true\r\n"
        "        SigproSubselMe piSubbandOffset    0  =     0\r\n"
        "        SigproSubselMe peSubbandDirection 0  =     1 % 0: LOWER_SUB, 1: UPPER_SUB\r\n"
        "        SigproSubselMe piSubbandOffset    1  =     0\r\n"
        "        SigproSubselMe peSubbandDirection 1  =     1 % 0: LOWER_SUB, 1: UPPER_SUB\r\n"
        "\r\n"
        "\r\n" +
        kRule + "        % Subband selection (Ref)\r\n";
    // Compares only as much of the text as the head is long. What follows the banner of the second
    // subband selection is left to the other checks.
    EXPECT_EQ(t.substr(0, head.size()), head);
    // The post equaliser's switch under its key with the FFT length, right
    // after its banner.
    EXPECT_NE(t.find("        % Post Eq Me\r\n" + kRule + "        SigproPostMe256 bActive = true\r\n"),
              std::string::npos);
}

// The whole "all on" text (two ME and two supplementary channels, 1000 Hz,
// frame shift 64, FFT length 256, every key at its default), one entry per
// line without its CR LF: the module's switches, the signal selection, the
// three subband selections, the post equaliser under "SigproPostMe256", the
// noise reduction with its cancellation (with the smoothing time its init
// reads), control (M x (18 + 1) + M x R x (15 + 1) lines) and suppression
// (no lines of its own), the frequency demodulation (25 bins of 3.90625 Hz),
// the combiner and its control (the last noise subband 99: the default of
// 100 subbands is moved into the band), with the fixed blank lines between.
const char* const kAllOnLines[] = {
    "    Sigpro bActive     = true",
    "    Sigpro iNumSubbandsOut   = 100",
    "    Sigpro iNumFramesStartUp =  31",
    "",
    "    Sigpro bPostEqMeEnabled            = true",
    "    Sigpro bDemodulationEnabled        = true",
    "    Sigpro bSignalSelSpp               = true",
    "    Sigpro bSubbandSelectionEnabled    = true",
    "    Sigpro bNoiseReductionEnabled      = true",
    "    Sigpro bCombinerControlEnabled     = true",
    "    Sigpro bCombinerFreqEnabled        = true",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Signal selection",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        SigproSigsel Active = true",
    "",
    "        % --- Settings for output signal  0",
    "        SigproSigsel Select Signal   0_ 0 = 0",
    "        SigproSigsel Select Channel  0_ 0 = 0",
    "",
    "        SigproSigsel Select Signal   0_ 1 = 0",
    "        SigproSigsel Select Channel  0_ 1 = 1",
    "",
    "        % --- Settings for output signal  1",
    "        SigproSigsel Select Signal   1_ 0 = -1",
    "        SigproSigsel Select Channel  1_ 0 = -1",
    "",
    "        SigproSigsel Select Signal   1_ 1 = -1",
    "        SigproSigsel Select Channel  1_ 1 = -1",
    "",
    "",
    "",
    "",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Subband selection (Me)",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        SigproSubselMe bActive            = true",
    "        SigproSubselMe piSubbandOffset    0  =     0",
    "        SigproSubselMe peSubbandDirection 0  =     1 % 0: LOWER_SUB, 1: UPPER_SUB",
    "        SigproSubselMe piSubbandOffset    1  =     0",
    "        SigproSubselMe peSubbandDirection 1  =     1 % 0: LOWER_SUB, 1: UPPER_SUB",
    "",
    "",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Subband selection (Ref)",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        SigproSubselRef bActive            = true",
    "        SigproSubselRef piSubbandOffset    0  =     0",
    "        SigproSubselRef peSubbandDirection 0  =     1 % 0: LOWER_SUB, 1: UPPER_SUB",
    "        SigproSubselRef piSubbandOffset    1  =     0",
    "        SigproSubselRef peSubbandDirection 1  =     1 % 0: LOWER_SUB, 1: UPPER_SUB",
    "",
    "",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Subband selection (Signal ref)",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        SigproSubselSignalRef bActive            = true",
    "        SigproSubselSignalRef piSubbandOffset    0  =     0",
    "        SigproSubselSignalRef peSubbandDirection 0  =     1 % 0: LOWER_SUB, 1: UPPER_SUB",
    "        SigproSubselSignalRef piSubbandOffset    1  =     0",
    "        SigproSubselSignalRef peSubbandDirection 1  =     1 % 0: LOWER_SUB, 1: UPPER_SUB",
    "",
    "",
    "",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Post Eq Me",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        SigproPostMe256 bActive = true",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Frequency domain equalizer: Enable/disable",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        bSigproPostMe256EnabledMagnitudeEq = true",
    "        bSigproPostMe256EnabledPhaseEq    = false",
    "",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Frequency domain equalizer: Active/deactive",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        bSigproPostMe256ActiveMagnitudeEq = true",
    "        bSigproPostMe256ActivePhaseEq    = false",
    "",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Frequency domain equalizer: Parameters",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        SigproPostMe256pfMagDefaultValue Ch 0 = 1",
    "        SigproPostMe256pfMagDefaultValue Ch 1 = 1",
    "",
    "",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Noise reduction",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        SigproNoisered bActive            = true",
    "",
    "        SigproNoisered bCanEnabled         = true",
    "        SigproNoisered bControlEnabled     = true",
    "        SigproNoisered bSigselNoiseEnabled = false",
    "        SigproNoisered bSuppEnabled        = true",
    "",
    "           %------------------------------------------------------------------------------------------"
        "---------------",
    "           % Noise cancellation",
    "           %------------------------------------------------------------------------------------------"
        "---------------",
    "           SigproNoiseredCan bActive                = false",
    "",
    "           SigproNoiseredCan iFilterOrder           = 16",
    "           SigproNoiseredCan iSubbandsCarrier       = 3",
    "           SigproNoiseredCan fMaxStepsize           = 1",
    "           SigproNoiseredCan fSmoothingTime         = 0.1",
    "           SigproNoiseredCan pbInstabilityCheck     0 = false",
    "           SigproNoiseredCan pfInstabilityTolerance 0 = 2",
    "           SigproNoiseredCan pfForgottennessFactor  0 = 0.9",
    "           SigproNoiseredCan pbInstabilityCheck     1 = false",
    "           SigproNoiseredCan pfInstabilityTolerance 1 = 2",
    "           SigproNoiseredCan pfForgottennessFactor  1 = 0.9",
    "",
    "           SigproNoiseredCan pbJustDifference   0 = false",
    "           SigproNoiseredCan pbJustDifference   1 = false",
    "",
    "           SigproNoiseredCan pbNoAdaption   0      = false",
    "           SigproNoiseredCan pbNoAdaption   1      = false",
    "",
    "           SigproNoiseredCan pbStepsizeEstActive 0 = true",
    "           SigproNoiseredCan pbStepsizeEstActive 1 = true",
    "",
    "           SigproNoiseredCan pbWeightFilterOutput 0 = false",
    "           SigproNoiseredCan pbWeightFilterOutput 1 = false",
    "",
    "",
    "           %------------------------------------------------------------------------------------------"
        "---------------",
    "           % Control",
    "           %------------------------------------------------------------------------------------------"
        "---------------",
    "",
    "           SigproNoiseredControl fSmoothingTimeFast                 = 94.0719 % dB/s",
    "           SigproNoiseredControl fSmoothingTimeSlow                 = 1.364 % dB/s",
    "           SigproNoiseredControl fSmoothingThreshold                 = 20 % dB",
    "",
    "           SigproNoiseredControl iNumStartupFrames                  = 8",
    "",
    "           SigproNoiseredControl fBackgroundNoiseIncFactor                 = 1.00001",
    "           SigproNoiseredControl fBackgroundNoiseFreqSmoothFactor1         = 0.7",
    "           SigproNoiseredControl fBackgroundNoiseFreqSmoothFactor2         = 0.001",
    "           SigproNoiseredControl fBackgroundNoiseFreqSmoothFactor2Thres    = 0.1",
    "           SigproNoiseredControl fBackgroundNoiseThresholdMin              = 20 % dB",
    "           SigproNoiseredControl fBackgroundNoiseThresholdHigh             = 40 % dB",
    "           SigproNoiseredControl fBackgroundNoiseOverest                   = 6.0206 % dB",
    "",
    "           SigproNoiseredControl fBackgroundMEIncFactor                    = 1.00001",
    "           SigproNoiseredControl fBackgroundMEFreqSmoothFactor1            = 0.7",
    "           SigproNoiseredControl fBackgroundMEFreqSmoothFactor2            = 0.001",
    "           SigproNoiseredControl fBackgroundMEFreqSmoothFactor2Thres       = 0.1",
    "           SigproNoiseredControl fBackgroundMEThresholdMin                 = 20 % dB",
    "           SigproNoiseredControl fBackgroundMEOverest                      = 6.0206 % dB",
    "",
    "           SigproNoiseredControl peStepsizeEstType           ME 0 = 0   % STEP_NVPSS=0, STEP_POWER_EST=1, "
        "STEP_COUPLING_FACT=2, STEP_ONOFF=3, STEP_FIXED=4  ",
    "           SigproNoiseredControl peDoubleExDetType           ME 0 = 0   % DEX_NONE=0, DEX_COUPLINGFACT=1, "
        "DEX_SIGREF=2  ",
    "           SigproNoiseredControl peMENoiseEstType            ME 0 = 0   % BNEST_APRIORI_CONST=0, "
        "BNEST_APRIORI_1OVERF=1, BNEST_MIN_STAT=2, BNEST_MIN_STAT_OTHERFREQ=3, BNEST_AVE_OTHERFREQ=4, "
        "BNEST_APRIORI_RES=5, BNEST_APRIORI_1OVERF_CONST=6   ",
    "           SigproNoiseredControl peSigRefNoiseEstType        ME 0 = 0   % BNEST_APRIORI_CONST=0, "
        "BNEST_APRIORI_1OVERF=1, BNEST_MIN_STAT=2, BNEST_MIN_STAT_OTHERFREQ=3, BNEST_AVE_OTHERFREQ=4, "
        "BNEST_APRIORI_RES=5, BNEST_APRIORI_1OVERF_CONST=6  ",
    "           SigproNoiseredControl piMinFreqBinMe              ME 0 = 10",
    "           SigproNoiseredControl piMaxFreqBinMe              ME 0 = 30",
    "           SigproNoiseredControl piMinFreqBinSigRef          ME 0 = 0",
    "           SigproNoiseredControl piMaxFreqBinSigRef          ME 0 = 0",
    "           SigproNoiseredControl pfNoiseScalingFactorME      ME 0 = 0 % dB",
    "           SigproNoiseredControl pfNoiseScalingFactorME2     ME 0 = 0 % dB",
    "           SigproNoiseredControl pfNoiseQMe                  ME 0 = -inf % dB",
    "           SigproNoiseredControl pfNoisefrMe                 ME 0 = -inf % dB",
    "           SigproNoiseredControl pfNoiseScalingFactorSigRef  ME 0 = 0 % dB",
    "           SigproNoiseredControl pfNoiseScalingFactorSigRef2 ME 0 = 0 % dB",
    "           SigproNoiseredControl pfNoiseQSigRef              ME 0 = -inf % dB",
    "           SigproNoiseredControl pfNoisefrSigRef             ME 0 = -inf % dB",
    "           SigproNoiseredControl pfSigrefToMeScalingFactor   ME 0 = 0 % dB",
    "           SigproNoiseredControl pbExcitationDetection       ME 0 = false",
    "",
    "           SigproNoiseredControl ppbRefSelected                ME 0 Noise 0             = true",
    "           SigproNoiseredControl ppeRefNoiseEstType       ME 0 Noise 0             = 0   % BNEST_APRIO"
        "RI_CONST=0, BNEST_APRIORI_1OVERF=1, BNEST_MIN_STAT=2, BNEST_MIN_STAT_OTHERFREQ=3, BNEST_AVE_OTHERFREQ=4, "
        "BNEST_APRIORI_RES=5, BNEST_APRIORI_1OVERF_CONST=6  ",
    "           SigproNoiseredControl ppiMaxFreqBinRef         ME 0 Noise 0             = 30",
    "           SigproNoiseredControl ppiMinFreqBinRef         ME 0 Noise 0             = 10",
    "           SigproNoiseredControl ppfNoiseScalingFactorRef ME 0 Noise 0             = 0 % dB",
    "           SigproNoiseredControl ppfNoiseScalingFactorRef2 ME 0 Noise 0             = 0 % dB",
    "           SigproNoiseredControl ppfNoiseQRef              ME 0 Noise 0             = 0 % dB",
    "           SigproNoiseredControl ppfNoisefrRef             ME 0 Noise 0             = 20 % dB",
    "           SigproNoiseredControl ppfIncErrorNoise         ME 0 Noise 0             = 1.50000679",
    "           SigproNoiseredControl ppfDecErrorNoise         ME 0 Noise 0             = -30.00000381",
    "           SigproNoiseredControl ppfIncNoiseMe            ME 0 Noise 0             = 4.99999714",
    "           SigproNoiseredControl ppfDecNoiseMe            ME 0 Noise 0             = -4.00000334",
    "           SigproNoiseredControl ppfThresholdMENoise      ME 0 Noise 0             = 20 % dB",
    "           SigproNoiseredControl ppfCoupFactNoiseErrorStartValue  ME 0 Noise 0             = 26.0206 % dB",
    "           SigproNoiseredControl ppfCoupFactNoiseMEStartValue     ME 0 Noise 0             = 26.0206 % dB",
    "",
    "           SigproNoiseredControl ppbRefSelected                ME 0 Noise 1             = false",
    "           SigproNoiseredControl ppeRefNoiseEstType       ME 0 Noise 1             = 0   % BNEST_APRIO"
        "RI_CONST=0, BNEST_APRIORI_1OVERF=1, BNEST_MIN_STAT=2, BNEST_MIN_STAT_OTHERFREQ=3, BNEST_AVE_OTHERFREQ=4, "
        "BNEST_APRIORI_RES=5, BNEST_APRIORI_1OVERF_CONST=6  ",
    "           SigproNoiseredControl ppiMaxFreqBinRef         ME 0 Noise 1             = 30",
    "           SigproNoiseredControl ppiMinFreqBinRef         ME 0 Noise 1             = 10",
    "           SigproNoiseredControl ppfNoiseScalingFactorRef ME 0 Noise 1             = 0 % dB",
    "           SigproNoiseredControl ppfNoiseScalingFactorRef2 ME 0 Noise 1             = 0 % dB",
    "           SigproNoiseredControl ppfNoiseQRef              ME 0 Noise 1             = 0 % dB",
    "           SigproNoiseredControl ppfNoisefrRef             ME 0 Noise 1             = 20 % dB",
    "           SigproNoiseredControl ppfIncErrorNoise         ME 0 Noise 1             = 1.50000679",
    "           SigproNoiseredControl ppfDecErrorNoise         ME 0 Noise 1             = -30.00000381",
    "           SigproNoiseredControl ppfIncNoiseMe            ME 0 Noise 1             = 4.99999714",
    "           SigproNoiseredControl ppfDecNoiseMe            ME 0 Noise 1             = -4.00000334",
    "           SigproNoiseredControl ppfThresholdMENoise      ME 0 Noise 1             = 20 % dB",
    "           SigproNoiseredControl ppfCoupFactNoiseErrorStartValue  ME 0 Noise 1             = 26.0206 % dB",
    "           SigproNoiseredControl ppfCoupFactNoiseMEStartValue     ME 0 Noise 1             = 26.0206 % dB",
    "",
    "           SigproNoiseredControl peStepsizeEstType           ME 1 = 0   % STEP_NVPSS=0, STEP_POWER_EST=1, "
        "STEP_COUPLING_FACT=2, STEP_ONOFF=3, STEP_FIXED=4  ",
    "           SigproNoiseredControl peDoubleExDetType           ME 1 = 0   % DEX_NONE=0, DEX_COUPLINGFACT=1, "
        "DEX_SIGREF=2  ",
    "           SigproNoiseredControl peMENoiseEstType            ME 1 = 0   % BNEST_APRIORI_CONST=0, "
        "BNEST_APRIORI_1OVERF=1, BNEST_MIN_STAT=2, BNEST_MIN_STAT_OTHERFREQ=3, BNEST_AVE_OTHERFREQ=4, "
        "BNEST_APRIORI_RES=5, BNEST_APRIORI_1OVERF_CONST=6   ",
    "           SigproNoiseredControl peSigRefNoiseEstType        ME 1 = 0   % BNEST_APRIORI_CONST=0, "
        "BNEST_APRIORI_1OVERF=1, BNEST_MIN_STAT=2, BNEST_MIN_STAT_OTHERFREQ=3, BNEST_AVE_OTHERFREQ=4, "
        "BNEST_APRIORI_RES=5, BNEST_APRIORI_1OVERF_CONST=6  ",
    "           SigproNoiseredControl piMinFreqBinMe              ME 1 = 10",
    "           SigproNoiseredControl piMaxFreqBinMe              ME 1 = 30",
    "           SigproNoiseredControl piMinFreqBinSigRef          ME 1 = 0",
    "           SigproNoiseredControl piMaxFreqBinSigRef          ME 1 = 0",
    "           SigproNoiseredControl pfNoiseScalingFactorME      ME 1 = 0 % dB",
    "           SigproNoiseredControl pfNoiseScalingFactorME2     ME 1 = 0 % dB",
    "           SigproNoiseredControl pfNoiseQMe                  ME 1 = -inf % dB",
    "           SigproNoiseredControl pfNoisefrMe                 ME 1 = -inf % dB",
    "           SigproNoiseredControl pfNoiseScalingFactorSigRef  ME 1 = 0 % dB",
    "           SigproNoiseredControl pfNoiseScalingFactorSigRef2 ME 1 = 0 % dB",
    "           SigproNoiseredControl pfNoiseQSigRef              ME 1 = -inf % dB",
    "           SigproNoiseredControl pfNoisefrSigRef             ME 1 = -inf % dB",
    "           SigproNoiseredControl pfSigrefToMeScalingFactor   ME 1 = 0 % dB",
    "           SigproNoiseredControl pbExcitationDetection       ME 1 = false",
    "",
    "           SigproNoiseredControl ppbRefSelected                ME 1 Noise 0             = false",
    "           SigproNoiseredControl ppeRefNoiseEstType       ME 1 Noise 0             = 0   % BNEST_APRIO"
        "RI_CONST=0, BNEST_APRIORI_1OVERF=1, BNEST_MIN_STAT=2, BNEST_MIN_STAT_OTHERFREQ=3, BNEST_AVE_OTHERFREQ=4, "
        "BNEST_APRIORI_RES=5, BNEST_APRIORI_1OVERF_CONST=6  ",
    "           SigproNoiseredControl ppiMaxFreqBinRef         ME 1 Noise 0             = 30",
    "           SigproNoiseredControl ppiMinFreqBinRef         ME 1 Noise 0             = 10",
    "           SigproNoiseredControl ppfNoiseScalingFactorRef ME 1 Noise 0             = 0 % dB",
    "           SigproNoiseredControl ppfNoiseScalingFactorRef2 ME 1 Noise 0             = 0 % dB",
    "           SigproNoiseredControl ppfNoiseQRef              ME 1 Noise 0             = 0 % dB",
    "           SigproNoiseredControl ppfNoisefrRef             ME 1 Noise 0             = 20 % dB",
    "           SigproNoiseredControl ppfIncErrorNoise         ME 1 Noise 0             = 1.50000679",
    "           SigproNoiseredControl ppfDecErrorNoise         ME 1 Noise 0             = -30.00000381",
    "           SigproNoiseredControl ppfIncNoiseMe            ME 1 Noise 0             = 4.99999714",
    "           SigproNoiseredControl ppfDecNoiseMe            ME 1 Noise 0             = -4.00000334",
    "           SigproNoiseredControl ppfThresholdMENoise      ME 1 Noise 0             = 20 % dB",
    "           SigproNoiseredControl ppfCoupFactNoiseErrorStartValue  ME 1 Noise 0             = 26.0206 % dB",
    "           SigproNoiseredControl ppfCoupFactNoiseMEStartValue     ME 1 Noise 0             = 26.0206 % dB",
    "",
    "           SigproNoiseredControl ppbRefSelected                ME 1 Noise 1             = true",
    "           SigproNoiseredControl ppeRefNoiseEstType       ME 1 Noise 1             = 0   % BNEST_APRIO"
        "RI_CONST=0, BNEST_APRIORI_1OVERF=1, BNEST_MIN_STAT=2, BNEST_MIN_STAT_OTHERFREQ=3, BNEST_AVE_OTHERFREQ=4, "
        "BNEST_APRIORI_RES=5, BNEST_APRIORI_1OVERF_CONST=6  ",
    "           SigproNoiseredControl ppiMaxFreqBinRef         ME 1 Noise 1             = 30",
    "           SigproNoiseredControl ppiMinFreqBinRef         ME 1 Noise 1             = 10",
    "           SigproNoiseredControl ppfNoiseScalingFactorRef ME 1 Noise 1             = 0 % dB",
    "           SigproNoiseredControl ppfNoiseScalingFactorRef2 ME 1 Noise 1             = 0 % dB",
    "           SigproNoiseredControl ppfNoiseQRef              ME 1 Noise 1             = 0 % dB",
    "           SigproNoiseredControl ppfNoisefrRef             ME 1 Noise 1             = 20 % dB",
    "           SigproNoiseredControl ppfIncErrorNoise         ME 1 Noise 1             = 1.50000679",
    "           SigproNoiseredControl ppfDecErrorNoise         ME 1 Noise 1             = -30.00000381",
    "           SigproNoiseredControl ppfIncNoiseMe            ME 1 Noise 1             = 4.99999714",
    "           SigproNoiseredControl ppfDecNoiseMe            ME 1 Noise 1             = -4.00000334",
    "           SigproNoiseredControl ppfThresholdMENoise      ME 1 Noise 1             = 20 % dB",
    "           SigproNoiseredControl ppfCoupFactNoiseErrorStartValue  ME 1 Noise 1             = 26.0206 % dB",
    "           SigproNoiseredControl ppfCoupFactNoiseMEStartValue     ME 1 Noise 1             = 26.0206 % dB",
    "",
    "",
    "",
    "           %------------------------------------------------------------------------------------------"
        "---------------",
    "           % Noise suppression",
    "           %------------------------------------------------------------------------------------------"
        "---------------",
    "",
    "",
    "",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Frequency demodulation",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        SigproFreqdemodulation bActive           = false",
    "        SigproFreqdemodulation fMaxFreq          = 97.6563",
    "        SigproFreqdemodulation iFirstSelectedBin = 0",
    "",
    "",
    "",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Combiner",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        SigproCombiner bActive     = true",
    "",
    "        % 0: Non, 1: Individual values, 2: EGC, 3: MRC, 4: MVDC, 5: mMVDC",
    "        SigproCombiner peCombinationType     ChOut0            = 0",
    "        SigproCombiner ppfScaleFactorInitial ChOut 0ChIn 0     = 1",
    "        SigproCombiner ppbActive             ChOut 0ChIn 0     = true",
    "        SigproCombiner ppfScaleFactorInitial ChOut 0ChIn 1     = 1",
    "        SigproCombiner ppbActive             ChOut 0ChIn 1     = true",
    "",
    "        % 0: Non, 1: Individual values, 2: EGC, 3: MRC, 4: MVDC, 5: mMVDC",
    "        SigproCombiner peCombinationType     ChOut1            = 0",
    "        SigproCombiner ppfScaleFactorInitial ChOut 1ChIn 0     = 1",
    "        SigproCombiner ppbActive             ChOut 1ChIn 0     = true",
    "        SigproCombiner ppfScaleFactorInitial ChOut 1ChIn 1     = 1",
    "        SigproCombiner ppbActive             ChOut 1ChIn 1     = true",
    "",
    "",
    "",
    "",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        % Combiner control",
    "        %---------------------------------------------------------------------------------------------"
        "------------",
    "        SigproCombcon bActive                    = true",
    "",
    "        SigproCombcon bBackgroundEstEnabled      = false",
    "        SigproCombcon iFirstNoiseSubband         = 40",
    "        SigproCombcon iLastNoiseSubband          = 99",
    "",
    "        SigproCombcon fSmoothFactor              = 625 % dB/s",
    "        SigproCombcon fSmoothFactorFast          = 94.0719 % dB/s",
    "        SigproCombcon fDiffForSmoothFactorSwitch = 15.563 % dB",
    "",
    "        SigproCombcon fBackgroundNoiseIncFactor  = 0.0135733 % dB/s",
    "",
    "",
};

// Joins the table into the text that generateIniText() should return. The table holds no line
// ends, so they are added here in one place. Long lines are split into adjacent string literals
// without a comma between them, which the compiler joins into one entry; a stray comma there would
// turn one expected line into two.
std::string allOnText()
{
    std::string t;
    // The line end is added after every entry, the last one included, so the text closes with CR
    // LF and an empty string in the table becomes an empty line.
    for (const char* pc : kAllOnLines)
        t += std::string(pc) + "\r\n";
    return t;
}

// Splits a text at each CR LF and drops the separators, so that two long texts can be compared
// line by line. The pieces keep everything else: "a\r\n\r\nb\r\n" gives "a", an empty line, "b"
// and a final empty piece. A text without any CR LF comes back as a single line, and an empty text
// as one empty line.
std::vector<std::string> crLfLines(const std::string& t)
{
    std::vector<std::string> lines;
    // Start of the line being read; everything before it has already been stored.
    size_t at = 0;
    // The order in the step matters: at is moved behind the line end just found, which is two
    // characters long, and the next search then starts there. A CR or LF standing alone isn't a
    // separator and stays inside its line, where the comparison will show it.
    for (size_t end = t.find("\r\n"); end != std::string::npos; at = end + 2, end = t.find("\r\n", at))
        lines.push_back(t.substr(at, end - at));
    lines.push_back(t.substr(at));  // after the last CR LF: empty
    return lines;
}

// The "all on" text in full, line by line; written, read by a new init,
// reset and written again: the same text.
TEST_F(MesigproSigproTest, AllOnTextInFullReadsBackIdentically)
{
    // The first of two modules. It stays alive while the second one is made from its text, though
    // only the text is passed on.
    tSp* a = make(kAllOn);
    ASSERT_NE(a, nullptr);
    // The expected text comes from the table and the actual one from the module, and both are
    // split by the same function. A line number in a failure therefore means the same line in
    // each.
    const std::string golden = allOnText();
    const std::string first = text(a);
    const std::vector<std::string> want = crLfLines(golden), got = crLfLines(first);
    // Runs to the shorter of the two lists so that neither is read past its end. Each differing
    // line is reported with its number counted from 1. If a line is missing or added, the lines
    // after it shift and differ as well, so the first failure is the one to look at.
    for (size_t n = 0; n < std::min(want.size(), got.size()); ++n)
        EXPECT_EQ(got[n], want[n]) << "line " << n + 1;
    // Catches lines missing or added at the very end, which the loop above doesn't reach.
    EXPECT_EQ(got.size(), want.size());
    // Compares the texts as a whole once more, so the result doesn't depend on the splitting. The
    // loop before it is there to give a readable message.
    EXPECT_EQ(first, golden);

    // The written text is the only input of the second module. A key written in a form that the
    // init can't read would fall back to its default here. As most values in this text are
    // defaults, that loss is mainly caught by the next test, which uses changed values.
    tSp* b = make(first);
    ASSERT_NE(b, nullptr);
    // Both children must exist again, which shows that the switches for them were read from the
    // written text, since by default they would be off.
    ASSERT_NE(b->psNoisered, nullptr);
    ASSERT_NE(b->psPostEqMe, nullptr);
    EXPECT_EQ(text(b), first);
    // The reset must succeed and must leave the parameters alone: the text after it is the same as
    // before. If it also wrote to a value that is part of the ini text, the comparison below would
    // show it.
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproSigproReset(b), 0);
    EXPECT_EQ(text(b), first);
}

// Keys off their defaults across the tree, written, read by the init,
// written again: the same fields and the same text.
TEST_F(MesigproSigproTest, TextReadsBackThroughTheInit)
{
    // The changed keys are spread over the module and its children, so that each of these sections
    // has to read back its own values. Keys with an index are written without blanks here
    // (piSubbandOffset1), while the generated text pads them. Both forms must lead to the same
    // entry, because the first module reads one and the second module reads the other.
    tSp* a = make(std::string(kAllOn) + "Sigpro iNumSubbandsOut = 90\n"
                                        "Sigpro iNumFramesStartUp = 12\n"
                                        "SigproSubselMe piSubbandOffset1 = 20\n"
                                        "SigproSubselRef peSubbandDirection0 = 0\n"
                                        "SigproSubselRef piSubbandOffset0 = 95\n"
                                        "SigproFreqdemodulation bActive = true\n"
                                        "SigproFreqdemodulation fMaxFreq = 150\n"
                                        "SigproCombcon iFirstNoiseSubband = 11\n"
                                        "SigproCombcon fSmoothFactor = 40\n"
                                        "SigproPostMe256 bActive = true\n"
                                        "SigproNoiseredCan fSmoothingTime = 0.5\n");
    ASSERT_NE(a, nullptr);
    const std::string first = text(a);
    // Made from the generated text alone; the ini string above is not used a second time. Whatever
    // the second module knows of the changes has gone through the writer.
    tSp* b = make(first);
    ASSERT_NE(b, nullptr);
    // Equal texts alone don't prove that the keys were taken over: if an init ignored a key, both
    // modules would have its default and still agree. The fixed numbers further down are there for
    // that case.
    EXPECT_EQ(text(b), first);
    // Pairs of the same switch, the new module first and the original second. The loop can hold
    // them in one braced list because all pairs have the same type, so a field of another type
    // can't simply be added to it. Besides the module's own switches it covers the active flags of
    // the post equaliser and the demodulation.
    for (const auto& f : {std::make_pair(b->bActive, a->bActive), std::make_pair(b->bPostEqMeEnabled, a->bPostEqMeEnabled),
                          std::make_pair(b->bDemodulationEnabled, a->bDemodulationEnabled),
                          std::make_pair(b->bNoiseReductionEnabled, a->bNoiseReductionEnabled),
                          std::make_pair(b->bSubbandSelectionEnabled, a->bSubbandSelectionEnabled),
                          std::make_pair(b->bCombinerControlEnabled, a->bCombinerControlEnabled),
                          std::make_pair(b->bCombinerFreqEnabled, a->bCombinerFreqEnabled),
                          std::make_pair(b->psPostEqMe->bActive, a->psPostEqMe->bActive),
                          std::make_pair(b->psFreqdemod->bActive, a->psFreqdemod->bActive)})
        EXPECT_EQ(f.first, f.second);
    // From here on the values are compared with the numbers in the ini string. If one of those is
    // changed, the matching number here has to change with it.
    EXPECT_EQ(b->iNumSubbandsOut, 90);
    EXPECT_EQ(b->iNumFramesStartUp, 12);
    // Index 1 belongs to the key piSubbandOffset1, so this also checks that the value reached the
    // second channel and not the first.
    EXPECT_EQ(b->psSubselMe->piSubbandOffsetMeg[1], 20);
    // 0 stands for LOWER_SUB, as the comment in the generated text says. The default is 1, so a
    // direction that was not read would show up here.
    EXPECT_EQ(b->psSubselRef->peSubbandDirection[0], 0);
    EXPECT_EQ(b->psSubselRef->piSubbandOffsetMeg[0], 95);
    // Compared between the modules instead of with a fixed number. The key is in Hz while the
    // field counts subbands, and 150 Hz / 3.90625 Hz = 38.4 is not a whole count. What matters
    // here is that both modules arrive at the same one.
    EXPECT_EQ(b->psFreqdemod->iNumSubbandsMaxFreq, a->psFreqdemod->iNumSubbandsMaxFreq);
    EXPECT_EQ(b->psCombcon->iFirstNoiseSubband, 11);
    // The text gives this constant in dB/s with a limited number of digits, so reading it back may
    // change its last places. The small tolerance allows for that, while a value that was not read
    // at all would be expected to fail the text comparison above.
    EXPECT_NEAR(b->psCombcon->fSmoothFactor, a->psCombcon->fSmoothFactor, 2e-6);
    // 0.5 can be stored exactly as a float and is printed in full, so no tolerance is needed. The
    // field lies two levels down, in the cancellation inside the noise reduction.
    EXPECT_EQ(b->psNoisered->psNoisecan->fSmoothingTime, 0.5f);
}

// Nine spectra with the channels there; without supplementary sensors the
// three spectra of the references are neither registered nor shown.
TEST_F(MesigproSigproTest, RegistersTheSpectraThatHaveChannels)
{
    // The same checks run with two supplementary channels and with none. The expected numbers
    // below are chosen by iSpp, so each line states both cases.
    for (int iSpp : {2, 0})
    {
        // Adds the channel count to every failure message, since both passes go through the same
        // lines.
        SCOPED_TRACE(iSpp);
        tSp* ps = make(kAllOff, 2, iSpp);
        ASSERT_NE(ps, nullptr);
        // Declared before the parameter object, so it is destroyed after it. The object hangs its
        // categories below this root and must not outlive it.
        TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
        TovixAlgstructMedsigproMesigproSigpro object(ps, &root);
        // Nine signals with references and six without; the difference is the three names checked
        // in the next loop.
        EXPECT_EQ(object.registeredSignals(), iSpp > 0 ? 9 : 6);
        // One comparison for both passes: each name must be found exactly when there are
        // supplementary channels. Finding it in the pass without channels is as much a failure as
        // missing it in the other.
        for (const char* pc : {"ppcSpecSpp", "ppcSpecRef", "ppcSpecRefSub"})
            EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, pc) != nullptr, iSpp > 0) << pc;
        // This spectrum belongs to the ME channels and has to be there in both passes, so it is
        // looked up without a condition.
        const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppcSpecMeInSub");
        ASSERT_NE(e, nullptr);
        // The registered rate is scaled to the selected part of the spectrum: 100 output subbands
        // of 129 bins at 1000 Hz give 100 x 1000 / 129, about 775.19. Both the default subband
        // count and the bin count from make() enter into this number.
        EXPECT_FLOAT_EQ(e->fSampleRate, 100.0f * 1000.0f / 129.0f);
        ASSERT_NE(object.scenario(0), nullptr);
        // Without references this scenario loses two signals and the next one loses one, which
        // together are the three spectra that aren't registered.
        EXPECT_EQ(object.scenario(0)->getNumSignals(), iSpp > 0 ? 4 : 2);
        EXPECT_EQ(object.scenario(1)->getNumSignals(), iSpp > 0 ? 5 : 4);
        // The third scenario has the same three signals in both passes, so none of them depends on
        // the references.
        EXPECT_EQ(object.scenario(2)->getNumSignals(), 3);
        EXPECT_TRUE(object.scenario(2)->getFullName().endsWith("Spectrogram"));
    }
}

// Every child on: the eleven pages after "Main"; each block enabled, its
// click opening its page and its "On" box bound to the child's switch; at
// 1,500 px the narrow texts, at 1,700 px the wide ones; no layout fault
// (pictures for review).  With every child off only the filterbanks and
// the selection have pages and the other blocks are disabled and unbound.
TEST_F(MesigproSigproTest, DiagramOpensElevenPages)
{
    // Created before any widget and kept until the end of the test, so it spans both tabs built
    // below.
    OverviewFontScope font;
    tSp* ps = make(kAllOn);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigpro tab(ps, nullptr, nullptr);
    // Titles in tab order. The three subband selections have different titles here, although their
    // blocks in the diagram all carry the same text.
    EXPECT_EQ(overviewTitles(tab.tabs()),
              QStringList({"Main", "Analysis filterbank", "Signal selection", "Subband selection",
                           "Subband selection (ref)", "Subband selection (signal ref)", "Post. EQ ME",
                           "Noise reduction", "Frequency demodulation", "Combiner", "Combiner control",
                           "Synthesis filterbank"}));
    TabAlgoStructureCommonOverviewGui* o = tab.overview();
    // One row per block of the diagram, used twice: first for the texts at both widths, then for
    // the click and the box.
    struct Block
    {
        // The text by which the block is looked up at either width, even while the narrow text is
        // on display.
        const char* pcWide;
        const char* pcNarrow;
        // Picks one of several blocks with the same text, counted from 0. Only the subband
        // selection needs it, with 0, 1 and 2 for ME, reference and signal reference; elsewhere it
        // is 0.
        int n;
        // Number of the page that a click must open, from 1 to 11 in the order of the tabs after
        // Main.
        int iRow;
        // Address of the switch inside the module. The address is kept and not the value, so that
        // the check can tell two switches apart that are both on.
        T_BOOL* pbFlag;
    };
    // The flags are taken through the pointers of the children, which must all exist for this.
    // kAllOn and the defaults together see to that.
    const Block blocks[] = {
        {"Analysis\nfilterbank", "Ana. FB", 0, 1, &ps->psAnaFbMe->bActive},
        {"Signal\nselection", "Sig.\nsel.", 0, 2, &ps->psSigsel->bActive},
        {"Subband\nselection", "Sub.\nsel.", 0, 3, &ps->psSubselMe->bActive},
        {"Subband\nselection", "Sub.\nsel.", 1, 4, &ps->psSubselRef->bActive},
        {"Subband\nselection", "Sub.\nsel.", 2, 5, &ps->psSubselSignalRef->bActive},
        {"Postequalizer", "Post. EQ", 0, 6, &ps->psPostEqMe->bActive},
        {"Noise\nreduction", "Noise\nred.", 0, 7, &ps->psNoisered->bActive},
        {"Frequency\ndemodulation", "Freq.\ndem.", 0, 8, &ps->psFreqdemod->bActive},
        {"Combiner", "Comb.", 0, 9, &ps->psCombiner->bActive},
        {"Combiner\ncontrol", "Comb.\ncon.", 0, 10, &ps->psCombcon->bActive},
        {"Synthesis\nfilterbank", "Syn. FB", 0, 11, &ps->psSynFbMe->bActive},
    };
    // One width on each side of the 1600 px at which the texts change.
    for (int iWidth : {1500, 1700})
    {
        SCOPED_TRACE(iWidth);
        // Main holds the diagram, so it has to be the visible page when the layout is checked and
        // the picture is taken.
        tab.tabs()->setCurrentIndex(0);
        // Has to come before the texts are read, because the texts depend on the width and this
        // call is what brings the tab to it.
        const QStringList faults = layoutFaultsAt(&tab, iWidth, 600);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("medsigpro_mesigpro_sigpro_%1.png").arg(iWidth));
        // No file name means that no picture is wanted, and the test goes on without saving one.
        if (!file.isEmpty())
            tab.grab().save(file);
        // Below the threshold every block shows its narrow text; above it the
        // wide one, where it fits the block (else the narrow one, with the
        // wide text offered as the tool tip).
        int iWide = 0;
        // Every block is checked at both widths; iWide counts only those that show the wide text
        // at the larger one.
        for (const Block& b : blocks)
        {
            SCOPED_TRACE(b.pcWide);
            // The number b.n separates the three subband selections. Without it, the first of them
            // would be checked three times and the other two not at all.
            TovixGuiCommonOverviewPushButton* p = overviewBlock(o, QString::fromLatin1(b.pcWide), b.n);
            ASSERT_NE(p, nullptr);
            if (iWidth < 1600)
            {
                EXPECT_EQ(p->text(), QString::fromLatin1(b.pcNarrow));
            }
            else if (p->text() == QString::fromLatin1(b.pcWide))
            {
                ++iWide;
            }
            else
            {
                EXPECT_EQ(p->text(), QString::fromLatin1(b.pcNarrow));
                // The tool tip may hold the wide text with its line break or with a blank in its
                // place; either form is accepted. This way the full name can still be read when
                // the block is too small for it.
                EXPECT_TRUE(p->toolTip().contains(QString::fromLatin1(b.pcWide).replace('\n', ' ')) ||
                            p->toolTip().contains(QString::fromLatin1(b.pcWide)))
                    << p->toolTip().toStdString();
            }
        }
        if (iWidth > 1600)
        {
            // At least 8 of the 11 blocks must show the wide text, which leaves room for three
            // that don't fit. Without this limit, a diagram stuck on narrow texts with tool tips
            // would pass the loop above.
            EXPECT_GE(iWide, 8);
        }
    }
    // Runs after the layout checks because each click leaves Main for another page. The later
    // blocks are then clicked while the diagram is not the current page, which works because
    // click() only needs the button to be enabled.
    for (const Block& b : blocks)
    {
        SCOPED_TRACE(b.pcWide);
        TovixGuiCommonOverviewPushButton* p = overviewBlock(o, QString::fromLatin1(b.pcWide), b.n);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isEnabled());
        p->click();
        // Compares the page widget itself, so the check doesn't depend on titles. That matters for
        // the three subband selections, where a mix-up would open a page that looks much the same.
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.page(b.iRow));
        TovixGuiCommonOverviewCheckBox* box = overviewBoxRightOf(o, p);
        ASSERT_NE(box, nullptr);
        // Compares addresses and not values. All the boxes could show the right state by chance,
        // but only the box bound to this child's own switch has this pointer.
        EXPECT_EQ(box->flag(), b.pbFlag);
    }

    // A second module next to the first one, which stays alive because its tab still exists and
    // points into it.
    tSp* off = make(kAllOff);
    ASSERT_NE(off, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigpro offTab(off, nullptr, nullptr);
    // Three pages remain besides Main. The two filterbanks and the signal selection have no switch
    // in kAllOff that would remove them.
    EXPECT_EQ(overviewTitles(offTab.tabs()),
              QStringList({"Main", "Analysis filterbank", "Signal selection", "Synthesis filterbank"}));
    // The block is still in the diagram although its child is off, so it has to be found first.
    // The combiner control has a different text and isn't meant here.
    TovixGuiCommonOverviewPushButton* pCombiner = overviewBlock(offTab.overview(), QStringLiteral("Combiner"));
    ASSERT_NE(pCombiner, nullptr);
    EXPECT_FALSE(pCombiner->isEnabled());
    // The box exists but has no switch to write to: with the child off there is no field behind
    // it, so its flag pointer must be null.
    EXPECT_EQ(overviewBoxRightOf(offTab.overview(), pCombiner)->flag(), nullptr);
}

}  // namespace gui_medsigpro_mesigpro_sigpro_test
