// Room estimation's page: one selection row per measured loudspeaker and
// microphone, nothing drawn before an estimation has ended; after it the
// ranges (impulse responses x 1.2, a spectrogram range of at most 60 dB),
// the impulse response with its offset, the frequency response against
// numpy's DFT of the same segment within 0.01 dB, the axis modes and the
// spectrogram; without the NLMS nothing is read.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QRadioButton>
#include <qwt_scale_div.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "core/ambsim/roomest.h"
#include "core/common/nlms.h"
#include "core/runtime/shared_field.h"
#include "gui/ambsim/roomest_tab.h"
#include "ambsim_gui_fixture.h"
#include "layout_checks.h"
#include "plotter/static_plot_matrix.h"
#include "plotter/static_plot_vector.h"
#include "test_support_gui.h"

namespace gui_ambsim_roomest_test {

namespace
{

typedef tTovixAlgCoreAmbsimRoomest tRoomest;

// |DFT| in dB of the segment at n points from 0 to fs/2 (a DFT of twice
// the segment's length): the grid the page draws on.
const char* const kScript = R"(
import sys
import numpy as np
x = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
n = len(x)
X = np.abs(np.fft.rfft(x, 2 * n))[:n]
np.asarray(20.0 * np.log10(X + 1e-15), dtype=np.float64).tofile(sys.argv[2])
print("ok")
)";

// Makes room estimation modules of chosen sizes and can fill one with a finished result without
// running an estimation. Tests call make(), then finish() where results are wanted, and a page
// update to bring them on screen.
class RoomestGui : public AmbsimGui
{
protected:
    // Frees what make() recorded. Clearing the list afterwards keeps a second call from freeing a
    // module twice.
    void freeModules() override
    {
        for (tRoomest* ps : modules)
            EXPECT_EQ(TovixAlgCoreAmbsimRoomestFree(ps), 0);
        modules.clear();
    }
    // Returns null if the module cannot be created, so callers assert on the result. The check in
    // here is an EXPECT because GoogleTest's fatal assertions need a function returning void. The
    // total loudspeaker count includes the subwoofers.
    tRoomest* make(int iNumLsp, int iNumSub, int iNumMic, bool bNlms = true)
    {
        const QString text = QStringLiteral("AmbsimCalibRoomestbNlmsEnabled = %1\r\n").arg(bNlms ? "true" : "false");
        tRoomest* ps = TovixAlgCoreAmbsimRoomestInit(psRoot, nullptr, load(text), "Roomest", "Room estimation",
                                                     "AmbsimCalib", 64, 44100.0f, 256, iNumMic, iNumLsp, iNumSub);
        EXPECT_NE(ps, nullptr);
        // Only modules that exist are recorded, so freeModules() never passes on a null pointer.
        if (ps != nullptr)
            modules.push_back(ps);
        return ps;
    }
    // Filters of decaying pseudo-random values; then the result job.
    void finish(tRoomest* ps)
    {
        tTovixAlgCoreCommonNlms* n = ps->psNlms;
        // The fixed seed gives the same filters in every run. The generator relies on unsigned
        // arithmetic wrapping around.
        unsigned u = 12345u;
        auto next = [&u] {
            u = u * 1664525u + 1013904223u;
            // The upper 24 bits divided by 2^24 give a value in [0, 1), so the result lies in
            // [-0.5, 0.5). 24 bits fit a float exactly.
            return static_cast<float>(u >> 8) / 16777216.0f - 0.5f;
        };
        // The factor is 1 for partition 0 and about 0.37 for partition 5, so the filter fades like
        // a room response. A braced list is evaluated left to right, which fixes which random
        // value becomes the real part.
        for (int m = 0; m < n->iNumOutputs; ++m)
            for (int i = 0; i < n->iNumInputs; ++i)
                for (int p = 0; p < n->iNumFilterPartitions; ++p)
                    for (int b = 0; b < n->iNumBins; ++b)
                        n->ppppcFilterMatrix[m][i][p][b] = {next() * std::exp(-0.2f * p), next() * std::exp(-0.2f * p)};
        // Called directly, so the results are complete when it returns. The ready flag is what the
        // page waits for; the assertion stops only this helper, not the calling test.
        TovixAlgCoreAmbsimRoomestComputeResults(ps, 0);
        ASSERT_EQ(TovixAlgCoreFlagLoad(&ps->bResultsReady), 1);
    }
    std::vector<tRoomest*> modules;
};

}  // namespace

