// The averaging-process view: snapshots at doubling counts with fading
// opacity, the thermometer's scale, Reset through the shared field, the
// background lines of short beats, and its layout.

#include "exo/medical/exo_me_msa_fading.h"

#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/shared_field.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>

#include <cmath>
#include <vector>

#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_thermo.h>

namespace
{
// An averaging struct with the fields the view reads: A samples per beat,
// beat of channel c = (c + 1) sin(2 pi i / A).
struct FadingFakeAveraging
{
    explicit FadingFakeAveraging(int iNumMe, int iLength, float fFs)
    {
        s.fSampleRate = fFs;
        s.iNumMeChannels = iNumMe;
        s.iNumEcgChannels = 1;
        s.iAveragedBufferLength = iLength;
        me.assign(static_cast<size_t>(iNumMe), std::vector<float>(static_cast<size_t>(iLength)));
        ecg.assign(1, std::vector<float>(static_cast<size_t>(iLength)));
        for (int c = 0; c < iNumMe; ++c)
            for (int i = 0; i < iLength; ++i)
                me[static_cast<size_t>(c)][static_cast<size_t>(i)] =
                    static_cast<float>((c + 1) * std::sin(2.0 * M_PI * i / iLength));
        for (auto& row : me)
            rowsMe.push_back(row.data());
        rowsEcg.push_back(ecg[0].data());
        s.ppfAverageBufferMe = rowsMe.data();
        s.ppfAverageBufferEcg = rowsEcg.data();
    }
    tTovixAlgCoreCardioAveraging s{};
    std::vector<std::vector<float>> me, ecg;
    std::vector<float*> rowsMe, rowsEcg;
};

void fadingTick(TovixExoMeMsaFading& view)
{
    view.ecgPlot()->updatePlot();
    for (FadingPlot* p : view.channelPlots())
        p->updatePlot();
    view.updateWidgets();
}

TEST(ExoMeMsaFadingView, SnapshotsFadeAndTheThermometerFollowsTheLastPlot)
{
    FadingFakeAveraging avg(2, 200, 100.0f);
    TovixExoMeMsaFading view(&avg.s, nullptr, nullptr);
    ASSERT_EQ(view.channelPlots().size(), 2u);
    EXPECT_EQ(view.timer()->interval(), 500);
    EXPECT_EQ(view.generateIniText(), QString());

    std::vector<int> snapshotCounts, scales;
    for (int n = 0; n <= 20; ++n)
    {
        avg.s.iNumAveraged = n;
        const int iBefore = view.channelPlots()[1]->currentCurve();
        fadingTick(view);
        EXPECT_EQ(view.thermo()->value(), n);
        if (view.channelPlots()[1]->currentCurve() != iBefore)
        {
            snapshotCounts.push_back(n);
            scales.push_back(static_cast<int>(view.thermo()->upperBound()));
        }
    }
    EXPECT_EQ(snapshotCounts, (std::vector<int>{2, 3, 5, 9, 17}));
    EXPECT_EQ(scales, (std::vector<int>{2, 4, 8, 16, 32}));

    // Channel 1's newest curve (slot 4) shows its beat 2 sin, blue, alpha 229.
    const FadingPlot* pPlot = view.channelPlots()[1];
    const QwtPlotCurve* pNewest = pPlot->curves()[4];
    EXPECT_TRUE(pNewest->isVisible());
    ASSERT_EQ(pNewest->dataSize(), 200u);
    EXPECT_NEAR(pNewest->sample(50).y(), 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(pNewest->sample(0).x(), -100.0);
    EXPECT_EQ(pNewest->pen().color(), QColor(0, 0, 255, 229));
    EXPECT_EQ(view.ecgPlot()->curves()[4]->pen().color(), QColor(255, 0, 0, 229));
    const int alphas[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
    for (int k = 0; k < 10; ++k)  // oldest (the current slot 5) to newest
        EXPECT_EQ(pPlot->curves()[static_cast<size_t>((5 + k) % 10)]->pen().color().alpha(), alphas[k]);

    // Reset from the window's side: the module's request is set, the curves
    // hide, and after the count falls the next snapshot comes at 2 again.
    QSignalSpy clicked(view.resetButton(), &QPushButton::clicked);
    view.performAveragingReset();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(TovixAlgCoreFieldLoad(&avg.s.bReset), 1);
    for (const QwtPlotCurve* c : pPlot->curves())
        EXPECT_FALSE(c->isVisible());
    avg.s.iNumAveraged = 1;
    fadingTick(view);
    EXPECT_EQ(pPlot->threshold(), 1);
    avg.s.iNumAveraged = 2;
    fadingTick(view);
    EXPECT_EQ(pPlot->threshold(), 2);

    const QStringList faults = layoutFaultsAt(&view, 1000, 800);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    const QString review = reviewPicture(QStringLiteral("exo_me_msa_fading.png"));
    if (!review.isEmpty())
        view.grab().save(review);
}

TEST(ExoMeMsaFadingView, ShortBeatsAndSlowRatesDrawTheirBackgrounds)
{
    struct Case
    {
        int iLength;
        float fFs;
        int iVertical;  // lines at 0, +-1 ... inside +-L/2 (spacing L/15, at least 1)
    };
    const Case cases[] = {{10, 1.0f, 9}, {1, 1.0f, 0}, {150, 0.5f, 15}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iLength);
        FadingFakeAveraging avg(0, c.iLength, c.fFs);
        TovixExoMeMsaFading view(&avg.s, nullptr, nullptr);
        EXPECT_TRUE(view.channelPlots().empty());
        EXPECT_EQ(view.ecgPlot()->verticalLineCount(), c.iVertical);
        avg.s.iNumAveraged = 2;  // a flat beat: a zero-height axis
        fadingTick(view);
        EXPECT_EQ(view.ecgPlot()->currentCurve(), 1);
        EXPECT_EQ(view.ecgPlot()->verticalLineCount(), c.iVertical);
        // With no magnetic channel the thermometer follows the ECG plot.
        EXPECT_EQ(static_cast<int>(view.thermo()->upperBound()), 2);
    }
}
}  // namespace
