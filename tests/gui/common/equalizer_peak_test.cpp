// Shelving and peak equaliser tab offscreen: the layout per channel, the
// controls writing the equaliser through its setters (also while a
// processing thread filters), the switches following the gains, and the
// response plot against scipy's evaluation of the closed-form filters.

#include "gui/common/equalizer_peak.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/common/equalizer_peak.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"

namespace gui_common_equalizer_peak_test {

namespace
{

// Like the FIR fixture, but the equalisers are collected in a list and freed in TearDown(), so a
// test that stops early at an ASSERT still releases them. A tab is local to its test body and is
// therefore gone before its equaliser.
class EqualizerPeakTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_config.reset(new ScopedConfigPath(m_dir.path().toStdString() + "/"));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        // The equalisers were created under psRoot, so they go before it.
        for (tTovixAlgCoreCommonEqualizerPeak* ps : made)
            TovixAlgCoreCommonEqualizerPeakFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
        m_config.reset();
    }
    // An equaliser "Eq" with channel word "Channel" from the given keys.
    tTovixAlgCoreCommonEqualizerPeak* make(int iChannels, float fs, const std::string& keys)
    {
        const std::string path = m_dir.path().toStdString() + "/eq.ini";
        writeFileBytes(path, keys);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
        tTovixAlgCoreCommonEqualizerPeak* ps =
            TovixAlgCoreCommonEqualizerPeakInit(psRoot, psConfig, "Eq", "Channel", 64, iChannels, fs);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        // Only a successful result enters the list; a null goes back to the test, whose ASSERT_NE
        // reports it.
        if (ps != nullptr)
            made.push_back(ps);
        return ps;
    }
    std::string path(const char* pcName) const { return m_dir.filePath(pcName).toStdString(); }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    std::vector<tTovixAlgCoreCommonEqualizerPeak*> made;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
};

std::unique_ptr<TabAlgstructCommonEqualizerPeak> makeTab(tTovixAlgCoreCommonEqualizerPeak* ps)
{
    auto tab = std::make_unique<TabAlgstructCommonEqualizerPeak>(nullptr, ps, nullptr);
    tab->resize(1200, 700);
    tab->show();
    return tab;
}

// Titles of the group boxes in the column, top to bottom.
std::vector<std::string> columnTitles(const TabAlgstructCommonEqualizerPeak& tab)
{
    // Spacers and other items without a group box give a null pointer here and are skipped, so the
    // titles show the order of the filters alone.
    std::vector<std::string> titles;
    for (int i = 0; i < tab.column()->count(); ++i)
        if (auto* p = qobject_cast<QGroupBox*>(tab.column()->itemAt(i)->widget()))
            titles.push_back(p->title().toStdString());
    return titles;
}

// Every parameter of the equaliser, for "nothing changed" checks.
std::vector<double> parameters(const tTovixAlgCoreCommonEqualizerPeak* ps)
{
    // Flags and floats widen to double without loss, so comparing two of these lists with == is
    // exact. The number of peak filters is part of the list, which keeps channels of different
    // size apart: three channels with 3, 1 and 0 peak filters give 3 * 7 + 4 * 4 = 37 values.
    std::vector<double> v;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        v.insert(v.end(), {double(ps->pbLowShelvActivation[c]), ps->pfLowShelvGain_dB[c],
                           ps->pfLowShelvBandwidth_Hz[c], double(ps->pbHighShelvActivation[c]),
                           ps->pfHighShelvGain_dB[c], ps->pfHighShelvBandwidth_Hz[c],
                           double(ps->piNumPeakFilters[c])});
        for (int j = 0; j < ps->piNumPeakFilters[c]; ++j)
            v.insert(v.end(), {double(ps->ppbPeakFiltActivation[c][j]), ps->ppfPeakFiltGain_dB[c][j],
                               ps->ppfPeakFiltCenterFreq_Hz[c][j], ps->ppfPeakFiltBandwidth_Hz[c][j]});
    }
    return v;
}

