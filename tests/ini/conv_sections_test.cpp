// The convolution modules' INI sections: the layout line by line, the round
// trip through the real INI reader and the modules' inits (files found again
// through the common path), hostile file names, and the registration of the
// selectors' settable values.

#include "ini/conv_sections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/common/conv_diag.h"
#include "core/common/conv_fir.h"
#include "core/common/conv_matrix.h"
#include "core/common/conv_nonuniform.h"
#include "core/common/conv_ols.h"
#include "core/common/conv_ols_cpu.h"
#include "core/common/conv_params.h"
#include "core/common/fir_convolution.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/runtime/wavfile.h"
#include "ini/ini_text.h"
#include "test_support.h"

namespace ini_conv_sections_test {

namespace
{

// Converts to std::string because the failure messages and comparisons below go through gtest
// streams, which print std::string as readable text.
std::string s(const QString& q)
{
    return q.toStdString();
}

// Splitting a text that ends with CR LF leaves one empty element at the end; it is checked and
// then dropped. "a\r\nb\r\n" gives a and b. An empty text gives an empty list. When the last CR LF
// is missing the expectation fails but the test goes on, with the unfinished line removed.
QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.last().isEmpty()) << "text must end with CR LF";
    lines.removeLast();
    return lines;
}

// The indent is taken off the number of dashes, so the rule ends in the same column at every
// indent. With three blanks: 3 + 1 + 110 = 114 characters.
QString rule(const QString& indent)
{
    return indent + "%" + QString(113 - indent.size(), QLatin1Char('-'));
}

// Creates the missing folders first, since writing a file does not create them. The ASSERT leaves
// only this helper: a caller goes on after a failed write, with the failure recorded.
void writeFir(const QString& path, const std::vector<float>& samples)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_EQ(TovixAlgCoreFloatFileWrite(path.toUtf8().constData(), samples.data(), static_cast<int>(samples.size())),
              0)
        << s(path);
}

// Fills a name slot directly, without loading a file. strncpy adds no terminator when the source
// fills the count, so the last byte is set by hand. The slot must have room for
// TOVIX_CONV_NAME_SIZE bytes; longer names are cut.
void setName(char* pcSlot, const char* pcName)
{
    std::strncpy(pcSlot, pcName, TOVIX_CONV_NAME_SIZE - 1);
    pcSlot[TOVIX_CONV_NAME_SIZE - 1] = '\0';
}

// Amplitude gain in decibels: 1 gives 0, 0.5 gives about -6.02 and 0 gives minus infinity. The
// round trips compare gains on this scale because the section stores them in it.
float dB(float g)
{
    return 20.0f * std::log10(g);
}

// Gives each test its own temporary folder, memory root and systems folder. The global systems
// path points into this object while a test runs, and the teardown doubles as a leak check, so a
// test must free every module it creates.
class ConvSections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        // Default responses come from the systems folder.
        const QString systems = dir.filePath("systems") + "/";
        // One-tap responses: a unit impulse and silence. The matrix case below expects "zeros.fir"
        // as the default name for input 1 to output 0, so these files have to exist before a
        // module is initialised.
        writeFir(systems + "dirac.fir", {1.0f});
        writeFir(systems + "zeros.fir", {0.0f});
        const QByteArray bytes = systems.toUtf8();
        // The buffer starts as zeros and the last byte is never written, so the text stays
        // terminated even if the path is cut.
        std::strncpy(pcSystems, bytes.constData(), sizeof(pcSystems) - 1);
        // Only the pointer is swapped, not the text behind it. The old pointer is kept so that the
        // teardown can put it back before this fixture, and the buffer with it, is destroyed.
        pcPreviousSystems = TovixAlgCoreGetGlobals()->pcSystemsPath;
        TovixAlgCoreGetGlobals()->pcSystemsPath = pcSystems;
    }
    void TearDown() override
    {
        TovixAlgCoreGetGlobals()->pcSystemsPath = pcPreviousSystems;
        // The capture has to exist before the root is released, because the messages searched for
        // below come from that call. A module that was never freed, or memory left behind,
        // therefore fails the test that caused it.
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_EQ(capture.count("not been de-initialized"), 0) << capture.dump();
        EXPECT_EQ(capture.count("not freed"), 0) << capture.dump();
    }

    // Writes the text to a file and loads it with the INI reader.
    tTovixAlgCoreConfig* readBack(const QString& text)
    {
        // The counter gives every file of a test a new name, so loading a second text cannot
        // overwrite the first.
        const QString file = dir.filePath(QString("section%1.ini").arg(iFile++));
        EXPECT_TRUE(writeIniFile(file, text));
        // The caller owns the returned list and releases it with TovixAlgCoreConfigFree. A null
        // result is only recorded as a failure here and is still returned.
        tTovixAlgCoreConfig* ps = TovixAlgCoreConfigLoad(file.toUtf8().constData());
        EXPECT_NE(ps, nullptr);
        return ps;
    }

    // Unlike readBack, this only writes the file and returns its path; the caller loads it. It
    // serves for the configuration a writer starts from, not for text a writer produced.
    QString config(const QString& lines)
    {
        const QString file = dir.filePath(QString("config%1.ini").arg(iFile++));
        EXPECT_TRUE(writeIniFile(file, lines));
        return file;
    }

    QTemporaryDir dir;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    // Holds the text that the global systems path points to during a test, so it must live as long
    // as the fixture.
    char pcSystems[256] = {};
    char* pcPreviousSystems = nullptr;
    int iFile = 0;
};

}  // namespace