// Checks the row count for several sizes and the state of each row on a page that has no results
// yet.
TEST_F(RoomestGui, OneRowPerMeasuredLoudspeakerAndMicrophone)
{
    struct Case
    {
        int iLsp, iSub, iMic, iRows;
    };
    // Rows are (loudspeakers - subwoofers) x microphones: (4 - 0) x 2 = 8, (6 - 2) x 2 = 8 and (1
    // - 0) x 1 = 1. Subwoofers get no row and no entry in the speaker box.
    const Case cases[] = {{4, 0, 2, 8}, {6, 2, 2, 8}, {1, 0, 1, 1}};
    for (const Case& c : cases)
    {
        // Packs the sizes into one number for the failure message: 6, 2, 2 becomes 622.
        SCOPED_TRACE(c.iLsp * 100 + c.iSub * 10 + c.iMic);
        tRoomest* ps = make(c.iLsp, c.iSub, c.iMic);
        ASSERT_NE(ps, nullptr);
        TabAlgstructAmbsimCalibRoomest page(ps, nullptr, nullptr);
        ASSERT_EQ(int(page.rows().size()), c.iRows);
        EXPECT_EQ(page.curvePlot()->getNumberOfCurves(), c.iRows);
        for (int i = 0; i < c.iRows; ++i)
        {
            ImpulseResponseSelection* r = page.rows()[size_t(i)];
            EXPECT_EQ(r->onBox()->isChecked(), i == 0) << i;
            EXPECT_EQ(r->speakerBox()->count(), c.iLsp - c.iSub);
            EXPECT_EQ(r->micBox()->count(), c.iMic);
            // Loudspeakers are numbered from 0, so with 6 and 2 the last entry reads 3.
            EXPECT_EQ(r->speakerBox()->itemText(c.iLsp - c.iSub - 1), QString::number(c.iLsp - c.iSub - 1));
            EXPECT_EQ(r->getSpeaker(), 0);
            EXPECT_EQ(r->getMic(), 0);
            EXPECT_EQ(r->offsetBox()->minimum(), -25.0);
            EXPECT_EQ(r->offsetBox()->maximum(), 25.0);
            EXPECT_EQ(r->offsetBox()->decimals(), 2);
        }
        EXPECT_FALSE(page.plotControlGroup()->isEnabled());
        EXPECT_FALSE(page.selectionGroup()->isEnabled());
    }
}

// Tries a refresh and an offset change while only the done flag is set, then repeats the refresh
// with results present.
TEST_F(RoomestGui, NothingIsDrawnBeforeAnEstimationHasEnded)
{
    tRoomest* ps = make(4, 0, 2);
    ASSERT_NE(ps, nullptr);
    TabAlgstructAmbsimCalibRoomest page(ps, nullptr, nullptr);
    // The done flag alone (results still being computed) is not enough.
    ps->bDone = 1;
    // Neither the refresh nor the moved offset may draw anything yet. The offset of 1.0 stays in
    // its box and shows up in the curve once results exist.
    page.handleUpdateRequest(QString());
    page.rows()[0]->offsetBox()->setValue(1.0);
    EXPECT_FALSE(page.plotControlGroup()->isEnabled());
    // The curves as constructed: no data.
    for (int k : {0, 5, 500})
        EXPECT_EQ(page.curvePlot()->getYDataOfCurve(0, k), 0.0f) << k;
    finish(ps);
    page.handleUpdateRequest(QString());
    EXPECT_TRUE(page.plotControlGroup()->isEnabled());
    EXPECT_TRUE(page.selectionGroup()->isEnabled());
    EXPECT_TRUE(page.curvePlot()->curveIsVisible(0));
    EXPECT_FALSE(page.curvePlot()->curveIsVisible(1));
    // The drawn segment starts 2 x 256 - 64 - 1 = 447 samples into the impulse response. Row 0
    // selects loudspeaker 0 and microphone 0 by default.
    const float* pfSegment = ps->pppfImpulseResponse[0][0] + (2 * 256 - 64 - 1);
    EXPECT_FLOAT_EQ(page.curvePlot()->getYDataOfCurve(0, 5), pfSegment[5] + 1.0f);
}

