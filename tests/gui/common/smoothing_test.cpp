// Offscreen tests of the spectrum smoothing's settings group box: what the
// controls show against the closed-form rate conversions, what typing and
// clicking write into the module, which controls the switches enable, and
// the box on the SNR calculation page.

#include "gui/common/smoothing.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <cstring>

#include "app/widgets/bound_controls.h"
#include "core/common/smoothing.h"
#include "core/common/snrest.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "estimators_gui_fixture.h"
#include "gui/common/snrest.h"
#include "noiseest_gui_fixture.h"

namespace gui_common_smoothing_test {

namespace
{

const float kFs = 16000.0f;
const int kR = 64;
const int kBins = 257;

class SmoothingGui : public EstimatorsGui
{
protected:
    tTovixAlgCoreCommonSmoothing* make(const QString& text = QString())
    {
        tTovixAlgCoreConfig* psConfig = text.isEmpty() ? nullptr : load(text);
        tTovixAlgCoreCommonSmoothing* ps =
            TovixAlgCoreCommonSmoothingInit(psRoot, psConfig, nullptr, nullptr, "", kR, kFs, 1, kBins);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Closed forms of the display units, in double precision.
double timeRate(double a)
{
    return -20.0 * std::log10(1.0 - a) * kFs / kR;
}
double factorRate(double f)
{
    return 20.0 * std::log10(f) * kFs / kR;
}
double binsPerKHz()
{
    return kBins * 1000.0 / (kFs * 0.5);
}
double freqRate(double a)
{
    return -20.0 * std::log10(1.0 - a) * binsPerKHz();
}

}  // namespace

// The defaults are shown as 20 dB/s, 40, 100 and 20 dB/kHz and 5 dB/s, and
// rates with more decimals to one decimal; building the box and refreshing
// it write nothing back (not even the rounding of the shown value).
TEST_F(SmoothingGui, ShowsTheRatesOfTheFieldsAndLeavesThemAlone)
{
    struct Config
    {
        const char* text;
        double rates[5];  // time, fixed, lower, upper, inc/dec
    };
    const Config configs[] = {
        {"", {20.0, 40.0, 100.0, 20.0, 5.0}},
        {"SmoothingBetaTimedBps = 20.04\r\nSmoothingBetaFreqFixeddBps = 40.06\r\n"
         "SmoothingBetaFreqVariableLowerdBps = 99.96\r\nSmoothingBetaFreqVariableUpperdBps = 20.33\r\n"
         "SmoothingIncdBps = 5.17\r\n",
         {20.04, 40.06, 99.96, 20.33, 5.17}},
    };
    for (const Config& cfg : configs)
    {
    SCOPED_TRACE(cfg.text);
    tTovixAlgCoreCommonSmoothing* ps = make(QString::fromLatin1(cfg.text));
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreCommonSmoothing before;
    std::memcpy(&before, ps, sizeof(before));
    {
        AlgstructCommonSmoothingSettingsGroupBox box(ps);
        EXPECT_EQ(box.title(), QStringLiteral("Signal spectrum smoothing"));
        struct Row
        {
            TovixGuiSpinBox* spin;
            double expected;
            double closedForm;
            double maximum;
        };
        const Row rows[] = {
            {box.timeBox(), cfg.rates[0], timeRate(ps->fBetaTime), 100.0},
            {box.fixedBox(), cfg.rates[1], freqRate(ps->fBetaFreqFixed), 1000.0},
            {box.lowerBox(), cfg.rates[2], freqRate(ps->fBetaFreqVariableLower), 1000.0},
            {box.upperBox(), cfg.rates[3], freqRate(ps->fBetaFreqVariableUpper), 1000.0},
            {box.incdecBox(), cfg.rates[4], factorRate(ps->fIncdecFactor), 100.0},
        };
        for (const Row& r : rows)
        {
            SCOPED_TRACE(r.spin->objectName().toStdString());
            // The stored constants are floats: their rates are the defaults
            // within float rounding, and the box shows them to one decimal.
            EXPECT_NEAR(r.closedForm, r.expected, 1e-3 * r.expected);
            EXPECT_NEAR(r.spin->value(), std::round(r.expected * 10.0) / 10.0, 1e-9);
            EXPECT_EQ(r.spin->decimals(), 1);
            EXPECT_DOUBLE_EQ(r.spin->singleStep(), 1.0);
            EXPECT_DOUBLE_EQ(r.spin->minimum(), 0.0);
            EXPECT_DOUBLE_EQ(r.spin->maximum(), r.maximum);
        }
        EXPECT_EQ(box.frequencyCheck()->text(), QStringLiteral("Active"));
        EXPECT_EQ(box.frequencyCheck()->isChecked(), ps->bFrequencyActive != 0);
        EXPECT_EQ(box.variableCheck()->isChecked(), ps->bFrequencyVariableActive != 0);
        EXPECT_EQ(box.incdecCheck()->isChecked(), ps->bIncdecActive != 0);
        emit box.updateValues();
        QStringList labels;
        for (const QLabel* pLabel : box.findChildren<QLabel*>())
            labels << pLabel->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("Time smoothing factor")));
        EXPECT_TRUE(labels.contains(QStringLiteral("Frequency smoothing factor (fixed)")));
        EXPECT_EQ(labels.count(QStringLiteral("dB/kHz")), 3);
        EXPECT_EQ(labels.count(QStringLiteral("dB/s")), 2);
    }
    EXPECT_EQ(std::memcmp(&before, ps, sizeof(before)), 0);
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(ps), 0);
    }
}

