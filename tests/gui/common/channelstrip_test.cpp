// Channel strip section: a strip holding every cell type, written under a
// prefix with blanks, read back under the prefix without them and written
// again gives the same text; the lines of the strip's own keys.

#include "gui/common/channelstrip.h"

#include <string>

#include "core/common/channelstrip.h"
#include "core/common/reverberation_fdn.h"
#include "modulation_gui_fixture.h"

namespace
{

class ChannelstripGui : public ModulationGuiTest
{
protected:
    tTovixAlgCoreCommonChannelstrip* create(const QString& text)
    {
        tTovixAlgCoreConfig* psConfig = text.isEmpty() ? nullptr : load(text);
        tTovixAlgCoreCommonChannelstrip* ps =
            TovixAlgCoreCommonChannelstripInit(psRoot, nullptr, psConfig, "PostprocAudioEffects", 64, 48000.0f, 2);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

}  // namespace

TEST_F(ChannelstripGui, EveryCellTypeWrittenReadAndWrittenAgainIsIdentical)
{
    QString ini = QStringLiteral("PostprocAudioEffectsNumberEffectRows = 3\nPostprocAudioEffectsNumberEffectColumns = 4\n"
                                 "PostprocAudioEffectsEnabledLimiter = true\n");
    for (int code = 1; code <= 12; ++code)
        ini += QStringLiteral("PostprocAudioEffectsEffectTypeRow%1Col%2 = %3\n")
                   .arg((code - 1) / 4)
                   .arg((code - 1) % 4)
                   .arg(code);
    ini += QStringLiteral("PostprocAudioEffectsMixerCol1Channel1In2Out0Active = 1\n"
                          "PostprocAudioEffectsMixerCol1Channel1In2Out0Gain = -3\n");
    tTovixAlgCoreCommonChannelstrip* psWriter = create(ini);
    ASSERT_NE(psWriter, nullptr);
    // An edit of the reverberator (code 9 at row 2, column 0) is kept.
    auto* psFdn = static_cast<tTovixAlgCoreCommonReverberationFdn*>(psWriter->pppvChstripModules[2][0]);
    ASSERT_NE(psFdn, nullptr);
    TovixAlgCoreCommonReverberationFdnSetDelay(&psFdn->psDelayLines[4], 333);
    psFdn->psGains->pfGains[2] = -0.55f;
    const QString text = writeChannelstripIniSection(psWriter, QString(), QStringLiteral("Postproc AudioEffects"),
                                                     QStringLiteral("   "));
    EXPECT_TRUE(text.startsWith(QStringLiteral("   Postproc AudioEffects Active = true\r\n\r\n"
                                               "   % --- Enable limiter at the end of the effect chain\r\n"
                                               "   Postproc AudioEffects Enabled Limiter = true\r\n\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("      Postproc AudioEffects EffectType Row1 Col2 = 7\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("      %    12 - Limiter\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("      %     0 - No effect\r\n")));
    tTovixAlgCoreCommonChannelstrip* psReader = create(text);
    ASSERT_NE(psReader, nullptr);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(psReader->ppeFxType[r][c], psWriter->ppeFxType[r][c]);
            EXPECT_EQ(psReader->pppvChstripModules[r][c] != nullptr, psWriter->pppvChstripModules[r][c] != nullptr);
        }
    auto* psFdnRead = static_cast<tTovixAlgCoreCommonReverberationFdn*>(psReader->pppvChstripModules[2][0]);
    EXPECT_EQ(psFdnRead->psDelayLines[4].iDelay, 333);
    EXPECT_EQ(psFdnRead->psGains->pfGains[2], -0.55f);
    EXPECT_EQ(psReader->pppsMixingMatrices[1][1]->ppbActivationMatrix[2][0], 1);
    const QString again = writeChannelstripIniSection(psReader, QString(), QStringLiteral("Postproc AudioEffects"),
                                                      QStringLiteral("   "));
    EXPECT_EQ(again.toStdString(), text.toStdString());
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(psWriter), 0);
}

TEST_F(ChannelstripGui, EmptyCellsAndAStripWithoutLimiter)
{
    tTovixAlgCoreCommonChannelstrip* ps =
        create(QStringLiteral("PostprocAudioEffectsNumberEffectRows = 1\nPostprocAudioEffectsNumberEffectColumns = 1\n"
                              "PostprocAudioEffectsEnabledLimiter = false\n"));
    ASSERT_NE(ps, nullptr);
    const QString text = writeChannelstripIniSection(ps, QStringLiteral("noactive"), QStringLiteral("Fx"), QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("% --- Enable limiter")));
    EXPECT_TRUE(text.contains(QStringLiteral("Effect (Row, Col)=(0, 0): Disabled\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Limiter at the end of the effect chain")));
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}
