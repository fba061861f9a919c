// Section writers of the compressors, the de-essers and the frequency-domain
// equaliser: every parameter given a value other than its default, written,
// read back through the module's own init from the written file, compared.

#include "gui/common/compressor_params.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "core/common/compressor.h"
#include "core/common/compressor_fd.h"
#include "core/common/deesser.h"
#include "core/common/deesser_fd.h"
#include "core/common/fd_equalizer.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/sal.h"
#include "param_roundtrip_fixture.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support.h"

namespace gui_common_compressor_params_test {

namespace
{

// Each init and both parameter table helpers get this same pair, so that written and read values
// are judged under equal conditions. kF is also the expected length of the de-esser's input
// buffer.
const int kF = 64;
const float kFs = 48000.0f;

// A round trip takes module A with test values, writes its section, loads that text as a file,
// builds module B from it and compares the two through their parameter tables. Modules live under
// psRoot and must be freed by the test before TearDown, which looks for leaks.
class SectionWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    // The capture has to exist before the root is released, because the leak message is raised
    // during that call. A test that stops early at a failed ASSERT has not freed its modules and
    // may report a leak here as well.
    void TearDown() override
    {
        MessageCapture capture;
        TovixAlgCoreMemmanDeinit(psRoot);
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
    }
    // The text as a file, loaded by the INI reader (the caller frees it).
    tTovixAlgCoreConfig* load(const QString& text)
    {
        // The counter gives each call its own file, section0.ini, section1.ini and so on; the
        // equaliser test needs four of them in one run.
        const QString path = m_dir.path() + QStringLiteral("/section%1.ini").arg(m_iFiles++);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        // Closing flushes the buffered text to disk before the reader opens the same path.
        f.close();
        return TovixAlgCoreConfigLoad(path.toUtf8().constData());
    }
    // Compares the two structs table by table and prints the written text with a difference. The
    // pointers are untyped: both must refer to instances of the module psType describes. A
    // compressor inside a de-esser has its own type and needs a call of its own.
    void expectSame(const tTovixAlgCoreModuleType* psType, const void* pvWritten, const void* pvRead,
                    const QString& text)
    {
        for (int t = 0; t < psType->iNumTables; ++t)
        {
            const QStringList d = paramDifferences(psType->ppsTables[t], pvWritten, pvRead, kFs, kF);
            EXPECT_TRUE(d.isEmpty()) << d.join('\n').toStdString() << "\n" << text.toStdString();
        }
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    // Removes the directory and its files when the fixture is destroyed, which is after TearDown.
    QTemporaryDir m_dir;
    int m_iFiles = 0;
};

// Writes test values straight into the struct, without running init again. Entries in fixed
// replace the generated value for a key; the name is the table's pattern, so "RatioChannel%d"
// covers the ratio of each channel.
void setTestValues(const tTovixAlgCoreModuleType* psType, void* pv, const std::map<std::string, double>& fixed = {})
{
    for (int t = 0; t < psType->iNumTables; ++t)
        setParamTestValues(psType->ppsTables[t], pv, kFs, kF, fixed);
}

}  // namespace

// The ratio (2.5 among the test values) and every other key of the
// time-domain compressor come back as written; the text has the layout's
// headings and key spacing.
TEST_F(SectionWriterTest, CompressorRoundTrips)
{
    // Without a configuration, init starts from its defaults, which the next step overwrites.
    tTovixAlgCoreCommonCompressor* psA = TovixAlgCoreCommonCompressorInit(psRoot, nullptr, nullptr, "Row0Col1", kF, kFs, 3);
    ASSERT_NE(psA, nullptr);
    // The ratio is given as it appears in the file. The struct holds its reciprocal, so 2.5
    // becomes 1 / 2.5 = 0.4 in pfRatio, and the writer has to invert it again.
    setTestValues(TovixAlgCoreCommonCompressorGetType(), psA, {{"RatioChannel%d", 2.5}});
    const QString text = TovixAlgstructCommonCompressor(psA).writeCompressorIniSection("  ", "Row0Col1");
    EXPECT_TRUE(text.contains("%  Compressor (time-domain)\r\n"));
    EXPECT_TRUE(text.contains("  Row0Col1 Active          = "));
    // The expected channel line is indented three blanks deeper than the section prefix: 2 + 3 =
    // 5.
    EXPECT_TRUE(text.contains("     Row0Col1 Ratio Channel           1 = 2.5\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\n\r\n"));
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonCompressor* psB =
        TovixAlgCoreCommonCompressorInit(psRoot, nullptr, psConfig, "Row0Col1", kF, kFs, 3);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psB, nullptr);
    expectSame(TovixAlgCoreCommonCompressorGetType(), psA, psB, text);
    // Checks the stored form directly: if writer and reader both left out the inversion, the
    // comparison of the two structs alone would still succeed. The reciprocal is rounded, hence
    // the float tolerance.
    EXPECT_FLOAT_EQ(psB->pfRatio[1], 1.0f / 2.5f);
    TovixAlgCoreCommonCompressorFree(psA);
    TovixAlgCoreCommonCompressorFree(psB);
}

