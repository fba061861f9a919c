/*
 * Exercises the distance measurement GUI in three ways: the ini text it generates, the tab that
 * edits a live module, and the signals and scenarios it registers for plotting. A test creates a
 * core module under the fixture's psRoot, hands it to the parameter object or the tab, and then
 * inspects the module's own fields as well as the widgets. Both wrappers work on the module
 * pointer they are given, so an edit in the tab can be read back through ps. The tabs sit in inner
 * blocks so that they are gone before the module they point to is freed.
 */
#include "gui/common/distmeas.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QStringList>
#include <cmath>

#include "app/widgets/bound_controls.h"

#include "core/common/biquad.h"
#include "core/common/distmeas.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "core/common/noiseest.h"
#include "core/common/noiseest_basic.h"
#include "core/runtime/message.h"
#include "estimators_gui_fixture.h"
#include "noiseest_gui_fixture.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

namespace gui_common_distmeas_test {

namespace
{

class DistmeasGui : public EstimatorsGui
{
};

// At this rate a frame of kR = 64 samples lasts 64 / 44100 s, about 1.45 ms; the rate-to-factor
// checks in the tab test depend on this quotient.
const float kFs = 44100.0f;
const int kR = 64;

}  // namespace

// Every "DISTMEAS" key the module reads, its positions and the noise
// estimation's two rates: writer -> file -> init gives the same fields.
TEST_F(DistmeasGui, IniTextRoundTripsThroughInit)
{
    tTovixAlgCoreCommonDistmeas* psWriter = TovixAlgCoreCommonDistmeasInitWith(psRoot, nullptr, nullptr, kR, kFs, 4);
    ASSERT_NE(psWriter, nullptr);
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonDistmeasGetType();
    // Values pinned by name instead of being left to the helper: the enable flags stay on, and the
    // band edges stay in order and below half the sampling rate, 22050 Hz.
    const std::map<std::string, double> fixed = {{"iNumDim", 3},
                                                 {"bNoiseestimationEnabled", 1},
                                                 {"bLevelAlgorithmEnabled", 1},
                                                 {"bGpsAlgorithmEnabled", 1},
                                                 {"fBiquadBandpassCutoffLow", 250.0},
                                                 {"fBiquadBandpassCutoffHigh", 7000.0}};
    for (int t = 0; t < psType->iNumTables; t++)
        setParamTestValues(psType->ppsTables[t], psWriter, kFs, kR, fixed);
    // The table fields were written straight into the struct, so the values derived from them have
    // to be recomputed before the module is used further.
    TovixAlgCoreCommonDistmeasUpdateConstants(psWriter);
    // The two rates live in the nested noise estimation, so they are set and compared by hand. Six
    // significant digits in 0.123456 make a text form with fewer digits fail the float comparison
    // below.
    psWriter->psNoiseest->psBasic->fNoiseestIncrease = 12.5f;
    psWriter->psNoiseest->psBasic->fNoiseestDecrease = 0.123456f;
    const QString text = TovixAlgstructCommonDistmeas(psWriter).generateIniText();

    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    // Capturing starts after the load, so the warning count covers the reader's init, where the
    // generated keys are consumed.
    MessageCapture capture;
    tTovixAlgCoreCommonDistmeas* psReader = TovixAlgCoreCommonDistmeasInitWith(psRoot, nullptr, psConfig, kR, kFs, 4);
    // Freed before the assertion on psReader, because a failing ASSERT leaves the test at once and
    // would skip it.
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
    for (int t = 0; t < psType->iNumTables; t++)
    {
        // Compares parameter by parameter; the message carries the generated text too, so a
        // differing key can be looked up in what was written.
        const QStringList differences = paramDifferences(psType->ppsTables[t], psWriter, psReader, kFs, kR);
        EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
    }
    EXPECT_FLOAT_EQ(psReader->psNoiseest->psBasic->fNoiseestIncrease, 12.5f);
    EXPECT_FLOAT_EQ(psReader->psNoiseest->psBasic->fNoiseestDecrease, 0.123456f);
    EXPECT_FLOAT_EQ(psReader->fSmCorrDuringActivity, psWriter->fSmCorrDuringActivity);
    EXPECT_EQ(TovixAlgCoreCommonDistmeasFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonDistmeasFree(psWriter), 0);
}

// The literal layout: the rule lines, section comments of 113 characters
// (114 and 116 for two of them), and with three microphones the position
// lines microphone-major without empty lines between them.
TEST_F(DistmeasGui, IniTextLayout)
{
    tTovixAlgCoreCommonDistmeas* ps = TovixAlgCoreCommonDistmeasInitWith(psRoot, nullptr, nullptr, kR, kFs, 3);
    ASSERT_NE(ps, nullptr);
    const QString text = TovixAlgstructCommonDistmeas(ps).generateIniText();
    // Text with bare line feeds would stay in one piece here, and the size assertion would stop
    // the test before lines[17] and the other fixed indices are read.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 20);
    // One percent sign plus 113 dashes makes 114 characters, the same width as the microphone
    // heading in lines[3].
    EXPECT_EQ(lines[0], QStringLiteral("%") + QString(113, QLatin1Char('-')));
    EXPECT_EQ(lines[1], QStringLiteral("% Enable or disable distance measurement modules (set to 'true' or 'false') and "
                                       "set Parameter"));
    EXPECT_EQ(lines[3].size(), 114);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("% Mic positions -")));
    EXPECT_EQ(lines[4], QStringLiteral("DISTMEAS iNumDim = 3"));
    EXPECT_EQ(lines[5], QString());
    // The defaults place the microphones 0.1 apart along the first coordinate: 0, 0.1 and 0.2,
    // with the other two coordinates zero.
    const char* expected[] = {"DISTMEAS ppfPosition 0 0 = 0", "DISTMEAS ppfPosition 0 1 = 0",
                              "DISTMEAS ppfPosition 0 2 = 0", "DISTMEAS ppfPosition 1 0 = 0.1",
                              "DISTMEAS ppfPosition 1 1 = 0", "DISTMEAS ppfPosition 1 2 = 0",
                              "DISTMEAS ppfPosition 2 0 = 0.2", "DISTMEAS ppfPosition 2 1 = 0",
                              "DISTMEAS ppfPosition 2 2 = 0"};
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(lines[6 + k], QString::fromLatin1(expected[k])) << k;
    EXPECT_EQ(lines[15], QString());
    EXPECT_EQ(lines[16].size(), 113);
    EXPECT_TRUE(lines[16].startsWith(QStringLiteral("% Tolerance range of distances -")));
    EXPECT_EQ(lines[17], QStringLiteral("DISTMEAS fDistToClosestMicMin = 0.1"));
    EXPECT_TRUE(text.contains(QStringLiteral("DISTMEASNoiseestBasic NoiseestIncrease = ")));
    // This heading is found by its prefix instead of a fixed index; the flag turns a missing
    // heading into a failure, since the loop alone would then check nothing.
    bool bFound = false;
    for (const QString& l : lines)
        if (l.startsWith(QStringLiteral("% Smoothing Power During Activity ")))
        {
            EXPECT_EQ(l.size(), 116);
            bFound = true;
        }
    EXPECT_TRUE(bFound);
    EXPECT_EQ(TovixAlgCoreCommonDistmeasFree(ps), 0);
}

