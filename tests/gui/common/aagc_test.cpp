// The analog gain control tab on a running module: one numbered check box
// per input channel showing the configured switches, a click switches the
// control of that channel for the next frame.

#include "gui/common/aagc.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/aagc.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "ini/ini_text.h"
#include "test_support.h"

namespace gui_common_aagc_test {

namespace
{

const int kR = 64;
const float kFs = 44100.0f;

class AagcGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        if (psAagc != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonAagcFree(psAagc), 0);
        }
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
    }
    void make(const QString& text, int iChannels)
    {
        const std::string path = (dir.path() + QStringLiteral("/io.ini")).toStdString();
        writeFileBytes(path, iniFileBytes(text).toStdString());
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
        psAagc = TovixAlgCoreCommonAagcInit(psRoot, nullptr, psConfig, "PAAagc", "Analog automatic gain control", kR,
                                            kFs, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psAagc, nullptr);
    }

    QTemporaryDir dir;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreCommonAagc* psAagc = nullptr;
};

}  // namespace

// Eight inputs give eight boxes numbered 0 to 7 in the group "Mixing
// matrix", each showing its channel's configured switch.
TEST_F(AagcGui, EightInputsShowEightNumberedBoxesWithTheirSwitches)
{
    make(QStringLiteral("PAAagc pbChannelActiveCh2 = true\r\nPAAagc pbChannelActiveCh7 = true\r\n"), 8);
    TabAlgoStructureTovixCommonAagc tab(psAagc, nullptr, nullptr);
    ASSERT_EQ(tab.channelCount(), 8);
    EXPECT_EQ(tab.channelCheckBox(8), nullptr);
    EXPECT_EQ(tab.channelGroup()->title(), QStringLiteral("Mixing matrix"));
    EXPECT_TRUE(tab.scrollArea()->widgetResizable());
    EXPECT_EQ(tab.scrollArea()->widget(), tab.scrollWidget());
    EXPECT_EQ(tab.channelGroup()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(tab.channelGroup()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    auto* pGrid = qobject_cast<QGridLayout*>(tab.channelGroup()->layout());
    ASSERT_NE(pGrid, nullptr);
    auto labelAt = [&](int r, int c) {
        QLayoutItem* pItem = pGrid->itemAtPosition(r, c);
        auto* pLabel = pItem != nullptr ? qobject_cast<QLabel*>(pItem->widget()) : nullptr;
        return pLabel != nullptr ? pLabel->text() : QString();
    };
    EXPECT_EQ(labelAt(0, 0), QStringLiteral("Channel"));
    EXPECT_EQ(labelAt(1, 0), QStringLiteral("Active"));
    for (int c = 0; c < 8; c++)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(labelAt(0, c + 1), QString::number(c));
        EXPECT_EQ(tab.channelLabel(c)->text(), QString::number(c));
        QLayoutItem* pItem = pGrid->itemAtPosition(1, c + 1);
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->widget(), tab.channelCheckBox(c));
        EXPECT_EQ(pItem->alignment(), Qt::AlignCenter);
        EXPECT_TRUE(tab.channelCheckBox(c)->text().isEmpty());
        EXPECT_EQ(tab.channelCheckBox(c)->isChecked(), c == 2 || c == 7);
    }
    auto* pOuter = qobject_cast<QGridLayout*>(tab.scrollWidget()->layout());
    ASSERT_NE(pOuter, nullptr);
    EXPECT_EQ(pOuter->columnStretch(0), 30);
    EXPECT_EQ(pOuter->columnStretch(1), 70);
}

// A click on channel 1's box writes its flag; the next frame divides that
// channel by the gain in use (the initial 40) while channel 0 passes, and a
// second click hands the channel back.
TEST_F(AagcGui, ClickSwitchesTheChannelForTheNextFrame)
{
    make(QString(), 2);
    TabAlgoStructureTovixCommonAagc tab(psAagc, nullptr, nullptr);
    tab.show();
    std::vector<std::vector<float>> frame(2, std::vector<float>(kR));
    std::vector<float*> rows{frame[0].data(), frame[1].data()};
    std::vector<float> gains(2);
    auto runFrame = [&]() {
        for (auto& row : frame)
            for (float& x : row)
                x = 0.04f;
        TovixAlgCoreCommonAagcProcess(psAagc, rows.data(), gains.data());
    };

    runFrame();
    EXPECT_EQ(frame[1][5], 0.04f);
    QTest::mouseClick(tab.channelCheckBox(1), Qt::LeftButton);
    EXPECT_EQ(psAagc->pbChannelActive[1], 1);
    EXPECT_EQ(psAagc->pbChannelActive[0], 0);
    runFrame();
    EXPECT_EQ(frame[0][5], 0.04f);
    EXPECT_FLOAT_EQ(frame[1][5], 0.04f / 40.0f);
    QTest::mouseClick(tab.channelCheckBox(1), Qt::LeftButton);
    EXPECT_EQ(psAagc->pbChannelActive[1], 0);
    EXPECT_FALSE(tab.channelCheckBox(1)->isChecked());
    runFrame();
    EXPECT_EQ(frame[1][5], 0.04f);
}

}  // namespace gui_common_aagc_test
