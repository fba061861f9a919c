// The frequency-domain equaliser's tab offscreen on a real equaliser read
// from real parameter files: the switches (global and per loudspeaker) and
// what they write, the curve choices, and the drawn curves against the file
// values (gains in dB to 1e-4 dB, delays exactly).

#include "gui/speechenh/icc/splittereq/freqeq_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_engine.h>
#include <qwt_text.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "core/common/freqdelay.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/speechenh/icc/splittereq/freqeq.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"

namespace gui_speechenh_icc_splittereq_freqeq_tab_test {

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqFreqeq tEq;
typedef TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq tTab;

// K = N / 2 + 1, the subbands of a real-input spectrum of length 16; at 16 kHz they lie 1000 Hz
// apart, from 0 to 8000 Hz.
const int kK = 9;
const int kN = 16;

// The file values: gain 0.5 + 0.125 (i K + k), delay 0.25 k + 0.5 i ms.
double gainOf(int i, int k)
{
    // Each loudspeaker and subband gets its own gain, so a swapped index shows up: i = 1, k = 2
    // gives 0.5 + 0.125 * 11 = 1.875. The smallest gain is 0.5, so the logarithm taken later is
    // always defined.
    return 0.5 + 0.125 * (i * kK + k);
}
double delayOf(int i, int k)
{
    // Multiples of 0.25 up to 2.5 are exact in float, which is what lets the delay curves be
    // compared with EXPECT_EQ. At the same k the two loudspeakers differ by 0.5 ms.
    return 0.25 * k + 0.5 * i;
}

// Gives every test its own temporary configuration folder and memory-management root. A test calls
// make() once; the fixture holds a single equaliser in ps and TearDown frees that one.
class FreqEqTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash matters because file names are appended to m_folder by plain
        // concatenation.
        m_folder = m_dir.path().toStdString() + "/";
        m_path.reset(new ScopedConfigPath(m_folder));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    }
    void TearDown() override
    {
        // ps is still null if the test never got as far as a successful make(). The equaliser goes
        // before the root it was created under, and the configuration path is put back last.
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(ps), 0);
        }
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        m_path.reset();
    }
    // Writes both parameter files and the ini, then initialises the equaliser from them. L is the
    // number of loudspeakers, and ini holds the switch lines under test. Returns ps, so the caller
    // can assert that the initialisation succeeded.
    tEq* make(const std::string& ini, int L)
    {
        std::string mag, phase;
        char pc[96];
        for (int i = 0; i < L; ++i)
            for (int k = 0; k < kK; ++k)
            {
                // The two files use the same keys and differ only in their values, so reading the
                // wrong file would be noticed. 17 significant digits bring a double back
                // unchanged.
                std::snprintf(pc, sizeof pc, "Loudspeaker%dSubband%d = %.17g\r\n", i, k, gainOf(i, k));
                mag += pc;
                std::snprintf(pc, sizeof pc, "Loudspeaker%dSubband%d = %.17g\r\n", i, k, delayOf(i, k));
                phase += pc;
            }
        // The temporary folder starts out empty, so the subfolder has to exist before the files
        // are written, and the files before Init runs.
        QDir().mkpath(QString::fromStdString(m_folder + "parameters"));
        writeFileBytes(m_folder + "parameters/frequency_domain_eq_mag.par", mag);
        writeFileBytes(m_folder + "parameters/frequency_domain_eq_phase.par", phase);
        writeFileBytes(m_folder + "speechenh_icc.ini", ini);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad((m_folder + "speechenh_icc.ini").c_str());
        ps = TovixAlgCoreSpeechenhIccSplitterEqFreqeqInit(psConfig, psRoot, nullptr, 64, 16000.0f, L, kK, kN);
        // The configuration is needed only during Init; the tests use the equaliser after it has
        // been released.
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_path;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tEq* ps = nullptr;
};

// Joins the entries with "|" so that one comparison covers their number, order and text. An empty
// box gives an empty string, and the first entry gets no separator.
std::string itemsOf(const QComboBox* p)
{
    std::string s;
    for (int i = 0; i < p->count(); ++i)
        s += (i ? "|" : "") + p->itemText(i).toStdString();
    return s;
}

