// mixer.ini: the writer's text read back by a fresh mixer reproduces every
// switch and gain (the generator's included), plus the literal lines the
// layout fixes.

#include "gui/mixer/mixer_algstruct.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <random>
#include <string>

#include "core/mixer/mixer.h"
#include "ini/ini_registry.h"
#include "../common/utility_gui_fixture.h"

namespace gui_mixer_mixer_algstruct_test {

namespace
{

class MixerIniTest : public UtilityGuiTest
{
protected:
    tTovixAlgCoreMixer* create(int A, int S, int L, int P, int iProj, int iLsp, int iRef)
    {
        return TovixAlgCoreMixerInit(psRoot, psRootProfiler, 64, 44100.0f, A, S, L, P, iProj, iLsp, iRef, 1, 1, 1);
    }

    static QString text(const TovixAlgstructMixer& o)
    {
        return o.generateIniText(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    }
};

}  // namespace

// Random switches and gains (one gain 0, one output off) through the writer,
// the file and a fresh mixer's init.  Gains are written in dB with two
// decimals: the read-back factor lies within 0.005 dB of the written one.
TEST_F(MixerIniTest, WrittenFileReadsBackIntoAFreshMixer)
{
    writeConfig("mixer.ini", QStringLiteral("iNumSiggenIn = 2\r\nSiggen iNumChannelsSinegen = 1\r\n"));
    tTovixAlgCoreMixer* psA = create(2, 2, 1, 1, 2, 3, 1);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psA->psSiggen, nullptr);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dB(-30.0f, 30.0f);
    for (int j = 0; j < psA->iNumIn; ++j)
        for (int i = 0; i < psA->iNumOut; ++i)
        {
            psA->ppbInToOutActive[j][i] = (rng() % 2) ? 1 : 0;
            psA->ppfInToOutGain[j][i] = std::pow(10.0f, dB(rng) / 20.0f);
        }
    psA->ppfInToOutGain[0][0] = 0.0f;
    psA->pbOutActive[3] = 0;
    psA->psSiggen->bNoiseActive = 1;
    QString written;
    {
        TovixAlgstructMixer writer(psA);
        written = text(writer);
    }
    writeConfig("mixer.ini", written);
    tTovixAlgCoreMixer* psB = create(2, 2, 1, 1, 2, 3, 1);
    ASSERT_NE(psB, nullptr);
    ASSERT_EQ(psB->iNumIn, psA->iNumIn);
    ASSERT_EQ(psB->iNumOut, psA->iNumOut);
    EXPECT_EQ(psB->iNumSiggenIn, 2);
    EXPECT_EQ(psB->bSiggenEnabled, 1);
    ASSERT_NE(psB->psSiggen, nullptr);
    EXPECT_EQ(psB->psSiggen->iNumChannelsSinegen, 1);
    EXPECT_EQ(psB->psSiggen->bNoiseActive, 1);
    for (int i = 0; i < psA->iNumOut; ++i)
        EXPECT_EQ(psB->pbOutActive[i], psA->pbOutActive[i]) << "output " << i;
    for (int j = 0; j < psA->iNumIn; ++j)
        for (int i = 0; i < psA->iNumOut; ++i)
        {
            SCOPED_TRACE("pair " + std::to_string(j) + ", " + std::to_string(i));
            EXPECT_EQ(psB->ppbInToOutActive[j][i], psA->ppbInToOutActive[j][i]);
            if (psA->ppfInToOutGain[j][i] == 0.0f)
                EXPECT_EQ(psB->ppfInToOutGain[j][i], 0.0f);
            else
                EXPECT_NEAR(20.0 * std::log10(psB->ppfInToOutGain[j][i] / psA->ppfInToOutGain[j][i]), 0.0, 0.0051);
        }
    EXPECT_EQ(TovixAlgCoreMixerFree(psA), 0);
    EXPECT_EQ(TovixAlgCoreMixerFree(psB), 0);
}

// Literal lines: switches justified to six places, gains "0.00" and "-6.02",
// the projector block numbering its outputs from 0, "-inf" for a factor 0
// (read back as 0), no generator section while the generator is off, and the
// file registered under its name.
TEST_F(MixerIniTest, LiteralLinesOfTheLayout)
{
    writeConfig("mixer.ini", QStringLiteral("bSiggenEnabled = false\r\n"));
    tTovixAlgCoreMixer* ps = create(1, 1, 0, 0, 2, 2, 1);
    ASSERT_NE(ps, nullptr);
    ps->ppfInToOutGain[1][0] = 0.5f;
    ps->ppfInToOutGain[0][4] = 0.0f;
    TovixAlgstructMixer writer(ps);
    bool bRegistered = false;
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        bRegistered = bRegistered || (e->object == &writer && e->iniFileName == QStringLiteral("mixer.ini") &&
                                      e->displayName == QStringLiteral("Mixer module"));
    EXPECT_TRUE(bRegistered);
    const QString t = text(writer);
    const QStringList expected = {
        QStringLiteral("% ToVIX configuration file --- Settings of the mixer module\r\n"),
        QStringLiteral("bMixerActive   = true\r\n"),
        QStringLiteral("bSiggenEnabled = false\r\n"),
        QStringLiteral("iNumSiggenIn   = 0\r\n"),
        QStringLiteral("ActiveOutLsp0      = true\r\nActiveOutLsp1      = true\r\n\r\nActiveOutRef0      = true\r\n\r\n"
                       "ActiveOutProj0      = true\r\nActiveOutProj1      = true\r\n"),
        QStringLiteral("ActiveOutLsp0InAudio0          = false\r\n"),
        QStringLiteral("ActiveOutLsp0InSpeechenh0      = true\r\n"),
        QStringLiteral("ActiveOutProj1InSpeechenh0      = false\r\n"),
        QStringLiteral("GainOutLsp0InSpeechenh0      = -6.02\r\n"),
        QStringLiteral("GainOutLsp1InSpeechenh0      = 0.00\r\n"),
        QStringLiteral("GainOutProj1InAudio0          = -inf\r\n"),
    };
    for (const QString& line : expected)
        EXPECT_TRUE(t.contains(line)) << line.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("% Signal generator")));
    EXPECT_FALSE(t.contains(QStringLiteral("nan")));

    writeConfig("mixer.ini", t);
    tTovixAlgCoreMixer* psBack = create(1, 1, 0, 0, 2, 2, 1);
    ASSERT_NE(psBack, nullptr);
    EXPECT_EQ(psBack->ppfInToOutGain[0][4], 0.0f);
    EXPECT_EQ(psBack->bSiggenEnabled, 0);
    EXPECT_EQ(TovixAlgCoreMixerFree(psBack), 0);
    EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
}