// Stops at the first word that is not a number, so broken output shows up as a wrong count in the
// caller.
std::vector<double> parseDoubles(const std::string& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    double d;
    while (in >> d)
        values.push_back(d);
    return values;
}

// The channels differ in their number of peak filters (3, 1, 0) and in which gains are set, so
// values shown for the wrong channel stand out. No key sets an activation: the tests expect a
// filter to be on where its gain is not 0 dB.
const char* const kThreeChannels =
    "EqChannel0NumPeakFilters = 3\r\nEqChannel1NumPeakFilters = 1\r\nEqChannel2NumPeakFilters = 0\r\n"
    "EqChannel0LowShelvGain = 6\r\nEqChannel0LowShelvBandwidth = 200\r\n"
    "EqChannel0PeakFilt1Gain = -4.5\r\nEqChannel0PeakFilt1CenterFreq = 1000\r\nEqChannel0PeakFilt1Bandwidth = 250\r\n"
    "EqChannel1HighShelvGain = -3\r\nEqChannel1HighShelvBandwidth = 5000\r\n"
    "EqChannel1PeakFilt0Gain = 2\r\nEqChannel1PeakFilt0CenterFreq = 300\r\nEqChannel1PeakFilt0Bandwidth = 100\r\n";

}  // namespace

TEST_F(EqualizerPeakTab, ShowsTheFirstChannelInAColumnBesideThePlot)
{
    tTovixAlgCoreCommonEqualizerPeak* ps = make(3, 16000.0f, kThreeChannels);
    ASSERT_NE(ps, nullptr);
    // Taken before the tab exists. Filling a spin box emits the same change signal as a user's
    // edit, so building the tab could otherwise write values back unnoticed.
    const std::vector<double> before = parameters(ps);
    auto tab = makeTab(ps);
    EXPECT_EQ(parameters(ps), before) << "building the tab writes nothing";
    ASSERT_EQ(tab->channelBox()->count(), 3);
    EXPECT_EQ(tab->channelBox()->itemText(2), "Channel 2");
    EXPECT_FALSE(tab->channelBox()->isEditable());
    EXPECT_EQ(tab->selectedChannel(), 0);
    EXPECT_EQ(columnTitles(*tab), (std::vector<std::string>{"Low shelving filter", "Peak filter 0", "Peak filter 1",
                                                           "Peak filter 2", "High shelving filter"}));
    EXPECT_TRUE(tab->lowShelvGroup()->isChecked());
    EXPECT_FALSE(tab->highShelvGroup()->isChecked());
    // These values are exact in both float and double, so they can be compared without a
    // tolerance.
    EXPECT_EQ(tab->lowShelvGainBox()->value(), 6.0);
    EXPECT_EQ(tab->lowShelvBandwidthBox()->value(), 200.0);
    ASSERT_EQ(tab->peakFilterWidgets().size(), 3);
    const TdWidgetPeakFilter* p1 = tab->peakFilterWidgets()[1];
    EXPECT_TRUE(p1->isChecked());
    EXPECT_FALSE(tab->peakFilterWidgets()[0]->isChecked());
    EXPECT_EQ(p1->gainBox()->value(), -4.5);
    EXPECT_EQ(p1->centerBox()->value(), 1000.0);
    EXPECT_EQ(p1->bandwidthBox()->value(), 250.0);
    // Ranges: gains +-100 dB, frequencies up to half the sample rate; two
    // decimals, step 1.
    for (const QDoubleSpinBox* p : {tab->lowShelvGainBox(), tab->highShelvGainBox(), p1->gainBox()})
    {
        EXPECT_EQ(p->minimum(), -100.0);
        EXPECT_EQ(p->maximum(), 100.0);
    }
    // The upper limit of 8000 is half of the 16000 Hz given to make() and has to change with it.
    for (const QDoubleSpinBox* p : {tab->lowShelvBandwidthBox(), tab->highShelvBandwidthBox(), p1->centerBox(),
                                    p1->bandwidthBox()})
    {
        EXPECT_EQ(p->minimum(), 0.0);
        EXPECT_EQ(p->maximum(), 8000.0);
        EXPECT_EQ(p->decimals(), 2);
        EXPECT_EQ(p->singleStep(), 1.0);
    }
    // Grid: label and combo box in row 0, the column below, the plot beside
    // both rows.
    int r, c, rs, cs;
    // getItemPosition() fills row, column, row span and column span. The scroll area gives {1, 0,
    // 2}, row 1 across columns 0 and 1; the plot gives {0, 2, 2}, column 2 across rows 0 and 1.
    QGridLayout* pGrid = tab->mainGrid();
    pGrid->getItemPosition(pGrid->indexOf(tab->channelBox()), &r, &c, &rs, &cs);
    EXPECT_EQ(std::vector<int>({r, c}), std::vector<int>({0, 1}));
    pGrid->getItemPosition(pGrid->indexOf(tab->scrollArea()), &r, &c, &rs, &cs);
    EXPECT_EQ(std::vector<int>({r, c, cs}), std::vector<int>({1, 0, 2}));
    pGrid->getItemPosition(pGrid->indexOf(tab->responsePlot()), &r, &c, &rs, &cs);
    EXPECT_EQ(std::vector<int>({r, c, rs}), std::vector<int>({0, 2, 2}));
    EXPECT_EQ(tab->scrollArea()->width(), 270);
    TovixStaticPlotVector* pPlot = tab->responsePlot();
    EXPECT_EQ(pPlot->getDataSize(), 512);
    EXPECT_EQ(pPlot->getAxisTitle(QwtPlot::yLeft), "Magnitude in dB");
    EXPECT_EQ(pPlot->getAxisTitle(QwtPlot::yRight), "Phase in degrees");
    EXPECT_EQ(pPlot->getAxisTitle(QwtPlot::xBottom), "Frequency in Hz");
    EXPECT_EQ(pPlot->getDataLabel(0), "Magnitude response");
    EXPECT_EQ(pPlot->getDataLabel(1), "Phase response");
    // Channel 0 drawn at once: +6 dB at 10 Hz from the low shelf.
    ASSERT_EQ(pPlot->curve(0)->dataSize(), 512u);
    EXPECT_NEAR(pPlot->curve(0)->sample(0).x(), 10.0, 1e-4);
    // 10 Hz is far below the shelf's 200 Hz, so nearly the full gain is reached: about 5.99 dB for
    // the 6 dB set. The peak filter at 1000 Hz adds practically nothing there, hence the tolerance
    // of 0.05 dB.
    EXPECT_NEAR(pPlot->curve(0)->sample(0).y(), 6.0, 0.05);
    EXPECT_NEAR(pPlot->curve(0)->sample(511).x(), 8000.0, 0.01);
}