// Offscreen tab: a level weight of 0.3 shows and stores the GPS weight 0.7
// (and a GPS weight of 1 the level weight 0); 12 dB/s typed into the
// increment stores the rate and 10^(12/20 R/fs); a cutoff edit redesigns the
// band-pass.  A module without band-pass has no band-pass rows nor plot.
TEST_F(DistmeasGui, TabKeepsTheWeightsComplementaryAndWritesTheRates)
{
    tTovixAlgCoreCommonDistmeas* ps = TovixAlgCoreCommonDistmeasInitWith(psRoot, nullptr, nullptr, kR, kFs, 4);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonDistmeas tab(ps, nullptr, nullptr);
        ASSERT_NE(tab.levelWeightBox(), nullptr);
        ASSERT_NE(tab.plot(), nullptr);
        typeValue(tab.levelWeightBox(), QStringLiteral("0.3"));
        EXPECT_FLOAT_EQ(ps->fWeightingLevelAlgorithm, 0.3f);
        EXPECT_FLOAT_EQ(ps->fWeightingGpsAlgorithm, 0.7f);
        // An exact double comparison: 0.7f widened to double is about 0.69999999, so the box has
        // to show the rounded decimal and not the raw float.
        EXPECT_DOUBLE_EQ(tab.gpsWeightBox()->value(), 0.7);
        typeValue(tab.gpsWeightBox(), QStringLiteral("1"));
        EXPECT_FLOAT_EQ(ps->fWeightingGpsAlgorithm, 1.0f);
        EXPECT_FLOAT_EQ(ps->fWeightingLevelAlgorithm, 0.0f);
        EXPECT_DOUBLE_EQ(tab.levelWeightBox()->value(), 0.0);

        typeValue(tab.incrementBox(), QStringLiteral("12"));
        EXPECT_FLOAT_EQ(ps->psNoiseest->psBasic->fNoiseestIncrease, 12.0f);
        // The rate per second becomes a factor per frame: 12 / 20 * 64 / 44100 is about 0.00087,
        // and ten to that power about 1.0020.
        EXPECT_NEAR(ps->psNoiseest->psBasic->fIncreaseFactor, std::pow(10.0, 12.0 / 20.0 * kR / kFs), 1e-6);
        typeValue(tab.decrementBox(), QStringLiteral("20"));
        // The decrement is typed as a positive number but lowers the estimate, hence the minus
        // sign: 20 dB/s gives a factor of about 0.9967.
        EXPECT_NEAR(ps->psNoiseest->psBasic->fDecreaseFactor, std::pow(10.0, -20.0 / 20.0 * kR / kFs), 1e-6);

        typeValue(tab.cutoffLowBox(), QStringLiteral("500"));
        // Reads the band-pass's own field, so an edit that stopped at the module's parameter would
        // fail.
        EXPECT_FLOAT_EQ(ps->psBandpass->fCutoff, 500.0f);
    }
    EXPECT_EQ(TovixAlgCoreCommonDistmeasFree(ps), 0);

    // The second half starts over with a module whose only configured key switches the band-pass
    // off; psBandpass is then null and the tab has to cope with that.
    tTovixAlgCoreConfig* psConfig = load(QStringLiteral("DISTMEAS bBandpassFilterEnabled = false\r\n"));
    ps = TovixAlgCoreCommonDistmeasInitWith(psRoot, nullptr, psConfig, kR, kFs, 4);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psBandpass, nullptr);
    {
        TabAlgoStructureTovixCommonDistmeas tab(ps, nullptr, nullptr);
        EXPECT_EQ(tab.cutoffLowBox(), nullptr);
        EXPECT_EQ(tab.plot(), nullptr);
        QStringList labels;
        // The headings are identified by their text. Finding the noise estimation heading shows
        // that the search works, so the absent band-pass heading means something.
        for (const QLabel* pLabel : tab.findChildren<QLabel*>())
            labels << pLabel->text();
        EXPECT_FALSE(labels.contains(QStringLiteral("<FONT FONT SIZE = 4>Bandpass:")));
        EXPECT_TRUE(labels.contains(QStringLiteral("<FONT FONT SIZE = 4>Noise estimation:")));
    }
    EXPECT_EQ(TovixAlgCoreCommonDistmeasFree(ps), 0);
}

