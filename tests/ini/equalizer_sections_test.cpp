// Section writers of the two time-domain equalisers: the text line by line,
// and every written value read back by a fresh equaliser's own init and
// written again unchanged.

#include "ini/equalizer_sections.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/common/conv_diag.h"
#include "core/common/equalizer_fir.h"
#include "core/common/equalizer_peak.h"
#include "core/runtime/config.h"
#include "core/runtime/maths.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "ini/ini_param_text.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

namespace ini_equalizer_sections_test {

namespace
{

std::string s(const QString& q)
{
    return q.toStdString();
}

// Gives each test a memory root and a configuration path in its own temporary folder, with helpers
// that build an equaliser from INI text. The helpers return modules the test owns; it must free
// them before the teardown, which expects the root to be released without an error.
class EqualizerSections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Created here rather than as a plain member because it needs the temporary folder's path.
        // The trailing slash makes it a folder to which file names can be appended.
        m_config.reset(new ScopedConfigPath(m_dir.path().toStdString() + "/"));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        // The root goes first, while the configuration path is still in place.
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        m_config.reset();
    }
    // The configuration list of the text (null for an empty text).
    tTovixAlgCoreConfig* load(const std::string& text)
    {
        // A new name for each text, since a test loads the writer's setup and then the text it
        // wrote.
        const std::string path = m_dir.filePath(QString("section%1.ini").arg(m_iFile++)).toStdString();
        writeFileBytes(path, text);
        return TovixAlgCoreConfigLoad(path.c_str());
    }
    // Builds a peak equaliser from INI text at 44100 Hz with blocks of 64. Writer and reader both
    // come from here, so they differ only in their text. The caller checks for null and frees the
    // result.
    tTovixAlgCoreCommonEqualizerPeak* peak(const std::string& text, const char* pcName, const char* pcWord,
                                           int iChannels)
    {
        tTovixAlgCoreConfig* psConfig = load(text);
        tTovixAlgCoreCommonEqualizerPeak* ps =
            TovixAlgCoreCommonEqualizerPeakInit(psRoot, psConfig, pcName, pcWord, 64, iChannels, 44100.0f);
        // An empty text gives no list, so there may be nothing to release. The equaliser no longer
        // needs the list once its init has returned.
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // The FIR counterpart, with two channels at 16000 Hz. The tests use an empty text to get an
    // equaliser with its default settings.
    tTovixAlgCoreCommonEqualizerFir* fir(const std::string& text, const char* pcNode, const char* pcPrefix)
    {
        tTovixAlgCoreConfig* psConfig = load(text);
        tTovixAlgCoreCommonEqualizerFir* ps = TovixAlgCoreCommonEqualizerFirInit(
            psRoot, nullptr, psConfig, pcNode, "Output Equalizer", pcPrefix, 64, 16000.0f, 2);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
    int m_iFile = 0;
};

}  // namespace

// ------------------------------------------------------- peak equaliser

TEST_F(EqualizerSections, PeakSectionLayoutWithTheThreeActivationForms)
{
    // One channel with a peak filter and one without, so that both forms of the channel block
    // appear in one text.
    tTovixAlgCoreCommonEqualizerPeak* ps =
        peak("EqChannel0NumPeakFilters = 1\r\nEqChannel1NumPeakFilters = 0\r\n", "Eq", "Channel", 2);
    ASSERT_NE(ps, nullptr);
    // Each channel has one shelf set and one left alone; the untouched ones are expected as 0.00,
    // not left out. The values cover the column of eight characters, from 0.00 to 10000.00, which
    // fills it.
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, 0, -3.0f, 120.5f), 0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 0, 0, 12.25f, 1000.0f, 10000.0f), 0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetHighShelv(ps, 1, -100.0f, 8000.0f), 0);
    ps->bActive = 0;
    const TovixAlgstructCommonEqualizerPeak writer(ps);
    // The part that all three activation forms share. Channel 1 has no peak filters, so its block
    // shows two empty lines in a row where the filters would stand.
    const std::string body =
        "  % --- Set number of peak filters for each equalizer channel\r\n"
        "  EqChannel0 NumPeakFilters = 1\r\n"
        "  EqChannel1 NumPeakFilters = 0\r\n"
        "\r\n"
        "  % --- Equalizer channel 0: set filter parameters\r\n"
        "  EqChannel0 LowShelv  Gain       =    -3.00\r\n"
        "  EqChannel0 LowShelv  Bandwidth  =   120.50\r\n"
        "\r\n"
        "  EqChannel0 PeakFilt0 Gain       =    12.25\r\n"
        "  EqChannel0 PeakFilt0 CenterFreq =  1000.00\r\n"
        "  EqChannel0 PeakFilt0 Bandwidth  = 10000.00\r\n"
        "\r\n"
        "  EqChannel0 HighShelv Gain       =     0.00\r\n"
        "  EqChannel0 HighShelv Bandwidth  =     0.00\r\n"
        "\r\n"
        "  % --- Equalizer channel 1: set filter parameters\r\n"
        "  EqChannel1 LowShelv  Gain       =     0.00\r\n"
        "  EqChannel1 LowShelv  Bandwidth  =     0.00\r\n"
        "\r\n"
        "\r\n"
        "  EqChannel1 HighShelv Gain       =  -100.00\r\n"
        "  EqChannel1 HighShelv Bandwidth  =  8000.00\r\n"
        "\r\n";
    // The first argument chooses the activation line. "noactive" leaves it out, an empty text
    // gives the key the equaliser reads itself, and any other text, as in the last check, is used
    // as the key. The rest must not change.
    EXPECT_EQ(s(writer.writeEqualizerPeakIniSection("noactive", "Channel", "Eq", "  ")), body);
    EXPECT_EQ(s(writer.writeEqualizerPeakIniSection("", "Channel", "Eq", "  ")),
              "  Active EqEqualizer = false\r\n\r\n" + body);
    EXPECT_EQ(s(writer.writeEqualizerPeakIniSection("Enabled Eq", "Channel", "Eq", "  ")),
              "  Enabled Eq = false\r\n\r\n" + body);
    TovixAlgCoreCommonEqualizerPeakFree(ps);
}

