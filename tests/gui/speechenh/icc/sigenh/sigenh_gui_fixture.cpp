/*
 * Supplies the tests with signal-enhancement tops built from configuration text, and with two
 * ready-made texts that fill in keys for a 2 x 2 seat layout. SetUp creates the memory root, the
 * profiler and the configuration folder, makeTop writes a text there, loads it and initialises a
 * top, and TearDown releases everything in dependency order. The second text is the first with
 * several enable switches turned on and further keys appended, so a change to the spelling or
 * spacing of the first also affects the second. A separate helper saves pictures of widgets and
 * their pages.
 */
#include "sigenh_gui_fixture.h"

#include <QDir>
#include <QRegExp>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <sstream>

#include "core/runtime/config.h"
#include "core/runtime/resman.h"
#include "plotter/plotter_category.h"

// The order follows the dependencies: the profiler is allocated from the memory root, and makeTop
// needs both of them as well as the configuration path. A failed ASSERT leaves this method early
// and googletest then skips the test body but still calls TearDown, which therefore has to cope
// with a half-built fixture.
void SigenhGuiTest::SetUp()
{
    // The plot tree is global, so one left over from an earlier test would mix its categories with
    // those of this test.
    ASSERT_EQ(getPlotterCategoryRoot(), nullptr);
    TovixAlgCoreResmanSetDefaults();
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    ASSERT_NE(psRootProfiler, nullptr);
    ASSERT_TRUE(m_dir.isValid());
    // The trailing slash matters because makeTop appends the file name to this string directly.
    folder = m_dir.path().toStdString() + "/";
    // makeTop writes the file under its full path but loads it by its bare name, so this path has
    // to be in force before the first load. TearDown drops it again.
    m_config.reset(new ScopedConfigPath(folder));
}

// Releases in the reverse direction of the set-up: plot tree, tops, configuration path, profiler,
// memory root. Tabs and other widgets that point into a top must be gone by now, which holds for
// objects local to the test body.
void SigenhGuiTest::TearDown()
{
    // Deleting a null pointer does nothing, so tests that never created a category need no special
    // case. The next SetUp expects the root to be null again.
    delete getPlotterCategoryRoot();
    // The tops were initialised with the profiler and the memory root, so they have to go before
    // either of those. Their seat and listener counts are members of the fixture and outlive this
    // loop.
    for (tTovixAlgCoreSpeechenhIccSigenh* ps : m_tops)
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhFree(ps), 0);
    // Resetting a null pointer is harmless, so this also works when SetUp stopped before creating
    // the path.
    m_config.reset();
    // Null when SetUp failed before or at the profiler. The call still needs psRoot, which is why
    // the memory root is released last.
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        // EXPECT rather than ASSERT, so a non-zero result is reported as a failure of the test
        // that has just run.
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

// Can be called several times in one test; each top is kept until TearDown. The caller must check
// for null and must not free the result, because m_tops would then free it a second time.
tTovixAlgCoreSpeechenhIccSigenh* SigenhGuiTest::makeTop(const std::string& text, const SigenhLayout& layout)
{
    // The top borrows the seat and listener counts until it is freed.
    m_layouts.emplace_back(new SigenhLayout(layout));
    // The vector holds pointers, so this object stays at its address when a later makeTop call
    // makes the vector grow. Storing the layouts by value would move them and leave earlier tops
    // with dangling seat counts.
    SigenhLayout& l = *m_layouts.back();
    // One entry of 1 per row, also for rows without seats: seats {2, 0, 3} give {1, 1, 1}.
    m_listeners.emplace_back(new std::vector<int>(l.seats.size(), 1));
    // An empty text stands for no list at all.
    tTovixAlgCoreConfig* psConfig = nullptr;
    if (!text.empty())
    {
        // Each call overwrites the same file. That is fine because the text is loaded on the next
        // line and an earlier top has finished its init by then.
        writeFileBytes(folder + "speechenh_icc.ini", text);
        psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        // ASSERT cannot be used in a function that returns a value, so a failed load is recorded
        // here and the init still runs, with a null list.
        EXPECT_NE(psConfig, nullptr);
    }
    tTovixAlgCoreSpeechenhIccSigenh* ps = TovixAlgCoreSpeechenhIccSigenhInit(
        psRoot, psRootProfiler, psConfig, l.R, l.fs, l.N, l.K, l.mics, static_cast<int>(l.seats.size()), l.external,
        l.seats.data(), m_listeners.back()->data(), nullptr);
    // The list lives only for the duration of the init, and it is released whether or not the init
    // succeeded. It is null here when the text was empty.
    TovixAlgCoreConfigFree(psConfig);
    if (ps != nullptr)
        m_tops.push_back(ps);
    // A failed init returns null and is not entered in m_tops, so TearDown only frees tops that
    // exist.
    return ps;
}