// The parameter object registers twelve signals (the first two in the noise
// estimation's context) and builds its seven scenarios.
TEST_F(DistmeasGui, PlotSignalsAndScenarios)
{
    tTovixAlgCoreCommonDistmeas* ps = TovixAlgCoreCommonDistmeasInitWith(psRoot, nullptr, nullptr, kR, kFs, 4);
    ASSERT_NE(ps, nullptr);
    auto* pParent = new TovixPlotterCategory(QStringLiteral("Speech"), nullptr, false, nullptr);
    // Placed before the parameter object is built, so errors raised while it registers signals and
    // scenarios are counted.
    MessageCapture capture;
    TovixAlgstructCommonDistmeas object(ps, pParent);
    EXPECT_EQ(object.scenarioCount(), 7);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 0) << capture.dump();
    // Signals are looked up per memory management context: this one belongs to the nested noise
    // estimation, while the names further down belong to the module itself.
    EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psNoiseest->psMemManagement, "ppfSmoothedMag"), nullptr);
    const tTovixAlgCoreSalEntry* psCorr = TovixAlgCoreSalFindInContext(ps->psMemManagement, "pppfCorrNorm");
    ASSERT_NE(psCorr, nullptr);
    // The third dimension runs over the lags from -iMaxLag to +iMaxLag including zero; a maximum
    // lag of 10 would give 21 entries.
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psCorr, 2), 2 * ps->iMaxLag + 1);
    for (const char* pc : {"pfPowerDuringActivity", "bSpeechAct", "pppfCorrMax", "ppfCorrArgMaxLag",
                           "fAveragedArgMaxCorr", "iIndexClosestMic", "iIndexFarestMic", "fEstDistMetBasic",
                           "fPathDiffInMeters"})
        EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, pc), nullptr) << pc;
    delete pParent;
    EXPECT_EQ(TovixAlgCoreCommonDistmeasFree(ps), 0);
}

}  // namespace gui_common_distmeas_test