TEST_F(FreqEqTab, TheCurvesShowTheParameterFileValues)
{
    ASSERT_NE(make("EnabledPhaseEq = true\r\n", 2), nullptr);
    tTab tab(ps, nullptr, nullptr);
    TovixStaticPlotVector* plot = tab.plot();
    ASSERT_EQ(tab.curveControls().size(), 4u);
    EXPECT_EQ(itemsOf(tab.curveControls()[0]->comboBox()), "Lsp 0: magnitude|Lsp 0: delay|Lsp 1: magnitude|Lsp 1: delay");
    // Curve c starts at entry c mod 2.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(tab.curveControls()[size_t(c)]->comboBox()->currentIndex(), c % 2) << c;
    // At the start curves 2 and 3 repeat loudspeaker 0, so they are moved to loudspeaker 1 by
    // hand. The explicit updatePlot() makes the checks independent of whether the index change
    // alone redraws.
    tab.curveControls()[2]->comboBox()->setCurrentIndex(2);
    tab.curveControls()[2]->updatePlot();
    tab.curveControls()[3]->comboBox()->setCurrentIndex(3);
    tab.curveControls()[3]->updatePlot();

    // Ties each curve to the loudspeaker and quantity it should now show. The combo entry is 2 *
    // iLsp + bDelay, so loudspeaker 1's delay is entry 3.
    const struct
    {
        int c;
        int iLsp;
        bool bDelay;
        const char* pcLabel;
    } kCurves[] = {{0, 0, false, "Magnitude speaker 0"},
                   {1, 0, true, "Group delay speaker 0"},
                   {2, 1, false, "Magnitude speaker 1"},
                   {3, 1, true, "Group delay speaker 1"}};
    for (const auto& e : kCurves)
    {
        SCOPED_TRACE(e.c);
        EXPECT_TRUE(plot->curveIsVisible(e.c));
        EXPECT_EQ(plot->dataLabelMarker(e.c)->label().text().toStdString(), e.pcLabel);
        // Delays in ms and magnitudes in dB share the plot but not the scale, hence one y axis for
        // each quantity.
        EXPECT_EQ(plot->curve(e.c)->yAxis(), e.bDelay ? QwtPlot::yRight : QwtPlot::yLeft);
        for (int k = 0; k < kK; ++k)
        {
            const float y = plot->getYDataOfCurve(e.c, k);
            if (e.bDelay)
                EXPECT_EQ(y, float(delayOf(e.iLsp, k))) << k;
            else  // the gains are float; 1e-4 dB covers their rounding
                EXPECT_NEAR(y, 20.0 * std::log10(gainOf(e.iLsp, k)), 1e-4) << k;
        }
        // The x grid spans 0 .. K / N x fs.
        EXPECT_FLOAT_EQ(plot->getXmax(), 9.0f / 16.0f * 16000.0f);
    }
    // Unchecking a curve hides it with its label.
    tab.curveControls()[1]->checkBox()->click();
    EXPECT_FALSE(plot->curveIsVisible(1));
    EXPECT_FALSE(plot->dataLabelMarker(1)->isVisible());
    tab.curveControls()[1]->checkBox()->click();
    EXPECT_TRUE(plot->curveIsVisible(1));

    // Logarithmic axis from 100 Hz at first, linear on request.
    EXPECT_NE(dynamic_cast<const QwtLogScaleEngine*>(plot->axisScaleEngine(QwtPlot::xBottom)), nullptr);
    // The cast gives null for any engine that is not logarithmic, so the two buttons are told
    // apart by the engine's type alone.
    tab.linearAxisButton()->click();
    EXPECT_EQ(dynamic_cast<const QwtLogScaleEngine*>(plot->axisScaleEngine(QwtPlot::xBottom)), nullptr);
    tab.logAxisButton()->click();
    EXPECT_NE(dynamic_cast<const QwtLogScaleEngine*>(plot->axisScaleEngine(QwtPlot::xBottom)), nullptr);
}