// A mixer with projector outputs only writes the projector blocks and no
// other kind's.
TEST_F(MixerIniTest, ProjectorsOnlyWriteTheProjectorBlocks)
{
    writeConfig("mixer.ini", QStringLiteral("bSiggenEnabled = false\r\n"));
    tTovixAlgCoreMixer* ps = create(1, 0, 0, 0, 2, 0, 0);
    ASSERT_NE(ps, nullptr);
    TovixAlgstructMixer writer(ps);
    const QString t = text(writer);
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nGainOutProj1InAudio0          = 0.00\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nActiveOutProj0InAudio0          = false\r\n")));
    for (const char* pc : {"\r\nActiveOutLsp", "\r\nActiveOutRef", "\r\nGainOutLsp", "\r\nGainOutRef"})
        EXPECT_FALSE(t.contains(QString::fromLatin1(pc))) << pc;
    EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
}

// With twelve loudspeaker outputs the key of output 10 is one character
// longer and its input number is padded to one place less.
TEST_F(MixerIniTest, TwoDigitOutputsKeepTheSignsAligned)
{
    writeConfig("mixer.ini", QStringLiteral("bSiggenEnabled = false\r\n"));
    tTovixAlgCoreMixer* ps = create(1, 0, 0, 0, 0, 12, 0);
    ASSERT_NE(ps, nullptr);
    TovixAlgstructMixer writer(ps);
    const QString t = text(writer);
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nActiveOutLsp9InAudio0          = false\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nActiveOutLsp10InAudio0         = false\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nActiveOutLsp10     = true\r\n")));
    EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
}

}  // namespace gui_mixer_mixer_algstruct_test
