/*
 * Gives each channel transmission test a root memory context, a profiler and a configuration
 * folder of its own, and compares what the tests read, write and register. SetUp puts the folder
 * in place first, so an INI text stored with writeConfig is there when makePost or makePre builds
 * a module from it. The free functions below check generated texts, pairs of modules and the
 * global file and plot lists. TearDown undoes the set-up in reverse, so modules must be freed by
 * the test before it.
 */
#include "ctc_gui_fixture.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

#include "core/ctc/post.h"
#include "core/ctc/pre.h"
#include "core/runtime/resman.h"
#include "core/runtime/sal.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"

const QDateTime kCtcWhen(QDate(2026, 3, 4), QTime(5, 6));
// For CTC post the numeric defaults are 2, 256, 500 and 3500, so reading back 3, 512, 400.5 and
// 3000 shows that the file was used.
const char* const kCtcSharedKeysChanged =
    "CtcActive = false\nbTransqualEnabled = false\nbMonostereoEnabled = false\nbEqualizerEnabled = false\n"
    "bDelayEnabled = false\nbGainEnabled = false\niNumSubChannelsPerChannel = 3\niFftOrder = 512\n"
    "fBRefSig = 400.5\nfBSubChannel = 3000\n";
// Record 1 names no gain, which the post test expects back as 0. The fractions are exact in a
// float, so that test can compare 250.25 and 4134.375 with ==.
const char* const kCtcChunkValues =
    "fChunk0StartFreqIn = 1000\nfChunk0StartFreqOut = 250.25\nfChunk0Gain = 2\nfChunk0CompFactor = 1.5\n"
    "bChunk0Ref = true\nfChunk0Len = 3000\nfChunk1StartFreqIn = 4134.375\nfChunk1Len = 1722.65625\n";

void CtcGuiTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    TovixAlgCoreResmanSetDefaults();
    // The closing slash matters, since writeConfig joins folder and file name without a separator.
    configFolder = m_dir.path().toStdString() + "/";
    m_config.reset(new ScopedConfigPath(configFolder));
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
}

void CtcGuiTest::TearDown()
{
    // The plot tree of the parameter objects goes with the test.
    delete getPlotterCategoryRoot();
    // The null checks are needed because gtest runs TearDown even after a failed ASSERT in SetUp.
    // The profiler goes first, as its release still takes psRoot.
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    m_config.reset();
}

void CtcGuiTest::writeConfig(const std::string& name, const std::string& text) const
{
    writeFileBytes(configFolder + name, text);
}

tTovixAlgCoreCtcPost* CtcGuiTest::makePost(int iIn, int iOut, float fs, int R)
{
    return TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, R, fs, iIn, iOut);
}

tTovixAlgCoreCtcPre* CtcGuiTest::makePre(int iIn, int iOut)
{
    // The pre Init takes the outputs before the inputs, the other way round from the post Init.
    return TovixAlgCoreCtcPreInit(psRoot, psRootProfiler, 64, 44100.0f, iOut, iIn);
}

QString withoutDateLines(const QString& text)
{
    // A date line is found only as the start of a piece between CRLFs.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& l) {
                                   return l.startsWith(QStringLiteral("% Date of generation:")) ||
                                          l.startsWith(QStringLiteral("% Time of generation:"));
                               }),
                lines.end());
    return lines.join(QStringLiteral("\r\n"));
}

void expectSameSettings(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreCtcStages* psFirst,
                        const tTovixAlgCoreCtcStages* psSecond, int iNumOfChunk)
{
    for (int t = 0; t < psType->iNumTables; ++t)
        for (int k = 0; k < psType->ppsTables[t]->iNumParams; ++k)
        {
            const tTovixAlgCoreParam* p = &psType->ppsTables[t]->psParams[k];
            EXPECT_EQ(TovixAlgCoreParamGetStored(p, psFirst, 0, 0), TovixAlgCoreParamGetStored(p, psSecond, 0, 0))
                << p->pcKey;
        }
    // Fatal, because the loop below indexes the chunk records up to iNumOfChunk.
    ASSERT_EQ(psSecond->iNumOfChunk, iNumOfChunk);
    for (int i = 0; i < iNumOfChunk; ++i)
    {
        // Compares copies, so clearing the context pointers leaves the modules' own records intact
        // for their later release.
        tTovixAlgCoreCtcChunk a, b;
        std::memcpy(&a, psFirst->ppsChunk[i], sizeof a);
        std::memcpy(&b, psSecond->ppsChunk[i], sizeof b);
        a.psMemManagement = b.psMemManagement = nullptr;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "chunk " << i;
    }
}

void expectLines(const QString& text, std::initializer_list<const char*> lines)
{
    for (const char* pcLine : lines)
        EXPECT_TRUE(text.contains(QString::fromLatin1(pcLine))) << pcLine << "\n" << text.toStdString();
}

void expectRegistered(const void* pvObject, const QString& fileName, const QString& displayName)
{
    bool bRegistered = false;
    // The walk doesn't stop at a match, so a second entry for the same object is checked too.
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->object == pvObject)
        {
            bRegistered = true;
            EXPECT_EQ(e->iniFileName, fileName);
            EXPECT_EQ(e->displayName, displayName);
        }
    EXPECT_TRUE(bRegistered);
}

QStringList categoryChildren(const TovixPlotterCategory* pCategory)
{
    QStringList children;
    for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
        if (p->getParent() == pCategory)
            children << p->getName();
    return children;
}

void expectSpeechInput(tTovixAlgCoreMemManagement* psMem, int iChannels)
{
    const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(psMem, "ppfSpeechenhToTrans");
    ASSERT_NE(e, nullptr);
    // Fatal, since piDims is read at 0 and 1 next.
    ASSERT_EQ(e->iNumDims, 2);
    EXPECT_EQ(e->piDims[0], iChannels);
    EXPECT_EQ(e->piDims[1], 64);
}