// The expected limits are searched over all pairs here, while only row 0 is switched on, so the
// page's ranges must not depend on the selection.
TEST_F(RoomestGui, RangesCoverEveryPairAndTheSpectrogramSpansAtMostSixtyDb)
{
    tRoomest* ps = make(4, 0, 2);
    ASSERT_NE(ps, nullptr);
    finish(ps);
    TabAlgstructAmbsimCalibRoomest page(ps, nullptr, nullptr);
    const int L = page.irLength();
    ASSERT_EQ(L, ps->iNumPartitions * 64 + 256);
    float fMin = ps->pppfImpulseResponse[0][0][0], fMax = fMin;
    for (int m = 0; m < 2; ++m)
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < L; ++k)
            {
                fMin = std::min(fMin, ps->pppfImpulseResponse[m][s][k]);
                fMax = std::max(fMax, ps->pppfImpulseResponse[m][s][k]);
            }
    struct Case
    {
        float fLow, fHigh;          // |H|^2 of one element, all others fHigh
        float fZMin, fZMax;         // expected range in dB
    };
    // The values are squared magnitudes, so dB is 10 log10, with a margin of 5 dB at each end.
    // 1e-9 is -90 dB, but the top is 0 + 5 = 5, so the 60 dB limit lifts the bottom to -55. 0.1 is
    // -10 dB and gives -15 to 5. With 0 ignored, 100 alone is 20 dB and gives 15 to 25.
    const Case cases[] = {{1e-9f, 1.0f, -55.0f, 5.0f}, {0.1f, 1.0f, -15.0f, 5.0f}, {0.0f, 100.0f, 15.0f, 25.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fLow);
        // Overwrites the computed magnitudes in place. The one differing element sits in the last
        // microphone and loudspeaker pair, so a search that stopped early would miss it.
        for (int m = 0; m < 2; ++m)
            for (int s = 0; s < 4; ++s)
                for (int b = 0; b < ps->iNumBins; ++b)
                    for (int p = 0; p < ps->iNumPartitions; ++p)
                        ps->ppppfAbsFilterMatrix[m][s][b][p] = c.fHigh;
        // Zeros do not count.
        ps->ppppfAbsFilterMatrix[1][3][7][2] = c.fLow;
        // The ranges are derived again at each refresh, which is why one page can serve all three
        // cases.
        page.handleUpdateRequest(QString());
        EXPECT_FLOAT_EQ(page.irMin(), 1.2f * fMin);
        EXPECT_FLOAT_EQ(page.irMax(), 1.2f * fMax);
        EXPECT_NEAR(page.zMin(), c.fZMin, 1e-4);
        EXPECT_NEAR(page.zMax(), c.fZMax, 1e-4);
        EXPECT_GE(page.zMin(), page.zMax() - 60.0f);
    }
}