// Typed rates are stored as the per-frame and per-bin constants of the
// inverse formulas; a field changed elsewhere shows after updateValues.
TEST_F(SmoothingGui, TypedRatesAreStoredAsConstants)
{
    tTovixAlgCoreCommonSmoothing* ps = make(QStringLiteral("SmoothingFrequencyActive = true\r\n"));
    ASSERT_NE(ps, nullptr);
    {
        AlgstructCommonSmoothingSettingsGroupBox box(ps);
        const double B = binsPerKHz();
        struct Case
        {
            TovixGuiSpinBox* spin;
            const char* text;
            const float* field;
            double expected;
        };
        const Case cases[] = {
            {box.timeBox(), "30", &ps->fBetaTime, 1.0 - std::pow(10.0, -30.0 / 20.0 * kR / kFs)},
            {box.fixedBox(), "55.5", &ps->fBetaFreqFixed, 1.0 - std::pow(10.0, -55.5 / 20.0 / B)},
            {box.lowerBox(), "250", &ps->fBetaFreqVariableLower, 1.0 - std::pow(10.0, -250.0 / 20.0 / B)},
            {box.upperBox(), "7", &ps->fBetaFreqVariableUpper, 1.0 - std::pow(10.0, -7.0 / 20.0 / B)},
            {box.incdecBox(), "12", &ps->fIncdecFactor, std::pow(10.0, 12.0 / 20.0 * kR / kFs)},
        };
        // Enable every box first: typing needs an enabled control.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            c.spin->setEnabled(true);
            typeValue(c.spin, QString::fromLatin1(c.text));
            // The conversion runs in float; its relative error stays within
            // a few float steps of the constant.
            EXPECT_NEAR(*c.field, c.expected, 4e-7 * std::max(1.0, std::fabs(c.expected)));
        }
        ps->fBetaTime = static_cast<float>(1.0 - std::pow(10.0, -80.0 / 20.0 * kR / kFs));
        emit box.updateValues();
        EXPECT_NEAR(box.timeBox()->value(), 80.0, 0.05 + 1e-9);
    }
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(ps), 0);
}

