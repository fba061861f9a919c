// The automatic gain control tab (what each control shows and stores, the
// mel-band plot) and its section writer (layout and the round trip through
// the reader and the AGC's init).

#include "gui/common/agc.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/common/agc.h"
#include "core/runtime/param_table.h"
#include "ini/ini_text.h"
#include "noiseest_gui_fixture.h"
#include "plotter/plotter_category.h"
#include "plotter/static_plot_vector.h"

namespace gui_common_agc_test {

namespace
{
const float kFs = 16000.0f;
const int kF = 128;
const int kBins = 129;
}  // namespace

class AgcGuiTest : public NoiseestGuiTest
{
protected:
    tTovixAlgCoreCommonAgc* make(const QString& text, const char* pcBefore, const char* pcAfter, bool bExtNoise)
    {
        tTovixAlgCoreConfig* psConfig = configFromText(text);
        tTovixAlgCoreCommonAgc* ps = TovixAlgCoreCommonAgcInit(psRoot, nullptr, psConfig, pcBefore, pcAfter, kF, kFs,
                                                               kBins, 2, bExtNoise ? 1 : 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Every spin box: its range, step and starting value; building writes
// nothing; each typed value stores the field and its derived value at once
// (16 kHz, frameshift 128: R/fs = 0.008).
TEST_F(AgcGuiTest, SpinBoxesShowAndStoreTheFields)
{
    tTovixAlgCoreCommonAgc* ps = make(QString(), "Postproc", "Radio", false);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixAgc tab(ps, nullptr, nullptr);
    QStringList groups;
    for (const QGroupBox* pGroup : tab.findChildren<QGroupBox*>())
    {
        groups << pGroup->title();
        EXPECT_EQ(pGroup->minimumWidth(), 300);
        EXPECT_EQ(pGroup->maximumWidth(), 300);
    }
    EXPECT_EQ(groups, QStringList({QStringLiteral("Peak estimation parameters"), QStringLiteral("Gain parameters")}));
    QStringList labels;
    for (const QLabel* pLabel : tab.findChildren<QLabel*>())
        labels << pLabel->text();
    for (const char* pc : {"Peak steps in dB/sec ", "(increment) ", "(decrement)", "SNR threshold in dB",
                           "Smoothing const. in dB/s", "Gain steps in dB/sec ", "(increment)", "Desired peak in dB",
                           "Gain limits in dB", "Upper limit", "Lower limit"})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(pc))) << pc;

    const double e = 0.008 / 20.0;
    struct Row
    {
        const char* field;
        double dMin, dMax, dStep, dShown;
        const char* typed;
        const float* pfValue;
        const float* pfDerived;
        double dDerived;
    };
    const Row rows[] = {
        {"fPeakIncdBPerSecond", 10, 60, 1, 50, "20", &ps->fPeakIncdBPerSecond, &ps->fPeakInc, std::pow(10.0, 20 * e)},
        {"fPeakDecdBPerSecond", -60, -1, 1, -1, "-5", &ps->fPeakDecdBPerSecond, &ps->fPeakDec,
         std::pow(10.0, -5 * e)},
        {"fSNRThresholddB", 0, 17, 0.5, 15, "6.5", &ps->fSNRThresholddB, &ps->fSNRThreshold,
         std::pow(10.0, 6.5 / 20)},
        {"fNoiseEstSmoothConstdbPerSecond", 0, 500, 0.5, 100, "250", &ps->fNoiseEstSmoothConstdbPerSecond,
         &ps->fSmoothConst, 1.0 - std::pow(10.0, -250 * e)},
        {"fGainIncdBPerSecond", 1, 50, 0.5, 1.5, "6", &ps->fGainIncdBPerSecond, &ps->fGainInc, 1.005541},
        {"fGainDecdBPerSecond", -50, -1, 0.5, -3, "-12.5", &ps->fGainDecdBPerSecond, &ps->fGainDec,
         std::pow(10.0, -12.5 * e)},
        {"fPeakDesdB", -100, 100, 0.1, 0, "-6", &ps->fPeakDesdB, &ps->fPeakDes, 0.501187},
        {"fUpperGainLimitdB", 0, 30, 1, 10, "20", &ps->fUpperGainLimitdB, &ps->fUpperGainLimit, 10.0},
        {"fLowerGainLimitdB", -100, 0, 1, -10, "-40", &ps->fLowerGainLimitdB, &ps->fLowerGainLimit, 0.01},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.field);
        QDoubleSpinBox* pSpin = tab.spinBox(QString::fromLatin1(r.field));
        ASSERT_NE(pSpin, nullptr);
        EXPECT_EQ(pSpin->decimals(), 2);
        EXPECT_DOUBLE_EQ(pSpin->minimum(), r.dMin);
        EXPECT_DOUBLE_EQ(pSpin->maximum(), r.dMax);
        EXPECT_DOUBLE_EQ(pSpin->singleStep(), r.dStep);
        EXPECT_DOUBLE_EQ(pSpin->value(), r.dShown);
        EXPECT_EQ(*r.pfValue, static_cast<float>(r.dShown));
        typeValue(pSpin, QString::fromLatin1(r.typed));
        EXPECT_EQ(*r.pfValue, std::stof(r.typed));
        EXPECT_NEAR(*r.pfDerived, r.dDerived, 1e-6 * r.dDerived);
    }
    EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
}

// The plot: bands 0, 2, 4, ... on the even curve, 1, 3, ... on the odd one,
// both in dB (20 log10(w + 1e-15)) over 0 ... fs/2.
TEST_F(AgcGuiTest, MelBandPlotSplitsEvenAndOddBands)
{
    tTovixAlgCoreCommonAgc* ps = make(QString(), "Nele", "", false);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixAgc tab(ps, nullptr, nullptr);
    const tTovixAlgCoreCommonMelFilterbank* psMel = ps->psMelFb;
    ASSERT_EQ(psMel->iNumMelBands, 10);
    std::vector<float> expected[2] = {std::vector<float>(kBins, 0.0f), std::vector<float>(kBins, 0.0f)};
    for (int b = 0; b < 10; ++b)
        for (int j = 0; j + 1 < psMel->piMelBandLengths[b]; ++j)
            expected[b % 2][psMel->piMelBandEdges[b] + j] = psMel->ppfMelFilters[b][j];
    EXPECT_EQ(tab.evenBands(), expected[0]);
    EXPECT_EQ(tab.oddBands(), expected[1]);
    TovixStaticPlotVector* pPlot = tab.plot();
    ASSERT_NE(pPlot, nullptr);
    EXPECT_EQ(pPlot->getNumberOfCurves(), 2);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kBins; k += 16)
        {
            EXPECT_NEAR(pPlot->getYDataOfCurve(c, k), 20.0 * std::log10(expected[c][k] + 1e-15), 1e-3);
            EXPECT_NEAR(pPlot->getXDataOfCurve(c, k), k * 8000.0 / kBins, 1e-2);
        }
    EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
}

