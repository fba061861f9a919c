// Frequency-domain equaliser tab offscreen: switches, curve entries and the
// plot of responses that hold zeros.

#include "gui/common/fd_equalizer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/common/fd_equalizer.h"
#include "core/common/freqdelay.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"

namespace gui_common_fd_equalizer_test {

namespace
{

class FdEqualizerTab : public ::testing::Test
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
        TovixAlgCoreMemmanDeinit(psRoot);
        m_config.reset();
    }
    tTovixAlgCoreCommonFdEqualizer* make(bool bPhase)
    {
        const QString path = m_dir.path() + QStringLiteral("/eq.ini");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bPhase ? "bEqEnabledPhaseEq = true\r\nbEqActivePhaseEq = true\r\n" : "bEqEnabledPhaseEq = false\r\n");
        f.close();
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.toUtf8().constData());
        tTovixAlgCoreCommonFdEqualizer* ps = TovixAlgCoreCommonFdEqualizerInit(psConfig, psRoot, 64, 16000.0f, 2, 9, 16, "Eq");
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
};

}  // namespace

// Only the magnitude equaliser: one entry per channel, the delay boxes
// disabled; unticking "Magnitude" clears the global switch and disables the
// channel boxes without changing their ticks; a channel box writes its flag.
TEST_F(FdEqualizerTab, MagnitudeOnlySwitches)
{
    tTovixAlgCoreCommonFdEqualizer* ps = make(false);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonFdEqualizer tab(nullptr, ps, nullptr);
        EXPECT_FALSE(tab.delayBox()->isEnabled());
        ASSERT_EQ(tab.activationRows().size(), 2);
        EXPECT_FALSE(tab.activationRows()[0]->delayBox()->isEnabled());
        ASSERT_EQ(tab.curveRows().size(), 4);
        EXPECT_EQ(tab.curveRows()[0]->comboBox()->count(), 2);
        EXPECT_EQ(tab.curveRows()[3]->comboBox()->currentIndex(), 1);
        tab.activationRows()[1]->magnitudeBox()->click();
        EXPECT_EQ(ps->pbMagEqActive[1], 0);
        EXPECT_EQ(ps->pbMagEqActive[0], 1);
        tab.magnitudeBox()->click();
        EXPECT_EQ(ps->bActiveMagnitudeEq, 0);
        EXPECT_FALSE(tab.activationRows()[0]->magnitudeBox()->isEnabled());
        EXPECT_TRUE(tab.activationRows()[0]->magnitudeBox()->isChecked());
    }
    TovixAlgCoreCommonFdEqualizerFree(ps);
}

// Both equalisers: entries alternate magnitude and delay per channel, curves
// start on entries 0, 1, 0, 1; the delay switches reach the switch the
// equaliser's processing reads.
TEST_F(FdEqualizerTab, BothEqualisersEntriesAndDelaySwitches)
{
    tTovixAlgCoreCommonFdEqualizer* ps = make(true);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPhaseEq, nullptr);
    {
        TabAlgoStructureTovixCommonFdEqualizer tab(nullptr, ps, nullptr);
        QComboBox* pCombo = tab.curveRows()[0]->comboBox();
        ASSERT_EQ(pCombo->count(), 4);
        EXPECT_EQ(pCombo->itemText(1), QStringLiteral("Channel 0: delay"));
        EXPECT_EQ(pCombo->itemText(2), QStringLiteral("Channel 1: magnitude"));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(tab.curveRows()[k]->comboBox()->currentIndex(), k % 2);
        EXPECT_TRUE(tab.delayBox()->isChecked());
        tab.delayBox()->click();
        EXPECT_EQ(ps->bActivePhaseEq, 0);
        EXPECT_EQ(ps->psPhaseEq->bActive, 0);
        EXPECT_FALSE(tab.activationRows()[1]->delayBox()->isEnabled());
        tab.delayBox()->click();
        tab.activationRows()[1]->delayBox()->click();
        EXPECT_EQ(ps->psPhaseEq->pbChannelActive[1], 0);
    }
    TovixAlgCoreCommonFdEqualizerFree(ps);
}

// A response with zeros (a band-pass) is plotted with the 1e-15 floor: every
// point finite; an unticked curve row hides its curve.
TEST_F(FdEqualizerTab, ZerosInTheResponsePlotFinite)
{
    tTovixAlgCoreCommonFdEqualizer* ps = make(false);
    ASSERT_NE(ps, nullptr);
    for (int k = 0; k < 9; ++k)
        ps->ppfFreqResponse[0][k] = k < 4 ? 0.0f : 1.0f;
    {
        TabAlgoStructureTovixCommonFdEqualizer tab(nullptr, ps, nullptr);
        tab.curveRows()[0]->updatePlot();
        const QwtPlotCurve* pCurve = tab.plot()->curve(0);
        ASSERT_EQ(pCurve->dataSize(), 9u);
        for (size_t i = 0; i < pCurve->dataSize(); ++i)
            EXPECT_TRUE(std::isfinite(pCurve->sample(i).y())) << i;
        EXPECT_NEAR(pCurve->sample(0).y(), -300.0, 1e-3);
        EXPECT_NEAR(pCurve->sample(5).y(), 0.0, 1e-6);
        EXPECT_TRUE(tab.plot()->curveIsVisible(0));
        tab.curveRows()[0]->checkBox()->click();
        EXPECT_FALSE(tab.plot()->curveIsVisible(0));
        EXPECT_TRUE(tab.logarithmicButton()->isChecked());
    }
    TovixAlgCoreCommonFdEqualizerFree(ps);
}

}  // namespace gui_common_fd_equalizer_test
