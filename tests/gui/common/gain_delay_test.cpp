// The gain-and-delay section (layout, and the round trip through the real
// reader and the module's init) and its page (what typed values store).

#include "gui/common/gain_delay.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/widgets/bound_controls.h"
#include "core/common/delay.h"
#include "core/common/gain.h"
#include "core/common/gain_delay.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "ini/ini_text.h"
#include "test_support.h"

namespace gui_common_gain_delay_test {

namespace
{

// Checks the gain-and-delay module against its ini section and its page, using real files, the
// real reader and the real init. load() writes ini text to a file in a temporary directory and
// parses it; make() builds a module from that, or from defaults when the text is empty. Modules
// take their memory from psRoot, so a test has to free what it makes before TearDown closes the
// manager and looks for leaks. Section tests write a module and read the text into a second one,
// while page tests type or click and then look at the module's fields.
class GainDelayGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The capture must exist before the manager is closed, since a leak is reported as a
        // message during that call.
        MessageCapture cap;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(cap.contains("Memory leak")) << cap.dump();
    }

    tTovixAlgCoreConfig* load(const QString& text)
    {
        // The counter gives each call its own file, gd0.ini, gd1.ini and so on, so a test can load
        // several texts without overwriting one.
        const std::string path = (dir.path() + QStringLiteral("/gd%1.ini").arg(iFiles++)).toStdString();
        writeFileBytes(path, iniFileBytes(text).toStdString());
        return TovixAlgCoreConfigLoad(path.c_str());
    }

    tTovixAlgCoreCommonGainDelay* make(const QString& text, const char* pcNodeKey, const char* pcPrefix,
                                       int iChannels = 2, float fs = 48000.0f)
    {
        tTovixAlgCoreConfig* psConfig = text.isEmpty() ? nullptr : load(text);
        tTovixAlgCoreCommonGainDelay* ps = TovixAlgCoreCommonGainDelayInit(psRoot, nullptr, psConfig, pcNodeKey, "",
                                                                           pcPrefix, 64, fs, iChannels);
        // Init is done with the configuration here; the tests go on using the module after it is
        // gone.
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    QTemporaryDir dir;
    int iFiles = 0;
};

// Enters a value as a user would. Selecting everything first makes the keys replace the old number
// instead of adding to it, and Enter ends the edit, so the value is taken even if the box does not
// report single keystrokes.
void typeInto(QDoubleSpinBox* pBox, const QString& text)
{
    pBox->selectAll();
    QTest::keyClicks(pBox, text);
    QTest::keyClick(pBox, Qt::Key_Enter);
}

}  // namespace

// ------------------------------------------------------------------ section

TEST_F(GainDelayGui, SectionTextWithPrefixAndInversionIsByteExact)
{
    // The first key is written with a blank and the others without, and both forms have to reach
    // the module. Gain 1 and delay 0 are left out to show their defaults, 0 dB and 0 ms.
    tTovixAlgCoreCommonGainDelay* ps =
        make("Med GainAndDelay InversionEnabled = true\nMedGainAndDelayInversionActive1 = true\n"
             "MedGainAndDelayGain0 = -6\nMedGainAndDelayDelay1 = 12.5\n",
             "GainAndDelay", "Med");
    ASSERT_NE(ps, nullptr);
    // Only the indent and the prefix are passed in; the node key GainAndDelay in the text comes
    // from the module.
    const QString text = TovixAlgstructCommonGainDelay(ps).writeGainDelayIniSection("  ", "Med");
    const QString expected = QStringLiteral(
        "  % --- Module activation \r\n"
        "  Med GainAndDelay Active = true\r\n\r\n"
        "  % --- Gain enabled\r\n"
        "  Med GainAndDelay Gain Enabled      = true\r\n\r\n"
        "  % --- Delay enabled\r\n"
        "  Med GainAndDelay Delay Enabled     = true\r\n\r\n"
        "  % --- Inversion enabled\r\n"
        "  Med GainAndDelay Inversion Enabled = true\r\n\r\n"
        "  % --- Maximum delay in ms\r\n"
        "  Med GainAndDelay MaxDelayInMs  =  40.00\r\n\r\n"
        "  % --- Delays per channel in ms\r\n"
        "  Med GainAndDelay Delay  0      =   0.00\r\n"
        "  Med GainAndDelay Delay  1      =  12.50\r\n\r\n"
        "  % --- Gains per channel in dB\r\n"
        "  Med GainAndDelay Gain   0      =  -6.00\r\n"
        "  Med GainAndDelay Gain   1      =   0.00\r\n\r\n"
        "  Med GainAndDelay InversionActive   0      = false\r\n"
        "  Med GainAndDelay InversionActive   1      = true\r\n\r\n");
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    TovixAlgCoreCommonGainDelayFree(ps);
}