// The section with six blanks of indent: headers, the Active line, every key
// line under "Postproc AGC Radio", the estimator's section three blanks
// further in, then the smoothing constant (the tab edits it and the AGC
// reads it); an AGC without its own estimator ends after the lower limit
// and a blank line, and its plot node has no child.
TEST_F(AgcGuiTest, SectionLayout)
{
    tTovixAlgCoreCommonAgc* ps = make(QString(), "Postproc", "Radio", false);
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory* pFamily = new TovixPlotterCategory(QStringLiteral("Speechenh"), nullptr, true, nullptr);
    TovixAlgstructCommonAgc object;
    EXPECT_EQ(registerAgcPlotSignals(&object, ps, pFamily), &object);
    EXPECT_EQ(object.agc(), ps);
    ASSERT_NE(object.noiseest(), nullptr);
    ASSERT_NE(pFamily->getNext(), nullptr);
    EXPECT_EQ(pFamily->getNext()->getFullName(), QStringLiteral("Speechenh.Automatic gain control"));
    ASSERT_NE(pFamily->getNext()->getNext(), nullptr);
    EXPECT_EQ(pFamily->getNext()->getNext()->getFullName(), QStringLiteral("Speechenh.Automatic gain control.Basic"));

    const QString indent = QStringLiteral("      ");
    const QString text = writeAgcIniSection(&object, QStringLiteral("Postproc"), QStringLiteral("Radio"), indent);
    EXPECT_TRUE(text.startsWith(iniSectionHeader(indent, QStringLiteral("Automatic gain control for Radio")) +
                                QStringLiteral("      Postproc AGC Radio Active = true\r\n\r\n") +
                                iniSectionHeader(indent, QStringLiteral("Internal parameters for Postproc AGC Radio")) +
                                QStringLiteral("      Postproc AGC Radio PercentageTreshold               = 0.7\r\n"
                                               "      Postproc AGC Radio PeakDesdB                        = 0\r\n"
                                               "      Postproc AGC Radio NumMelFB                         = 10\r\n"
                                               "      Postproc AGC Radio SNRThreshold dB                  = 15\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("      Postproc AGC Radio LowerGainLimitdB                 = -10\r\n\r\n") +
        iniSectionHeader(indent + QStringLiteral("   "), QStringLiteral("Noise estimation for Radio"))));
    EXPECT_TRUE(text.endsWith(QStringLiteral("      Postproc AGC Radio NoiseEst SmoothConst dbPerSecond = 100\r\n")))
        << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("NoiseEst SmoothConst")), 1);
    for (const QString& line : text.split(QStringLiteral("\r\n")))
    {
        if (line.contains(QLatin1Char('=')))
        {
            EXPECT_TRUE(line.startsWith(indent)) << line.toStdString();
        }
    }
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));

    // External noise: the smoothing line, no estimator.
    tTovixAlgCoreCommonAgc* psExt = make(QString(), "Nele", "", true);
    ASSERT_NE(psExt, nullptr);
    TovixPlotterCategory* pOther = new TovixPlotterCategory(QStringLiteral("Uwc"), nullptr, true, nullptr);
    TovixAlgstructCommonAgc extObject;
    registerAgcPlotSignals(&extObject, psExt, pOther);
    EXPECT_EQ(extObject.noiseest(), nullptr);
    ASSERT_NE(pOther->getNext(), nullptr);
    EXPECT_EQ(pOther->getNext()->getFullName(), QStringLiteral("Uwc.Automatic gain control"));
    EXPECT_TRUE(pOther->getNext()->getNext() == nullptr || !pOther->getNext()->getNext()->getFullName().startsWith(
                                                                QStringLiteral("Uwc.Automatic gain control.")));
    const QString extText = writeAgcIniSection(&extObject, QStringLiteral("Nele"), QString(), QString());
    EXPECT_TRUE(extText.contains(QStringLiteral("Nele AGC  NoiseEst SmoothConst dbPerSecond = 100\r\n")));
    EXPECT_TRUE(extText.endsWith(QStringLiteral("Nele AGC  LowerGainLimitdB                 = -10\r\n\r\n")))
        << extText.toStdString();
    EXPECT_EQ(TovixAlgCoreCommonAgcFree(psExt), 0);
    EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
}