TEST_F(EqualizerPeakTab, SwitchingChannelsRebuildsThePeakBoxesAndChangesNothing)
{
    tTovixAlgCoreCommonEqualizerPeak* ps = make(3, 16000.0f, kThreeChannels);
    ASSERT_NE(ps, nullptr);
    auto tab = makeTab(ps);
    const std::vector<double> before = parameters(ps);
    // What the tab has to show after switching to iChannel: the boxes from top to bottom, the two
    // shelf switches and the high shelf's gain.
    struct Step
    {
        int iChannel;
        std::vector<std::string> titles;
        bool bLow, bHigh;
        double dHighGain;
    };
    // Channel 0 is already selected at the start, and selecting the current index again emits no
    // change. It therefore comes last, where going back to it is a real switch from no peak
    // filters to three.
    const Step steps[] = {
        {1, {"Low shelving filter", "Peak filter 0", "High shelving filter"}, false, true, -3.0},
        {2, {"Low shelving filter", "High shelving filter"}, false, false, 0.0},
        {0, {"Low shelving filter", "Peak filter 0", "Peak filter 1", "Peak filter 2", "High shelving filter"}, true,
         false, 0.0},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.iChannel);
        tab->channelBox()->setCurrentIndex(s.iChannel);
        EXPECT_EQ(tab->selectedChannel(), s.iChannel);
        EXPECT_EQ(columnTitles(*tab), s.titles);
        // Two of the titles are the shelves and the rest are peak filters, so channel 0 gives 5 -
        // 2 = 3.
        EXPECT_EQ(tab->peakFilterWidgets().size(), int(s.titles.size()) - 2);
        EXPECT_EQ(tab->lowShelvGroup()->isChecked(), s.bLow);
        EXPECT_EQ(tab->highShelvGroup()->isChecked(), s.bHigh);
        EXPECT_EQ(tab->highShelvGainBox()->value(), s.dHighGain);
        for (const TdWidgetPeakFilter* p : tab->peakFilterWidgets())
            EXPECT_EQ(p->channel(), s.iChannel);
        // Checked after each switch, since refilling the boxes must not write one channel's values
        // into another.
        EXPECT_EQ(parameters(ps), before);
    }
    // Channel 1's peak filter edits channel 1 only.
    tab->channelBox()->setCurrentIndex(1);
    // The widget is asked for after the switch, because the peak boxes are rebuilt for the
    // selected channel.
    tab->peakFilterWidgets()[0]->gainBox()->setValue(-7.0);
    EXPECT_EQ(ps->ppfPeakFiltGain_dB[1][0], -7.0f);
    EXPECT_EQ(ps->ppfPeakFiltGain_dB[0][0], 0.0f);
}