// A name with a trailing blank and a channel word, as owners pass them: the
// section configures a fresh equaliser as the written one was, and the
// fresh one writes the same text.
TEST_F(EqualizerSections, PeakSectionRoundTripsThroughTheInit)
{
    // The first key has a blank in it and the others do not; both spellings reach the same
    // channel, as the reader removes blanks from keys.
    const std::string counts = "Postproc Loudspeaker0NumPeakFilters = 3\r\nPostprocLoudspeaker1NumPeakFilters = 1\r\n"
                               "PostprocLoudspeaker2NumPeakFilters = 0\r\n";
    tTovixAlgCoreCommonEqualizerPeak* psWriter = peak(counts, "Postproc", "Loudspeaker", 3);
    ASSERT_NE(psWriter, nullptr);
    // The shelves are set unevenly: both on channel 0, only the high one on channel 1, only the
    // low one on channel 2. A reader that mixed up channels or shelves would not match.
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetLowShelv(psWriter, 0, 6.5f, 150.25f), 0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetHighShelv(psWriter, 0, -2.75f, 9000.0f), 0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetLowShelv(psWriter, 2, -30.0f, 80.0f), 0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetHighShelv(psWriter, 1, 3.0f, 12000.5f), 0);
    // The loop gives gains of -4, -0.5 and 3, centres of 500, 1000 and 1500 and bandwidths of 100,
    // 120.5 and 141. No value needs more than the two decimals the section writes, so nothing is
    // lost to rounding.
    for (int j = 0; j < 3; ++j)
        ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(psWriter, 0, j, -4.0f + 3.5f * j, 500.0f * (j + 1),
                                                               100.0f + 20.5f * j),
                  0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(psWriter, 1, 0, 99.5f, 21000.0f, 3.25f), 0);
    psWriter->bActive = 0;
    // The name passed here ends with a blank, while the reader below is built with "Postproc". The
    // blank affects only how the text looks, not which keys are found.
    const QString text =
        TovixAlgstructCommonEqualizerPeak(psWriter).writeEqualizerPeakIniSection("", "Loudspeaker", "Postproc ", "   ");
    tTovixAlgCoreCommonEqualizerPeak* psReader = peak(s(text), "Postproc", "Loudspeaker", 3);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(psReader->bActive, 0);
    // Walks the module's own parameter tables, so a parameter added to them is compared without a
    // change to this test.
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonEqualizerPeakGetType();
    for (int t = 0; t < psType->iNumTables; ++t)
    {
        const QStringList differences = paramDifferences(psType->ppsTables[t], psWriter, psReader, 44100.0f, 64);
        EXPECT_TRUE(differences.isEmpty()) << psType->ppsTables[t]->pcName << ":\n"
                                           << s(differences.join('\n')) << "\n"
                                           << s(text);
    }
    // The activation flags have no line in the section. The reader has to arrive at them from the
    // values it read, so they are compared separately from the tables.
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(psReader->pbLowShelvActivation[c], psWriter->pbLowShelvActivation[c]) << c;
        EXPECT_EQ(psReader->pbHighShelvActivation[c], psWriter->pbHighShelvActivation[c]) << c;
        for (int j = 0; j < psWriter->piNumPeakFilters[c]; ++j)
            EXPECT_EQ(psReader->ppbPeakFiltActivation[c][j], psWriter->ppbPeakFiltActivation[c][j]) << c << " " << j;
    }
    // Writing the reader's state again catches what the field comparison might miss, such as a
    // value that changes a little with each pass.
    EXPECT_EQ(s(TovixAlgstructCommonEqualizerPeak(psReader).writeEqualizerPeakIniSection("", "Loudspeaker",
                                                                                         "Postproc ", "   ")),
              s(text));
    TovixAlgCoreCommonEqualizerPeakFree(psReader);
    TovixAlgCoreCommonEqualizerPeakFree(psWriter);
}