// ------------------------------------------------------------------- layout

TEST_F(ConvSections, PerChannelExampleLineByLine)
{
    // Without a configuration the module starts from its defaults, which the expected text shows:
    // overlap-save enabled, the other engines off, a maximum filter length of 1000 and crop
    // lengths of 0.
    tTovixAlgCoreCommonConvDiag* ps =
        TovixAlgCoreCommonConvDiagInit(psRoot, nullptr, nullptr, "ConvLocalNoise", "", "SimMic", 64, 44100.0f, 2);
    ASSERT_NE(ps, nullptr);
    // The names go straight into the slots and no file is opened, so the paths need not exist.
    // Both lie in one folder, which the writer has to move into Common Path, leaving the bare
    // names on the ImpRes lines.
    setName(ps->psParams->ppcImpulseResponseFileName[0], "d:/signals/systems/dirac.fir");
    setName(ps->psParams->ppcImpulseResponseFileName[1], "d:/signals/systems/room.fir");
    // In the text these become 0.00 and 20 * log10(0.5) = -6.02, each padded to six characters.
    ps->psParams->pfGainFactor[0] = 1.0f;
    ps->psParams->pfGainFactor[1] = 0.5f;

    const TovixAlgstructCommonConvDiag section = registerConvDiagPlotSignals(ps);
    // The outer indent is empty, yet the blocks for names, gains and crop lengths are expected
    // three blanks further in: that step is the writer's own and is added to the indent passed.
    const QStringList lines = linesOf(section.writeConvDiagIniSection("", "SimMic"));
    const QString P = "SimMic ConvLocalNoise";
    const QString I3 = "   ";
    const QStringList expected = {
        "% --- Module activation ",
        P + " Active = true",
        "",
        "% --- Enable CPU-based overlap-save convolution",
        P + " ConvOls Enabled         = true",
        "% --- Enable non-uniform overlap-save convolution",
        P + " ConvNonUniform Enabled  = false",
        "% --- Enable time-domain convolution",
        P + " ConvFir Enabled         = false",
        "% --- Make convolution mode selectable at run-time",
        P + " Device Selectable       = true",
        "",
        "% --- Overlap-save convolution activation ",
        P + " Ols Active = true",
        "",
        "% --- Maximum filter length",
        P + " Max Filter Length = 1000",
        "",
        rule(I3),
        I3 + "% Impulse response file names",
        rule(I3),
        I3 + "% --- Common file path",
        I3 + P + " Common Path = \"d:/signals/systems/\"",
        "",
        I3 + P + " ImpRes 0 = \"dirac.fir\"",
        I3 + P + " ImpRes 1 = \"room.fir\"",
        "",
        rule(I3),
        I3 + "% Gains for the impulse respones in dB",
        rule(I3),
        I3 + P + " Gain 0 =   0.00",
        I3 + P + " Gain 1 =  -6.02",
        "",
        rule(I3),
        I3 + "% Crop lengths for the impulse responses in samples",
        rule(I3),
        I3 + P + " Crop Length Global =      0",
        I3 + P + " Crop Length 0      =      0",
        I3 + P + " Crop Length 1      =      0",
        "",
    };
    // The sizes must match before the loop, which indexes both lists with one counter. On a
    // mismatch the whole text is printed, since a missing line would shift all that follow.
    ASSERT_EQ(lines.size(), expected.size()) << s(lines.join('\n'));
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(s(lines[i]), s(expected[i])) << "line " << i;
    TovixAlgCoreCommonConvDiagFree(ps);
}

