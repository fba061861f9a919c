// The spectral weighting tab (curve choice written into the module, the
// curve in dB against the closed-form A, B and C weightings, the axis) and
// its parameter object (text, and the round trip through the reader and
// the module's init).

#include "gui/common/spectralwgt.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <qwt_plot_curve.h>
#include <qwt_scale_engine.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/common/spectralwgt.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"
#include "plotter/static_plot_vector.h"

namespace gui_common_spectralwgt_test {

namespace
{

// Gives each test its own memory root and temporary directory. Modules are created under psRoot,
// so a test frees its modules before TearDown takes the root down.
class SpectralwgtTab : public ::testing::Test
{
protected:
    // A fatal failure here skips the test body, but GoogleTest still calls TearDown.
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0); }

    // Varies just what the tests depend on: the sampling rate, the number of bins, the
    // configuration and the key prefix. Without a configuration the module keeps its defaults. The
    // caller frees the result.
    tTovixAlgCoreCommonSpectralwgt* make(float fs, int iBins, const tTovixAlgCoreConfig* psConfig = nullptr,
                                         const char* pcPrefix = "Ear")
    {
        return TovixAlgCoreCommonSpectralwgtInit(psRoot, nullptr, psConfig, 64, 2, fs, iBins, pcPrefix);
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    // Holds the ini files of the round trip; QTemporaryDir removes them when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

// The tab goes on reading and writing ps, so callers reset the returned pointer before they free
// the module. The fixed size also determines the size of the picture grabbed from the tab.
std::unique_ptr<TabAlgostructTovixCommonSpectralwgt> makeTab(tTovixAlgCoreCommonSpectralwgt* ps, float fs)
{
    auto tab = std::make_unique<TabAlgostructTovixCommonSpectralwgt>(ps, fs, nullptr, nullptr);
    tab->resize(1000, 600);
    tab->show();
    return tab;
}

// IEC 61672 A and C and the classic B weighting in dB, from the standard's
// exact pole frequencies (double precision).
double weightingDb(int iCurve, double f)
{
    // f must be above zero: at 0 Hz the numerators vanish and the logarithm would be minus
    // infinity, which is why expectCurve treats bin 0 separately.
    const double f2 = f * f;
    const double p1 = 20.598997 * 20.598997, p4 = 12194.217 * 12194.217;
    switch (iCurve)
    {
    // All three curves share the double poles p1 and p4. A adds two single poles and f squared in
    // the numerator, B one pole and one factor f, which makes their bass fall off more steeply
    // than C's. The constants 2.0, 0.17 and 0.06 dB lift each curve to about 0 dB at 1 kHz.
    case 0:
        return 20.0 * std::log10(p4 * f2 * f2 /
                                 ((f2 + p1) * std::sqrt((f2 + 107.65265 * 107.65265) * (f2 + 737.86223 * 737.86223)) *
                                  (f2 + p4))) +
               2.0;
    case 1:
        return 20.0 * std::log10(p4 * f2 * f / ((f2 + p1) * std::sqrt(f2 + 158.48932 * 158.48932) * (f2 + p4))) +
               0.17;
    // Any index other than 0 and 1 gives C here, whereas the tab falls back to A, so callers pass
    // the index that is shown and not the one that was stored.
    default:
        return 20.0 * std::log10(p4 * f2 / ((f2 + p1) * (f2 + p4))) + 0.06;
    }
}

// Parallel vectors with one entry per bin: x in Hz, y in dB.
struct Points
{
    std::vector<double> x, y;
};

// Copies the samples of the plot's first curve, so the result stays as it was when the plot
// changes later and can serve as a "before" picture.
Points curvePoints(const TovixStaticPlotVector* pPlot)
{
    Points p;
    const QwtSeriesData<QPointF>* pData = pPlot->curve(0)->data();
    for (size_t i = 0; i < pData->size(); ++i)
    {
        p.x.push_back(pData->sample(i).x());
        p.y.push_back(pData->sample(i).y());
    }
    return p;
}

// Qwt keeps the kind of scaling in the type of the axis's scale engine; with a linear engine the
// cast gives null.
bool logarithmicX(const TovixStaticPlotVector* pPlot)
{
    return dynamic_cast<const QwtLogScaleEngine*>(pPlot->axisScaleEngine(QwtPlot::xBottom)) != nullptr;
}

// Every point of the shown curve against the closed form at its bin's
// frequency k fs / (2K - 2): within 0.01 dB.
void expectCurve(const TovixStaticPlotVector* pPlot, int iCurve, float fs, int K)
{
    const Points p = curvePoints(pPlot);
    // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test
    // carries on.
    ASSERT_EQ(p.y.size(), static_cast<size_t>(K));
    // Bin 0 holds 1e-15: 20 log10(1e-15 + 1e-15), far below the axis.
    EXPECT_NEAR(p.y[0], 20.0 * std::log10(2e-15), 0.01);
    EXPECT_EQ(p.x[0], 0.0);
    // The last bin is half the sampling rate: with fs = 16000 and K = 257 the bins are 16000 / 512
    // = 31.25 Hz apart, and bin 256 lies at 8000 Hz.
    EXPECT_NEAR(p.x[K - 1], 0.5 * fs, 1e-3);
    for (int k = 1; k < K; ++k)
    {
        const double f = k * static_cast<double>(fs) / (2 * K - 2);
        EXPECT_NEAR(p.x[k], f, 1e-6 * fs) << k;
        EXPECT_NEAR(p.y[k], weightingDb(iCurve, f), 0.01) << "curve " << iCurve << " at " << f << " Hz";
    }
}

}  // namespace

TEST_F(SpectralwgtTab, OpeningShowsTheModulesCurveOnALogarithmicAxis)
{
    struct Case
    {
        int iStored, iShown;
        float fs;
        int K;
    };
    // A value outside the three curves (the init never keeps one) is shown
    // and written as A, so the module never indexes outside its table.
    const Case cases[] = {{0, 0, 16000.0f, 257}, {1, 1, 48000.0f, 513}, {2, 2, 44100.0f, 129}, {7, 0, 16000.0f, 65},
                          {-1, 0, 16000.0f, 65}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iStored);
        tTovixAlgCoreCommonSpectralwgt* ps = make(c.fs, c.K);
        ASSERT_NE(ps, nullptr);
        // Set directly after init, since that is the way to get 7 or -1 into the field.
        ps->iIndxSelectedWeightCurve = c.iStored;
        auto tab = makeTab(ps, c.fs);
        EXPECT_EQ(tab->weightingBox()->currentIndex(), c.iShown);
        // Opening the tab also writes the corrected index back: a stored 7 or -1 has become 0,
        // while 0, 1 and 2 stay as they were.
        EXPECT_EQ(ps->iIndxSelectedWeightCurve, c.iShown);
        EXPECT_EQ(tab->subbandLabel()->text().toStdString(), "Number of subbands: " + std::to_string(c.K));
        EXPECT_EQ(tab->scalingBox()->currentText(), "Logarithmic");
        EXPECT_TRUE(logarithmicX(tab->plot()));
        // A logarithmic axis cannot start at 0 Hz, where bin 0 lies, so the range begins at 20 Hz.
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 20.0);
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 0.5 * c.fs);
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::yLeft).lowerBound(), -60.0);
        EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::yLeft).upperBound(), 10.0);
        EXPECT_EQ(tab->plot()->axisTitle(QwtPlot::xBottom).text(), "Frequency");
        EXPECT_EQ(tab->plot()->axisTitle(QwtPlot::yLeft).text(), "Weighting filter curve");
        expectCurve(tab->plot(), c.iShown, c.fs, c.K);
        tab.reset();
        EXPECT_EQ(TovixAlgCoreCommonSpectralwgtFree(ps), 0);
    }
}