// The section's aligned keys are a second spelling of the table entries:
// the line-by-line writer of the same tables keeps writing every key whole,
// one line per element, and the two texts name the same keys once the
// reader has removed the blanks.
TEST_F(EqualizerSections, PeakTablesKeepTheirWholeKeysForTheLineByLineWriter)
{
    // Two peak filters on channel 0 and none on channel 1: keys for filters appear only for the
    // first channel, while those for shelves and counts appear for both.
    tTovixAlgCoreCommonEqualizerPeak* ps =
        peak("PostprocLoudspeaker0NumPeakFilters = 2\r\nPostprocLoudspeaker1NumPeakFilters = 0\r\n", "Postproc",
             "Loudspeaker", 2);
    ASSERT_NE(ps, nullptr);
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonEqualizerPeakGetType();
    // The first table holds the activation, whose key takes only the equaliser's name; the others
    // take the name with the channel word.
    QString lines = iniParamLines(psType->ppsTables[0], ps, QStringLiteral("Postproc"), 40);
    for (int t = 1; t < psType->iNumTables; ++t)
        lines += iniParamLines(psType->ppsTables[t], ps, QStringLiteral("PostprocLoudspeaker"), 40);
    QStringList wholeKeys;
    // Keeps what stands before the equals sign. Blanks inside the key remain, since the list below
    // checks the spelling too.
    for (const QString& line : lines.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        wholeKeys << line.left(line.indexOf(QLatin1Char('='))).trimmed();
    // The key whole after the prefix (one blank between them where the key
    // puts the prefix in front).
    const QStringList expected = {
        "ActivePostprocEqualizer",
        "PostprocLoudspeaker 0LowShelvGain",
        "PostprocLoudspeaker 1LowShelvGain",
        "PostprocLoudspeaker 0LowShelvBandwidth",
        "PostprocLoudspeaker 1LowShelvBandwidth",
        "PostprocLoudspeaker 0HighShelvGain",
        "PostprocLoudspeaker 1HighShelvGain",
        "PostprocLoudspeaker 0HighShelvBandwidth",
        "PostprocLoudspeaker 1HighShelvBandwidth",
        "PostprocLoudspeaker 0NumPeakFilters",
        "PostprocLoudspeaker 1NumPeakFilters",
        "PostprocLoudspeaker 0PeakFilt0Gain",
        "PostprocLoudspeaker 0PeakFilt1Gain",
        "PostprocLoudspeaker 0PeakFilt0CenterFreq",
        "PostprocLoudspeaker 0PeakFilt1CenterFreq",
        "PostprocLoudspeaker 0PeakFilt0Bandwidth",
        "PostprocLoudspeaker 0PeakFilt1Bandwidth",
    };
    EXPECT_EQ(s(wholeKeys.join('\n')), s(expected.join('\n')));
    // From here on only the identity of the keys matters, so the blanks go, as they do in the
    // reader.
    for (QString& key : wholeKeys)
        key.remove(QLatin1Char(' '));

    // The section names the same keys, each once.
    QStringList sectionKeys;
    const QString section =
        TovixAlgstructCommonEqualizerPeak(ps).writeEqualizerPeakIniSection("", "Loudspeaker", "Postproc", "");
    // Comment lines start with a percent sign, which works because the section is written without
    // an indent here. Empty lines are dropped by the split.
    for (const QString& line : section.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char('%')))
            sectionKeys << line.left(line.indexOf(QLatin1Char('='))).remove(QLatin1Char(' '));
    QStringList sortedWhole = wholeKeys;
    // The tables run parameter by parameter and the section channel by channel, so both lists are
    // sorted before the comparison. They stay lists, not sets, so a key written twice would still
    // show.
    sortedWhole.sort();
    sectionKeys.sort();
    EXPECT_EQ(s(sectionKeys.join('\n')), s(sortedWhole.join('\n'))) << s(section);
    // Checks the two spellings of every table entry against each other, including any that this
    // setup produces no line for.
    for (int t = 0; t < psType->iNumTables; ++t)
        for (int k = 0; k < psType->ppsTables[t]->iNumParams; ++k)
            EXPECT_TRUE(TovixAlgCoreParamSpellingsConsistent(&psType->ppsTables[t]->psParams[k]))
                << psType->ppsTables[t]->psParams[k].pcKey;
    TovixAlgCoreCommonEqualizerPeakFree(ps);
}