// The frequency-domain compressor writes the first subband's threshold of
// each channel; read back, it fills the whole row.
TEST_F(SectionWriterTest, CompressorFdRoundTrips)
{
    tTovixAlgCoreCommonCompressorFd* psA =
        TovixAlgCoreCommonCompressorFdInit(psRoot, nullptr, nullptr, "Cfd", kF, kFs, 2, 9);
    ASSERT_NE(psA, nullptr);
    setTestValues(TovixAlgCoreCommonCompressorFdGetType(), psA);
    // The writer takes the threshold from the row's first subband, so row and channel value must
    // agree before writing; otherwise the text could hold a threshold other than the one compared
    // below.
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 9; ++k)
            psA->ppfThreshold[c][k] = psA->pfThresholdChannel[c];  // as the tab writes a row
    const QString text = TovixAlgstructCommonCompressorFd(psA).writeCompressorFdIniSection("", "Cfd");
    // One or two blanks after the percent sign are both accepted.
    EXPECT_TRUE(text.contains("% Compressor (frequency-domain)\r\n") || text.contains("%  Compressor (frequency-domain)\r\n"));
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonCompressorFd* psB =
        TovixAlgCoreCommonCompressorFdInit(psRoot, nullptr, psConfig, "Cfd", kF, kFs, 2, 9);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psB, nullptr);
    expectSame(TovixAlgCoreCommonCompressorFdGetType(), psA, psB, text);
    // One key per channel has to fill nine subbands, which the comparison through the tables does
    // not show by itself.
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(psB->ppfThreshold[c][k], psA->pfThresholdChannel[c]);
    TovixAlgCoreCommonCompressorFdFree(psA);
    TovixAlgCoreCommonCompressorFdFree(psB);
}

// A threshold the tab asked for is saved even when no frame has run since
// (the row takes it over only at the next frame); with the automatic
// threshold on, the threshold in use is saved.
TEST_F(SectionWriterTest, CompressorFdSavesTheRequestedThreshold)
{
    tTovixAlgCoreCommonCompressorFd* ps =
        TovixAlgCoreCommonCompressorFdInit(psRoot, nullptr, nullptr, "Cfd", kF, kFs, 2, 9);
    ASSERT_NE(ps, nullptr);
    // Channel 1 has a request pending while its row still holds the old threshold. Channel 0 is
    // the opposite case: automatic mode, with the value in use found only in the row.
    TovixAlgCoreCommonCompressorFdRequestThreshold(ps, 1, -17.0f);
    ps->pbAutoThreshold[0] = 1;
    ps->ppfThreshold[0][0] = -41.0f;  // automatic threshold plus offset in use
    const QString text = TovixAlgstructCommonCompressorFd(ps).writeCompressorFdIniSection("", "Cfd");
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonCompressorFd* psB =
        TovixAlgCoreCommonCompressorFdInit(psRoot, nullptr, psConfig, "Cfd", kF, kFs, 2, 9);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psB, nullptr);
    EXPECT_EQ(psB->pfThresholdChannel[1], -17.0f) << text.toStdString();
    // Subband 8 is the last of nine, so the requested value has reached the end of the row.
    EXPECT_EQ(psB->ppfThreshold[1][8], -17.0f);
    // -41 was placed only in the row of the first module; finding it as the channel value here
    // shows that the writer saved the threshold in use.
    EXPECT_EQ(psB->pfThresholdChannel[0], -41.0f) << text.toStdString();
    TovixAlgCoreCommonCompressorFdFree(psB);
    TovixAlgCoreCommonCompressorFdFree(ps);
}