// Written, read back by the INI reader into a fresh module, every field
// comes back (numbers to the two written decimals: the test values have
// two).  Without gains enabled the gains are not written (they come back at
// 0 dB); without a delay line no delays.
TEST_F(GainDelayGui, EverySectionReadsBackIntoAFreshModule)
{
    struct Case
    {
        // An empty node key stands for Gaindelay, in the module as well as in the key prefix built
        // below.
        const char* nodeKey;
        const char* prefix;
        const char* text;  // configuration of the written module ("%1" the key prefix P without blanks)
    };
    // The cases cover, in order: all parts in use with a shorter delay line, an inactive module
    // with values near the limits, gains off with a blank in the prefix, no delay line, and empty
    // names.
    const Case cases[] = {
        {"GainDelayLsp", "Sim",
         "%1InversionEnabled = true\n%1InversionActive0 = true\n%1Gain0 = -6.5\n%1Gain1 = 3.25\n"
         "%1Delay0 = 2.5\n%1Delay1 = 7.25\n%1MaxDelayInMs = 12.75\n"},
        {"MedGainAndDelay", "", "%1Active = false\n%1Gain1 = -120\n%1Delay1 = 39.99\n"},
        {"GainDelayNoise", "Sim Room", "%1GainEnabled = false\n%1Delay0 = 1\n"},
        {"GainDelaySource", "X", "%1DelayEnabled = false\n%1Gain0 = 20\n%1InversionEnabled = 1\n"},
        {"", "", "%1Gain0 = 1.5\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Builds the key start the reader looks for: Sim Room with GainDelayNoise gives
        // SimRoomGainDelayNoise. arg() then puts it in at every %1 of the text.
        const QString P = QString::fromLatin1(c.prefix).remove(' ') +
                          QString::fromLatin1(c.nodeKey[0] != '\0' ? c.nodeKey : "Gaindelay");
        tTovixAlgCoreCommonGainDelay* psW = make(QString::fromLatin1(c.text).arg(P), c.nodeKey, c.prefix);
        ASSERT_NE(psW, nullptr);
        const QString text = TovixAlgstructCommonGainDelay(psW).writeGainDelayIniSection("", c.prefix);
        tTovixAlgCoreCommonGainDelay* psR = make(text, c.nodeKey, c.prefix);
        ASSERT_NE(psR, nullptr);
        EXPECT_EQ(psR->bActive, psW->bActive) << text.toStdString();
        EXPECT_EQ(psR->bGainEnabled, psW->bGainEnabled);
        EXPECT_EQ(psR->bDelayEnabled, psW->bDelayEnabled);
        EXPECT_EQ(psR->bInversionEnabled, psW->bInversionEnabled);
        EXPECT_EQ(psR->fMaxDelayInMs, psW->fMaxDelayInMs);
        for (int ch = 0; ch < 2; ++ch)
        {
            if (psW->bGainEnabled)
            {
                // The tolerance scales with the gain. At -120 dB the gain is 1e-6, and a fixed
                // tolerance of that size would also accept zero.
                EXPECT_NEAR(psR->psGain->pfGains[ch], psW->psGain->pfGains[ch], 1e-6 * psW->psGain->pfGains[ch]);
            }
            else
            {
                EXPECT_EQ(psR->psGain->pfGains[ch], 1.0f);
            }
            // Both modules must have a delay line or neither; stopping here keeps the lines below
            // from using a null pointer.
            ASSERT_EQ(psR->psDelay != nullptr, psW->psDelay != nullptr);
            if (psW->psDelay != nullptr)
            {
                EXPECT_EQ(psR->psDelay->pfChannelSpecDelayInMs[ch], psW->psDelay->pfChannelSpecDelayInMs[ch]);
                EXPECT_EQ(psR->psDelay->piChannelSpecDelayInSamples[ch],
                          psW->psDelay->piChannelSpecDelayInSamples[ch]);
                EXPECT_EQ(psR->psDelay->iMaxDelay, psW->psDelay->iMaxDelay);
            }
            // The flags are compared only when inversion is enabled, as the section has no lines
            // for them otherwise.
            if (psW->bInversionEnabled)
            {
                EXPECT_EQ(psR->pbInversionActive[ch], psW->pbInversionActive[ch]);
            }
        }
        // Looks for the heading of the gain list, because the word Gain also occurs in the Gain
        // Enabled line, which is written in any case.
        const bool bGainLines = text.contains(QStringLiteral("% --- Gains per channel in dB"));
        EXPECT_EQ(bGainLines, psW->bGainEnabled != 0);
        EXPECT_EQ(text.contains(QStringLiteral("InversionActive")), psW->bInversionEnabled != 0);
        // The pattern needs a channel number 0 after Delay, so neither Delay Enabled nor
        // MaxDelayInMs can match it.
        EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral(" Delay +0 +="))), psW->psDelay != nullptr);
        TovixAlgCoreCommonGainDelayFree(psR);
        TovixAlgCoreCommonGainDelayFree(psW);
    }
}