// -------------------------------------------------------- FIR equaliser

TEST_F(EqualizerSections, FirSectionWithoutConvolutionEndsAfterTheTargetSwitch)
{
    // With convolution disabled there is no selector to describe, so the writer object holds no
    // convolution part and the text ends with the equaliser's own settings.
    tTovixAlgCoreCommonEqualizerFir* ps = fir("EqOutConvEnabled = false\r\n", "EqOut", "");
    ASSERT_NE(ps, nullptr);
    auto writer = registerEqualizerFirPlotSignals(ps);
    EXPECT_EQ(writer->psEqualizer, ps);
    EXPECT_EQ(writer->psConvParams, nullptr);
    const std::string I = "    ";
    const std::string expected = I + "% --- Module activation \r\n" +
                                 I + "EqOut Active                     = true\r\n\r\n" +
                                 I + "% --- Enable convolution\r\n" +
                                 I + "EqOut Conv Enabled               = false\r\n\r\n" +
                                 I + "% --- Enable FFT\r\n" +
                                 I + "EqOut Fft Enabled                = true\r\n\r\n" +
                                 I + "% --- FFT order\r\n" +
                                 I + "EqOut Fft Order                  = 32768\r\n\r\n" +
                                 I + "% --- Maximum filter length\r\n" +
                                 I + "EqOut Max Filter Length          = 256\r\n\r\n" +
                                 I + "% --- Target filter length\r\n" +
                                 I + "EqOut Target Filter Length       = 64\r\n\r\n" +
                                 I + "% --- Smoothing of the frequency response to invert\r\n" +
                                 I + "%     dB/Hz at 0Hz\r\n" +
                                 I + "EqOut Smooth Lower               = 100\r\n\r\n" +
                                 I + "%     dB/Hz at fs/2\r\n" +
                                 I + "EqOut Smooth Upper               = 20\r\n\r\n" +
                                 I + "% --- Use an impulse response to design equalization filter\r\n" +
                                 I + "EqOut Use Impulse Response       = true\r\n\r\n" +
                                 I + "% --- Smooth frequency response\r\n" +
                                 I + "EqOut Smooth Frequency Response  = true\r\n\r\n" +
                                 I + "% --- Normalize impulse response\r\n" +
                                 I + "EqOut Normalize Impulse Response = true\r\n\r\n" +
                                 I + "% --- Equalize power of impulse response\r\n" +
                                 I + "EqOut Equalize Power             = true\r\n\r\n" +
                                 I + "% --- Use a target spectrum to design equalization filter\r\n" +
                                 I + "EqOut Use Target Spectrum        = true\r\n\r\n";
    EXPECT_EQ(s(writer->writeEqualizerFirIniSection(QString::fromStdString(I), QString())), expected);
    // A constant of 1 keeps no memory: an infinite rate, which the reader
    // takes back to 1.  One beyond 1 has no rate and is written as 0, never
    // as "nan".
    ps->fSmoothLower = 1.0f;
    // Beyond 1 there is no rate to compute, so this covers the other side of the limit: it is
    // written as 0 and read back as a constant of 0, not as 1.5.
    ps->fSmoothUpper = 1.5f;
    const QString limits = writer->writeEqualizerFirIniSection(QString(), QString());
    EXPECT_TRUE(limits.contains("\r\nEqOut Smooth Lower               = inf\r\n")) << s(limits);
    EXPECT_TRUE(limits.contains("\r\nEqOut Smooth Upper               = 0\r\n")) << s(limits);
    EXPECT_FALSE(limits.contains("nan")) << s(limits);
    // Reads the limit values through the normal init, to show that "inf" is accepted as a number
    // and not only written.
    tTovixAlgCoreCommonEqualizerFir* psBack = fir(s(limits), "EqOut", "");
    ASSERT_NE(psBack, nullptr);
    EXPECT_EQ(psBack->fSmoothLower, 1.0f);
    EXPECT_EQ(psBack->fSmoothUpper, 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(psBack), 0);
    // A prefix stands before the module key, one blank between.
    const QString prefixed = writer->writeEqualizerFirIniSection(QString(), "Post Proc");
    EXPECT_TRUE(prefixed.contains("\r\nPost Proc EqOut Fft Order                  = 32768\r\n")) << s(prefixed);
    // The writer object keeps a pointer to the equaliser, so it is released before the equaliser
    // is freed.
    writer.reset();
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(ps), 0);
}