TEST_F(SpectralwgtTab, ChoosingACurveWritesItsIndexAtOnce)
{
    const float fs = 48000.0f;
    const int K = 513;
    tTovixAlgCoreCommonSpectralwgt* ps = make(fs, K);
    ASSERT_NE(ps, nullptr);
    auto tab = makeTab(ps, fs);
    // Neighbours in this list differ because QComboBox signals a new index only when it changes.
    // No event loop runs between the call and the checks, so the write has to happen within
    // setCurrentIndex. The last entry leaves C selected for the check after the change of scaling.
    for (int k : {2, 1, 0, 2})
    {
        SCOPED_TRACE(k);
        tab->weightingBox()->setCurrentIndex(k);
        EXPECT_EQ(ps->iIndxSelectedWeightCurve, k);
        expectCurve(tab->plot(), k, fs, K);
    }
    // Values of the standard's tables (to their 0.1 dB), through the curve
    // function the table is filled from; 1 kHz is not a bin at this grid.
    EXPECT_NEAR(20.0 * std::log10(TovixAlgCoreCommonSpectralwgtCurve(0, 1000.0f)), 0.0, 0.01);
    // The function returns a linear gain, hence the conversion: -19.1 dB is a factor of about
    // 0.11. It is called directly because the bins are 48000 / 1024 = 46.875 Hz apart, which would
    // put 1 kHz at bin 21.33.
    EXPECT_NEAR(20.0 * std::log10(TovixAlgCoreCommonSpectralwgtCurve(0, 100.0f)), -19.1, 0.1);
    EXPECT_NEAR(20.0 * std::log10(TovixAlgCoreCommonSpectralwgtCurve(0, 10000.0f)), -2.5, 0.1);
    EXPECT_NEAR(20.0 * std::log10(TovixAlgCoreCommonSpectralwgtCurve(2, 31.5f)), -3.0, 0.1);

#ifdef TOVIX_REVIEW_DIR
    // Saving a picture does not create missing directories, so the path is made first.
    QDir().mkpath(TOVIX_REVIEW_DIR);
    EXPECT_TRUE(tab->grab().save(QString(TOVIX_REVIEW_DIR) + "/spectral_weighting_tab.png"));
#endif
    // Linear scaling keeps the curve and the 20 Hz lower limit.
    const Points before = curvePoints(tab->plot());
    tab->scalingBox()->setCurrentIndex(0);
    EXPECT_FALSE(logarithmicX(tab->plot()));
    EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 20.0);
    EXPECT_EQ(tab->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 0.5 * fs);
    // Compared exactly, since a change of scaling may alter the axis but must not recompute or
    // drop any point.
    EXPECT_EQ(curvePoints(tab->plot()).y, before.y);
    EXPECT_EQ(ps->iIndxSelectedWeightCurve, 2);
    tab.reset();
    TovixAlgCoreCommonSpectralwgtFree(ps);
}