// The switches follow the gain: a gain of 0 dB unchecks the filter, any
// other gain checks it, also after the user unchecked it and edits another
// value; unchecking alone stops the filter.
TEST_F(EqualizerPeakTab, SwitchesFollowTheGainsTheSettersDerive)
{
    tTovixAlgCoreCommonEqualizerPeak* ps = make(2, 16000.0f, kThreeChannels);
    ASSERT_NE(ps, nullptr);
    auto tab = makeTab(ps);
    // Can be kept for the whole test, because the channel is never switched here and the peak
    // boxes are not rebuilt.
    TdWidgetPeakFilter* p1 = tab->peakFilterWidgets()[1];
    // One edit with its expected outcome. The flag is a function rather than a value, so it is
    // read from the equaliser after the edit and not when the table is built.
    struct Edit
    {
        const char* name;
        QGroupBox* pGroup;
        std::function<void()> edit;
        std::function<T_BOOL()> flag;
        bool bChecked;
    };
    // The edits build on each other, so their order counts. The low shelf goes from 6 dB to 0
    // (off), to 3 (on) and is then unchecked (off) with its 3 dB kept. Editing the bandwidth makes
    // the setter derive the switch from those 3 dB again, which turns it on. The peak filter takes
    // the same path with 5 dB.
    const Edit edits[] = {
        {"low shelf gain to 0 dB", tab->lowShelvGroup(), [&] { tab->lowShelvGainBox()->setValue(0.0); },
         [&] { return ps->pbLowShelvActivation[0]; }, false},
        {"low shelf gain back to 3 dB", tab->lowShelvGroup(), [&] { tab->lowShelvGainBox()->setValue(3.0); },
         [&] { return ps->pbLowShelvActivation[0]; }, true},
        {"low shelf unchecked", tab->lowShelvGroup(), [&] { tab->lowShelvGroup()->setChecked(false); },
         [&] { return ps->pbLowShelvActivation[0]; }, false},
        {"then its bandwidth edited", tab->lowShelvGroup(), [&] { tab->lowShelvBandwidthBox()->setValue(300.0); },
         [&] { return ps->pbLowShelvActivation[0]; }, true},
        {"high shelf gain to -2 dB", tab->highShelvGroup(), [&] { tab->highShelvGainBox()->setValue(-2.0); },
         [&] { return ps->pbHighShelvActivation[0]; }, true},
        {"high shelf gain within the dead band", tab->highShelvGroup(),
         [&] { tab->highShelvGainBox()->setValue(0.0); }, [&] { return ps->pbHighShelvActivation[0]; }, false},
        {"peak gain to 0 dB", p1, [&] { p1->gainBox()->setValue(0.0); },
         [&] { return ps->ppbPeakFiltActivation[0][1]; }, false},
        {"peak gain to 5 dB", p1, [&] { p1->gainBox()->setValue(5.0); },
         [&] { return ps->ppbPeakFiltActivation[0][1]; }, true},
        {"peak unchecked", p1, [&] { p1->setChecked(false); }, [&] { return ps->ppbPeakFiltActivation[0][1]; },
         false},
        {"then its centre edited", p1, [&] { p1->centerBox()->setValue(1200.0); },
         [&] { return ps->ppbPeakFiltActivation[0][1]; }, true},
    };
    for (const Edit& e : edits)
    {
        SCOPED_TRACE(e.name);
        e.edit();
        // The box on screen and the flag in the equaliser are checked separately, since either
        // could change without the other.
        EXPECT_EQ(e.pGroup->isChecked(), e.bChecked);
        EXPECT_EQ(e.flag(), e.bChecked ? 1 : 0);
    }
    // The last value of each edit has reached the equaliser, and unchecking has not cleared any
    // gain. The peak bandwidth of 250 was never touched and still comes from the configuration.
    EXPECT_EQ(ps->pfLowShelvGain_dB[0], 3.0f);
    EXPECT_EQ(ps->pfLowShelvBandwidth_Hz[0], 300.0f);
    EXPECT_EQ(ps->ppfPeakFiltGain_dB[0][1], 5.0f);
    EXPECT_EQ(ps->ppfPeakFiltCenterFreq_Hz[0][1], 1200.0f);
    EXPECT_EQ(ps->ppfPeakFiltBandwidth_Hz[0][1], 250.0f);
    // The processing side follows: an unchecked filter leaves the signal
    // alone while its gain stays.
    tab->lowShelvGroup()->setChecked(false);
    p1->setChecked(false);
    EXPECT_EQ(ps->pfLowShelvGain_dB[0], 3.0f);
    // The other filters of channel 0 have a gain of 0 dB and are off by now, so the frame has to
    // come back bit for bit. Channel 1 still has active filters but gets silence, as only channel
    // 0 is examined.
    std::vector<float> frame(64, 0.25f), silent(64, 0.0f);
    T_FLOAT* ppf[2] = {frame.data(), silent.data()};
    TovixAlgCoreCommonEqualizerPeakProcess(ps, ppf);
    for (float v : frame)
        EXPECT_EQ(v, 0.25f);
}