// The pointer is not stored in the fixture. TearDown reaches the tree through
// getPlotterCategoryRoot(), so the caller should not delete the category itself.
TovixPlotterCategory* SigenhGuiTest::plotParent()
{
    return new TovixPlotterCategory(QStringLiteral("ICC"), nullptr, true, nullptr);
}

// Builds the text in three stages: the keys of the whole section, one block per seat, then talker
// selection and detection. It takes no input and gives the same text on each call, so two tops
// built from it can be compared value by value. The seat keys assume two rows of two seats, as in
// the default SigenhLayout.
std::string sigenhFixtureIni()
{
    std::ostringstream os;
    // Parts are enabled but written as not active. With an empty text the seats and the detection
    // come up with bActive at 1, so a false that was lost on the way would show.
    os << "EnabledSigenhNoiseest = true\n"
          "EnabledSigenhLocAdv = false\n"
          "EnabledSigenhCombPost = true\n"
          "EnabledSigenhTalkerSigSel = true\n"
          "EnabledSigenhVAD = true\n"
          "ActiveSigenhNoiseest = false\n"
          "SigenhNoiseestActiveType = 3\n"
          "SigenhNoiseestBasicSmoothingTimeCostantMagnitude = 250\n"
          "SigenhNoiseestBasicNoiseestIncrease = 4.5\n"
          "SigenhNoiseestBasicNoiseestDecrease = 12\n"
          "SigenhNoiseestAdvancedRobustTimeConstSmMagdBperSecond = 280\n"
          "SigenhNoiseestAdvancedRobustTimeConstSmFreqCurrTrenddBperSecond = 290\n"
          "SigenhNoiseestAdvancedRobustTimeConstSmTimeCurrTrenddBperSecond = 11\n"
          "SigenhNoiseestAdvancedRobustNoiseIncFastdBPerSecond = 35\n"
          "SigenhNoiseestAdvancedRobustNoiseIncSlowSpeechdBPerSecond = 1.5\n"
          "SigenhNoiseestAdvancedRobustNoiseIncSlowNoisedBPerSecond = 5.5\n"
          "SigenhNoiseestAdvancedRobustNoiseDecSlowdBPerSecond = 18\n"
          "SigenhNoiseestAdvancedRobustNoiseIncTrendUpdBPerSecond = 14\n"
          "SigenhNoiseestAdvancedRobustNoiseDecTrendDowndBPerSecond = 19\n"
          "SigenhNoiseestAdvancedRobustThreshTrendUp = 0.7\n"
          "SigenhNoiseestAdvancedRobustThreshTrendDown = -0.7\n"
          "SigenhNoiseestAdvancedRobustThreshWeightMin = 0.15\n"
          "SigenhNoiseestAdvancedRobustSNRThreshIndB = 9\n"
          "SigenhNoiseestAdvancedRobustEstimateToInstRatioIndB = 9.5\n"
          "SigenhNoiseestAdvancedRobustCounterMaxInSeconds = 5\n"
          "SigenhNoiseestAdvancedRobustInitTimeInSeconds = 0.05\n"
          "SigenhNoiseestAdvancedRobustCounterInit = 0.25\n"
          "SigenhNoiseestAdvancedRobustDefaultInitValue = -4\n"
          "ActiveSigenhCombPost = false\n";
    // Seat layout: (0,0) SNR combination with a reference array and two
    // microphone-use tables, (0,1) fixed beamformer with two microphones,
    // (1,0) GSC with fixed blocking matrix and no postfilter, (1,1) GSC with
    // adaptive blocking matrix and a basic step size of 0.004.
    const int kM[2][2] = {{3, 2}, {3, 3}};
    // Indexed [row][position] like kM, giving each of the four combiner types to one seat: 0 is
    // the SNR combination, 1 the fixed beamformer, 2 and 3 the GSC with fixed and with adaptive
    // blocking matrix.
    const int kType[2][2] = {{0, 1}, {2, 3}};
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
        {
            const std::string seat = "Row" + std::to_string(r) + "Pos" + std::to_string(p);
            // The same seat appears under three key prefixes. For row 1, position 0, E is
            // "EnabledSigenhCombpfRow1Pos0", S is "SigenhCombpfRow1Pos0" and C is
            // "CombpfRow1Pos0".
            const std::string E = "EnabledSigenhCombpf" + seat, S = "SigenhCombpf" + seat, C = "Combpf" + seat;
            const bool b00 = r == 0 && p == 0, b01 = r == 0 && p == 1, b10 = r == 1 && p == 0;
            // Numbers the seats row by row: (0,0) is 0, (0,1) is 1, (1,0) is 2 and (1,1) is 3.
            const double n = 2 * r + p;
            // Gives each seat its own value as base + step * n, so v(4.5, 0.25) yields 4.5, 4.75,
            // 5.0 and 5.25 over the four seats. A step of 0 would make them equal and hide a
            // mix-up between seats. std::to_string prints six decimals, so finer steps would be
            // lost.
            auto v = [n](double base, double step) { return std::to_string(base + step * n); };
            // SigSel is on for (0,0) and (1,1), HeadOriEstSigSel for (0,1) only, and (1,0) has
            // neither. The input maps below are written for exactly the seats whose selection is
            // on, so the two places have to change together.
            os << E << "Instatdet = false\n"
               << E << "Loc = " << (b00 ? "true" : "false") << "\n"
               << E << "HeadOriEst = false\n"
               << E << "SigSel = " << (b01 || b10 ? "false" : "true") << "\n"
               << E << "HeadOriEstSigSel = " << (b01 ? "true" : "false") << "\n"
               << E << "Post = " << (b10 ? "false" : "true") << "\n"
               << S << "MicPerTalker = " << kM[r][p] << "\n"
               << S << "NumRefArray = " << (b00 ? 1 : 0) << "\n";
            // The maps have one entry per output: three for the main microphones, as in kM[0][0],
            // and two for the reference array, as in MicPerRefArray0. Input 12 is the highest
            // index used in the fixture and still fits the 14 microphones of the default layout.
            if (b00)
                os << S << "MicPerRefArray0 = 2\n"
                   << C << "SigselMainOut0InMap = 5\n"
                   << C << "SigselMainOut1InMap = 6\n"
                   << C << "SigselMainOut2InMap = 7\n"
                   << C << "SigselRefArray0Out0InMap = 3\n"
                   << C << "SigselRefArray0Out1InMap = 12\n"
                   << "ActiveSigenhCombpf" << seat << "SigSel = false\n";
            if (b01)
                os << C << "HeadOriEstSigselMainOut0InMap = 4\n"
                   << C << "HeadOriEstSigselMainOut1InMap = 2\n"
                   << "ActiveSigenhCombpf" << seat << "HeadOriEstSigSel = false\n";
            // The inputs are neither ascending nor equal to their output index, so a map that was
            // ignored or filled by counting up would not match.
            if (r == 1 && p == 1)
                os << C << "SigselMainOut0InMap = 1\n"
                   << C << "SigselMainOut1InMap = 0\n"
                   << C << "SigselMainOut2InMap = 3\n";
            os << "ActiveSigenhCombpf" << seat << "Miccomb = " << (b01 || b10 ? "false" : "true") << "\n"
               << C << "MiccombType = " << kType[r][p] << "\n";
            // Sub-modules: the SNR-based seat has no beamformer parts, the
            // fixed beamformer no GSC parts.
            const std::string EM = "EnabledCombpf" + seat + "Miccomb";
            if (b00)
                os << EM << "Delay = false\n"
                   << EM << "Fixedbf = false\n"
                   << EM << "Calib = false\n"
                   << EM << "Adaptc = false\n"
                   << EM << "Block = false\n"
                   << EM << "Interfc = false\n"
                   << EM << "Resinterfest = false\n";
            if (b01)
                os << EM << "Calib = false\n"
                   << EM << "Adaptc = false\n"
                   << EM << "Block = false\n"
                   << EM << "Interfc = false\n"
                   << EM << "Snrcomb = false\n";
            // With NumComb = 2 the seat has tables 0 and 1. Table 0 is left unwritten, while table
            // 1 loses microphones 0 and 2 and so keeps only microphone 1 of the three unwritten.
            if (b00)
                os << "CombpfMiccomb" << seat << "NumComb = 2\n"
                   << C << "MiccombMicsUsedArray1Mic0 = false\n"
                   << C << "MiccombMicsUsedArray1Mic2 = false\n";
            if (r == 1 && p == 1)
                os << C << "MiccombMicsUsedArray0Mic1 = false\n";
            const std::string M = C + "Miccomb";
            // Written for all four seats, even for sub-modules that were disabled above. The
            // scaled values differ per seat, while switches, methods and counts are mostly shared.
            // The two band weights need indices below SnrcombNumMelBands, here 2 and 5 out of 8.
            os << "Active" << M << "Snrcomb = false\n"
               << M << "SnrcombMethod = 0\n"
               << "Active" << M << "SnrcombBinReplacement = false\n"
               << M << "SnrcombStandardMicrophone = 1\n"
               << M << "SnrcombNumMelBands = 8\n"
               << M << "SnrcombActMinSNR = " << v(4.5, 0.25) << "\n"
               << M << "SnrcombActThresholdSNR = " << v(40, 2) << "\n"
               << M << "SnrcombQualityMinSNR = " << v(0.5, 0.25) << "\n"
               << M << "SnrcombQualityMaxSNR = " << v(25, 1) << "\n"
               << M << "SnrcombScoreSmoothing = " << v(2.5, 0.25) << "\n"
               << M << "SnrcombInstatPenalty = " << v(4, 0.5) << "\n"
               << M << "SnrcombHysteresisSNR = " << v(2.5, 0.25) << "\n"
               << M << "SnrcombWeightMelband2 = 0.5\n"
               << M << "SnrcombWeightMelband5 = 1.25\n"
               << "Active" << M << "SnrcombNoiseFeedbackSupp = false\n"
               << "Active" << M << "SnrcombNoiseSupp = false\n"
               << "Active" << M << "SnrcombFeedbSupp = false\n"
               << M << "SnrcombOverestNoiseindB = " << v(2.5, 0.25) << "\n"
               << M << "SnrcombOverestFeedbindB = " << v(2, 0.25) << "\n"
               << M << "SnrcombSpectralFloorindB = " << v(15, 0.5) << "\n"
               << "Active" << M << "DelayCorr = false\n"
               << M << "DelayCorrThreshold = " << v(0.1, 0.05) << "\n"
               << M << "FixedbfWeightType = 1\n"
               << M << "CalibSmoothFactor = " << v(500, 10) << "\n"
               << M << "CalibIncFactor = " << v(4.5, 0.25) << "\n"
               << M << "CalibDecFactor = " << v(6.25, 0.25) << "\n"
               << M << "CalibPowerOffset = " << v(0.05, 0.01) << "\n"
               << M << "CalibMaxFactor = " << v(2.5, 0.1) << "\n"
               << M << "CalibMinFactor = " << v(0.75, 0.05) << "\n"
               << M << "AdaptcControlThreshold = " << v(7, 0.5) << "\n"
               << M << "AdaptcControlThresholdSbb = " << v(9, 0.5) << "\n"
               << M << "AdaptcIncFactor = " << v(50, 1) << "\n"
               << M << "AdaptcDecFactor = " << v(55, 1) << "\n"
               << M << "AdaptcHighVadFreq = " << v(3500, 100) << "\n"
               << M << "AdaptcLowVadFreq = " << v(1200, 50) << "\n"
               << M << "AdaptcBlockAdaptTime = " << v(400, 10) << "\n"
               << M << "AdaptcInterfcAdaptTime = " << v(2500, 100) << "\n"
               << M << "BlockNumFrames = 4\n"
               << M << "BlockBasicStepsize = " << (r == 1 && p == 1 ? "0.004" : "0.2") << "\n"
               << M << "BlockFilterLimit = " << v(900, 10) << "\n"
               << M << "BlockAdaptStepsize = false\n"
               << M << "BlockMaxStepsize = " << v(0.6, 0.05) << "\n"
               << M << "InterfcLimitFilter = false\n"
               << M << "InterfcFilterLimit = " << v(9000, 100) << "\n"
               << M << "InterfcNumFrames = 3\n"
               << M << "InterfcStepsize = " << v(0.05, 0.01) << "\n";
            // Postfilter: every written value away from its default and
            // different per seat, so that a value written under another
            // seat's key shows.
            const std::string P = C + "Post";
            // Type 3 is selected exactly where the advanced robust estimator is enabled; (0,1)
            // disables it and uses type 0. Seat (1,0) gets these keys too although its postfilter
            // is disabled.
            os << "Active" << P << " = false\n"
               << "Enabled" << P << "NoiseestAdvancedRobust = " << (b01 ? "false" : "true") << "\n"
               << P << "NoiseestActiveType = " << (b01 ? 0 : 3) << "\n"
               << P << "NoiseestBasicSmoothingTimeCostantMagnitude = " << v(350, 10) << "\n"
               << P << "NoiseestBasicNoiseestIncrease = " << v(2.5, 0.25) << "\n"
               << P << "NoiseestBasicNoiseestDecrease = " << v(8, 0.5) << "\n";
            // Key suffix, value for seat 0 and increment per seat. CounterMaxInSeconds, for
            // example, becomes 5, 5.25, 5.5 and 5.75. The negative step of ThreshTrendDown moves
            // it away from zero, from -0.6 to -0.75, mirroring the rise of ThreshTrendUp from 0.7
            // to 0.85.
            const struct
            {
                const char* pcKey;
                double base, step;
            } kRobust[] = {{"TimeConstSmMagdBperSecond", 150, 5},
                           {"TimeConstSmFreqCurrTrenddBperSecond", 250, 5},
                           {"TimeConstSmTimeCurrTrenddBperSecond", 12, 1},
                           {"NoiseIncFastdBPerSecond", 12.5, 1},
                           {"NoiseIncSlowSpeechdBPerSecond", 1.5, 0.25},
                           {"NoiseIncSlowNoisedBPerSecond", 7, 0.5},
                           {"NoiseDecSlowdBPerSecond", 22, 1},
                           {"NoiseIncTrendUpdBPerSecond", 16, 1},
                           {"NoiseDecTrendDowndBPerSecond", 24, 1},
                           {"ThreshTrendUp", 0.7, 0.05},
                           {"ThreshTrendDown", -0.6, -0.05},
                           {"ThreshWeightMin", 0.2, 0.05},
                           {"EstimateToInstRatioIndB", 8, 0.5},
                           {"SNRThreshIndB", 11, 0.5},
                           {"CounterMaxInSeconds", 5, 0.25},
                           {"InitTimeInSeconds", 0.25, 0.05},
                           {"CounterInit", 0.5, 0.25}};
            for (const auto& k : kRobust)
                os << P << "NoiseestAdvancedRobust" << k.pcKey << " = " << v(k.base, k.step) << "\n";
            os << "Active" << P << "Noisered = false\n"
               << "Active" << P << "NoiseredStatNoiseSupp = false\n"
               << "Active" << P << "NoiseredInstatNoiseSupp = false\n"
               << "Active" << P << "NoiseredEchoSupp = false\n"
               << "Active" << P << "NoiseredFeedbackSupp = false\n"
               << "Active" << P << "NoiseredResInterfSupp = true\n"
               << "Active" << P << "NoiseredComfortnoise = false\n"
               << P << "NoiseredSpectralFloorIndB = " << v(12, 0.5) << "\n";
            // Neighbouring k are 1 apart and the seats add at most 0.75, so no value occurs twice
            // within a table family: Snrcomb runs from 3.5 to 8.25 and Beam from -11.5 down to
            // -16.25. A swapped index or seat therefore changes the value.
            for (int k = 1; k <= 5; ++k)
                os << P << "NoiseredOverestNoise" << k << "IndBSnrcomb = " << v(2.5 + k, 0.25) << "\n"
                   << P << "NoiseredOverestNoise" << k << "IndBBeam = " << v(-10.5 - k, -0.25) << "\n";
        }
    // Only two seats get talker map entries. The four bands overlap in places, such as 372 to 500
    // Hz. In the default layout the bins are 16000 / 256 = 62.5 Hz apart, so 100 Hz (1.6 bins) and
    // 372 Hz (5.95 bins) fall between two bins, while 8000 Hz is bin 128, the last of K = 129.
    os << "ActiveTalkerSigSel = false\n"
          "SigenhTalkerSigSelRow0Pos0InMapSignal = 0\n"
          "SigenhTalkerSigSelRow0Pos0InMapChannel = 1\n"
          "SigenhTalkerSigSelRow1Pos1InMapSignal = -1\n"
          "ActiveSigenhVAD = false\n"
          "VADNumAccumulationBands = 4\n"
          "VADCutoffFrequencyLow0 = 100\n"
          "VADCutoffFrequencyHigh0 = 500\n"
          "VADCutoffFrequencyLow1 = 372\n"
          "VADCutoffFrequencyHigh1 = 1500\n"
          "VADCutoffFrequencyLow2 = 1500\n"
          "VADCutoffFrequencyHigh2 = 4000\n"
          "VADCutoffFrequencyLow3 = 3000\n"
          "VADCutoffFrequencyHigh3 = 8000\n"
          "VADSmoothingTimeCostantMagnitude = 250\n"
          "VADNoiseEstIncrease = 4\n"
          "VADNoiseEstDecrease = 12.5\n"
          "VADMinimumSNR = 10.5\n"
          "VADMinimumSIR = 5.5\n"
          "VADNoiseMaxNormalization = 4.5\n"
          "VADThresholdPercent = 40\n";
    return os.str();
}