TEST_F(SpectralwgtTab, IniTextIsByteExact)
{
    struct Case
    {
        const char* pcPrefix;
        bool bActive;
        int iCurve;
        std::string key;
    };
    // The prefix is joined to the key without a blank, so "Ear" gives "EarSpectralwgt". The two
    // cases also cover both values of the switch and two different curve indices.
    const Case cases[] = {{"", true, 0, "Spectralwgt"}, {"Ear", false, 2, "EarSpectralwgt"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        tTovixAlgCoreCommonSpectralwgt* ps = make(16000.0f, 65, nullptr, c.pcPrefix);
        ASSERT_NE(ps, nullptr);
        ps->bActive = c.bActive;
        ps->iIndxSelectedWeightCurve = c.iCurve;
        const TovixAlgstructCommonSpectralwgt object(ps);
        // The heading lines come from iniSubsectionLine, while the key lines are spelled out with
        // their blanks, line ends and the empty line after each block.
        const std::string expected =
            iniSubsectionLine("   ", "Spectral Weighting").toStdString() + "   " + c.key + "Active = " +
            (c.bActive ? "true" : "false") + "\r\n\r\n" +
            iniSubsectionLine("   ", "Selected weighting filter curve").toStdString() +
            "   %     0 = A-weighting curve, 1 = B-weighting curve, and 2 = C-weighting curve\r\n" + "   " + c.key +
            " iIndx Selected WeightCurve  = " + std::to_string(c.iCurve) + "\r\n\r\n";
        EXPECT_EQ(object.generateIniText().toStdString(), expected);
        TovixAlgCoreCommonSpectralwgtFree(ps);
    }
}

TEST_F(SpectralwgtTab, IniTextReadsBackThroughTheModulesInit)
{
    // The module's own parameter table drives both the filling and the comparison, so a parameter
    // added to it is covered here without a change to the test.
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreCommonSpectralwgtGetType()->ppsTables[0];
    for (const char* pcPrefix : {"", "Ear", "Postproc"})
    {
        SCOPED_TRACE(pcPrefix);
        tTovixAlgCoreCommonSpectralwgt* psWriter = make(16000.0f, 65, nullptr, pcPrefix);
        ASSERT_NE(psWriter, nullptr);
        setParamTestValues(psTable, psWriter, 16000.0f, 64);
        ASSERT_FALSE(psWriter->bActive);  // the test value differs from the default
        const TovixAlgstructCommonSpectralwgt object(psWriter);
        // The prefix is part of the file name (wgt_.ini, wgt_Ear.ini, wgt_Postproc.ini), so no
        // round reads a file left by another.
        const QString path = dir.filePath(QStringLiteral("wgt_%1.ini").arg(QLatin1String(pcPrefix)));
        ASSERT_TRUE(writeIniFile(path, object.generateIniText()));
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.toUtf8().constData());
        ASSERT_NE(psConfig, nullptr);
        // Needs the writer's prefix to find the keys. The blanks inside the written key of the
        // curve index must not matter to the reader, or the index would stay at its default.
        tTovixAlgCoreCommonSpectralwgt* psReader = make(16000.0f, 65, psConfig, pcPrefix);
        ASSERT_NE(psReader, nullptr);
        // An empty list means that every parameter of the table came back; the two checks after it
        // name the switch and the index directly.
        EXPECT_EQ(paramDifferences(psTable, psWriter, psReader, 16000.0f, 64), QStringList());
        EXPECT_FALSE(psReader->bActive);
        EXPECT_EQ(psReader->iIndxSelectedWeightCurve, psWriter->iIndxSelectedWeightCurve);
        TovixAlgCoreConfigFree(psConfig);
        TovixAlgCoreCommonSpectralwgtFree(psReader);
        TovixAlgCoreCommonSpectralwgtFree(psWriter);
    }
}

}  // namespace gui_common_spectralwgt_test