// The de-esser's keys, its channels' bands and its compressor (prefix +
// " Compressor", read back as prefix + "Compressor").
TEST_F(SectionWriterTest, DeEsserRoundTrips)
{
    tTovixAlgCoreCommonDeEsser* psA = TovixAlgCoreCommonDeEsserInit(psRoot, nullptr, nullptr, "DeEsser", kF, kFs, 3);
    ASSERT_NE(psA, nullptr);
    // Fixed values keep each band in order, 3000 below 4000 and 3500 below 4500, and well under
    // half the sample rate (24000).
    setTestValues(TovixAlgCoreCommonDeEsserGetType(), psA,
                  {{"NumBiquads", 4}, {"CutoffMaleLow", 3000}, {"CutoffMaleHigh", 4000}, {"CutoffFemaleLow", 3500},
                   {"CutoffFemaleHigh", 4500}});
    // The compressor's parameters are not part of the de-esser's tables, so they are set here and
    // compared separately below.
    setTestValues(TovixAlgCoreCommonCompressorGetType(), psA->psCompressor, {{"RatioChannel%d", 2.5}});
    const QString text = TovixAlgstructCommonDeEsser(psA).writeDeEsserIniSection(" ", "DeEsser");
    EXPECT_TRUE(text.contains(" DeEsser MaleChannel 2 = "));
    // The compressor section inherits the prefix of one blank, and its channel lines add three: 1
    // + 3 = 4.
    EXPECT_TRUE(text.contains("    DeEsser Compressor Attack Channel          0 = "));
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonDeEsser* psB = TovixAlgCoreCommonDeEsserInit(psRoot, nullptr, psConfig, "DeEsser", kF, kFs, 3);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psB, nullptr);
    expectSame(TovixAlgCoreCommonDeEsserGetType(), psA, psB, text);
    expectSame(TovixAlgCoreCommonCompressorGetType(), psA->psCompressor, psB->psCompressor, text);
    // The test does not free the compressor on its own; it goes with its de-esser, or TearDown
    // would report it.
    TovixAlgCoreCommonDeEsserFree(psA);
    TovixAlgCoreCommonDeEsserFree(psB);
}

// No band keys in the frequency-domain section; bands and compressor back.
TEST_F(SectionWriterTest, DeEsserFdRoundTrips)
{
    // The guard lives to the end of the test, so both inits and both frees run with the
    // configuration path set to the temporary directory.
    ScopedConfigPath config(m_dir.path().toStdString() + "/");
    tTovixAlgCoreCommonDeEsserFd* psA =
        TovixAlgCoreCommonDeEsserFdInit(psRoot, nullptr, nullptr, "DeEsserFd", kF, kFs, 3, 9, 16);
    ASSERT_NE(psA, nullptr);
    setTestValues(TovixAlgCoreCommonDeEsserFdGetType(), psA);
    setTestValues(TovixAlgCoreCommonCompressorFdGetType(), psA->psCompressor);
    // As with the compressor alone, the rows must match the channel thresholds before the section
    // is written.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            psA->psCompressor->ppfThreshold[c][k] = psA->psCompressor->pfThresholdChannel[c];
    const QString text = TovixAlgstructCommonDeEsserFd(psA).writeDeEsserFdIniSection("", "DeEsserFd");
    EXPECT_FALSE(text.contains("Cutoff"));
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonDeEsserFd* psB =
        TovixAlgCoreCommonDeEsserFdInit(psRoot, nullptr, psConfig, "DeEsserFd", kF, kFs, 3, 9, 16);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psB, nullptr);
    expectSame(TovixAlgCoreCommonDeEsserFdGetType(), psA, psB, text);
    expectSame(TovixAlgCoreCommonCompressorFdGetType(), psA->psCompressor, psB->psCompressor, text);
    TovixAlgCoreCommonDeEsserFdFree(psA);
    TovixAlgCoreCommonDeEsserFdFree(psB);
}