// From the tenth channel on the index fills both of its places; the keys of
// every channel read back into their own channel.
TEST_F(GainDelayGui, TwoDigitChannelsKeepTheirColumnAndReadBack)
{
    const int N = 12;
    // Channels 9, 10 and 11 get the settings, on both sides of the step from one digit to two.
    tTovixAlgCoreCommonGainDelay* psW =
        make("MedGainAndDelayInversionEnabled = true\nMedGainAndDelayInversionActive11 = true\n"
             "MedGainAndDelayGain10 = -6\nMedGainAndDelayDelay11 = 12.5\nMedGainAndDelayDelay9 = 3\n",
             "GainAndDelay", "Med", N);
    ASSERT_NE(psW, nullptr);
    const QString text = TovixAlgstructCommonGainDelay(psW).writeGainDelayIniSection("", "Med");
    // Channel 9 is padded with a blank where 11 has its first digit, so the equals sign stays in
    // one column.
    for (const char* pcLine :
         {"Med GainAndDelay Delay  9      =   3.00\r\n", "Med GainAndDelay Delay 11      =  12.50\r\n",
          "Med GainAndDelay Gain  10      =  -6.00\r\n", "Med GainAndDelay InversionActive  11      = true\r\n"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(pcLine))) << pcLine << "\n" << text.toStdString();
    tTovixAlgCoreCommonGainDelay* psR = make(text, "GainAndDelay", "Med", N);
    ASSERT_NE(psR, nullptr);
    for (int ch = 0; ch < N; ++ch)
    {
        EXPECT_EQ(psR->psDelay->pfChannelSpecDelayInMs[ch], psW->psDelay->pfChannelSpecDelayInMs[ch]) << ch;
        EXPECT_NEAR(psR->psGain->pfGains[ch], psW->psGain->pfGains[ch], 1e-6f) << ch;
        EXPECT_EQ(psR->pbInversionActive[ch], psW->pbInversionActive[ch]) << ch;
    }
    // The loop would also pass if both modules had missed the key; this fixes the actual value.
    EXPECT_EQ(psR->pbInversionActive[11], 1);
    TovixAlgCoreCommonGainDelayFree(psR);
    TovixAlgCoreCommonGainDelayFree(psW);
}

// ------------------------------------------------------------------ page