// The switches write their flags, and the enabled states follow every
// combination: fixed factor with frequency smoothing but not variable,
// variable switch with frequency smoothing, lower and upper with both,
// the inc/dec rate with the tracker; the rest stay enabled.
TEST_F(SmoothingGui, SwitchesEnableTheirControls)
{
    tTovixAlgCoreCommonSmoothing* ps = make();
    ASSERT_NE(ps, nullptr);
    {
        AlgstructCommonSmoothingSettingsGroupBox box(ps);
        for (int iState = 0; iState < 8; ++iState)
        {
            const bool F = (iState & 1) != 0, V = (iState & 2) != 0, I = (iState & 4) != 0;
            SCOPED_TRACE(iState);
            // Click the boxes into the state the way a user can: the
            // variable switch only while frequency smoothing is on.
            if (!box.frequencyCheck()->isChecked())
                box.frequencyCheck()->click();
            if (box.variableCheck()->isChecked() != V)
                box.variableCheck()->click();
            if (box.frequencyCheck()->isChecked() != F)
                box.frequencyCheck()->click();
            if (box.incdecCheck()->isChecked() != I)
                box.incdecCheck()->click();
            EXPECT_EQ(ps->bFrequencyActive, F ? 1 : 0);
            EXPECT_EQ(ps->bFrequencyVariableActive, V ? 1 : 0);
            EXPECT_EQ(ps->bIncdecActive, I ? 1 : 0);
            EXPECT_EQ(box.fixedBox()->isEnabled(), F && !V);
            EXPECT_EQ(box.variableCheck()->isEnabled(), F);
            EXPECT_EQ(box.lowerBox()->isEnabled(), F && V);
            EXPECT_EQ(box.upperBox()->isEnabled(), F && V);
            EXPECT_EQ(box.incdecBox()->isEnabled(), I);
            EXPECT_TRUE(box.timeBox()->isEnabled());
            EXPECT_TRUE(box.frequencyCheck()->isEnabled());
            EXPECT_TRUE(box.incdecCheck()->isEnabled());
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(ps), 0);
}

// The SNR calculation page holds the box for its calculation's smoothing:
// a typed time rate reaches the smoothing the calculation runs.
TEST_F(SmoothingGui, SnrCalculationPageHoldsTheBox)
{
    tTovixAlgCoreCommonSnrest* ps = TovixAlgCoreCommonSnrestInit(psRoot, nullptr, nullptr, kR, 1, kFs, "");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSnrCalc, nullptr);
    {
        TabAlgoStructureTovixCommonSnrestCalc page(ps->psSnrCalc, nullptr, nullptr);
        ASSERT_NE(page.smoothingBox(), nullptr);
        EXPECT_EQ(page.findChildren<AlgstructCommonSmoothingSettingsGroupBox*>().size(), 1);
        typeValue(page.smoothingBox()->timeBox(), QStringLiteral("45"));
        EXPECT_NEAR(ps->psSnrCalc->psSmoothing->fBetaTime, 1.0 - std::pow(10.0, -45.0 / 20.0 * kR / kFs), 1e-6);
    }
    EXPECT_EQ(TovixAlgCoreCommonSnrestFree(ps), 0);
}

// The section of the defaults, line by line: switches, whole dB/s and dB/kHz
// with 6 significant digits, "=" at the 33rd character after the key part.
TEST_F(SmoothingGui, SectionOfTheDefaults)
{
    tTovixAlgCoreCommonSmoothing* ps = make();
    ASSERT_NE(ps, nullptr);
    TovixAlgstructCommonSmoothing object;
    object.psSmoothing = ps;
    const QString expected = QStringLiteral(
        "  % --- Module activation \r\n"
        "  Smoothing Active   = true\r\n"
        "\r\n"
        "  % --- Activation flags\r\n"
        "  Smoothing Incdec Active                  = true\r\n"
        "  Smoothing Frequency Active               = false\r\n"
        "  Smoothing Frequency Variable Active      = true\r\n"
        "\r\n"
        "  % --- Parameters time smoothing parameters\r\n"
        "  Smoothing Beta Time dBps                 = 20\r\n"
        "  Smoothing Inc dBps                       = 5\r\n"
        "\r\n"
        "  % --- Frequency smoothing parameters\r\n"
        "  Smoothing BetaFreq Fixed dBps            = 40\r\n"
        "  Smoothing BetaFreq Variable Lower dBps   = 100\r\n"
        "  Smoothing BetaFreq Variable Upper dBps   = 20\r\n"
        "\r\n");
    EXPECT_EQ(writeSmoothingIniSection(&object, QStringLiteral("  "), QString()), expected);
    const QString prefixed = writeSmoothingIniSection(&object, QString(), QStringLiteral("Snr Noise"));
    EXPECT_TRUE(prefixed.contains(QStringLiteral("\r\nSnr Noise Smoothing Beta Time dBps                 = 20\r\n")))
        << prefixed.toStdString();
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(ps), 0);
}

