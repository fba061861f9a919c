// Parameter objects of the audio enhancement: both INI texts round-trip
// through the readers, the smoothing is written in dB/s, the registrations
// of files and signals.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <QString>
#include <QStringList>

#include "audioenh_gui_fixture.h"
#include "core/runtime/sal.h"
#include "gui/audioenh/audioenh_algstruct.h"
#include "ini/ini_registry.h"

namespace gui_audioenh_audioenh_algstruct_test {

namespace
{

// The family switch is off and the panning is on, so the round trip has to carry both a false and
// a true flag. The selection keys route entry [0][1] to signal 2, which the test looks up again in
// ppiSignalMapping.
const char kFamily[] =
    "bEnabledSpatialpanning = true\niNumSpatialSources = 2\n"
    "AudioEnhancementActive = false\n"
    "SpatialpanningiNumChannelsSinegen = 2\nSpatialpanningSingenpfFreq1 = 440\n"
    "InputsignalselSelectSignal0_1 = 2\nInputsignalselSelectChannel0_1 = 1\n";
// Every room and loudspeaker coordinate is exact in binary and needs few digits, which is what
// allows an exact comparison later. At 16 kHz / 64 there are 250 frames per second, so 250 dB/s is
// 1 dB per frame: a = 1 - 10^(-1/20), about 0.109.
const char kPanning[] =
    "fSmooth = 250 % dB/s\n"
    "pfRoomDim0 = 4.5\npfRoomDim1 = 3.25\npfRoomDim2 = 2.5\neRoom = 1\n"
    "ppfLspPos00 = 0\nppfLspPos01 = 1.5\nppfLspPos02 = 1.25\n"
    "ppfLspPos10 = 4.5\nppfLspPos11 = 1.5\nppfLspPos12 = 1.25\n"
    "ppfLspPos20 = 2\nppfLspPos21 = 0\nppfLspPos22 = 1\n"
    "ppfLspPos30 = 2\nppfLspPos31 = 3.25\nppfLspPos32 = 1\n"
    "ppfSourcePos00 = 1.125\nppfSourcePos01 = 2.5\nppfSourcePos02 = 1.75\n"
    "ppfSourcePos10 = 3.0625\nppfSourcePos11 = 0.5\nppfSourcePos12 = 0.25\n";

// The texts without the two lines that carry the moment of generation.
QString withoutDate(const QString& text)
{
    // Split and join use the same CRLF and empty parts are kept, so blank lines and the final line
    // end still count in the comparison.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& l) {
                                   // The labels must match the generated text exactly; a line that
                                   // slipped through would make two texts differ as soon as the
                                   // clock moved on.
                                   return l.startsWith(QStringLiteral("% Date of generation:")) ||
                                          l.startsWith(QStringLiteral("% Time of generation:"));
                               }),
                lines.end());
    return lines.join(QStringLiteral("\r\n"));
}

// Walks the process-wide linked list and compares whole names; an empty list gives false.
bool registered(const QString& file)
{
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == file)
            return true;
    return false;
}

