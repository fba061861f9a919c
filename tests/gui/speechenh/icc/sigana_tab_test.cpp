// The ICC signal-analysis tab over a real analysis of a real
// pre-processing: the pages per enable switch, the blocks that open them,
// the slots' stored values and derived values against closed forms, the
// bound spin boxes' conversions, and the slots driven while a processing
// thread analyses frames (run under ThreadSanitizer).

#include "gui/speechenh/icc/sigana_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/calibration.h"
#include "gui/speechenh/icc/calibration_tab.h"
#include "gui/speechenh/icc/sigana_overview.h"
#include "preproc_gui_fixture.h"

namespace gui_speechenh_icc_sigana_tab_test {

namespace
{

using Frame = TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana;
using Overview = TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview;

std::vector<std::string> titles(const QTabWidget* pTabs)
{
    std::vector<std::string> list;
    for (int i = 0; i < pTabs->count(); ++i)
        list.push_back(pTabs->tabText(i).toStdString());
    return list;
}

// Sets a plain spin box so that its value changes (valueChanged fires even
// when the target equals the shown value).
void setChanged(QDoubleSpinBox* p, double dValue)
{
    p->setValue(dValue == p->minimum() ? p->maximum() : p->minimum());
    p->setValue(dValue);
}

}  // namespace

class SiganaTab : public PreprocGuiTest
{
};

// Every analysis but the density estimate: pages in order; each enabled
// block opens its page.
TEST_F(SiganaTab, PagesFollowTheEnableSwitches)
{
    make("");
    tTovixAlgCoreSpeechenhIccSigana* S = ps->psSiganaMic;
    {
        Frame frame(S, nullptr, nullptr);
        EXPECT_EQ(titles(frame.tabs()),
                  (std::vector<std::string>{"Main", "Mean", "Min./max. tracking", "Magnitude estimation",
                                            "Clipping detection", "Noise estimation", "VAD", "Crest factor",
                                            "Diagnosis"}));
        EXPECT_EQ(frame.tabs()->currentIndex(), 0);
        frame.resize(1000, 400);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        const struct
        {
            int iAnalysis;
            QWidget* pPage;
        } cases[] = {
            {Overview::Mean, frame.meanPage()},           {Overview::Minmax, frame.minmaxPage()},
            {Overview::Magnitude, frame.magnitudePage()}, {Overview::Clipping, frame.clippingPage()},
            {Overview::Noiseest, frame.noiseestPage()},   {Overview::Vad, frame.vadPage()},
            {Overview::CrestFactor, frame.crestFactorPage()}, {Overview::Diagnosis, frame.diagnosisPage()},
        };
        for (const auto& c : cases)
        {
            ASSERT_NE(c.pPage, nullptr) << c.iAnalysis;
            frame.tabs()->setCurrentIndex(0);
            QTest::mouseClick(frame.overview()->block(c.iAnalysis), Qt::LeftButton);
            EXPECT_EQ(frame.tabs()->currentWidget(), c.pPage) << c.iAnalysis;
        }
        EXPECT_FALSE(frame.overview()->block(Overview::ProbabilityDensity)->isEnabled());
        EXPECT_EQ(frame.probabilityDensityPage(), nullptr);
    }
    // The density page exists only for a struct with its switch set.
    S->bEnabledProbDensEst = 1;
    Frame frame(S, nullptr, nullptr);
    EXPECT_EQ(frame.tabs()->tabText(8), QStringLiteral("Density estimation"));
    EXPECT_EQ(frame.tabs()->tabText(9), QStringLiteral("Diagnosis"));
    QTest::mouseClick(frame.overview()->block(Overview::ProbabilityDensity), Qt::LeftButton);
    EXPECT_EQ(frame.tabs()->currentWidget(), frame.probabilityDensityPage());
}

// Only the mean: "Main" and "Mean"; the other blocks are disabled and not
// connected (their signals reach no page).
TEST_F(SiganaTab, OnlyTheMean)
{
    make("EnabledPreprocSignalAnaMicMinMax = false\r\nEnabledPreprocSignalAnaMicMagnitudeEst = false\r\n"
         "EnabledPreprocSignalAnaMicClipping = false\r\nEnabledPreprocSignalAnaMicDiagnosis = false\r\n");
    Frame frame(ps->psSiganaMic, nullptr, nullptr);
    EXPECT_EQ(titles(frame.tabs()), (std::vector<std::string>{"Main", "Mean"}));
    for (int i = 0; i < Overview::NumAnalyses; ++i)
    {
        EXPECT_EQ(frame.overview()->block(i)->isEnabled(), i == Overview::Mean) << i;
        EXPECT_EQ(frame.overview()->onBox(i)->isEnabled(), i == Overview::Mean) << i;
    }
    emit frame.overview()->switchToTabVad();
    EXPECT_EQ(frame.tabs()->currentIndex(), 0);
    emit frame.overview()->switchToTabMean();
    EXPECT_EQ(frame.tabs()->currentWidget(), frame.meanPage());
}

// The tracking-time, mistakes and decrement slots: stored value and derived
// values.  Frames are exact integers; resolutions are the single-precision
// value cut after three decimals; the decrement factor within 2 ulp of the
// double-precision closed form.
TEST_F(SiganaTab, SlotsStoreValueAndDerivedValues)
{
    make("");
    tTovixAlgCoreSpeechenhIccSigana* S = ps->psSiganaMic;
    Frame frame(S, nullptr, nullptr);
    auto* pMinmax = frame.minmaxPage();
    auto* pClip = frame.clippingPage();
    struct Case
    {
        const char* pcName;
        bool bClipping;
        int iBlocks;
        double dTime;
        float fResolution;
        int iFrames;
        const char* pcShown;
    };
    const Case cases[] = {
        {"minmax 4 s / 40", false, 40, 4.0, 0.1f, 25, "0.1"},
        {"minmax 1 s / 3", false, 3, 1.0, 0.333f, 83, "0.333"},
        {"minmax 0 s", false, 40, 0.0, 0.0f, 0, "0"},
        {"clipping 4 s / 40", true, 40, 4.0, 0.1f, 25, "0.1"},
        {"clipping 1 s / 3", true, 3, 1.0, 0.333f, 83, "0.333"},
        {"clipping 2.5 s / 8", true, 8, 2.5, 0.312f, 78, "0.312"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        T_INT* piBlocks = c.bClipping ? &S->iClippingNumBlocks : &S->iMinMaxNumBlocks;
        const T_INT iOldBlocks = *piBlocks;
        *piBlocks = c.iBlocks;
        setChanged(c.bClipping ? pClip->trackingTimeBox() : pMinmax->trackingTimeBox(), c.dTime);
        EXPECT_EQ(c.bClipping ? S->fClippingTrackingTime : S->fMinMaxTrackingTime, float(c.dTime));
        EXPECT_EQ(c.bClipping ? S->fClippingResolutionTime : S->fMinMaxResolutionTime, c.fResolution);
        EXPECT_EQ(c.bClipping ? S->iClippingFramesPerBlock : S->iMinMaxFramesPerBlock, c.iFrames);
        EXPECT_EQ((c.bClipping ? pClip->resolutionLabel() : pMinmax->resolutionLabel())->text().toStdString(),
                  c.pcShown);
        EXPECT_EQ(*piBlocks, c.iBlocks);  // the block count stays
        *piBlocks = iOldBlocks;
    }
    // A clipping page with no blocks stores a resolution and a block length
    // of 0 and warns instead of dividing by zero.
    {
        MessageCapture messages;
        S->iClippingNumBlocks = 0;
        ASSERT_NE(pClip->trackingTimeBox()->value(), 3.0);
        pClip->trackingTimeBox()->setValue(3.0);
        EXPECT_EQ(S->fClippingTrackingTime, 3.0f);
        EXPECT_EQ(S->fClippingResolutionTime, 0.0f);
        EXPECT_EQ(S->iClippingFramesPerBlock, 0);
        EXPECT_EQ(pClip->resolutionLabel()->text(), QStringLiteral("0"));
        EXPECT_EQ(messages.count("no tracking blocks", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        S->iClippingNumBlocks = 40;
    }
    // "Allowed mistakes" is cut to an integer.
    for (const auto& m : {std::make_pair(7.9, 7), std::make_pair(0.0, 0), std::make_pair(499.99, 499)})
    {
        setChanged(pClip->mistakesBox(), m.first);
        EXPECT_EQ(S->iClippingAllowedMistakes, m.second) << m.first;
    }
    // The decrement shows as it was configured (10 dB/s) and stores the
    // per-frame factor of the value typed.
    auto* pNoise = frame.noiseestPage();
    EXPECT_NEAR(pNoise->decrementBox()->value(), 10.0, 0.005);
    for (double x : {10.0, 1.0, 50.0, 23.4})
    {
        setChanged(pNoise->decrementBox(), x);
        const double dRef = std::pow(10.0, -x / 20.0 * 64.0 / 16000.0);
        EXPECT_NEAR(S->fNoiseEstDecFactor, dRef, 2.5e-7) << x;
    }
    setChanged(pNoise->decrementBox(), 10.0);
    EXPECT_NEAR(S->fNoiseEstDecFactor, std::pow(10.0, -0.002), 2.5e-7);
}

// Bound spin boxes convert the shown value into the stored one by their
// scale; references in double precision.  Tolerance 2 ulp of the stored
// value, and for the smoothing constants 1 - 10^x (which cancel) 2 ulp of 1.
TEST_F(SiganaTab, BoundBoxesStoreByTheirScale)
{
    make("");
    tTovixAlgCoreSpeechenhIccSigana* S = ps->psSiganaRef;
    Frame frame(S, nullptr, nullptr);
    const double r = 64.0 / 16000.0;
    const auto smoothing = [r](double v) { return 1.0 - std::pow(10.0, -v / 20.0 * r); };
    const auto factor = [r](double v) { return std::pow(10.0, v / 20.0 * r); };
    const auto amplitude = [](double v) { return std::pow(10.0, v / 20.0); };
    const auto linear = [](double v) { return v; };
    struct Case
    {
        const char* pcName;
        TovixGuiSpinBox* pBox;
        const float* pfField;
        double dShownAtBuild;
        double dValue;
        std::function<double(double)> stored;
    };
    const Case cases[] = {
        {"mean", frame.meanPage()->smoothingBox(), &S->fSmoothingFactorMean, 10, 20, smoothing},
        {"short-term", frame.magnitudePage()->shortTermBox(), &S->fShortTermMagFactor, 25, 40, smoothing},
        {"long-term", frame.magnitudePage()->longTermBox(), &S->fLongTermMagFactor, 10, 3, smoothing},
        {"clipping limit", frame.clippingPage()->limitBox(), &S->fClippingLimit, 0.5, 0.95, linear},
        {"increment", frame.noiseestPage()->incrementBox(), &S->fNoiseEstIncFactor, 1.5, 3, factor},
        {"VAD distance", frame.vadPage()->distanceBox(), &S->fVadDistanceLin, 2, 6, amplitude},
        {"mean limit", frame.diagnosisPage()->meanLimitBox(), &S->fMeanLimit, 0.01, 0.05, linear},
        {"magnitude limit", frame.diagnosisPage()->shortTermLimitBox(), &S->fShortTermMagMinLimLin, -100, -60,
         amplitude},
        {"crest smoothing", frame.diagnosisPage()->crestSmoothingBox(), &S->fCrestFactorSmoothingFactor, 10, 7,
         smoothing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        ASSERT_NE(c.pBox, nullptr);
        EXPECT_EQ(c.pBox->decimals(), 2);
        EXPECT_NEAR(c.pBox->value(), c.dShownAtBuild, 0.005);
        c.pBox->setValue(c.dValue);
        const double dRef = c.stored(c.dValue);
        const bool bCancels = c.pBox->scale() == TOVIX_SCALE_SMOOTHING_DB_PER_S;
        EXPECT_NEAR(*c.pfField, dRef, bCancels ? 2.5e-7 : 2.5e-7 * std::fabs(dRef));
    }
}

// Toggling an "On" box writes only its own run switch; building the page
// wrote nothing.
TEST_F(SiganaTab, OnBoxesWriteOnlyTheirOwnSwitch)
{
    make("ActivePreprocSignalAnaMicVAD = false\r\n");
    tTovixAlgCoreSpeechenhIccSigana* S = ps->psSiganaMic;
    S->bEnabledProbDensEst = 1;
    Overview page(S, nullptr, nullptr);
    T_BOOL* const flags[Overview::NumAnalyses] = {&S->bActiveMean,     &S->bActiveMinMax,      &S->bActiveMagnitudeEst,
                                                  &S->bActiveClipping, &S->bActiveProbDensEst, &S->bActiveNoiseEst,
                                                  &S->bActiveVAD,      &S->bActiveCrestFac,    &S->bActiveDiagnosis};
    std::vector<T_BOOL> before;
    for (T_BOOL* p : flags)
        before.push_back(*p);
    EXPECT_EQ(before[Overview::Vad], 0);
    EXPECT_EQ(before[Overview::ProbabilityDensity], 0);
    for (int i = 0; i < Overview::NumAnalyses; ++i)
        EXPECT_EQ(page.onBox(i)->isChecked(), before[size_t(i)] != 0) << i;
    for (int i = 0; i < Overview::NumAnalyses; ++i)
    {
        // The density estimation has no processing: its switch cannot be
        // used, and a click changes nothing.
        const bool bUsable = i != Overview::ProbabilityDensity;
        EXPECT_EQ(page.onBox(i)->isEnabled(), bUsable) << i;
        page.onBox(i)->click();
        for (int j = 0; j < Overview::NumAnalyses; ++j)
            EXPECT_EQ(*flags[j], j == i && bUsable ? !before[size_t(j)] : before[size_t(j)]) << i << " " << j;
        page.onBox(i)->click();
        EXPECT_EQ(*flags[i], before[size_t(i)]);
    }
}

// The slot tables and the calibration page driven while a processing
// thread analyses and calibrates frame after frame (run under
// ThreadSanitizer): every result stays finite.
TEST_F(SiganaTab, EditsWhileAThreadAnalyses)
{
    make("");
    tTovixAlgCoreSpeechenhIccSigana* S = ps->psSiganaMic;
    Frame frame(S, nullptr, nullptr);
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration calibration(ps->psCalibration, nullptr, nullptr);
    std::atomic<bool> bStop{false}, bFinite{true};
    std::atomic<int> iFrames{0};
    const int M = S->iNumChannels, F = S->iFrameshift;
    const int MI = ps->psCalibration->iNumMics, K = ps->psCalibration->iNumSubbands;
    std::thread worker([&] {
        TestRows<T_FLOAT> frames(M, F);
        TestRows<tTovixAlgCoreComplex> spectra(MI, K);
        std::mt19937 gen(3);
        std::uniform_real_distribution<float> u(-0.9f, 0.9f);
        while (!bStop.load())
        {
            for (auto& row : frames.data)
                for (auto& v : row)
                    v = u(gen);
            for (auto& row : spectra.data)
                for (auto& v : row)
                    v = {u(gen), u(gen)};
            TovixAlgCoreSpeechenhIccSiganaProcess(S, frames.ptr());
            TovixAlgCoreSpeechenhIccCalibrationProcess(ps->psCalibration, spectra.ptr(), ps);
            for (int i = 0; i < M; ++i)
                if (!std::isfinite(S->psResults->pfShortTermMag[i]) || !std::isfinite(S->pfNoiseEst[i]))
                    bFinite = false;
            iFrames.fetch_add(1);
        }
    });
    for (int k = 0; k < 10; ++k)
    {
        const int iTarget = iFrames.load() + 2;
        setChanged(frame.minmaxPage()->trackingTimeBox(), 1.0 + 0.5 * k);
        setChanged(frame.clippingPage()->trackingTimeBox(), 0.5 + 0.25 * k);
        setChanged(frame.clippingPage()->mistakesBox(), 3.0 + k);
        setChanged(frame.noiseestPage()->decrementBox(), 2.0 + 4.0 * k);
        frame.meanPage()->smoothingBox()->setValue(5.0 + 10.0 * k);
        frame.vadPage()->distanceBox()->setValue(1.0 + k);
        frame.diagnosisPage()->meanLimitBox()->setValue(0.01 * (k + 1));
        frame.overview()->onBox(k % Overview::NumAnalyses)->click();
        setChanged(calibration.maxCalibrationBox(), 2.0 * k);
        setChanged(calibration.slopeBox(), 5.0 * k);
        EXPECT_TRUE(QTest::qWaitFor([&] { return iFrames.load() >= iTarget; }, 10000));
    }
    bStop = true;
    worker.join();
    EXPECT_TRUE(bFinite.load());
}

}  // namespace gui_speechenh_icc_sigana_tab_test