TEST_F(FreqEqTab, SwitchesWriteTheEqualiserAndTheGlobalBoxesGateTheOthers)
{
    // Loudspeaker 1's delay switch is the only one set to false, which shows that the start state
    // of a box comes from the equaliser and not from a fixed default.
    ASSERT_NE(make("EnabledPhaseEq = true\r\nActivePhaseEqLoudspeaker1 = false\r\n", 2), nullptr);
    tTab tab(ps, nullptr, nullptr);
    ASSERT_EQ(tab.activationControls().size(), 2u);
    WidgetActivationControl* l0 = tab.activationControls()[0];
    WidgetActivationControl* l1 = tab.activationControls()[1];
    EXPECT_EQ(l1->label()->text(), QStringLiteral("Lsp 1"));
    EXPECT_TRUE(tab.magnitudeBox()->isChecked());
    EXPECT_TRUE(tab.delayBox()->isChecked());
    EXPECT_TRUE(l1->magnitudeBox()->isChecked());
    EXPECT_FALSE(l1->delayBox()->isChecked());

    // click() toggles, so the expected value depends on the state checked above: this box was on
    // and now writes 0, while l1's delay box was off and writes 1. No frame is run in between; the
    // write is immediate.
    l0->magnitudeBox()->click();
    EXPECT_EQ(ps->pbMagEqActive[0], 0);
    l1->delayBox()->click();
    EXPECT_EQ(ps->psPhaseEq->pbChannelActive[1], 1);

    // The global box writes its switch and gates the loudspeakers' boxes,
    // whose states stay.
    tab.magnitudeBox()->click();
    EXPECT_EQ(ps->bActiveMagnitudeEq, 0);
    EXPECT_FALSE(l0->magnitudeBox()->isEnabled());
    // l0 was switched off before and l1 was left on. With two different states, gating that
    // cleared or set the boxes would fail on one of them.
    EXPECT_FALSE(l0->magnitudeBox()->isChecked());
    EXPECT_TRUE(l1->magnitudeBox()->isChecked());
    tab.magnitudeBox()->click();
    EXPECT_EQ(ps->bActiveMagnitudeEq, 1);
    EXPECT_TRUE(l0->magnitudeBox()->isEnabled());
    EXPECT_FALSE(l0->magnitudeBox()->isChecked());
    EXPECT_TRUE(l1->magnitudeBox()->isChecked());
    tab.delayBox()->click();
    EXPECT_EQ(ps->psPhaseEq->bActive, 0);
    EXPECT_FALSE(l1->delayBox()->isEnabled());
    // Still checked from the click further up, although the file had it off: the gate keeps the
    // user's last choice, not the initial one.
    EXPECT_TRUE(l1->delayBox()->isChecked());
}

TEST_F(FreqEqTab, WithoutThePhasePartTheDelayControlsAreOffAndOneLoudspeakerFillsEveryCurve)
{
    // With an empty ini the phase part is not created, even though make() still writes the phase
    // file. The tab therefore has to cope with a null psPhaseEq.
    ASSERT_NE(make(std::string(), 1), nullptr);
    ASSERT_EQ(ps->psPhaseEq, nullptr);
    tTab tab(ps, nullptr, nullptr);
    EXPECT_FALSE(tab.delayBox()->isEnabled());
    EXPECT_FALSE(tab.delayBox()->isChecked());
    EXPECT_FALSE(tab.activationControls()[0]->delayBox()->isEnabled());
    EXPECT_FALSE(tab.activationControls()[0]->delayBox()->isChecked());
    for (int c = 0; c < 4; ++c)
    {
        QComboBox* pCombo = tab.curveControls()[size_t(c)]->comboBox();
        EXPECT_EQ(itemsOf(pCombo), "Lsp 0: magnitude");
        // Odd curves would start at entry 1, but the list has a single entry, so all four fall
        // back to entry 0 and draw the same magnitude.
        EXPECT_EQ(pCombo->currentIndex(), 0);
        EXPECT_EQ(tab.plot()->dataLabelMarker(c)->label().text(), QStringLiteral("Magnitude speaker 0"));
        // One subband is enough to show that the curve has data: k = 2 has gain 0.75, about -2.5
        // dB.
        EXPECT_NEAR(tab.plot()->getYDataOfCurve(c, 2), 20.0 * std::log10(gainOf(0, 2)), 1e-4);
    }
}
}  // namespace

}  // namespace gui_speechenh_icc_splittereq_freqeq_tab_test