TEST_F(AudioenhGuiTest, BothTextsRoundTripIntoAFreshFamily)
{
    // The default four loudspeakers match the four ppfLspPos rows of kPanning.
    tTovixAlgCoreAudioenh* ps = make(kFamily, kPanning);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSpatialpanning, nullptr);
    run(ps, 7);  // the written positions are the glided ones
    QString first, firstPanning;
    {
        // The braces end the object, and with it its file registration, before the second family
        // is made; only the two strings outlive it.
        TovixAlgstructAudioenh object(ps);
        ASSERT_NE(object.spatialpanning(), nullptr);
        first = object.generateIniText();
        firstPanning = object.spatialpanning()->generateIniText();
    }
    // make() deletes the earlier files first, so the fresh family can take its values only from
    // the generated texts. The temporary strings behind c_str() live until the call returns.
    tTovixAlgCoreAudioenh* psFresh = make(first.toStdString().c_str(), firstPanning.toStdString().c_str());
    ASSERT_NE(psFresh, nullptr);
    ASSERT_NE(psFresh->psSpatialpanning, nullptr);
    // A family without this key comes up active, so a switch lost on the way would show as 1 here.
    EXPECT_EQ(psFresh->bActive, 0);
    EXPECT_EQ(psFresh->iNumSpatialSources, 2);
    const tTovixAlgCoreAudioenhSpatialpanning* a = ps->psSpatialpanning;
    const tTovixAlgCoreAudioenhSpatialpanning* b = psFresh->psSpatialpanning;
    // Six significant digits: the rate within 5e-6 relative, the constant it
    // gives within 1e-6.
    EXPECT_NEAR(b->fSmooth, a->fSmooth, 1e-6);
    EXPECT_EQ(b->eRoom, 1);
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 3; ++j)
        {
            // Rounding to six significant digits is off by at most 5e-6 of the value: 1.25e-5 m
            // for a coordinate of 2.5 m.
            EXPECT_NEAR(b->ppfSourcePos[s][j], a->ppfSourcePos[s][j], 5e-6 * std::fabs(a->ppfSourcePos[s][j]));
            // No frame has run in the fresh family, so current position and target must both come
            // from the one written position.
            EXPECT_EQ(b->ppfSourcePosNew[s][j], b->ppfSourcePos[s][j]);
        }
    for (int l = 0; l < 4; ++l)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(b->ppfLspPos[l][j], a->ppfLspPos[l][j]);
    EXPECT_EQ(psFresh->psInputSignalsel->ppiSignalMapping[0][1], 2);
    TovixAlgstructAudioenh fresh(psFresh);
    // Comparing text with text also covers the keys that have no field check above. The panning
    // text is compared unfiltered, so it must not carry the time of generation.
    EXPECT_EQ(withoutDate(fresh.generateIniText()), withoutDate(first));
    EXPECT_EQ(fresh.spatialpanning()->generateIniText(), firstPanning);
    EXPECT_EQ(TovixAlgCoreAudioenhFree(psFresh), 0);
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

struct SmoothCase
{
    // Null means no spatial_panning.ini at all, which leaves the default constant in force.
    const char* pcFile;     // as the file gives it
    const char* pcWritten;  // the value line as written back
    double dConstant;
};

TEST_F(AudioenhGuiTest, SmoothingIsWrittenAsARateAndReadBack)
{
    // 44.1 kHz / 64: a = 0.5 is 20 log10(2) * 689.0625 dB/s; a = 1 is an
    // infinite rate.
    const SmoothCase cases[] = {
        {nullptr, "fSmooth = 4148.57 % dB/s\r\n", 0.5},
        {"fSmooth = inf\n", "fSmooth = inf % dB/s\r\n", 1.0},
    };
    for (const SmoothCase& c : cases)
    {
        SCOPED_TRACE(c.pcWritten);
        tTovixAlgCoreAudioenh* ps =
            make("bEnabledSpatialpanning = true\n", c.pcFile, 2, 1, 2, 44100.0f, 64);
        ASSERT_NE(ps, nullptr);
        QString text;
        {
            TovixAlgstructAudioenhSpatialpanning object(ps->psSpatialpanning, nullptr);
            text = object.generateIniText();
        }
        // The rate has to be the first line of the text, and the CRLF in the expected string pins
        // the match to the whole line.
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.pcWritten))) << text.toStdString();
        // The frame rate must be the one the text was written at: read at 16 kHz / 64, 4148.57
        // dB/s would give about 0.852 instead of 0.5.
        tTovixAlgCoreAudioenh* psBack =
            make("bEnabledSpatialpanning = true\n", text.toStdString().c_str(), 2, 1, 2, 44100.0f, 64);
        ASSERT_NE(psBack, nullptr);
        EXPECT_NEAR(psBack->psSpatialpanning->fSmooth, c.dConstant, 1e-6);
        EXPECT_EQ(TovixAlgCoreAudioenhFree(psBack), 0);
        EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
    }
}