TEST_F(GainDelayGui, TypedValuesStoreTheModuleFields)
{
    tTovixAlgCoreCommonGainDelay* ps = make("", "GainDelayLsp", "");
    ASSERT_NE(ps, nullptr);
    // Held by pointer so that the page can be destroyed before the module is freed at the end.
    auto tab = std::make_unique<TabAlgoStructureTovixCommonGainDelay>(ps, nullptr, nullptr);
    tab->show();
    ASSERT_EQ(tab->channelWidgets().size(), 2);
    // Edits go to channel 1, so that a page storing into the wrong channel is noticed in channel
    // 0.
    WidgetCommonGainDelay* pChannel = tab->channelWidgets()[1];
    EXPECT_EQ(pChannel->title(), QStringLiteral("Output 1"));
    // Building wrote nothing; no inversion column.
    EXPECT_EQ(ps->psGain->pfGains[1], 1.0f);
    // Inversion is off by default, and then the channel has no box for it at all, so callers must
    // expect null.
    EXPECT_EQ(pChannel->inversionBox(), nullptr);
    EXPECT_TRUE(pChannel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size() == 2);

    typeInto(pChannel->gainBox(), "-6");
    EXPECT_NEAR(ps->psGain->pfGains[1], 0.501187, 1e-6);
    EXPECT_EQ(ps->psGain->pfGains[0], 1.0f);

    // 1920 samples of capacity at 48 kHz: the box ends at 40 ms, and 40 ms
    // stores one sample below the capacity.
    ASSERT_NE(pChannel->delayBox(), nullptr);
    EXPECT_DOUBLE_EQ(pChannel->delayBox()->maximum(), 40.0);
    typeInto(pChannel->delayBox(), "40");
    // 40 ms x 48 samples per ms is 1920, which is limited to 1919, while the field in ms keeps the
    // typed 40.
    EXPECT_EQ(ps->psDelay->piChannelSpecDelayInSamples[1], 1919);
    EXPECT_FLOAT_EQ(ps->psDelay->pfChannelSpecDelayInMs[1], 40.0f);
    typeInto(pChannel->delayBox(), "2.51");
    EXPECT_EQ(ps->psDelay->piChannelSpecDelayInSamples[1], 120);  // 120.48 truncated
    // The typed time is kept as it is, not worked out again from the 120 samples, which would give
    // 2.5 ms.
    EXPECT_FLOAT_EQ(ps->psDelay->pfChannelSpecDelayInMs[1], 2.51f);

    // A refresh shows the module's values and writes nothing.
    ps->psGain->pfGains[0] = 0.5f;
    // Only the sample count is changed, not the field in ms. The box must then show 96 / 48 = 2
    // ms, so a refresh takes the delay from the samples.
    ps->psDelay->piChannelSpecDelayInSamples[0] = 96;
    tab->handleUpdateRequest(QString());
    EXPECT_EQ(pChannel->gainBox()->text(), QStringLiteral("-6.00"));
    // 20 log10(0.5) = -6.0206, shown with two decimals.
    EXPECT_EQ(tab->channelWidgets()[0]->gainBox()->text(), QStringLiteral("-6.02"));
    // Had the refresh stored the rounded -6.02 dB, the gain would now be about 0.500035, so the
    // exact comparison catches a write back.
    EXPECT_EQ(ps->psGain->pfGains[0], 0.5f);
    EXPECT_DOUBLE_EQ(tab->channelWidgets()[0]->delayBox()->value(), 2.0);
    tab.reset();
    TovixAlgCoreCommonGainDelayFree(ps);
}

TEST_F(GainDelayGui, InversionSwitchesAndModulesWithoutDelayOrChannels)
{
    // With node key and prefix both empty, the keys start with Gaindelay.
    tTovixAlgCoreCommonGainDelay* ps =
        make("GaindelayInversionEnabled = true\nGaindelayDelayEnabled = false\n", "", "", 2);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonGainDelay tab(ps, nullptr, nullptr);
        tab.show();
        ASSERT_EQ(tab.channelWidgets().size(), 2);
        WidgetCommonGainDelay* pChannel = tab.channelWidgets()[0];
        // Without a delay line the channel has no delay box, so code using the page must check for
        // null.
        EXPECT_EQ(pChannel->delayBox(), nullptr);
        ASSERT_NE(pChannel->inversionBox(), nullptr);
        QTest::mouseClick(pChannel->inversionBox(), Qt::LeftButton);
        EXPECT_EQ(ps->pbInversionActive[0], 1);
        // The click belongs to channel 0 alone; its neighbour keeps its default.
        EXPECT_EQ(ps->pbInversionActive[1], 0);
    }
    TovixAlgCoreCommonGainDelayFree(ps);

    // A gain module without channels and a separate delay line.
    tTovixAlgCoreCommonGain* psGain = TovixAlgCoreCommonGainInit(psRoot, 64, 0);
    tTovixAlgCoreCommonDelay* psDelay = TovixAlgCoreCommonDelayInit(psRoot, 64, 48000.0f, 0, 64);
    ASSERT_NE(psGain, nullptr);
    ASSERT_NE(psDelay, nullptr);
    {
        // This constructor takes the gain and delay modules separately. With no gain channels the
        // page has no channel widgets and shows a label instead.
        TabAlgoStructureTovixCommonGainDelay tab(psGain, psDelay, nullptr, nullptr);
        EXPECT_TRUE(tab.channelWidgets().isEmpty());
        ASSERT_NE(tab.noChannelsLabel(), nullptr);
        EXPECT_EQ(tab.noChannelsLabel()->text(), QStringLiteral("- No output channels available -"));
    }
    // Both modules were made directly, so both are freed here, after the page that points to them
    // is gone.
    TovixAlgCoreCommonDelayFree(psDelay);
    TovixAlgCoreCommonGainFree(psGain);
}

}  // namespace gui_common_gain_delay_test