TEST_F(EqualizerPeakTab, WithoutChannelsOnlyTheComboBoxRemains)
{
    tTovixAlgCoreCommonEqualizerPeak* ps = make(1, 16000.0f, "");
    ASSERT_NE(ps, nullptr);
    // An owner with no channel of this direction (the equaliser is made for
    // one; the tab sees none).
    ps->iNumChannels = 0;
    {
        // The tab has to be gone before the channel count is restored below, so that it sees no
        // channels during its whole life.
        auto tab = makeTab(ps);
        ASSERT_EQ(tab->channelBox()->count(), 1);
        EXPECT_EQ(tab->channelBox()->itemText(0), "- No output channels available -");
        EXPECT_EQ(tab->lowShelvGroup(), nullptr);
        EXPECT_EQ(tab->highShelvGroup(), nullptr);
        // findChildren() searches all levels, so a group box hidden deeper in the tab would be
        // found too.
        EXPECT_EQ(tab->findChildren<QGroupBox*>().size(), 0);
        EXPECT_EQ(tab->responsePlot()->curve(0)->dataSize(), 0u);
        // With no channels even index 0 is out of range, so both calls have to return without
        // touching a channel or drawing a curve.
        tab->updatePlot();
        tab->setSelectedChannel(0);
        EXPECT_EQ(tab->responsePlot()->curve(0)->dataSize(), 0u);
    }
    // Puts back the count the equaliser was created with before TearDown() frees it.
    ps->iNumChannels = 1;
}