// Edits the base text first and appends the new keys afterwards. This order is needed: the
// appended lines that set a seat's Loc, Instatdet and HeadOriEst to not active contain the same
// search strings and would otherwise be turned to true as well.
std::string sigenhModulesFixtureIni()
{
    std::string text = sigenhFixtureIni();
    // The search resumes behind the inserted text, so a replacement is never scanned again. A
    // search string that does not occur changes nothing and raises no error, so the strings here
    // must match the spacing written by sigenhFixtureIni. An empty search string is not allowed
    // for.
    auto replaceAll = [&text](const std::string& from, const std::string& to) {
        for (size_t i = text.find(from); i != std::string::npos; i = text.find(from, i + to.size()))
            text.replace(i, from.size(), to);
    };
    replaceAll("EnabledSigenhLocAdv = false", "EnabledSigenhLocAdv = true");
    replaceAll("Instatdet = false", "Instatdet = true");
    // Hits three seats, since (0,0) already has its localisation enabled. "LocAdv = false" does
    // not match, because the search string needs the blank right after "Loc".
    replaceAll("Loc = false", "Loc = true");
    // Leaves the HeadOriEstSigSel keys alone, as their name goes on after "HeadOriEst".
    replaceAll("HeadOriEst = false", "HeadOriEst = true");
    std::ostringstream os;
    os << text;
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
        {
            const std::string seat = "Row" + std::to_string(r) + "Pos" + std::to_string(p);
            const std::string I = "Combpf" + seat + "Instatdet", L = "Combpf" + seat + "Loc";
            // An int here, unlike in the base text, so that counts such as 9 + n are printed
            // without decimals. The lambda still converts it for the fractional values.
            const int n = 2 * r + p;
            auto v = [n](double base, double step) { return std::to_string(base + step * n); };
            // The steps keep related limits in order for every seat: the score threshold runs from
            // 70 to 73 between lower limits of 5 to 8 and upper limits of 90 to 96, and the
            // subband bounds narrow from 2..60 to 5..57. The switches vary by seat as well;
            // UseDirectionCheck, for instance, is true for (0,0) and (1,1) only.
            os << I << "NumMelBands = " << 9 + n << "\n"
               << I << "ActiveWindNoiseEst = " << (n % 2 == 0 ? "false" : "true") << "\n"
               << I << "WindEstPsdSmoothConst = " << v(80, 5) << "\n"
               << I << "WindEstPsdNormSpeechThreshold = " << v(0.4, 0.05) << "\n"
               << I << "WindEstDetectRangeLowHz = " << v(50, 10) << "\n"
               << I << "WindEstDetectRangeHighHz = " << v(500, 20) << "\n"
               << I << "WindEstDetectThreshold = " << v(0.3, 0.01) << "\n"
               << I << "WindEstWeight = " << v(0.8, 0.02) << "\n"
               << I << "WindEstDetectThresholdSbb = " << v(0.6, 0.05) << "\n"
               << I << "SmoothingTimeConstant = " << v(250, 10) << "\n"
               << I << "ActiveOffsetCorr = " << (n == 1 ? "false" : "true") << "\n"
               << I << "OffsetVadMinSNR = " << v(8.5, 0.5) << "\n"
               << I << "OffsetVadMinSFR = " << v(7.5, 0.25) << "\n"
               << I << "OffsetVadActThreshold = " << v(40, 5) << "\n"
               << I << "OffsetCorrChange = " << v(0.75, 0.25) << "\n"
               << I << "OffsetCorrMaxCorr = " << v(5, 0.5) << "\n"
               << I << "ThresholdDiff = " << v(12, 1) << "\n"
               << I << "ComfortNoiseThreshold = " << v(8, -1) << "\n"
               << I << "ComfortNoiseExtensionInHz = " << 500 + 70 * n << "\n"
               << I << "Threshold = " << v(14, 0.5) << "\n"
               << I << "ScoreLowerLimit = " << v(5, 1) << "\n"
               << I << "ScoreUpperLimit = " << v(90, 2) << "\n"
               << I << "ScoreThreshold = " << v(70, 1) << "\n"
               << I << "ScoreIncrement = " << v(60, 5) << "\n"
               << I << "ScoreDecrement = " << v(4, 0.5) << "\n"
               << L << "GccFftOrder = " << (n == 2 ? 128 : 256) << "\n"
               << L << "WeightType = " << (n % 2) << "\n"
               << L << "CpsdSmoothdBSec = " << v(22.5, 2.5) << "\n"
               << L << "MaxDelayMs = " << v(0.5, 0.05) << "\n"
               << L << "UseVad = " << (n == 3 ? "false" : "true") << "\n"
               << L << "UseDirectionCheck = " << (n == 0 || n == 3 ? "true" : "false") << "\n"
               << L << "MicDistance = " << v(0.08, 0.01) << "\n"
               << L << "DesiredBeamDirection = " << v(30, 15) << "\n"
               << L << "MaxOpeningAngle = " << v(90, 10) << "\n"
               << L << "LowerProcSbbBound = " << 2 + n << "\n"
               << L << "UpperProcSbbBound = " << 60 - n << "\n"
               << "CombpfRow" << r << "Pos" << p << "HeadOriEstNumMelBands = " << 11 + n << "\n";
        }
    // One module is set inactive in each of three different seats, so an active flag written under
    // the wrong seat or module shows up. The modules stay enabled and thus exist. Of the indexed
    // arrays only single entries are given.
    os << "CombpfRow0Pos0LocMic0Mic2Map = 0\n"
          "ActiveSigenhCombpfRow1Pos1Loc = false\n"
          "ActiveSigenhCombpfRow0Pos1Instatdet = false\n"
          "ActiveSigenhCombpfRow1Pos0HeadOriEst = false\n"
          "LocadvLocSoundVelocity = 340\n"
          "LocadvCpsdSmoothConstantdBSec = 400\n"
          "LocadvGccWeightType = 1\n"
          "LocadvCrossMixtureWeightFactor = 0.3\n"
          "LocadvReliabilityTest1PeakIndexLimit = 2\n"
          "LocadvReliabilityTest1ThresholdFactor = 60\n"
          "LocadvReliabilityTest2SmoothConstantdBSec = 450\n"
          "LocadvReliabilityTest2Threshold = 0.85\n"
          "LocadvLocMaximumSpatialIterationStep = 0.02\n"
          "LocadvLocMaximumIterations = 12\n"
          "LocadvLocDelayLockCounterValue = 3\n"
          "LocadvLocPositionSmoothEnabled = false\n"
          "LocadvLocPositionSmoothConstantdBPerSecond = 200\n"
          "LocadvLocMaximumPositionVariance = 0.05\n"
          "Locadv0PositionMicrophone1 = 0.06\n"
          "Locadv1InitialPositionArray0 = 0.3\n"
          "Locadv0LimitArray1 = 0.9\n";
    return os.str();
}