// Every setting and the convolution selector's section survive a write and
// a read through the init, under a prefix; the smoothing rates with the
// three digits the section gives them.
TEST_F(EqualizerSections, FirSectionWithConvolutionRoundTripsThroughTheInit)
{
    // With an empty node name the keys use "Equalizer", so the lines below start with "Post
    // Equalizer".
    tTovixAlgCoreCommonEqualizerFir* psWriter = fir("", "", "Post");
    ASSERT_NE(psWriter, nullptr);
    ASSERT_NE(psWriter->psConv, nullptr);
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonEqualizerFirGetType();
    // The smoothing constants depend on the rate at which they are applied, so the equaliser is
    // asked for that rate. The same value serves for setting them and for comparing them.
    const float fRate = TovixAlgCoreCommonEqualizerFirSmoothingRate(psWriter);
    // Fills the first table with test values but holds ConvEnabled at 1. With any other value the
    // reader might create no selector, and the convolution part of the section could not be
    // compared.
    setParamTestValues(psType->ppsTables[0], psWriter, 16000.0f, 64, {{"ConvEnabled", 1.0}});
    // Both rates fit the three digits the section writes, so they come back as 37.5 and 0.125 and
    // rounding cannot hide an error.
    psWriter->fSmoothLower = TovixAlgCoreMathDbPerSecondToSmoothing(37.5f, fRate, 1);
    psWriter->fSmoothUpper = TovixAlgCoreMathDbPerSecondToSmoothing(0.125f, fRate, 1);
    // Belongs to the selector, not the equaliser, so it shows that the nested section is read
    // under its own key.
    psWriter->psConv->bActive = 0;
    auto writer = registerEqualizerFirPlotSignals(psWriter);
    ASSERT_NE(writer->psConvParams, nullptr);
    const QString text = writer->writeEqualizerFirIniSection("  ", "Post");
    EXPECT_TRUE(text.contains("  Post Equalizer Smooth Lower               = 37.5\r\n")) << s(text);
    EXPECT_TRUE(text.contains("  Post Equalizer Smooth Upper               = 0.125\r\n")) << s(text);
    EXPECT_TRUE(text.contains("  % Convolution settings\r\n")) << s(text);
    // The nested section stands deeper than the two blanks of the equaliser's own lines, which
    // tells its Module activation heading from the equaliser's.
    EXPECT_TRUE(text.contains("\r\n        % --- Module activation \r\n")) << s(text);

    tTovixAlgCoreCommonEqualizerFir* psReader = fir(s(text), "", "Post");
    ASSERT_NE(psReader, nullptr);
    ASSERT_NE(psReader->psConv, nullptr);
    EXPECT_EQ(psReader->psConv->bActive, 0);
    for (int t = 0; t < psType->iNumTables; ++t)
    {
        // The second table is compared at the smoothing rate with a block of 1, the same pair used
        // to set its constants above. The other tables use the sample rate and the block size of
        // the equaliser.
        const float fs = t == 1 ? fRate : 16000.0f;
        const int F = t == 1 ? 1 : 64;
        const QStringList differences = paramDifferences(psType->ppsTables[t], psWriter, psReader, fs, F);
        EXPECT_TRUE(differences.isEmpty()) << psType->ppsTables[t]->pcName << ":\n"
                                           << s(differences.join('\n')) << "\n"
                                           << s(text);
    }
    // The second text must equal the first in full, which covers the nested convolution section,
    // of which the checks above compare only the Active switch.
    auto again = registerEqualizerFirPlotSignals(psReader);
    EXPECT_EQ(s(again->writeEqualizerFirIniSection("  ", "Post")), s(text));
    // Both writer objects go before the equalisers they refer to.
    writer.reset();
    again.reset();
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(psWriter), 0);
}

}  // namespace ini_equalizer_sections_test