// Follows one selected pair through the three display modes: samples plus offset, the response
// against numpy, then the spectrogram, with the axis mode changed in between.
TEST_F(RoomestGui, CurvesShowTheSegmentAndItsFrequencyResponse)
{
    tRoomest* ps = make(4, 0, 2);
    ASSERT_NE(ps, nullptr);
    finish(ps);
    TabAlgstructAmbsimCalibRoomest page(ps, nullptr, nullptr);
    page.handleUpdateRequest(QString());
    const int L = page.irLength(), F = 256, S = 64;
    // Microphone first, loudspeaker second, matching the choices made in the boxes below. The
    // segment begins at sample 447.
    const float* pfSegment = ps->pppfImpulseResponse[1][2] + (2 * F - S - 1);
    // Row 3 starts switched off, so it has to be turned on as well as pointed at its pair.
    ImpulseResponseSelection* r = page.rows()[3];
    r->speakerBox()->setCurrentIndex(2);
    r->micBox()->setCurrentIndex(1);
    r->onBox()->setChecked(true);
    r->offsetBox()->setValue(0.5);
    TovixStaticPlotVector* pPlot = page.curvePlot();
    ASSERT_TRUE(pPlot->curveIsVisible(3));
    EXPECT_EQ(pPlot->getDataLabel(3), QStringLiteral("Loudspeaker 2 to microphone 1"));
    for (int k : {0, 1, 100, L + S - 2 * F - 1})
        EXPECT_FLOAT_EQ(pPlot->getYDataOfCurve(3, k), pfSegment[k] + 0.5f) << k;

    // The offset is taken out so that the plotted response can be compared with numpy's values
    // directly.
    r->offsetBox()->setValue(0.0);
    page.frequencyButton()->click();
    // L - 447, all samples from the segment's start to the end of the response.
    const int n = L - 2 * F + S + 1;
    // The second term is L - 383 with these sizes and thus larger than n, so all n points are
    // compared.
    const int iPoints = std::min(n, L - F - F / 2 + 1);
    const std::string folder = (dir.path() + "/").toStdString();
    // Raw 32-bit floats, four bytes each, as the script's np.float32 expects.
    writeFileBytes(folder + "segment.f32", std::string(reinterpret_cast<const char*>(pfSegment), size_t(n) * 4));
    // The script's rfft yields n + 1 bins and the last one, at half the sampling rate, is cut off.
    // Its tiny added constant keeps the logarithm finite for a zero bin.
    ASSERT_EQ(runPythonScript(kScript, folder + "dft.py", folder + "segment.f32 " + folder + "db.f64"), "ok\n");
    const std::vector<double> db = readRawValues<double>(folder + "db.f64");
    ASSERT_EQ(int(db.size()), n);
    double dWorst = 0.0;
    for (int k = 0; k < iPoints; ++k)
    {
        dWorst = std::max(dWorst, std::fabs(pPlot->getYDataOfCurve(3, k) - db[size_t(k)]));
        // A DFT of length 2n at 44100 Hz has bins 44100 / (2n) = 22050 / n Hz apart.
        EXPECT_NEAR(pPlot->getXDataOfCurve(3, k), k * 22050.0 / n, 1e-2) << k;
    }
    EXPECT_LE(dWorst, 0.01) << "largest deviation in dB";
    std::cout << "frequency response: largest deviation from numpy " << dWorst << " dB over " << iPoints
              << " points\n";
    // Logarithmic axis from 10 Hz; the linear one from 0; the combo box
    // redraws only the frequency response.
    EXPECT_NEAR(pPlot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 10.0, 1e-6);
    page.axisModeBox()->setCurrentIndex(1);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test
    // sends the signal itself.
    emit page.axisModeBox()->activated(1);
    EXPECT_NEAR(pPlot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0, 1e-6);
    page.impulseButton()->click();
    // Going back to the logarithmic entry while the impulse response is shown must leave its axis
    // starting at 0.
    page.axisModeBox()->setCurrentIndex(0);
    emit page.axisModeBox()->activated(0);
    EXPECT_NEAR(pPlot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0, 1e-6);

    page.spectrogramButton()->click();
    // The page is never shown in this test, so isVisible would be false for both plots;
    // isVisibleTo tells which one would appear with the page.
    EXPECT_TRUE(page.matrixPlot()->isVisibleTo(&page));
    EXPECT_FALSE(pPlot->isVisibleTo(&page));
    EXPECT_FLOAT_EQ(page.matrixPlot()->getZMin(), page.zMin());
    EXPECT_FLOAT_EQ(page.matrixPlot()->getZMax(), page.zMax());
    page.impulseButton()->click();
    EXPECT_FALSE(page.matrixPlot()->isVisibleTo(&page));
    EXPECT_TRUE(pPlot->isVisibleTo(&page));
}

// Covers a module whose NLMS is switched off in the configuration, where the page reports a
// response length of 0.
TEST_F(RoomestGui, WithoutTheNlmsNothingIsRead)
{
    tRoomest* ps = make(2, 0, 2, false);
    ASSERT_NE(ps, nullptr);
    TabAlgstructAmbsimCalibRoomest page(ps, nullptr, nullptr);
    EXPECT_EQ(page.irLength(), 0);
    // Forces the ready flag although there are no results, so the flag by itself must not make the
    // page read or enable anything. The row switch and updateAllPlots() then reach the drawing
    // code without a refresh.
    TovixAlgCoreFlagStore(&ps->bResultsReady, 1);
    page.handleUpdateRequest(QString());
    page.rows()[1]->onBox()->setChecked(true);
    page.updateAllPlots();
    EXPECT_FALSE(page.plotControlGroup()->isEnabled());
}

TEST_F(RoomestGui, PageShowsNoLayoutFaultAtEitherWidth)
{
    tRoomest* ps = make(4, 0, 2);
    ASSERT_NE(ps, nullptr);
    finish(ps);
    TabAlgstructAmbsimCalibRoomest page(ps, nullptr, nullptr);
    page.handleUpdateRequest(QString());
    // Together with row 0, which is on from the start, this puts two curves in the plots.
    page.rows()[5]->onBox()->setChecked(true);
    QRadioButton* apModes[3] = {page.impulseButton(), page.frequencyButton(), page.spectrogramButton()};
    for (int iWidth : {1100, 1600})
        for (int iMode = 0; iMode < 3; ++iMode)
        {
            // Width and mode in one number: 1100 with mode 2 gives 11002.
            SCOPED_TRACE(iWidth * 10 + iMode);
            // The mode is chosen before measuring because the spectrogram replaces the curve plot
            // by another widget, which changes the layout.
            apModes[iMode]->click();
            const QStringList faults = layoutFaultsAt(&page, iWidth, 700);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            page.grab().save(reviewPicture(QStringLiteral("ambsim_roomest_mode%1_%2.png").arg(iMode).arg(iWidth)));
        }
}

}  // namespace gui_ambsim_roomest_test