// Returning true means that no picture failed, not that one was written: it is also the result
// without a review folder or for a tab widget with no pages. With pages, the last one stays
// current afterwards.
bool archiveReviewPictures(QWidget* pWidget, QTabWidget* pPages, const QString& qPrefix)
{
    if (reviewPicture(qPrefix).isEmpty())
        return true;
    pWidget->resize(1400, 900);
    pWidget->show();
    // Waits until the window is really on screen, so that the layout for the new size has been
    // applied before the first grab.
    if (!QTest::qWaitForWindowExposed(pWidget))
        return false;
    bool bSaved = true;
    if (pPages == nullptr)
        bSaved = pWidget->grab().save(reviewPicture(qPrefix + ".png"));
    else
        for (int i = 0; i < pPages->count(); ++i)
        {
            pPages->setCurrentIndex(i);
            // Each run of characters outside a-z and 0-9 becomes one underscore: "Noise
            // estimation" turns into "noise_estimation". Different titles can end up the same, and
            // the index in the file name keeps them apart.
            const QString title = pPages->tabText(i).toLower().replace(QRegExp("[^a-z0-9]+"), "_");
            // The save stands left of && so that it runs for each page. With bSaved first, one
            // failure would short-circuit the expression and skip the remaining pictures.
            bSaved = pWidget->grab().save(reviewPicture(qPrefix + "_" + QString::number(i) + "_" + title + ".png")) &&
                     bSaved;
        }
    pWidget->hide();
    return bSaved;
}
