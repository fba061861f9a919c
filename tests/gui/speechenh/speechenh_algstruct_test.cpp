// Parameter object of the speech-enhancement top: "speechenh.ini" written
// from the live struct reads back through the real INI reader into a fresh
// top with the same enables and selections and is written again the same;
// the ICC blocks registered for plotting and the stacked scenarios.
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <string>

#include "core/common/sigsel.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/icc.h"
#include "gui/speechenh/speechenh_algstruct.h"
#include "ini/ini_registry.h"
#include "plotter/plot_channel.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "speechenh_gui_fixture.h"

namespace gui_speechenh_speechenh_algstruct_test {

namespace
{

bool registered(const QString& file)
{
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == file)
            return true;
    return false;
}

// The scenario of that name whose parent has the parent name, below the
// category.
TovixPlotterScenario* findScenario(TovixPlotterCategory* pCategory, const QString& parent, const QString& name)
{
    for (TovixPlotterCategory* c = pCategory; c != nullptr; c = c->getNext())
        if (c->isScenario() && c->getName() == name && c->getParent() != nullptr &&
            c->getParent()->getName() == parent)
        {
            for (TovixPlotterCategory* p = c->getParent(); p != nullptr; p = p->getParent())
                if (p == pCategory)
                    return static_cast<TovixPlotterScenario*>(c);
        }
    return nullptr;
}

const char kTop[] = "SpeechEnhancementActive = false\r\nbIccEnabled = true\r\n"
                    "MicToIccSelectSignal0_0 = 0\r\nMicToIccSelectChannel0_0 = 2\r\n"
                    "MicToIccSelectSignal0_2 = -1\r\nMicToIccSelectChannel0_2 = 0\r\n"
                    "SigSelIccToOutputsActive = false\r\n";

}  // namespace

TEST_F(SpeechenhGuiTest, TextRoundTripsThroughAFreshTopAndIsWrittenAgainTheSame)
{
    writeConfigFile("speechenh_icc.ini", iccPostprocIni());
    writeConfigFile("speechenh.ini", kTop);
    tTovixAlgCoreSpeechenh* ps = make();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psIcc, nullptr);
    ASSERT_NE(ps->psSigselMicToIcc, nullptr);
    QString first;
    {
        TovixAlgstructSpeechenh object(ps);
        EXPECT_TRUE(registered(QStringLiteral("speechenh.ini")));
        first = object.generateIniText();
    }
    EXPECT_FALSE(registered(QStringLiteral("speechenh.ini")));
    // The fresh top from nothing but the written file.
    writeConfigFile("speechenh.ini", first.toStdString());
    tTovixAlgCoreSpeechenh* psFresh = make();
    ASSERT_NE(psFresh, nullptr);
    EXPECT_EQ(psFresh->bActive, 0);
    EXPECT_EQ(psFresh->bIccEnabled, 1);
    EXPECT_EQ(psFresh->bBreathmaskEnabled, 0);
    EXPECT_EQ(psFresh->bPasEnabled, 0);
    EXPECT_EQ(psFresh->bEventdetectEnabled, 0);
    ASSERT_NE(psFresh->psSigselMicToIcc, nullptr);
    EXPECT_EQ(psFresh->psSigselMicToIcc->ppiSignalMapping[0][0], 0);
    EXPECT_EQ(psFresh->psSigselMicToIcc->ppiChannelMapping[0][0], 2);
    EXPECT_EQ(psFresh->psSigselMicToIcc->ppiSignalMapping[0][2], -1);
    ASSERT_NE(psFresh->psSigselIccToOutputs, nullptr);
    EXPECT_EQ(psFresh->psSigselIccToOutputs->bActive, 0);
    TovixAlgstructSpeechenh again(psFresh);
    EXPECT_EQ(withoutGenerationTime(again.generateIniText()).toStdString(),
              withoutGenerationTime(first).toStdString());
    // The layout of the written file: CR LF everywhere, the ICC heading and
    // the selection keys indented by three blanks.
    EXPECT_TRUE(first.contains(QStringLiteral("\r\nbEventdetectEnabled = false\r\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("% Signal selection settings for in-car communication (ICC) \r\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("\r\n   % Assign microphone input channels to ICC microphone inputs. \r\n")));
    EXPECT_FALSE(first.contains(QStringLiteral("public address system")));
}

