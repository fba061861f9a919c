/*
 * Drives the settings tab and the INI writer of the advanced robust noise estimator against a real
 * module instance, and compares the module's fields with what was typed or written. The first test
 * goes from spin box to module and on to a second tab, the second from module fields through text
 * into a second module, and the third types while another thread processes frames. Expected
 * per-frame factors are recomputed here from rates in dB per second, so they depend on the
 * sampling rate and frame step passed to the init.
 */
#include "gui/common/noiseest_advanced_robust.h"

#include <QDoubleSpinBox>
#include <QGroupBox>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "core/common/noiseest_advanced_robust.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"
#include "noiseest_gui_fixture.h"
#include "plotter/plotter_category.h"

namespace gui_common_noiseest_advanced_robust_test {

namespace
{
// 689.0625 frames per second. The init calls below pass the same 44100 and 64; changing them
// without this constant makes the expected factors wrong.
const double kFramesPerSecond = 44100.0 / 64.0;
}

class NoiseestAdvancedRobustTabTest : public NoiseestGuiTest
{
protected:
    // Builds a one-channel module with 257 bins. The caller owns the result and frees it at the
    // end of its test, before TearDown closes the root context.
    tTovixAlgCoreCommonNoiseestAdvancedRobust* create(const QString& qConfig)
    {
        // Empty text gives a null configuration here, and the module then starts with its default
        // values, which the first test relies on.
        tTovixAlgCoreConfig* psConfig = configFromText(qConfig);
        tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = TovixAlgCoreCommonNoiseestAdvancedRobustInit(
            psRoot, nullptr, psConfig, "UwcNoiseestAdvancedRobust", 44100.0f, 257, 64, 1);
        // The configuration is released before the module is handed out, so a test can only see
        // what the init took from it.
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Four boxes side by side; the default values shown; entering 15 dB/s in
// "Trend increment" stores about 1.002509 per frame (a rise), and a tab
// built again shows 15.00.
TEST_F(NoiseestAdvancedRobustTabTest, ShowsAndStoresTheValues)
{
    tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = create(QString());
    ASSERT_NE(ps, nullptr);
    {
        // The inner scope destroys this tab before a second one is built, so the values shown
        // later can only come from the module.
        TabAlgoStructureTovixCommonNoiseestAdvancedRobust tab(ps, nullptr, nullptr);
        EXPECT_EQ(tab.getGroupBoxSmoothingConst()->title(), QStringLiteral("Smoothing constants"));
        EXPECT_EQ(tab.getGroupBoxTimeConst()->title(), QStringLiteral("Time constants"));
        EXPECT_EQ(tab.getGroupBoxThresholds()->title(), QStringLiteral("Thresholds"));
        EXPECT_EQ(tab.getGroupBoxWeighting()->title(), QStringLiteral("Weighted combination"));
        // The tab is sized and shown before positions are read, because a layout places its
        // children when the widget is shown.
        tab.resize(1400, 500);
        tab.show();
        // The boxes may have different parents, so their origins are mapped into the tab's own
        // coordinates to make the x values comparable.
        const int x0 = tab.getGroupBoxSmoothingConst()->mapTo(&tab, QPoint(0, 0)).x();
        const int x1 = tab.getGroupBoxTimeConst()->mapTo(&tab, QPoint(0, 0)).x();
        const int x2 = tab.getGroupBoxThresholds()->mapTo(&tab, QPoint(0, 0)).x();
        const int x3 = tab.getGroupBoxWeighting()->mapTo(&tab, QPoint(0, 0)).x();
        EXPECT_TRUE(x0 < x1 && x1 < x2 && x2 < x3) << x0 << " " << x1 << " " << x2 << " " << x3;
        struct Shown
        {
            const char* pcName;
            const char* pcText;
        };
        const Shown shown[] = {
            {"spinBoxMagSmoothing", "300.00"},      {"spinBoxTrendSmoothingTime", "10.00"},
            {"spinBoxTrendSmoothingFreq", "300.00"}, {"spinBoxNoiseIncFast", "40.00"},
            {"spinBoxSpeechIncSlow", "1.00"},       {"spinBoxNoiseIncSlow", "6.00"},
            {"spinBoxNoiseDecSlow", "20.00"},       {"spinBoxTrendUpInc", "15.00"},
            {"spinBoxTrendDownDec", "20.00"},       {"spinBoxSNRThreshold", "10.00"},
            {"spinBoxThresholdIncFast", "6.00"},    {"spinBoxThresholdTrendUp", "0.80"},
            {"spinBoxThresholdTrendDown", "-0.80"}, {"spinBoxWeightingTreshold", "0.10"},
            {"spinBoxWeightingDetectionMultiplier", "10.00"}};
        // Comparing the text instead of the value also pins the two decimals. The null check here
        // covers the boxes that are looked up again below without one.
        for (const Shown& s : shown)
        {
            QDoubleSpinBox* pSpin = tab.findChild<QDoubleSpinBox*>(QString::fromLatin1(s.pcName));
            ASSERT_NE(pSpin, nullptr) << s.pcName;
            EXPECT_EQ(pSpin->text(), QString::fromLatin1(s.pcText)) << s.pcName;
        }
        QDoubleSpinBox* pTrendUp = tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxTrendUpInc"));
        // The box already shows 15.00. Going through 20 makes the last entry a real change, and a
        // tab that stored only the first entry would be left at 20.
        typeValue(pTrendUp, QStringLiteral("20"));
        typeValue(pTrendUp, QStringLiteral("15"));
        // The typed numbers in this test have exact float representations, so the stored rates are
        // compared for equality; the derived factors need a tolerance.
        EXPECT_EQ(ps->fNoiseIncTrendUpdBPerSecond, 15.0f);
        EXPECT_NEAR(ps->fNoiseIncTrendUpFactor, 1.002509, 5e-7);
        // The rate is an amplitude rate, 20 dB per factor of ten: 15 / 20 / 689.0625 = 0.0010884,
        // and 10 to that power is 1.002509. Applied on 689.0625 frames, it gives 15 dB again.
        EXPECT_NEAR(ps->fNoiseIncTrendUpFactor, std::pow(10.0, 15.0 / 20.0 / kFramesPerSecond), 1e-7);
        typeValue(tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxTrendDownDec")), QStringLiteral("8"));
        EXPECT_EQ(ps->fNoiseDecTrendDowndBPerSecond, 8.0f);
        // The decrement is typed as a positive rate and negated in the exponent, so the factor is
        // below 1: 8 dB/s gives about 0.998664 per frame.
        EXPECT_NEAR(ps->fNoiseDecTrendDownFactor, std::pow(10.0, -8.0 / 20.0 / kFramesPerSecond), 1e-7);
        typeValue(tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxSNRThreshold")), QStringLiteral("12"));
        EXPECT_EQ(ps->fSNRThreshIndB, 12.0f);
        // A threshold has no time in it, so the frame rate plays no part: 12 dB is 10^(12/20),
        // about 3.981.
        EXPECT_NEAR(ps->fSNRThresh, std::pow(10.0, 0.6), 1e-6);
        typeValue(tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxWeightingDetectionMultiplier")),
                  QStringLiteral("6"));
        EXPECT_EQ(ps->fEstimateToInstRatioIndB, 6.0f);
        EXPECT_NEAR(ps->fEstimateToInstRatio, std::pow(10.0, 0.3), 1e-6);
        typeValue(tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxThresholdTrendDown")), QStringLiteral("-1.5"));
        EXPECT_EQ(ps->fThreshTrendDown, -1.5f);
        typeValue(tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxSpeechIncSlow")), QStringLiteral("2"));
        EXPECT_EQ(ps->fNoiseIncSlowSpeechdBPerSecond, 2.0f);
        // The slow increments for speech and for noise are separate fields; typing the first must
        // leave the second at its default of 6.
        EXPECT_EQ(ps->fNoiseIncSlowNoisedBPerSecond, 6.0f);
        typeValue(tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxTrendSmoothingFreq")), QStringLiteral("100"));
        EXPECT_EQ(ps->fTimeConstSmFreqCurrTrenddBperSecond, 100.0f);
        // Smoothing factors are one minus the per-frame decay. For 100 dB/s the decay is about
        // 0.98343, which leaves about 0.01657 as the factor.
        EXPECT_NEAR(ps->fSmoothFreqTrendFactor, 1.0 - std::pow(10.0, -100.0 / 20.0 / kFramesPerSecond), 1e-7);
        tab.setGroupBoxesVisible(false);
        EXPECT_FALSE(tab.getGroupBoxWeighting()->isVisible());
    }
    TabAlgoStructureTovixCommonNoiseestAdvancedRobust again(ps, nullptr, nullptr);
    EXPECT_EQ(again.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxTrendUpInc"))->text(), QStringLiteral("15.00"));
    EXPECT_EQ(again.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxTrendDownDec"))->text(), QStringLiteral("8.00"));
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps), 0);
}

// Every declared parameter (regions too) written by the section writer and
// read back by the module's init; the values keep their digits (0.046 s
// stays 0.046, a weight threshold of 0.001 stays), and "CounterInit" is the
// configured start of the elapsed time, not how long the module has run.
TEST_F(NoiseestAdvancedRobustTabTest, WriterRoundTrip)
{
    // The module is created with two regions, so that the tables and the written section have
    // region parameters to cover.
    tTovixAlgCoreCommonNoiseestAdvancedRobust* psWriter =
        create(QStringLiteral("UwcNoiseestAdvancedRobustNumOfRegions = 2\r\n"));
    ASSERT_NE(psWriter, nullptr);
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonNoiseestAdvancedRobustGetType();
    // Filling and comparing both walk all tables of the module type, so a parameter added to one
    // of them is covered without a change here.
    for (int t = 0; t < psType->iNumTables; ++t)
        setParamTestValues(psType->ppsTables[t], psWriter, 44100.0f, 64);
    TovixAlgstructCommonNoiseestAdvancedRobust object(psWriter, nullptr);
    QString text = object.writeNoiseestAdvancedRobustIniSection(QString(), QStringLiteral("UwcNoiseestAdvancedRobust"),
                                                                QStringLiteral("   "));
    EXPECT_TRUE(text.startsWith(QStringLiteral("   Active UwcNoiseestAdvancedRobust = false\r\n\r\n"
                                               "   % --- Magnitude and trend smoothing in dB/s\r\n"
                                               "   UwcNoiseestAdvancedRobust TimeConstSmMagdBperSecond           = ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n\r\n   % --- Counter paramters in s\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("   UwcNoiseestAdvancedRobust NumOfRegions = 2\r\n")));
    tTovixAlgCoreConfig* psConfig = configFromText(iniFileHeader(QStringLiteral("test")) + text);
    // Checked before the init, because a module can also be built from a null configuration: a
    // failed load would otherwise show up only as a list of differing values.
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonNoiseestAdvancedRobust* psReader = TovixAlgCoreCommonNoiseestAdvancedRobustInit(
        psRoot, nullptr, psConfig, "UwcNoiseestAdvancedRobust", 44100.0f, 257, 64, 1);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    for (int t = 0; t < psType->iNumTables; ++t)
    {
        const QStringList differences = paramDifferences(psType->ppsTables[t], psWriter, psReader, 44100.0f, 64);
        EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
    }
    EXPECT_EQ(psReader->bActive, psWriter->bActive);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(psReader), 0);

    // Literal values, and the running elapsed time stays out of the file.
    psWriter->fInitTimeInSeconds = 0.046f;
    psWriter->fThreshWeightMin = 0.001f;
    psWriter->fTimeConstSmMagdBperSecond = 1000.0f;
    psWriter->fCounterInitInSeconds = 0.0f;
    // Differs from the configured start of 0 on purpose: if the writer took the running time, the
    // CounterInit line would read 12.75.
    psWriter->fElapsedSeconds = 12.75f;
    // The mode "noactive" drops the Active line, so the text begins with the first comment line;
    // the empty prefix removes the indentation.
    text = object.writeNoiseestAdvancedRobustIniSection(QStringLiteral("noactive"),
                                                        QStringLiteral("UwcNoiseestAdvancedRobust"), QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("% --- Magnitude")));
    EXPECT_TRUE(text.contains(QStringLiteral("UwcNoiseestAdvancedRobust InitTimeInSeconds   = 0.046\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("UwcNoiseestAdvancedRobust ThreshWeightMin         = 0.001\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("UwcNoiseestAdvancedRobust CounterInit         = 0\r\n")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("UwcNoiseestAdvancedRobust TimeConstSmMagdBperSecond           = 1000\r\n")));
    psConfig = configFromText(text);
    psReader = TovixAlgCoreCommonNoiseestAdvancedRobustInit(psRoot, nullptr, psConfig, "UwcNoiseestAdvancedRobust",
                                                            44100.0f, 257, 64, 1);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    // Equality holds only if the written digits parse back to the same float, although 0.046 and
    // 0.001 have no exact binary form.
    EXPECT_EQ(psReader->fInitTimeInSeconds, 0.046f);
    EXPECT_EQ(psReader->fThreshWeightMin, 0.001f);
    EXPECT_EQ(psReader->fElapsedSeconds, 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(psReader), 0);

    // Without regions the section has none of their keys.
    tTovixAlgCoreCommonNoiseestAdvancedRobust* psPlain = create(QString());
    ASSERT_NE(psPlain, nullptr);
    TovixAlgstructCommonNoiseestAdvancedRobust plain(psPlain, nullptr);
    EXPECT_FALSE(plain.writeNoiseestAdvancedRobustIniSection(QString(), QStringLiteral("A"), QString())
                     .contains(QStringLiteral("Region")));
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(psPlain), 0);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(psWriter), 0);
}

// The tab writes while a processing thread runs frames: every store is one
// float read once per frame by the processing side, the estimates stay
// finite and the last values typed are the ones in use.
TEST_F(NoiseestAdvancedRobustTabTest, TabWritesWhileProcessingRuns)
{
    tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = create(QString());
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonNoiseestAdvancedRobust tab(ps, nullptr, nullptr);
    // The flags and the counter are all that the two threads share besides the module. The worker
    // records a bad value in bFinite, and the test checks it once the worker has ended.
    std::atomic<bool> bStop{false};
    std::atomic<long> lFrames{0};
    std::atomic<bool> bFinite{true};
    // No ASSERT_ macro may stand between here and the join: it would return from the test, and
    // destroying a std::thread that is still joinable ends the program.
    std::thread processing([&] {
        std::vector<float> x(257);
        // The process call takes an array of channel pointers; with one channel, the address of a
        // single pointer is enough.
        float* pf = x.data();
        unsigned u = 1;
        while (!bStop.load())
        {
            for (float& v : x)
            {
                u = u * 1664525u + 1013904223u;
                // Dropping 8 of 32 bits leaves 24, which a float holds exactly, so the input lies
                // in [0, 1). The first step from u = 1 gives 1015568748, then 3967065 / 16777216,
                // about 0.2365.
                v = float(u >> 8) / float(1u << 24);
            }
            TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps, &pf);
            // The estimates are read by the thread that computes them, between two frames, so this
            // check does not race with the processing.
            for (int k = 0; k < 257; ++k)
                if (!std::isfinite(ps->ppfNoiseEstMag[0][k]))
                    bFinite.store(false);
            lFrames.fetch_add(1);
        }
    });
    auto waitFrames = [&lFrames](long lCount) {
        // The target is relative to the current count, for example 100 + 20 = 120. The first frame
        // counted may have begun before the value was typed; the following ones start after it.
        const long lTarget = lFrames.load() + lCount;
        while (lFrames.load() < lTarget)
            std::this_thread::yield();
    };
    const char* const names[] = {"spinBoxMagSmoothing", "spinBoxTrendUpInc", "spinBoxNoiseDecSlow",
                                 "spinBoxSNRThreshold", "spinBoxWeightingTreshold", "spinBoxThresholdIncFast"};
    const char* const values[] = {"50", "5", "0", "3", "0.5", "1"};
    // names and values are parallel arrays; the bound 6 has to follow both when an entry is added.
    for (int i = 0; i < 6; ++i)
    {
        typeValue(tab.findChild<QDoubleSpinBox*>(QString::fromLatin1(names[i])), QString::fromLatin1(values[i]));
        waitFrames(20);
    }
    bStop.store(true);
    // The join comes before the fields are read and the module is freed, since the worker uses the
    // module until its loop ends.
    processing.join();
    EXPECT_TRUE(bFinite.load());
    EXPECT_NEAR(ps->fSmoothMagFactor, 1.0 - std::pow(10.0, -50.0 / 20.0 / kFramesPerSecond), 1e-7);
    // A rate of 0 dB/s gives 10^0, exactly 1, so the slow decrement leaves the estimate unchanged
    // and equality can be tested.
    EXPECT_EQ(ps->fNoiseDecSlowFactor, 1.0f);
    EXPECT_EQ(ps->fThreshWeightMin, 0.5f);
    // The fast increment threshold box is stored in this field, in seconds.
    EXPECT_EQ(ps->fCounterMaxInSeconds, 1.0f);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps), 0);
}

}  // namespace gui_common_noiseest_advanced_robust_test