// The equaliser's switches, maximum delay and channel defaults come back
// under a name written with blanks, with and without the phase equaliser;
// defaults such as 0.25 are not rounded to one decimal.
TEST_F(SectionWriterTest, FdEqualizerRoundTrips)
{
    ScopedConfigPath config(m_dir.path().toStdString() + "/");
    for (const char* phase : {"false", "true"})
    {
        SCOPED_TRACE(phase);
        // The phase equaliser exists only if it is enabled at init, so the switch has to come from
        // a configuration and cannot be set afterwards. The keys use the joined name EqLsp.
        tTovixAlgCoreConfig* psInit = load(QStringLiteral("bEqLspEnabledPhaseEq = %1\r\nEqLspPhaseEqMaxDelay = 2.37\r\n"
                                                          "EqLsppfMagDefaultValueCh1 = 0.25\r\n"
                                                          "EqLsppfDelayDefaultValueCh0 = 1.25\r\n"
                                                          "bEqLspActiveMagnitudeEq = false\r\n")
                                               .arg(phase));
        ASSERT_NE(psInit, nullptr);
        tTovixAlgCoreCommonFdEqualizer* psA =
            TovixAlgCoreCommonFdEqualizerInit(psInit, psRoot, kF, kFs, 2, 9, 16, "EqLsp");
        TovixAlgCoreConfigFree(psInit);
        ASSERT_NE(psA, nullptr);
        // Null in the "false" pass. In the other, the equaliser and its phase part each hold an
        // active flag; both are set here and both are checked after reading.
        if (psA->psPhaseEq != nullptr)
            psA->bActivePhaseEq = psA->psPhaseEq->bActive = 1;
        // The name is passed with blanks, "Eq Lsp ", while the second init asks for EqLsp; the
        // values come back only if the reader joins the parts.
        const QString text = TovixAlgstructCommonFdEqualizer(psA).writeFdEqualizerIniSection("", "", "Eq Lsp ", "   ");
        // Enabled and active are separate switches: the magnitude equaliser is written as enabled
        // although the configuration above made it inactive.
        EXPECT_TRUE(text.contains("   bEq Lsp EnabledMagnitudeEq = true\r\n")) << text.toStdString();
        // The delay key belongs in the text only in the pass with the phase equaliser. The
        // std::string makes this a comparison of characters, not of pointers.
        EXPECT_EQ(text.contains("PhaseEqMaxDelay"), std::string(phase) == "true");
        tTovixAlgCoreConfig* psConfig = load(text);
        ASSERT_NE(psConfig, nullptr);
        tTovixAlgCoreCommonFdEqualizer* psB =
            TovixAlgCoreCommonFdEqualizerInit(psConfig, psRoot, kF, kFs, 2, 9, 16, "EqLsp");
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psB, nullptr);
        EXPECT_EQ(psB->bEnabledPhaseEq, psA->bEnabledPhaseEq);
        EXPECT_EQ(psB->bActiveMagnitudeEq, 0);
        // Exact in float, so equality holds; with one decimal the text would have given 0.2 or
        // 0.3.
        EXPECT_EQ(psB->pfDefaultValue[1], 0.25f);
        if (psA->bEnabledPhaseEq)
        {
            ASSERT_NE(psB->psPhaseEq, nullptr);
            EXPECT_EQ(psB->bActivePhaseEq, 1);
            EXPECT_EQ(psB->psPhaseEq->bActive, 1);
            // Compared with what the first init kept, not with the literal 2.37.
            EXPECT_EQ(psB->fPhaseEqMaxDelay, psA->fPhaseEqMaxDelay);
            EXPECT_EQ(psB->pfDelayDefaultValue[0], 1.25f);
        }
        TovixAlgCoreCommonFdEqualizerFree(psA);
        TovixAlgCoreCommonFdEqualizerFree(psB);
    }
}

