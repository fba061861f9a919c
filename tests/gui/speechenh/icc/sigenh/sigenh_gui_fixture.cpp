#include "sigenh_gui_fixture.h"

#include <sstream>

#include "core/runtime/config.h"
#include "core/runtime/resman.h"
#include "plotter/plotter_category.h"

void SigenhGuiTest::SetUp()
{
    ASSERT_EQ(getPlotterCategoryRoot(), nullptr);
    TovixAlgCoreResmanSetDefaults();
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    ASSERT_NE(psRootProfiler, nullptr);
    ASSERT_TRUE(m_dir.isValid());
    folder = m_dir.path().toStdString() + "/";
    m_config.reset(new ScopedConfigPath(folder));
}

void SigenhGuiTest::TearDown()
{
    delete getPlotterCategoryRoot();
    for (tTovixAlgCoreSpeechenhIccSigenh* ps : m_tops)
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhFree(ps), 0);
    m_config.reset();
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

tTovixAlgCoreSpeechenhIccSigenh* SigenhGuiTest::makeTop(const std::string& text, const SigenhLayout& layout)
{
    // The top borrows the seat and listener counts until it is freed.
    m_layouts.emplace_back(new SigenhLayout(layout));
    SigenhLayout& l = *m_layouts.back();
    m_listeners.emplace_back(new std::vector<int>(l.seats.size(), 1));
    // An empty text stands for no list at all.
    tTovixAlgCoreConfig* psConfig = nullptr;
    if (!text.empty())
    {
        writeFileBytes(folder + "speechenh_icc.ini", text);
        psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        EXPECT_NE(psConfig, nullptr);
    }
    tTovixAlgCoreSpeechenhIccSigenh* ps = TovixAlgCoreSpeechenhIccSigenhInit(
        psRoot, psRootProfiler, psConfig, l.R, l.fs, l.N, l.K, l.mics, static_cast<int>(l.seats.size()), l.external,
        l.seats.data(), m_listeners.back()->data(), nullptr);
    TovixAlgCoreConfigFree(psConfig);
    if (ps != nullptr)
        m_tops.push_back(ps);
    return ps;
}

TovixPlotterCategory* SigenhGuiTest::plotParent()
{
    return new TovixPlotterCategory(QStringLiteral("ICC"), nullptr, true, nullptr);
}