// Written and read back: whole dB/s rates come back exactly (20.4 is
// written as "20"), dB/kHz rates to 6 significant digits, the switches as
// they were; the conversions are the closed forms of the display units.
TEST_F(SmoothingGui, SectionRoundTripsThroughInit)
{
    tTovixAlgCoreCommonSmoothing* ps = make(QStringLiteral(
        "SmoothingBetaTimedBps = 20.4\r\nSmoothingIncdBps = 7\r\nSmoothingFrequencyActive = true\r\n"
        "SmoothingFrequencyVariableActive = false\r\nSmoothingIncdecActive = false\r\n"
        "SmoothingBetaFreqFixeddBps = 33.3333\r\nSmoothingBetaFreqVariableLowerdBps = 123.457\r\n"
        "SmoothingBetaFreqVariableUpperdBps = 0.5\r\n"));
    ASSERT_NE(ps, nullptr);
    TovixAlgstructCommonSmoothing object;
    object.psSmoothing = ps;
    const QString text = writeSmoothingIniSection(&object, QString(), QString());
    EXPECT_TRUE(text.contains(QStringLiteral("Smoothing Beta Time dBps                 = 20\r\n"))) << text.toStdString();
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSmoothing* psSame =
        TovixAlgCoreCommonSmoothingInit(psRoot, psConfig, nullptr, nullptr, "", kR, kFs, 1, kBins);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psSame, nullptr);
    EXPECT_EQ(psSame->bFrequencyActive, 1);
    EXPECT_EQ(psSame->bFrequencyVariableActive, 0);
    EXPECT_EQ(psSame->bIncdecActive, 0);
    struct Case
    {
        double shown;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {timeRate(psSame->fBetaTime), 20.0, 1e-3},
        {factorRate(psSame->fIncdecFactor), 7.0, 1e-3},
        {freqRate(psSame->fBetaFreqFixed), 33.3333, 1e-3},
        {freqRate(psSame->fBetaFreqVariableLower), 123.457, 1e-2},
        {freqRate(psSame->fBetaFreqVariableUpper), 0.5, 1e-4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.shown, c.expected, c.tolerance);
    // Writing the read-back module gives the same text again.
    TovixAlgstructCommonSmoothing back;
    back.psSmoothing = psSame;
    EXPECT_EQ(writeSmoothingIniSection(&back, QString(), QString()), text);
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(psSame), 0);
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(ps), 0);
}

// Two groups: six registrations, time, time, frequency, frequency,
// smoothed, smoothed, each [channels][bins] float in the frequency domain,
// found by path; the second group's names carry its index.
TEST_F(SmoothingGui, RegistersEveryGroupsBuffers)
{
    tTovixAlgCoreCommonSmoothing* ps =
        TovixAlgCoreCommonSmoothingInit(psRoot, nullptr, nullptr, nullptr, "", kR, kFs, 2, kBins);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreCommonSmoothingAddGroup(ps, nullptr, "Speech", "Speech", 0, 2), 0);
    ASSERT_EQ(TovixAlgCoreCommonSmoothingAddGroup(ps, nullptr, "Noise", "Noise", 1, 3), 0);
    TovixAlgstructCommonSmoothing object;
    registerSmoothingPlotSignals(&object, ps);
    EXPECT_EQ(object.psSmoothing, ps);
    // The list is newest first.
    std::vector<std::string> names;
    for (tTovixAlgCoreSalEntry* p = TovixAlgCoreSalGetFirstEntry(ps->psMemManagement); p != nullptr;
         p = TovixAlgCoreSalGetNext(p))
        names.insert(names.begin(), TovixAlgCoreSalGetName(p));
    const std::vector<std::string> expected = {"ppfSmoothedTime",  "ppfSmoothedTime1",  "ppfSmoothedFreq",
                                               "ppfSmoothedFreq1", "ppfSmoothedIncdec", "ppfSmoothedIncdec1"};
    EXPECT_EQ(names, expected);
    struct Case
    {
        const char* path;
        const void* data;
        int channels;
    };
    const Case cases[] = {
        {"Tovix.Smoothing.ppfSmoothedTime[1][5]", ps->pSignals[0].ppfSmoothedTime, 2},
        {"Tovix.Smoothing.ppfSmoothedFreq1[2][5]", ps->pSignals[1].ppfSmoothedFreq, 3},
        {"Tovix.Smoothing.ppfSmoothedIncdec1[0][0]", ps->pSignals[1].ppfSmoothedIncdec, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindSignal(psRoot, c.path);
        ASSERT_NE(psEntry, nullptr);
        EXPECT_EQ(TovixAlgCoreSalGetData(psEntry), c.data);
        EXPECT_EQ(TovixAlgCoreSalGetDataType(psEntry), TOVIX_SAL_TYPE_FLOAT);
        EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 0), c.channels);
        EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 1), kBins);
        float fValue = -1.0f;
        EXPECT_EQ(TovixAlgCoreSalGetFloat(psRoot, c.path, &fValue, TOVIX_SAL_SCALE_LINEAR), 0);
    }
    ps->pSignals[1].ppfSmoothedFreq[2][5] = 0.375f;
    float fValue = 0.0f;
    ASSERT_EQ(TovixAlgCoreSalGetFloat(psRoot, "Tovix.Smoothing.ppfSmoothedFreq1[2][5]", &fValue,
                                      TOVIX_SAL_SCALE_LINEAR),
              0);
    EXPECT_EQ(fValue, 0.375f);
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(ps), 0);
}

}  // namespace gui_common_smoothing_test