// Plot registration of a de-esser: its category with the compressor's
// category beneath, the buffers registered with their dimensions, and the
// scenarios with their signals; the frequency-domain twin likewise.
TEST_F(SectionWriterTest, PlotRegistrationBuildsCategoriesAndScenarios)
{
    ScopedConfigPath config(m_dir.path().toStdString() + "/");
    // The loop below walks from the root and counts what it finds, so nodes left by an earlier
    // test would distort the counts.
    ASSERT_EQ(getPlotterCategoryRoot(), nullptr);
    tTovixAlgCoreCommonDeEsser* psTd = TovixAlgCoreCommonDeEsserInit(psRoot, nullptr, nullptr, "De", kF, kFs, 2);
    tTovixAlgCoreCommonDeEsserFd* psFd =
        TovixAlgCoreCommonDeEsserFdInit(psRoot, nullptr, nullptr, "Ds", kF, kFs, 3, 9, 16);
    ASSERT_NE(psTd, nullptr);
    ASSERT_NE(psFd, nullptr);
    {
        TovixPlotterCategory* pCell = new TovixPlotterCategory(QStringLiteral("Cell"), nullptr, true, nullptr);
        const TovixAlgstructCommonDeEsser td = registerDeEsserPlotSignals(psTd, pCell);
        const TovixAlgstructCommonDeEsserFd fd = registerDeEsserFdPlotSignals(psFd, pCell);
        // Each parameter object must refer to the compressor inside its own de-esser, not to a
        // copy or to the other one's.
        EXPECT_EQ(td.compressorParams().compressor(), psTd->psCompressor);
        EXPECT_EQ(fd.compressorParams().compressor(), psFd->psCompressor);
        QStringList names;
        std::map<QString, int> signalCounts;
        for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        {
            names << n->getFullName();
            if (n->isScenario())
                signalCounts[n->getFullName()] = static_cast<TovixPlotterScenario*>(n)->getNumSignals();
        }
        // Full names include the parents, so the filter finds the de-esser's category and the
        // nodes beneath it.
        EXPECT_TRUE(names.filter("De-esser (time-domain)").size() >= 3) << names.join(", ").toStdString();
        // Each of the two de-essers contributes one scenario of either kind, hence 2 and 2.
        // Matching the end of the full name leaves the parent categories open.
        int iCompressorScenarios = 0, iDeEsserScenarios = 0;
        for (const auto& e : signalCounts)
        {
            if (e.first.endsWith("Compressor signals"))
            {
                ++iCompressorScenarios;
                EXPECT_EQ(e.second, 3) << e.first.toStdString();
            }
            if (e.first.endsWith("De-esser signals"))
            {
                ++iDeEsserScenarios;
                EXPECT_EQ(e.second, 2) << e.first.toStdString();
            }
        }
        EXPECT_EQ(iCompressorScenarios, 2);
        EXPECT_EQ(iDeEsserScenarios, 2);
        // Looked up by the buffer's address, which proves that the module's real data was
        // registered. Dimension 0 is the channels, dimension 1 the kF samples.
        const tTovixAlgCoreSalEntry* psIn = TovixAlgCoreSalFindSignalByData(psTd->psMemManagement, psTd->ppfInput);
        ASSERT_NE(psIn, nullptr);
        EXPECT_EQ(TovixAlgCoreSalGetNumDimensions(psIn), 2);
        EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psIn, 1), kF);
        // The compressor has its own memory context, and its signals are found there. Its second
        // dimension is the 9 subbands passed to init.
        const tTovixAlgCoreSalEntry* psSide =
            TovixAlgCoreSalFindSignalByData(psFd->psCompressor->psMemManagement, psFd->psCompressor->ppfSideChaindB);
        ASSERT_NE(psSide, nullptr);
        EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psSide, 1), 9);
        EXPECT_EQ(TovixAlgCoreSalGetScale(psSide), int(TOVIX_SAL_SCALE_DB));
        // The plotter nodes go before the modules whose buffers they show; the modules are freed
        // only after this scope has closed.
        delete getPlotterCategoryRoot();
    }
    TovixAlgCoreCommonDeEsserFree(psTd);
    TovixAlgCoreCommonDeEsserFdFree(psFd);
}

}  // namespace gui_common_compressor_params_test
