// comsys.ini: the writer's text, its fixed lines, and every key off its
// default read back by a fresh module and written again identically.

#include "gui/syseval/comsys_algstruct.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <string>

#include "core/common/biquad.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/siggen.h"
#include "core/syseval/comsys.h"
#include "core_root_fixture.h"

namespace
{

// Each test works with modules built from INI text. They are gathered in a vector rather than one
// member, because the round-trip test keeps the written module alive while a second one is read
// from its text.
class ComsysIniTest : public CoreRootTest
{
protected:
    // The modules were initialised on psRoot, so they are freed before the base class tears down.
    // A failed make() leaves a null entry in the vector, and the free call is expected to return 0
    // for it too.
    void TearDown() override
    {
        for (tTovixAlgCoreSysevalComsys*& ps : modules)
            EXPECT_EQ(TovixAlgCoreSysevalComsysFree(ps), 0);
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreSysevalComsys* make(const std::string& ini)
    {
        // The text has to be on disk before the init call, which takes its settings from it. An
        // empty string therefore stands for a module with defaults throughout.
        writeConfigFile("comsys.ini", ini);
        // The result is stored and returned even when it is null, so a caller asserts on it before
        // using it.
        modules.push_back(TovixAlgCoreSysevalComsysInit(psRoot, psRootProfiler, 64, 44100.0f, 1));
        return modules.back();
    }
    // Wraps the module in a temporary GUI object and lets that write the file's text. The time is
    // pinned to 2 January 2026, 03:04, so the header is predictable and two texts can be compared
    // as a whole.
    static QString text(tTovixAlgCoreSysevalComsys* ps)
    {
        const TovixAlgstructSysevalComsys o(ps);
        return o.generateIniText(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    }
    std::vector<tTovixAlgCoreSysevalComsys*> modules;
};

// The fixed lines of the default file, in order, with their alignment.
TEST_F(ComsysIniTest, DefaultTextHasTheBlocksInOrder)
{
    tTovixAlgCoreSysevalComsys* ps = make("");
    ASSERT_NE(ps, nullptr);
    const QString t = text(ps);
    // One percent sign and 113 dashes give a rule of 114 characters.
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    const QStringList lines = t.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 40);
    // Matches a line feed that follows anything but a carriage return. Splitting at CR LF would
    // leave such a line feed hidden inside an entry.
    EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
    const QStringList head = {rule,
                              "% ToVIX configuration file --- Settings of the system evaluation module",
                              "% ",
                              "% This file was automatically generated using the ToVIX ini file generation mechanism.",
                              "% ",
                              "% Date of generation: 02.01.2026",
                              "% Time of generation: 03:04 h",
                              "% ToVIX version:      3.4.0",
                              rule,
                              "",
                              rule,
                              "% Module activation",
                              rule,
                              "bComsysEvalActive = true",
                              "",
                              rule,
                              "% Answering machine",
                              rule,
                              "bAnswermaActive = true",
                              "bPickupActive   = true",
                              "iHangup         = 5",
                              "",
                              rule,
                              "% Submodules",
                              rule,
                              "bDtmfEnabled              = true",
                              "bRecEnabled               = true",
                              "bPlayEnabled              = true",
                              "",
                              rule,
                              "% DTMF parameters",
                              rule,
                              "iSpace    = 2",
                              "iFftSize  = 2048",
                              "",
                              "ActiveBiquadPreEmphase    = true",
                              "",
                              "",
                              rule,
                              "% Recording parameters",
                              rule,
                              "iRecStart         = 8",
                              "iRecStop          = 9",
                              "iMaxRecLength     = 100",
                              "",
                              rule,
                              "% Playback parameters",
                              rule,
                              "iPlayStart   = 5",
                              "iPlayStop    = 4",
                              ""};
    for (int i = 0; i < head.size(); i++)
        EXPECT_EQ(lines[i], head[i]) << "line " << i;
    // The generator's own text follows.
    // The generator's own text follows, indented as it writes itself.
    ASSERT_GT(lines.size(), head.size() + 4);
    // The 51 fixed lines take indices 0 to 50, so the generator's block starts at 51. Its rule,
    // title and rule fill 51 to 53, which puts the first key at 54.
    EXPECT_TRUE(lines[head.size()].startsWith(QStringLiteral("    %---"))) << lines[head.size()].toStdString();
    EXPECT_TRUE(lines[head.size() + 3].startsWith(QStringLiteral("    Siggen bActive"))) << lines[head.size() + 3].toStdString();
    EXPECT_TRUE(t.endsWith(QStringLiteral("\r\n\r\n")));

    // Without sub-modules only the first three blocks.
    tTovixAlgCoreSysevalComsys* psBare =
        make("bDtmfEnabled = false\r\nbRecEnabled = false\r\nbPlayEnabled = false\r\n");
    ASSERT_NE(psBare, nullptr);
    // The switches end at index 27. The text then closes with two line ends, which split into two
    // empty entries, hence 30.
    const QStringList bare = text(psBare).split(QStringLiteral("\r\n"));
    EXPECT_EQ(bare.size(), 30);
    EXPECT_EQ(bare[27], QStringLiteral("bPlayEnabled              = false"));
}

// Every key of the file off its default (the generator's sine count too):
// a fresh module reads the same values, and its text is the same.
TEST_F(ComsysIniTest, EveryKeyReadsBackIntoAFreshModule)
{
    // The FFT size sizes the detector's arrays: it comes from the file.
    tTovixAlgCoreSysevalComsys* psA = make("iFftSize = 1024\r\n");
    ASSERT_NE(psA, nullptr);
    // Every value differs from the default, for instance iHangup 12 against 5 and iRecStart 7
    // against 8. A key that was not written or not read would leave the default in the second
    // module and fail its check.
    psA->bActive = 0;
    psA->bAnswermaActive = 0;
    psA->bPickupActive = 0;
    psA->iHangup = 12;
    psA->psDtmf->iSpace = 4;
    psA->psDtmf->psFbAna->psPreEmphasis->bActive = 0;
    psA->psRec->iRecStart = 7;
    psA->psRec->iRecStop = 6;
    psA->psRec->iMaxRecLength = 30;
    psA->psPlay->iPlayStart = 1;
    psA->psPlay->iPlayStop = 2;
    psA->psPlay->psSiggen->bNoiseActive = 1;
    // The text is taken before the next make(), which replaces comsys.ini.
    const QString written = text(psA);

    tTovixAlgCoreSysevalComsys* psB = make(written.toStdString());
    ASSERT_NE(psB, nullptr);
    EXPECT_EQ(psB->bActive, 0);
    EXPECT_EQ(psB->bAnswermaActive, 0);
    EXPECT_EQ(psB->bPickupActive, 0);
    EXPECT_EQ(psB->iHangup, 12);
    EXPECT_EQ(psB->psDtmf->iSpace, 4);
    EXPECT_EQ(psB->psDtmf->iFftSize, 1024);
    // The size must reach the filterbank as well as the detector. At 44100 / 1024 = 43.07 Hz per
    // bin, bin 16 lies near 689 Hz, while the default 2048 points would put that frequency at bin
    // 32.
    EXPECT_EQ(psB->psDtmf->psFbAna->iFftSize, 1024);
    EXPECT_EQ(psB->psDtmf->psFbAna->psPreEmphasis->bActive, 0);
    EXPECT_EQ(psB->psRec->iRecStart, 7);
    EXPECT_EQ(psB->psRec->iRecStop, 6);
    EXPECT_EQ(psB->psRec->iMaxRecLength, 30);
    EXPECT_EQ(psB->psPlay->iPlayStart, 1);
    EXPECT_EQ(psB->psPlay->iPlayStop, 2);
    EXPECT_EQ(psB->psPlay->psSiggen->bNoiseActive, 1);
    // The DTMF size moved the bins: 1024 points at 44.1 kHz.
    EXPECT_EQ(psB->psDtmf->piLowBin[0], 16);
    // Comparing the whole text also covers lines that have no field check above, such as the
    // submodule switches.
    EXPECT_EQ(text(psB), written);
}

}  // namespace