namespace
{

// Closed-form response of one channel: low shelf H = 1 + g (1 + A1), peak
// H = 1 + g (1 - A2), high shelf H = 1 + g (1 - A1), V = 10^(G/20),
// g = (V - 1)/2, with the allpass coefficients of the filter design.
// Arguments: parameter file, frequency file, impulse-response file.  Prints
// the magnitude in dB and the phase in degrees at each frequency, then the
// largest dB difference between the impulse response's spectrum and the
// closed form over 1 kHz-spaced bins.
const char* const kResponseScript = R"(
import sys
import numpy as np
from scipy import signal
p = np.loadtxt(sys.argv[1], ndmin=2)
fs = p[0, 0]
f = np.loadtxt(sys.argv[2], ndmin=1)
h = np.loadtxt(sys.argv[3], ndmin=1)
def alpha_low(V, fc):
    t = np.tan(np.pi * fc / fs)
    return (t - 1) / (t + 1) if V >= 1 else (t - V) / (t + V)
def alpha_high(V, fc):
    t = np.tan(np.pi * (fs / 2 - fc) / fs)
    return (t - 1) / (t + 1) if V >= 1 else (V * t - 1) / (V * t + 1)
sections = []
for kind, G, fc, bw in p[1:]:
    V = 10 ** (G / 20)
    g = (V - 1) / 2
    if kind == 0:
        a = alpha_low(V, fc)
        sections.append(([1 + g + g * a, a + g + g * a], [1, a]))
    elif kind == 2:
        a = alpha_high(V, fc)
        sections.append(([1 + g - g * a, a - g + g * a], [1, a]))
    else:
        a = alpha_low(V, bw)
        b = -np.cos(2 * np.pi * fc / fs) * (1 - a)
        # A2 = (-a + b z^-1 + z^-2) / (1 + b z^-1 - a z^-2)
        sections.append(([1 + g + g * a, b, -(g + a + g * a)], [1, b, -a]))
def response(freqs):
    total = np.ones(len(freqs), dtype=complex)
    phase = np.zeros(len(freqs))
    for b, a in sections:
        _, r = signal.freqz(b, a, worN=freqs, fs=fs)
        total = total * r
        phase += np.angle(r, deg=True)
    return total, phase
total, phase = response(f)
print(' '.join(repr(float(v)) for v in 20 * np.log10(np.abs(total))))
print(' '.join(repr(float(v)) for v in phase))
n = len(h)
k = np.arange(1, n // 2, n // 16)
H = np.fft.rfft(h)[k]
ref, _ = response(k * fs / n)
print(repr(float(np.max(np.abs(20 * np.log10(np.abs(H)) - 20 * np.log10(np.abs(ref)))))))
)";

}  // namespace