std::string sigenhFixtureIni()
{
    std::ostringstream os;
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
          "SigenhNoiseestAdvancedRobustThreshTrendUp = 0.7\n"
          "SigenhNoiseestAdvancedRobustCounterMaxInSeconds = 5\n"
          "ActiveSigenhCombPost = false\n";
    // Seat layout: (0,0) SNR combination with a reference array and two
    // microphone-use tables, (0,1) fixed beamformer with two microphones,
    // (1,0) GSC with fixed blocking matrix and no postfilter, (1,1) GSC with
    // adaptive blocking matrix and a basic step size of 0.004.
    const int kM[2][2] = {{3, 2}, {3, 3}};
    const int kType[2][2] = {{0, 1}, {2, 3}};
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
        {
            const std::string seat = "Row" + std::to_string(r) + "Pos" + std::to_string(p);
            const std::string E = "EnabledSigenhCombpf" + seat, S = "SigenhCombpf" + seat, C = "Combpf" + seat;
            const bool b00 = r == 0 && p == 0, b01 = r == 0 && p == 1, b10 = r == 1 && p == 0;
            os << E << "Instatdet = false\n"
               << E << "Loc = " << (b00 ? "true" : "false") << "\n"
               << E << "HeadOriEst = false\n"
               << E << "SigSel = " << (b01 || b10 ? "false" : "true") << "\n"
               << E << "HeadOriEstSigSel = " << (b01 ? "true" : "false") << "\n"
               << E << "Post = " << (b10 ? "false" : "true") << "\n"
               << S << "MicPerTalker = " << kM[r][p] << "\n"
               << S << "NumRefArray = " << (b00 ? 1 : 0) << "\n";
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
            if (r == 1 && p == 1)
                os << C << "SigselMainOut0InMap = 1\n" << C << "SigselMainOut1InMap = 0\n" << C << "SigselMainOut2InMap = 3\n";
            os << "ActiveSigenhCombpf" << seat << "Miccomb = " << (b01 ? "false" : "true") << "\n"
               << C << "MiccombType = " << kType[r][p] << "\n";
            // Sub-modules: the SNR-based seat has no beamformer parts, the
            // fixed beamformer no GSC parts.
            const std::string EM = "EnabledCombpf" + seat + "Miccomb";
            if (b00)
                os << EM << "Delay = false\n" << EM << "Fixedbf = false\n" << EM << "Calib = false\n"
                   << EM << "Adaptc = false\n" << EM << "Block = false\n" << EM << "Interfc = false\n"
                   << EM << "Resinterfest = false\n";
            if (b01)
                os << EM << "Calib = false\n" << EM << "Adaptc = false\n" << EM << "Block = false\n"
                   << EM << "Interfc = false\n" << EM << "Snrcomb = false\n";
            if (b00)
                os << "CombpfMiccomb" << seat << "NumComb = 2\n"
                   << C << "MiccombMicsUsedArray1Mic0 = false\n"
                   << C << "MiccombMicsUsedArray1Mic2 = false\n";
            if (r == 1 && p == 1)
                os << C << "MiccombMicsUsedArray0Mic1 = false\n";
            const std::string M = C + "Miccomb";
            os << "Active" << M << "Snrcomb = false\n"
               << M << "SnrcombMethod = 0\n"
               << "Active" << M << "SnrcombBinReplacement = false\n"
               << M << "SnrcombStandardMicrophone = 1\n"
               << M << "SnrcombNumMelBands = 8\n"
               << M << "SnrcombActMinSNR = 4.5\n"
               << M << "SnrcombActThresholdSNR = 40\n"
               << M << "SnrcombQualityMinSNR = 0.5\n"
               << M << "SnrcombQualityMaxSNR = 25\n"
               << M << "SnrcombScoreSmoothing = 2.5\n"
               << M << "SnrcombInstatPenalty = 4\n"
               << M << "SnrcombHysteresisSNR = 2.5\n"
               << M << "SnrcombWeightMelband2 = 0.5\n"
               << M << "SnrcombWeightMelband5 = 1.25\n"
               << "Active" << M << "SnrcombNoiseFeedbackSupp = false\n"
               << "Active" << M << "SnrcombNoiseSupp = false\n"
               << "Active" << M << "SnrcombFeedbSupp = false\n"
               << M << "SnrcombOverestNoiseindB = 1.5\n"
               << M << "SnrcombOverestFeedbindB = 2\n"
               << M << "SnrcombSpectralFloorindB = 15\n"
               << "Active" << M << "DelayCorr = false\n"
               << M << "DelayCorrThreshold = 0.25\n"
               << M << "FixedbfWeightType = 1\n"
               << M << "CalibSmoothFactor = 500\n"
               << M << "CalibIncFactor = 4.5\n"
               << M << "CalibDecFactor = 6.25\n"
               << M << "CalibPowerOffset = 0.05\n"
               << M << "CalibMaxFactor = 2.5\n"
               << M << "CalibMinFactor = 0.75\n"
               << M << "AdaptcControlThreshold = 7\n"
               << M << "AdaptcControlThresholdSbb = 9\n"
               << M << "AdaptcIncFactor = 50\n"
               << M << "AdaptcDecFactor = 55\n"
               << M << "AdaptcHighVadFreq = 3500\n"
               << M << "AdaptcLowVadFreq = 1200\n"
               << M << "AdaptcBlockAdaptTime = 400\n"
               << M << "AdaptcInterfcAdaptTime = 2500\n"
               << M << "BlockNumFrames = 4\n"
               << M << "BlockBasicStepsize = " << (r == 1 && p == 1 ? "0.004" : "0.2") << "\n"
               << M << "BlockFilterLimit = 900\n"
               << M << "BlockAdaptStepsize = false\n"
               << M << "BlockMaxStepsize = 0.6\n"
               << M << "InterfcLimitFilter = false\n"
               << M << "InterfcFilterLimit = 9000\n"
               << M << "InterfcNumFrames = 3\n"
               << M << "InterfcStepsize = 0.05\n";
            // Postfilter.
            const std::string P = C + "Post";
            os << "Active" << P << " = false\n"
               << "Enabled" << P << "NoiseestAdvancedRobust = " << (b01 ? "false" : "true") << "\n"
               << P << "NoiseestActiveType = " << (b01 ? 0 : 3) << "\n"
               << P << "NoiseestBasicSmoothingTimeCostantMagnitude = 350\n"
               << P << "NoiseestBasicNoiseestIncrease = 2.5\n"
               << P << "NoiseestBasicNoiseestDecrease = 8\n"
               << P << "NoiseestAdvancedRobustTimeConstSmMagdBperSecond = 150\n"
               << P << "NoiseestAdvancedRobustNoiseIncFastdBPerSecond = 12.5\n"
               << P << "NoiseestAdvancedRobustThreshTrendDown = -0.6\n"
               << P << "NoiseestAdvancedRobustThreshWeightMin = 0.2\n"
               << P << "NoiseestAdvancedRobustInitTimeInSeconds = 0.25\n"
               << P << "NoiseestAdvancedRobustCounterInit = 0.5\n"
               << "Active" << P << "Noisered = false\n"
               << "Active" << P << "NoiseredStatNoiseSupp = false\n"
               << "Active" << P << "NoiseredInstatNoiseSupp = false\n"
               << "Active" << P << "NoiseredEchoSupp = false\n"
               << "Active" << P << "NoiseredFeedbackSupp = false\n"
               << "Active" << P << "NoiseredResInterfSupp = true\n"
               << "Active" << P << "NoiseredComfortnoise = false\n"
               << P << "NoiseredSpectralFloorIndB = 12\n"
               << P << "NoiseredOverestNoise2IndBSnrcomb = -3.5\n"
               << P << "NoiseredOverestNoise5IndBSnrcomb = 1\n"
               << P << "NoiseredOverestNoise1IndBBeam = 2\n"
               << P << "NoiseredOverestNoise3IndBBeam = -15\n";
        }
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