// Runs a table of small configurations through either selector and looks for single lines, so that
// a case names only what it is about and not the whole layout.
TEST_F(ConvSections, LayoutDetailsFollowTheValues)
{
    struct Case
    {
        const char* name;
        const char* pcConfig;  // keys under the prefix "Own" and the key "Conv"
        bool bMatrix;
        // Changes the module between its init and the writing. Exactly one of the two pointers is
        // set, the one for the selector the case uses; the other is null.
        std::function<void(tTovixAlgCoreCommonConvDiag*, tTovixAlgCoreCommonConvMatrix*)> edit;
        // Whole lines, accepted as given or with the three-blank indent of the inner blocks.
        QStringList present;
        // Fragments that may not occur anywhere in the text, not even inside a longer line.
        QStringList absent;
    };
    // Numbers are padded, not cut: a maximum length of 64 is written as " 64" in three characters,
    // while 4096 simply takes four. In the matrix case overlap-add is enabled and shows its
    // Enabled line, but no "Ola Active" line may follow, whereas the FIR engine, enabled beside
    // it, does get a section.
    const Case cases[] = {
        {"empty prefix: keys start with the module key", "", false, nullptr, {"Conv Active = true", "Conv Gain 0 =   0.00"},
         {" Conv Active"}},
        {"only the non-uniform engine",
         "OwnConvConvOlsEnabled = false\r\nOwnConvConvNonUniformEnabled = true\r\n", false, nullptr,
         {"% --- Non-uniform block convolution activation ", "Own Conv Nonuniform Active = true"},
         {"Ols Active", "% --- Overlap-save convolution activation "}},
        {"short and long maximum lengths, gains and crops", "OwnConvMaxFilterLength = 64\r\n", false,
         [](tTovixAlgCoreCommonConvDiag* ps, tTovixAlgCoreCommonConvMatrix*) {
             // A gain of 2 is written as 6.02 dB. The gain of 0 below has no finite level and is
             // expected as "-inf", padded like the other values.
             ps->psParams->pfGainFactor[0] = 2.0f;
             ps->psParams->pfGainFactor[1] = 0.0f;
             ps->psParams->piImpulseResponseCropLengths[0] = 12;
         },
         {"Own Conv Max Filter Length =  64", "Own Conv Gain 0 =   6.02", "Own Conv Gain 1 =   -inf",
          "Own Conv Crop Length 0      =     12"},
         {}},
        {"a maximum length of four digits", "OwnConvMaxFilterLength = 4096\r\n", false, nullptr,
         {"Own Conv Max Filter Length = 4096"}, {}},
        {"matrix with overlap-add: enabled, no section",
         "OwnConvConvOlaEnabled = true\r\nOwnConvConvFirEnabled = true\r\n", true, nullptr,
         {"Own Conv ConvOla Enabled         = true", "Own Conv eActiveConvType         = 0     % 0: OLS, 1: "
                                                    "NON_UNIFORM, 2: OLA, 3: FIR",
          "% --- CPU-based overlap-save convolution activation ", "Own Conv OlsCpu Active           = true",
          "Own Conv OlsCpu Non Sparse Power = -300 % dB", "% --- FIR convolution activation ",
          "Own Conv Fir Active              = true", "Own Conv ImpRes 1 To 0 = \"zeros.fir\"",
          "Own Conv Gain Internal 1 To 1 =   0.00", "Own Conv Crop Length 0 To 1 =      0"},
         {"Ola Active", "Nonuniform Active"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case is recognised by the start of its name, so renaming it would give it the prefix
        // "Own" and its expected lines would no longer be found.
        const bool bEmptyPrefix = QString(c.name).startsWith("empty prefix");
        const QString file = config(c.pcConfig);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(file.toUtf8().constData());
        const char* pcPrefix = bEmptyPrefix ? "" : "Own";
        QString text;
        if (c.bMatrix)
        {
            tTovixAlgCoreCommonConvMatrix* ps =
                TovixAlgCoreCommonConvMatrixInit(psRoot, nullptr, psConfig, "", "", pcPrefix, 64, 16000.0f, 2, 2);
            ASSERT_NE(ps, nullptr);
            // Cases without an edit hold an empty std::function, and calling one would throw,
            // hence the test.
            if (c.edit)
                c.edit(nullptr, ps);
            // The text is a QString of its own, so it can still be examined after the module is
            // freed on the next line.
            text = registerConvMatrixPlotSignals(ps).writeConvMatrixIniSection("", pcPrefix);
            TovixAlgCoreCommonConvMatrixFree(ps);
        }
        else
        {
            tTovixAlgCoreCommonConvDiag* ps =
                TovixAlgCoreCommonConvDiagInit(psRoot, nullptr, psConfig, "", "", pcPrefix, 64, 16000.0f, 2);
            ASSERT_NE(ps, nullptr);
            if (c.edit)
                c.edit(ps, nullptr);
            text = registerConvDiagPlotSignals(ps).writeConvDiagIniSection("", pcPrefix);
            TovixAlgCoreCommonConvDiagFree(ps);
        }
        TovixAlgCoreConfigFree(psConfig);
        const QStringList lines = linesOf(text);
        // QStringList::contains compares complete lines, so wrong padding or trailing characters
        // fail here, not just a wrong value.
        for (const QString& line : c.present)
            EXPECT_TRUE(lines.contains(line) || lines.contains("   " + line)) << s(line) << "\n" << s(text);
        for (const QString& fragment : c.absent)
            EXPECT_FALSE(text.contains(fragment)) << s(fragment) << "\n" << s(text);
    }
}

// ------------------------------------------------------------- round trips

TEST_F(ConvSections, PerChannelTextReadBackRestoresEveryValue)
{
    // All the files of this test lie below this folder, so the expected common path can be built
    // from it and the case's own ending.
    const QString base = dir.filePath("ir");
    // One writer setup with three channels: how the prefix is spelled, which engines run and where
    // the response files lie.
    struct Case
    {
        const char* name;
        const char* pcPrefix;  // as written
        const char* pcIndent;
        const char* pcEngines;  // configuration of the writer's selector
        QStringList files;      // below base
        const char* pcCommon;   // their common folder below base, as read back
    };
    // The file lists decide the common folder. Three files in room give "/room/"; files in left
    // and right share only the base folder, so "/" is expected and the names keep their subfolder.
    // In the last case the names themselves then carry blanks and a semicolon.
    const Case cases[] = {
        {"one folder, overlap-save", "SimMic", "", "", {"room/a.fir", "room/b.fir", "room/c.fir"}, "/room/"},
        {"two folders, both engines", "Sim Mic", "      ", "ConvNonUniformEnabled = true\r\nOlsActive = false\r\n",
         {"left/a.fir", "right/b.fir", "left/c.fir"}, "/"},
        {"non-uniform only, folder with blanks and ';'", "", "",
         "ConvOlsEnabled = false\r\nConvNonUniformEnabled = true\r\nDeviceSelectable = false\r\n",
         {"my room; v2/a.fir", "my room; v2/b.fir", "other/c.fir"}, "/"},
    };
    // Lengths of 3, 4 and 1 samples, all different, so that exchanged channels cannot pass. The
    // zeros inside the second response must survive too. All values are exact in binary, which
    // allows the strict comparison below.
    const std::vector<std::vector<float>> responses = {{0.5f, -0.25f, 0.125f}, {1.0f, 0.0f, 0.0f, 0.75f}, {-1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The writer gets the prefix with its blanks, the inits get it without, because the reader
        // matches keys with the blanks removed. "Sim Mic ConvOls" in a text is thus found under
        // "SimMic".
        QString key = c.pcPrefix;
        key.remove(' ');
        const QByteArray keyBytes = key.toUtf8();
        QString engines = c.pcEngines;
        // Puts the module's key in front of every line. The pattern matches the start of the text
        // and each line feed that has text after it, so the final one gains no stray key.
        // "OlsActive = false" under SimMic becomes "SimMicConvOlsActive = false". The first
        // insertion also adds a line feed at the front, which remove() takes away.
        engines.replace(QRegularExpression("^|\\n(?=.)"), "\n" + key + "Conv").remove(0, 1);
        // Neither value is the default of 1000 or 0, so a reader that missed these lines and fell
        // back to its defaults would be noticed.
        const QString configFile = config(engines + "\r\n" + key + "ConvMaxFilterLength = 500\r\n" + key +
                                          "ConvCropLengthGlobal = 1\r\n");
        tTovixAlgCoreConfig* psSetup = TovixAlgCoreConfigLoad(configFile.toUtf8().constData());
        tTovixAlgCoreCommonConvDiag* psWriter = TovixAlgCoreCommonConvDiagInit(
            psRoot, nullptr, psSetup, "", "", keyBytes.constData(), 64, 44100.0f, 3);
        // The list is needed only during the init and is released before the writer is used. The
        // reader's list below is treated alike.
        TovixAlgCoreConfigFree(psSetup);
        ASSERT_NE(psWriter, nullptr);
        for (int ch = 0; ch < 3; ++ch)
        {
            const QString file = base + "/" + c.files[ch];
            // The extra first sample is there to be lost: if the reader did not apply the global
            // crop length of 1, the leading 9 would appear in its response and shift the rest.
            std::vector<float> samples = responses[ch];
            samples.insert(samples.begin(), 9.0f);  // dropped by the global crop
            writeFir(file, samples);
            ASSERT_EQ(TovixAlgCoreCommonConvDiagLoadImpulseResponse(psWriter, ch, file.toUtf8().constData()), 0);
        }
        // The gain of 0.3 is the one that rounding changes: -10.4576 dB is written as -10.46 and
        // comes back about 0.0024 dB lower, within the tolerance below.
        psWriter->psParams->pfGainFactor[0] = 2.0f;
        psWriter->psParams->pfGainFactor[1] = 0.3f;
        psWriter->psParams->pfGainFactor[2] = 1.0f;
        // The selector starts active, so switching it off shows that the Active line is really
        // read.
        psWriter->bActive = 0;

        const TovixAlgstructCommonConvDiag section = registerConvDiagPlotSignals(psWriter);
        const QString text = section.writeConvDiagIniSection(c.pcIndent, c.pcPrefix);
        tTovixAlgCoreConfig* psConfig = readBack(text);
        // Set up after the text was loaded, so the warnings counted are those from the reader's
        // init, such as for a response file that is not found, and not those from the loading.
        MessageCapture capture;
        tTovixAlgCoreCommonConvDiag* psReader = TovixAlgCoreCommonConvDiagInit(
            psRoot, nullptr, psConfig, "", "", keyBytes.constData(), 64, 44100.0f, 3);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psReader, nullptr);
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump() << s(text);

        EXPECT_EQ(psReader->bActive, psWriter->bActive);
        EXPECT_EQ(psReader->bConvOlsEnabled, psWriter->bConvOlsEnabled);
        EXPECT_EQ(psReader->bConvNonUniformEnabled, psWriter->bConvNonUniformEnabled);
        EXPECT_EQ(psReader->bConvFirEnabled, psWriter->bConvFirEnabled);
        EXPECT_EQ(psReader->bDeviceSelectable, psWriter->bDeviceSelectable);
        // The engine's own switch is separate from the selector's Active line. The second case
        // sets OlsActive to false to show that it travels on its own.
        if (psWriter->psConvOls != nullptr)
        {
            EXPECT_EQ(psReader->psConvOls->bActive, psWriter->psConvOls->bActive);
        }
        if (psWriter->psConvNonuniform != nullptr)
        {
            EXPECT_EQ(psReader->psConvNonuniform->bActive, psWriter->psConvNonuniform->bActive);
        }
        const tTovixAlgCoreCommonConvParams* w = psWriter->psParams;
        const tTovixAlgCoreCommonConvParams* r = psReader->psParams;
        EXPECT_EQ(r->iMaxFilterLength, w->iMaxFilterLength);
        EXPECT_EQ(r->iCropLengthGlobal, w->iCropLengthGlobal);
        // Checks the folder the reader took from the text. The names compared below are full paths
        // again, so the reader must have joined this folder and the shorter names.
        EXPECT_EQ(QString::fromUtf8(r->pcCommonPath), base + c.pcCommon);
        for (int ch = 0; ch < 3; ++ch)
        {
            EXPECT_STREQ(r->ppcImpulseResponseFileName[ch], w->ppcImpulseResponseFileName[ch]);
            // A fatal check, because the loop below indexes both responses up to the writer's
            // length.
            ASSERT_EQ(r->piImpulseResponseLengths[ch], w->piImpulseResponseLengths[ch]);
            for (int k = 0; k < w->piImpulseResponseLengths[ch]; ++k)
                EXPECT_EQ(r->ppfImpulseResponses[ch][k], w->ppfImpulseResponses[ch][k]);
            EXPECT_EQ(r->piImpulseResponseCropLengths[ch], w->piImpulseResponseCropLengths[ch]);
            // Two decimals of dB: within half a hundredth.
            EXPECT_NEAR(dB(r->pfGainFactor[ch]), dB(w->pfGainFactor[ch]), 0.005f + 1e-4f);
        }
        TovixAlgCoreCommonConvDiagFree(psReader);
        TovixAlgCoreCommonConvDiagFree(psWriter);
    }
}

// The same round trip for the matrix selector, whose names, gains and crop lengths belong to pairs
// of input and output, with further gains for each input and each output.
TEST_F(ConvSections, MatrixTextReadBackRestoresEveryValue)
{
    const QString base = dir.filePath("matrix");
    struct Case
    {
        const char* name;
        const char* pcPrefix;
        const char* pcEngines;
    };
    // The second case enables every engine and makes FIR the active one through type 3, with an
    // empty prefix. It also moves the overlap-save CPU engine's power limit and its own switch
    // away from their defaults.
    const Case cases[] = {
        {"overlap-save CPU", "Uw Chan", ""},
        {"every engine, FIR running", "",
         "ConvNonUniformEnabled = true\r\nConvOlaEnabled = true\r\nConvFirEnabled = true\r\neActiveConvType = 3\r\n"
         "OlsCpuNonSparsePower = -80\r\nOlsCpuActive = false\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QString key = c.pcPrefix;
        key.remove(' ');
        const QByteArray keyBytes = key.toUtf8();
        QString engines = c.pcEngines;
        engines.replace(QRegularExpression("^|\\n(?=.)"), "\n" + key + "Conv").remove(0, 1);
        const QString configFile = config(engines);
        tTovixAlgCoreConfig* psSetup = TovixAlgCoreConfigLoad(configFile.toUtf8().constData());
        // Two inputs and three outputs: with unequal counts, a writer or reader that exchanged the
        // two indices could not restore the values.
        tTovixAlgCoreCommonConvMatrix* psWriter = TovixAlgCoreCommonConvMatrixInit(
            psRoot, nullptr, psSetup, "", "", keyBytes.constData(), 64, 16000.0f, 2, 3);
        TovixAlgCoreConfigFree(psSetup);
        ASSERT_NE(psWriter, nullptr);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // The input is in the folder and the output in the file name, so both have to
                // survive the split into common path and name.
                const QString file = QString("%1/in%2/to%3.fir").arg(base).arg(i).arg(j);
                // The first sample tells the input, the second the output: input 1 to output 2
                // gives 2, 1, -0.25. A response restored to the wrong pair is therefore noticed.
                writeFir(file, {float(i + 1), float(j) * 0.5f, -0.25f});
                ASSERT_EQ(
                    TovixAlgCoreCommonConvMatrixLoadImpulseResponse(psWriter, i, j, file.toUtf8().constData()), 0);
                // Six different gains from 0.1 to 0.6; input 1 to output 2, for example, gets 0.1
                // * (1 + 3 + 2) = 0.6.
                psWriter->psParams->ppfGainFactorInternal[i][j] = 0.1f * float(1 + i * 3 + j);
            }
        psWriter->psParams->pfGainFactorInput[1] = 0.5f;
        psWriter->psParams->pfGainFactorOutput[2] = 4.0f;

        const QString text = registerConvMatrixPlotSignals(psWriter).writeConvMatrixIniSection("   ", c.pcPrefix);
        tTovixAlgCoreConfig* psConfig = readBack(text);
        MessageCapture capture;
        tTovixAlgCoreCommonConvMatrix* psReader = TovixAlgCoreCommonConvMatrixInit(
            psRoot, nullptr, psConfig, "", "", keyBytes.constData(), 64, 16000.0f, 2, 3);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psReader, nullptr);
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump() << s(text);

        EXPECT_EQ(psReader->bActive, psWriter->bActive);
        EXPECT_EQ(psReader->eActiveConvType, psWriter->eActiveConvType);
        EXPECT_EQ(psReader->bConvOlsCpuEnabled, psWriter->bConvOlsCpuEnabled);
        EXPECT_EQ(psReader->bConvNonUniformEnabled, psWriter->bConvNonUniformEnabled);
        EXPECT_EQ(psReader->bConvOlaEnabled, psWriter->bConvOlaEnabled);
        EXPECT_EQ(psReader->bConvFirEnabled, psWriter->bConvFirEnabled);
        EXPECT_EQ(psReader->bDeviceSelectable, psWriter->bDeviceSelectable);
        // Fatal, since the lines below read through this pointer.
        ASSERT_NE(psReader->psConvOlsCpu, nullptr);
        EXPECT_EQ(psReader->psConvOlsCpu->bActive, psWriter->psConvOlsCpu->bActive);
        // Comparing logarithms makes the tolerance relative, about one part in ten thousand. An
        // absolute one would say nothing about a value as small as the default of -300 dB gives.
        EXPECT_NEAR(dB(psReader->psConvOlsCpu->fNonSparsePower), dB(psWriter->psConvOlsCpu->fNonSparsePower), 1e-3f);
        if (psWriter->psConvFir != nullptr)
        {
            EXPECT_EQ(psReader->psConvFir->bActive, psWriter->psConvFir->bActive);
        }
        const tTovixAlgCoreCommonConvMatrixParams* w = psWriter->psParams;
        const tTovixAlgCoreCommonConvMatrixParams* r = psReader->psParams;
        EXPECT_EQ(r->iMaxFilterLength, w->iMaxFilterLength);
        for (int i = 0; i < 2; ++i)
        {
            // Two decimals of dB may move a gain by up to 0.005 dB; the last digit of the
            // tolerance leaves room for float rounding.
            EXPECT_NEAR(dB(r->pfGainFactorInput[i]), dB(w->pfGainFactorInput[i]), 0.0051f);
            for (int j = 0; j < 3; ++j)
            {
                EXPECT_STREQ(r->pppcImpulseResponseFileName[i][j], w->pppcImpulseResponseFileName[i][j]);
                ASSERT_EQ(r->ppiImpulseResponseLengths[i][j], w->ppiImpulseResponseLengths[i][j]);
                for (int k = 0; k < w->ppiImpulseResponseLengths[i][j]; ++k)
                    EXPECT_EQ(r->pppfImpulseResponses[i][j][k], w->pppfImpulseResponses[i][j][k]);
                EXPECT_NEAR(dB(r->ppfGainFactorInternal[i][j]), dB(w->ppfGainFactorInternal[i][j]), 0.0051f);
                EXPECT_EQ(r->ppiImpulseResponseCropLengths[i][j], w->ppiImpulseResponseCropLengths[i][j]);
            }
        }
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(dB(r->pfGainFactorOutput[j]), dB(w->pfGainFactorOutput[j]), 0.0051f);
        TovixAlgCoreCommonConvMatrixFree(psReader);
        TovixAlgCoreCommonConvMatrixFree(psWriter);
    }
}

// This module has no selector and no list of engines: it keeps one filter per channel, a tap count
// and a filter order, and a channel may stay on its built-in impulse without any file.
TEST_F(ConvSections, FirModuleTextReadBackRestoresEveryValue)
{
    struct Case
    {
        const char* name;
        QStringList files;  // below the temporary folder
        bool bQuoted;       // a name needs quotes to survive the reader
    };
    // Quotes are expected only where a folder has a blank or a name has a semicolon; plain names
    // must stay unquoted.
    const Case cases[] = {
        {"one folder", {"fir/a.fir", "fir/b.fir"}, false},
        {"a folder with a blank", {"fir x/a.fir", "fir x/b.fir"}, true},
        {"a name with ';'", {"fir/a;1.fir", "fir/b.fir"}, true},
        // "dirac": the channel stays on the built-in impulse.
        {"one channel on the impulse", {"fir/a.fir", "dirac"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonFirConvolution* psWriter =
            TovixAlgCoreCommonFirConvolutionInit(psRoot, nullptr, nullptr, "Strip0", 64, 44100.0f, 2, 100);
        ASSERT_NE(psWriter, nullptr);
        for (int ch = 0; ch < 2; ++ch)
        {
            if (c.files[ch] == "dirac")
                continue;
            const QString file = dir.filePath(c.files[ch]);
            writeFir(file, {0.25f * float(ch + 1), -0.5f, 0.125f});
            // The load returns the number of taps read, here the three samples just written, and
            // not zero as the selectors' loads do.
            ASSERT_EQ(TovixAlgCoreCommonFirConvolutionLoadFile(psWriter, file.toUtf8().constData(), ch), 3);
        }
        psWriter->iFilterOrder = 40;
        psWriter->bActive = 0;
        const QString text = TovixAlgstructCommonFirConvolution(psWriter).writeFirConvolutionIniSection(" ", "Strip0");
        // Any quote in the text counts, so the cases marked false also show that nothing is quoted
        // without need.
        EXPECT_EQ(text.contains('"'), c.bQuoted) << s(text);
        EXPECT_TRUE(text.contains("Strip0 Fir Convolution NumFilterTaps  = 100\r\n")) << s(text);

        tTovixAlgCoreConfig* psConfig = readBack(text);
        MessageCapture capture;
        // The reader starts with a tap count of 7 where the writer had 100. The equality checked
        // below can then only come from the NumFilterTaps line, not from the argument.
        tTovixAlgCoreCommonFirConvolution* psReader =
            TovixAlgCoreCommonFirConvolutionInit(psRoot, nullptr, psConfig, "Strip0", 64, 44100.0f, 2, 7);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psReader, nullptr);
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump() << s(text);
        EXPECT_EQ(psReader->bActive, psWriter->bActive);
        EXPECT_EQ(psReader->iNumFilterTaps, psWriter->iNumFilterTaps);
        EXPECT_EQ(psReader->iFilterOrder, psWriter->iFilterOrder);
        // The names' common folder (none beside the built-in impulse).
        EXPECT_EQ(QString::fromUtf8(psReader->pcCommonPath),
                  c.files[1] == "dirac" ? QString() : QFileInfo(dir.filePath(c.files[0])).path() + "/");
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_STREQ(psReader->ppcFileNames[ch], psWriter->ppcFileNames[ch]);
            // The built-in impulse counts as one tap. The loop below still compares three
            // coefficients there, so what follows the impulse must agree as well.
            EXPECT_EQ(psReader->piNumTapsRead[ch], c.files[ch] == "dirac" ? 1 : 3);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(psReader->pfFilterCoefficients[ch][k], psWriter->pfFilterCoefficients[ch][k]);
        }
        TovixAlgCoreCommonFirConvolutionFree(psReader);
        TovixAlgCoreCommonFirConvolutionFree(psWriter);
    }
}

// Some characters cannot stand in a value even between quotes. The writer replaces each with an
// underscore and warns, rather than letting the name alter the lines around it.
TEST_F(ConvSections, NamesNoValueCanHoldAreWrittenWithAWarning)
{
    tTovixAlgCoreCommonConvDiag* ps = TovixAlgCoreCommonConvDiagInit(psRoot, nullptr, nullptr, "", "", "", 64,
                                                                     44100.0f, 2);
    ASSERT_NE(ps, nullptr);
    // The percent sign is replaced, giving "50_/a.fir". The folder shared by both names is "/ir/",
    // so this name keeps its subfolder.
    setName(ps->psParams->ppcImpulseResponseFileName[0], "/ir/50%/a.fir");
    // Written as it is, the quote would end the value and the CR LF would start a second Active
    // line. The three characters become three underscores, and the rest stays as harmless text
    // within the value.
    setName(ps->psParams->ppcImpulseResponseFileName[1], "/ir/b\"\r\nConv Active = false.fir");
    MessageCapture capture;
    const QString text = registerConvDiagPlotSignals(ps).writeConvDiagIniSection("", "");
    EXPECT_EQ(capture.count("cannot keep", TOVIX_MESSAGE_WARNING), 2) << capture.dump();
    EXPECT_TRUE(text.contains("Conv ImpRes 0 = \"50_/a.fir\"\r\n")) << s(text);
    EXPECT_TRUE(text.contains("Conv ImpRes 1 = \"b___Conv Active = false.fir\"\r\n")) << s(text);
    // A name makes no line of its own: the reader sees the selector active.
    tTovixAlgCoreConfig* psConfig = readBack(text);
    // Preset to the opposite of the expected value, so that the 1 checked below must come from the
    // text.
    T_BOOL bActive = 0;
    EXPECT_EQ(TovixAlgCoreConfigGetBool("Conv", "Active", &bActive, psConfig), 0);
    EXPECT_EQ(bActive, 1);
    char pcName[TOVIX_CONFIG_TEXT_SIZE] = "";
    EXPECT_EQ(TovixAlgCoreConfigGetString("Conv", "ImpRes1", pcName, psConfig), 0);
    EXPECT_STREQ(pcName, "b___Conv Active = false.fir");
    TovixAlgCoreConfigFree(psConfig);
    TovixAlgCoreCommonConvDiagFree(ps);
}

// ------------------------------------------------------------ registration

TEST_F(ConvSections, SelectorsRegisterTheirSettableValues)
{
    // The registration is looked up by name in the module's own memory context, so two selectors
    // can each have an entry called "bActive".
    tTovixAlgCoreCommonConvDiag* psDiag =
        TovixAlgCoreCommonConvDiagInit(psRoot, nullptr, nullptr, "ConvA", "", "", 64, 44100.0f, 3);
    ASSERT_NE(psDiag, nullptr);
    registerConvDiagPlotSignals(psDiag);
    const tTovixAlgCoreSalEntry* psActive = TovixAlgCoreSalFindInContext(psDiag->psMemManagement, "bActive");
    ASSERT_NE(psActive, nullptr);
    // Compares addresses, not values: the entry has to point at the live field, so that a change
    // made through it reaches the module.
    EXPECT_EQ(TovixAlgCoreSalGetData(psActive), &psDiag->bActive);
    const tTovixAlgCoreSalEntry* psGains = TovixAlgCoreSalFindInContext(psDiag->psMemManagement, "pfGainFactor");
    ASSERT_NE(psGains, nullptr);
    // For an array the entry refers to its first element, not to the member that holds the
    // pointer.
    EXPECT_EQ(TovixAlgCoreSalGetData(psGains), psDiag->psParams->pfGainFactor);

    tTovixAlgCoreCommonConvMatrix* psMatrix =
        TovixAlgCoreCommonConvMatrixInit(psRoot, nullptr, nullptr, "ConvB", "", "", 64, 44100.0f, 2, 3);
    ASSERT_NE(psMatrix, nullptr);
    registerConvMatrixPlotSignals(psMatrix);
    // The matrix has three sets of gains, for inputs, outputs and the pairs between them, and each
    // needs its own entry.
    const struct
    {
        const char* pcName;
        const void* pvData;
    } entries[] = {{"bActive", &psMatrix->bActive},
                   {"pfGainFactorInput", psMatrix->psParams->pfGainFactorInput},
                   {"pfGainFactorOutput", psMatrix->psParams->pfGainFactorOutput},
                   {"ppfGainFactorInternal", psMatrix->psParams->ppfGainFactorInternal}};
    for (const auto& e : entries)
    {
        const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(psMatrix->psMemManagement, e.pcName);
        ASSERT_NE(psEntry, nullptr) << e.pcName;
        EXPECT_EQ(TovixAlgCoreSalGetData(psEntry), e.pvData) << e.pcName;
    }
    TovixAlgCoreCommonConvMatrixFree(psMatrix);
    TovixAlgCoreCommonConvDiagFree(psDiag);
}

}  // namespace ini_conv_sections_test