// The plot shows the filters the controls set, as scipy evaluates their
// closed form (double precision against the equaliser's float
// coefficients: far below 0.01 dB and 0.1 degree), and the processing
// thread filters with them (its impulse response's spectrum, 8192 samples
// after the poles have decayed below 1e-9).
TEST_F(EqualizerPeakTab, PlotMatchesScipyAndProcessingFollowsTheControls)
{
    const float fs = 16000.0f;
    tTovixAlgCoreCommonEqualizerPeak* ps =
        make(2, fs, "EqChannel0NumPeakFilters = 2\r\nEqChannel1NumPeakFilters = 1\r\n");
    ASSERT_NE(ps, nullptr);
    auto tab = makeTab(ps);

    // A processing thread filters noise all the while the controls change.
    std::atomic<bool> bStop{false};
    // Counts finished frames, which lets the main thread tell when the controls' last values have
    // been used for filtering.
    std::atomic<int> iFrames{0};
    // Needs no atomic: only the processing thread uses it while running, and the main thread reads
    // it after join().
    bool bFinite = true;
    // The thread refers to locals of this test by reference and has to be joined before they go.
    // No ASSERT may stand between here and the join(), as leaving the test with a running
    // std::thread ends the program.
    std::thread processing([&] {
        std::vector<float> a(64), b(64);
        T_FLOAT* ppf[2] = {a.data(), b.data()};
        unsigned u = 1;
        while (!bStop.load())
        {
            for (int n = 0; n < 64; ++n)
            {
                // The unsigned arithmetic wraps around by definition, so the noise is the same in
                // each run. Its upper 24 bits divided by 2^24 give a value from 0 to just below 1,
                // and subtracting 0.5 centres it; 24 bits fit a float exactly.
                u = u * 1664525u + 1013904223u;
                a[n] = b[n] = static_cast<float>(u >> 8) / 16777216.0f - 0.5f;
            }
            TovixAlgCoreCommonEqualizerPeakProcess(ps, ppf);
            // Once false, the result stays false. The input stays within 0.5, so a value of 100
            // cannot come from the gains set here and would mean that the filter ran away while
            // its coefficients changed.
            for (int n = 0; n < 64; ++n)
                bFinite = bFinite && std::isfinite(a[n]) && std::fabs(a[n]) < 100.0f;
            iFrames.fetch_add(1);
        }
    });
    // Even steps cut by 12 dB and odd ones boost by 9 dB, so the low shelf keeps changing between
    // its two coefficient formulas, while the centre moves from 500 to 2400 Hz.
    for (int k = 0; k < 20; ++k)
    {
        tab->lowShelvGainBox()->setValue(k % 2 ? 9.0 : -12.0);
        tab->peakFilterWidgets()[0]->centerBox()->setValue(500.0 + 100.0 * k);
    }
    // From here on the final settings are made. They are repeated by hand in the parameter text
    // for the script below, so both places have to change together.
    tab->lowShelvGainBox()->setValue(6.0);
    tab->lowShelvBandwidthBox()->setValue(250.0);
    TdWidgetPeakFilter* p0 = tab->peakFilterWidgets()[0];
    TdWidgetPeakFilter* p1 = tab->peakFilterWidgets()[1];
    p0->gainBox()->setValue(-9.0);
    p0->centerBox()->setValue(1000.0);
    p0->bandwidthBox()->setValue(300.0);
    p1->gainBox()->setValue(4.5);
    p1->centerBox()->setValue(3000.0);
    p1->bandwidthBox()->setValue(1000.0);
    tab->highShelvGainBox()->setValue(-5.0);
    tab->highShelvBandwidthBox()->setValue(6000.0);
    // Two more frames are needed, not one: the frame running at this moment may have begun before
    // the last edit, while the one after it surely began later. If the count reads 40, the loop
    // waits for 42.
    const int iSeen = iFrames.load();
    while (iFrames.load() < iSeen + 2)
        std::this_thread::yield();
    bStop.store(true);
    processing.join();
    EXPECT_TRUE(bFinite);

    // The equaliser's impulse response on channel 0 (channel 1 stays flat).
    TovixAlgCoreCommonEqualizerPeakReset(ps);
    // The reset above comes after the thread has ended, so no leftover of the noise rings on in
    // the impulse response. N is a multiple of 64, so 128 whole frames fill the buffers exactly.
    const int N = 8192;
    std::vector<float> h(N, 0.0f), other(N, 0.0f);
    h[0] = 1.0f;
    for (int n = 0; n < N; n += 64)
    {
        // The blocks are filtered in place and the filters keep their state between calls, so h
        // becomes one continuous response of 8192 samples.
        T_FLOAT* ppf[2] = {&h[n], &other[n]};
        TovixAlgCoreCommonEqualizerPeakProcess(ps, ppf);
    }

    const QwtPlotCurve* pMagnitude = tab->responsePlot()->curve(0);
    const QwtPlotCurve* pPhase = tab->responsePlot()->curve(1);
    ASSERT_EQ(pMagnitude->dataSize(), 512u);
    ASSERT_EQ(pPhase->dataSize(), 512u);
    EXPECT_EQ(pMagnitude->yAxis(), QwtPlot::yLeft);
    EXPECT_EQ(pPhase->yAxis(), QwtPlot::yRight);
    std::ostringstream params, freqs, impulse;
    params.precision(9);
    freqs.precision(9);
    impulse.precision(9);
    // The first row holds the sample rate, padded to four columns. The others hold kind, gain,
    // frequency and bandwidth: kind 0 is the low shelf, 1 a peak filter and 2 the high shelf. A
    // shelf puts its bandwidth in the frequency column and leaves the last one 0.
    params << fs << " 0 0 0\n0 6 250 0\n1 -9 1000 300\n1 4.5 3000 1000\n2 -5 6000 0\n";
    // The script evaluates the filters at the plot's own frequencies, so point i is compared with
    // point i whatever the spacing of the axis.
    for (size_t i = 0; i < pMagnitude->dataSize(); ++i)
        freqs << pMagnitude->sample(int(i)).x() << "\n";
    for (float v : h)
        impulse << v << "\n";
    writeFileBytes(path("params.txt"), params.str());
    writeFileBytes(path("freqs.txt"), freqs.str());
    writeFileBytes(path("impulse.txt"), impulse.str());
    std::istringstream out(runPythonScript(kResponseScript, path("response.py"),
                                           path("params.txt") + " " + path("freqs.txt") + " " + path("impulse.txt")));
    // The script prints three lines, which have to be read in this order: magnitudes, phases and
    // the single largest error of the impulse response.
    std::string line;
    std::getline(out, line);
    const std::vector<double> magnitude = parseDoubles(line);
    std::getline(out, line);
    const std::vector<double> phase = parseDoubles(line);
    std::getline(out, line);
    const std::vector<double> impulseError = parseDoubles(line);
    ASSERT_EQ(magnitude.size(), 512u);
    ASSERT_EQ(phase.size(), 512u);
    ASSERT_EQ(impulseError.size(), 1u);
    for (size_t i = 0; i < 512; ++i)
    {
        EXPECT_NEAR(pMagnitude->sample(int(i)).y(), magnitude[i], 0.01) << "point " << i;
        // The script adds up the angles of the sections, so its phase may differ from the plot's
        // by whole turns. The remainder removes them: 179.98 against -179.99 differ by 359.97,
        // which becomes -0.03.
        const double dDiff = std::remainder(pPhase->sample(int(i)).y() - phase[i], 360.0);
        EXPECT_NEAR(dDiff, 0.0, 0.1) << "point " << i;
    }
    // Bins 1, 513, 1025 and so on are compared; 512 bins of 16000 / 8192 Hz each make the spacing
    // of 1000 Hz. This ties the audio path to the closed form, where the loop above ties only the
    // plot to it.
    EXPECT_LT(impulseError[0], 0.01);
    // Channel 1 was fed zeros, so exact zeros show that nothing of channel 0's impulse crossed
    // over.
    for (float v : other)
        EXPECT_EQ(v, 0.0f);
}

}  // namespace gui_common_equalizer_peak_test