TEST_F(SpeechenhGuiTest, IccDisabledRegistersNothingAndWritesNoIccBlock)
{
    writeConfigFile("speechenh.ini", "bIccEnabled = false\r\n");
    tTovixAlgCoreSpeechenh* ps = make();
    ASSERT_NE(ps, nullptr);
    TovixAlgstructSpeechenh object(ps);
    EXPECT_TRUE(object.signalsRegistered());
    EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfMicConvertedToIcc"), nullptr);
    EXPECT_EQ(findScenario(object.category(), QStringLiteral("Speech enhancement"),
                           QStringLiteral("Submodule input/output signals")),
              nullptr);
    EXPECT_FALSE(object.generateIniText().contains(QStringLiteral("in-car communication")));
}

// Offsets of the stacked plots: three channels 0.1 apart around zero in a
// range of -0.2 to 0.2, one channel at 0 in -0.1 to 0.1.  The values are
// single-precision sums of 0.1, so they are compared within 1e-7.
TEST_F(SpeechenhGuiTest, StackedScenariosSpreadTheChannelsAroundZero)
{
    writeConfigFile("speechenh_icc.ini", iccPostprocIni());
    writeConfigFile("speechenh.ini", "bIccEnabled = true\r\n");
    tTovixAlgCoreSpeechenh* ps = make();
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumIccMicIn, 3);
    ASSERT_EQ(ps->iNumIccPhoneIn, 1);
    TovixAlgstructSpeechenh object(ps);
    ASSERT_TRUE(object.signalsRegistered());
    const tTovixAlgCoreSalEntry* psMic = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfMicConvertedToIcc");
    ASSERT_NE(psMic, nullptr);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psMic, 0), 3);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psMic, 1), ps->iIccFrameshift);
    struct Case
    {
        const char* pcName;
        std::vector<double> offsets;
        double dRange;
    };
    const Case aCases[] = {
        {"ICC microphone inputs", {-0.1, 0.0, 0.1}, 0.2},
        {"ICC phone inputs", {0.0}, 0.1},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pcName);
        TovixPlotterScenario* p = findScenario(object.category(), QStringLiteral("Submodule input/output signals"),
                                               QString::fromUtf8(c.pcName));
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->getYAxisLinMin(), -c.dRange, 1e-7);
        EXPECT_NEAR(p->getYAxisLinMax(), c.dRange, 1e-7);
        for (int i = 0; i < p->getNumChannels(); ++i)
        {
            TovixPlotterChannel* ch = p->getChannel(i);
            if (i < int(c.offsets.size()))
            {
                EXPECT_TRUE(ch->isActive());
                EXPECT_NEAR(ch->getOffset(), c.offsets[size_t(i)], 1e-7);
                EXPECT_EQ(*ch->getDimSelection(0), i);
            }
            else
            {
                EXPECT_FALSE(ch->isActive());
            }
        }
    }
    // A block without rows has no stacked scenario.
    EXPECT_EQ(findScenario(object.category(), QStringLiteral("Submodule input/output signals"),
                           QStringLiteral("ICC phone loudspeaker outputs")) != nullptr,
              ps->piNumIccOut[3] >= 1);
    EXPECT_EQ(findScenario(object.category(), QStringLiteral("Submodule input/output signals"),
                           QStringLiteral("ICC loudspeaker outputs")) != nullptr,
              ps->piNumIccOut[0] >= 1);
}

}  // namespace gui_speechenh_speechenh_algstruct_test