// Two sources and two loudspeakers with three coordinates each give (2 + 2) * 3 = 12 lines, one
// block per source or loudspeaker. Without a panning file each coordinate is 0.
TEST_F(AudioenhGuiTest, TwoSourcesAndTwoLoudspeakersGiveTwelvePositionLinesInFourBlocks)
{
    tTovixAlgCoreAudioenh* ps = make("bEnabledSpatialpanning = true\niNumSpatialSources = 2\n", nullptr, 2, 1, 2);
    ASSERT_NE(ps, nullptr);
    TovixAlgstructAudioenhSpatialpanning object(ps->psSpatialpanning, nullptr);
    const QString text = object.generateIniText();
    // The writer separates the indices by spaces, while the texts at the top join them to the key;
    // the round trip shows that the reader takes both forms.
    const QRegularExpression position(QStringLiteral("^pp(fSourcePos|fLspPos) (\\d) (\\d) = 0 % m$"));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    int iLines = 0, iBlocks = 0;
    bool bInBlock = false;
    for (const QString& l : lines)
    {
        if (position.match(l).hasMatch())
        {
            ++iLines;
            // A block is counted on its first line only, so two blocks without a blank line
            // between them would count as one.
            if (!bInBlock)
                ++iBlocks;
            bInBlock = true;
        }
        else
        {
            // The line that follows a block must be empty; outside a block any text may stand.
            EXPECT_TRUE(!bInBlock || l.isEmpty()) << l.toStdString();
            bInBlock = false;
        }
    }
    EXPECT_EQ(iLines, 12);
    EXPECT_EQ(iBlocks, 4);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\neRoom = 0 % 0: None, 1: Notaufnahme\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\npfRoomDim 2 = 0 % m\r\n")));
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

TEST_F(AudioenhGuiTest, FamilyRegistersItsFilesAndTwoDimensionalSignals)
{
    // The list is global, so entries left by other tests must go before the registrations are
    // checked.
    freeIniFileList();
    {
        tTovixAlgCoreAudioenh* ps = make("iNumSpatialSources = 3\n", nullptr, 2, 1, 2);
        ASSERT_NE(ps, nullptr);
        {
            TovixAlgstructAudioenh object(ps);
            EXPECT_TRUE(registered(QStringLiteral("audioenh.ini")));
            EXPECT_FALSE(registered(QStringLiteral("spatial_panning.ini")));
            EXPECT_EQ(object.spatialpanning(), nullptr);
            EXPECT_TRUE(object.signalsRegistered());
            // Without the panning the text ends after the selection's section.
            const QString text = object.generateIniText();
            EXPECT_FALSE(text.contains(QStringLiteral("fSmooth")));
            EXPECT_TRUE(text.contains(QStringLiteral("\r\nAudioEnhancement Active = true\r\n\r\n")));
            EXPECT_TRUE(text.contains(QStringLiteral("\r\niNumSpatialSources      = 3\r\n\r\n")));
            struct Expected
            {
                const char* pcName;
                int iRows;
            };
            // The generator and the panning input have a row per source (3), the output has a row
            // per loudspeaker (2). They are registered although the panning is off.
            for (const Expected& e : {Expected{"ppfSignalgen", 3}, Expected{"ppfSpatialPanningInput", 3},
                                      Expected{"ppfSpatialpanningOutput", 2}})
            {
                SCOPED_TRACE(e.pcName);
                const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(ps->psMemManagement, e.pcName);
                ASSERT_NE(psEntry, nullptr);
                // Fatal on purpose: the second axis and dimension are read below.
                ASSERT_EQ(psEntry->iNumDims, 2);
                EXPECT_EQ(psEntry->piAxes[0], TOVIX_SAL_AXIS_CHANNEL);
                EXPECT_EQ(psEntry->piDims[0], e.iRows);
                EXPECT_EQ(psEntry->piAxes[1], TOVIX_SAL_AXIS_SAMPLE);
                EXPECT_EQ(psEntry->piDims[1], 64);
                EXPECT_EQ(psEntry->iDataType, TOVIX_SAL_TYPE_FLOAT);
            }
        }
        // The family still exists at this point, so it is the end of the object that takes the
        // file off the list.
        EXPECT_FALSE(registered(QStringLiteral("audioenh.ini")));
        EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
    }
    tTovixAlgCoreAudioenh* ps = make("bEnabledSpatialpanning = true\n", nullptr, 2, 1, 2);
    ASSERT_NE(ps, nullptr);
    {
        TovixAlgstructAudioenh object(ps);
        EXPECT_TRUE(registered(QStringLiteral("spatial_panning.ini")));
        const QString text = object.generateIniText();
        // The panning text is appended to the family text unchanged, so a written audioenh.ini
        // also contains the panning's lines.
        EXPECT_TRUE(text.endsWith(object.spatialpanning()->generateIniText()));
    }
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
    freeIniFileList();
}

}  // namespace

}  // namespace gui_audioenh_audioenh_algstruct_test