// Written and read back by the AGC's own init, every configured value comes
// back as the same float (0.75 stays 0.75: a one-decimal text would make it
// 0.8 and change the speech bands needed from 7 to 8), and so do the own
// estimator's rates.
TEST_F(AgcGuiTest, SectionRoundTrip)
{
    struct Case
    {
        const char* before;
        const char* after;
        bool bExtNoise;
    };
    const Case cases[] = {{"Postproc", "Radio", false}, {"Nele", "", false}, {"Postproc", "Lsp", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before + std::string("/") + c.after);
        const QString P = QString::fromLatin1(c.before) + QStringLiteral("AGC") + QString::fromLatin1(c.after);
        tTovixAlgCoreCommonAgc* psW =
            make(QStringLiteral("%1Active = false\n%1PercentageTreshold = 0.75\n%1PeakDesdB = -7.3\n"
                                "%1NumMelFB = 14\n%1SNRThresholddB = 12.25\n%1PeakIncdBPerSecond = 33.3\n"
                                "%1PeakDecdBPerSecond = -2.7\n%1GainIncdBPerSecond = 2.1\n"
                                "%1GainDecdBPerSecond = -4.9\n%1UpperGainLimitdB = 7.77\n"
                                "%1LowerGainLimitdB = -13.1\n%1NoiseEstSmoothConstdbPerSecond = 123.4\n"
                                "%1SmoothingTimeCostantMagnitude = 456.7\n%1NoiseestIncrease = 4.4\n"
                                "%1NoiseestDecrease = 11.1\n")
                     .arg(P),
                 c.before, c.after, c.bExtNoise);
        ASSERT_NE(psW, nullptr);
        ASSERT_EQ(psW->iNumMelFB, 14);
        TovixAlgstructCommonAgc object;
        registerAgcPlotSignals(&object, psW, nullptr);
        const QString text = writeAgcIniSection(&object, QString::fromLatin1(c.before), QString::fromLatin1(c.after),
                                                QStringLiteral("   "));
        tTovixAlgCoreCommonAgc* psR = make(iniFileHeader(QStringLiteral("t")) + text, c.before, c.after, c.bExtNoise);
        ASSERT_NE(psR, nullptr);
        const tTovixAlgCoreParamTable* psTable = TovixAlgCoreCommonAgcGetType()->ppsTables[0];
        for (int k = 0; k < psTable->iNumParams; ++k)
        {
            const tTovixAlgCoreParam* p = &psTable->psParams[k];
            EXPECT_EQ(TovixAlgCoreParamGetStored(p, psR, 0, 0), TovixAlgCoreParamGetStored(p, psW, 0, 0))
                << p->pcKey << "\n"
                << text.toStdString();
        }
        EXPECT_EQ(psR->fPercentageTreshold, 0.75f);
        EXPECT_EQ(psR->fPeakDes, psW->fPeakDes);
        EXPECT_EQ(psR->fGainInc, psW->fGainInc);
        EXPECT_EQ(psR->fSmoothConst, psW->fSmoothConst);
        if (!c.bExtNoise)
        {
            EXPECT_EQ(psR->psNoiseest->fSmoothingTimeCostantMagnitude, 456.7f);
            EXPECT_EQ(psR->psNoiseest->fNoiseestIncrease, 4.4f);
            EXPECT_EQ(psR->psNoiseest->fNoiseestDecrease, 11.1f);
            EXPECT_EQ(psR->psNoiseest->fIncreaseFactor, psW->psNoiseest->fIncreaseFactor);
        }
        EXPECT_EQ(TovixAlgCoreCommonAgcFree(psR), 0);
        EXPECT_EQ(TovixAlgCoreCommonAgcFree(psW), 0);
    }
}

}  // namespace gui_common_agc_test
